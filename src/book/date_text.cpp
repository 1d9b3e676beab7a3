/*
 * Parses, formats and steps calendar dates held as text. ParseDateText is the general parser, and
 * StepDate and the slower path of DateTextKey rely on it. Texts already in the stored shape take a
 * direct digit-by-digit path to a number, which FormatDateKeyTo turns back into text.
 */
#include "book/date_text.h"

namespace {

// Reads 1..maxDigits ASCII digits starting at *pos.
bool readNumber(QStringView text, qsizetype* pos, int minDigits, int maxDigits, int* value) {
    int n = 0;
    int v = 0;
    // Stops at the first non-digit or after maxDigits and leaves *pos there. Both outputs are
    // changed even when too few digits make the result false.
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
    // Each bounds test guards the text[pos++] after it, so the order matters. The final pos test
    // refuses trailing characters, as in "2024/3/5x".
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
    // A five-digit year could not be read back by ParseDateText.
    if (!next.isValid() || next.year() < 1 || next.year() > 9999) {
        return text;
    }
    return FormatDate(next);
}

int DateTextKey(QStringView text) {
    // The stored form "yyyy/mm/dd" without building a date; others go through
    // the general parser.
    if (text.size() == 10 && text[4] == u'/' && text[7] == u'/') {
        int key = 0;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t u = text[i].unicode();
            if (u < u'0' || u > u'9') {
                return 0;
            }
            key = key * 10 + int(u - u'0');
        }
        // Key 20240305 splits into 20240305 / 10000 = 2024, 202403 % 100 = 3 and 20240305 % 100 =
        // 5.
        const int y = key / 10000;
        return y >= 1 && QDate::isValid(y, key / 100 % 100, key % 100) ? key : 0;
    }
    const std::optional<QDate> date = ParseDateText(text);
    return date ? date->year() * 10000 + date->month() * 100 + date->day() : 0;
}

// The caller provides room for ten bytes; no terminating zero is written.
void FormatDateKeyTo(int key, char* out) {
    // Written from the right: dd, mm, then the four year digits.
    for (int i : {9, 8, 6, 5, 3, 2, 1, 0}) {
        out[i] = char('0' + key % 10);
        key /= 10;
    }
    out[4] = '/';
    out[7] = '/';
}
