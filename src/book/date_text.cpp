#include "book/date_text.h"

namespace {

// Reads 1..maxDigits ASCII digits starting at *pos.
bool readNumber(QStringView text, qsizetype* pos, int minDigits, int maxDigits, int* value) {
    int n = 0;
    int v = 0;
    while (*pos < text.size() && n < maxDigits && text[*pos] >= u'0' && text[*pos] <= u'9') {
        v = v * 10 + (text[*pos].unicode() - u'0');
        ++*pos;
        ++n;
    }
    *value = v;
    return n >= minDigits;
}

QString pad(int value, int width) {
    return QString::number(value).rightJustified(width, u'0');
}

}  // namespace

std::optional<QDate> ParseDateText(QStringView text) {
    qsizetype pos = 0;
    int y = 0;
    int m = 0;
    int d = 0;
    if (!readNumber(text, &pos, 4, 4, &y) || pos >= text.size() || text[pos++] != u'/' ||
        !readNumber(text, &pos, 1, 2, &m) || pos >= text.size() || text[pos++] != u'/' ||
        !readNumber(text, &pos, 1, 2, &d) || pos != text.size() || y < 1) {
        return std::nullopt;
    }
    const QDate date(y, m, d);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

QString FormatDate(const QDate& date) {
    return pad(date.year(), 4) + u'/' + pad(date.month(), 2) + u'/' + pad(date.day(), 2);
}

QString FormatDateKey(const QDate& date) {
    return pad(date.year(), 4) + pad(date.month(), 2) + pad(date.day(), 2);
}

QString StepDate(const QString& text, int days) {
    const std::optional<QDate> date = ParseDateText(text);
    if (!date) {
        return text;
    }
    const QDate next = date->addDays(days);
    if (!next.isValid() || next.year() < 1 || next.year() > 9999) {
        return text;
    }
    return FormatDate(next);
}
