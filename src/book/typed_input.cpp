#include "book/typed_input.h"

#include <algorithm>
#include <array>

#include "book/amount_text.h"
#include "book/date_text.h"

namespace {

struct Era {
    QChar letter;  // R, H, S as statements abbreviate them
    QStringView name;
    int offset;  // Gregorian year = era year + offset
    QDate first;
    QDate last;
};

const std::array<Era, 3>& Eras() {
    static const std::array<Era, 3> eras{{
        {u'R', u"令和", 2018, QDate(2019, 5, 1), QDate(9999, 12, 31)},
        {u'H', u"平成", 1988, QDate(1989, 1, 8), QDate(2019, 4, 30)},
        {u'S', u"昭和", 1925, QDate(1926, 12, 25), QDate(1989, 1, 7)},
    }};
    return eras;
}

// Reads up to `maxDigits` ASCII digits at `pos`; false when there are fewer than `minDigits`.
bool ReadNumber(QStringView text, qsizetype& pos, int minDigits, int maxDigits, int& value) {
    int n = 0;
    value = 0;
    while (pos < text.size() && n < maxDigits && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    return n >= minDigits;
}

bool IsSeparator(QChar c) {
    return c == u'/' || c == u'-' || c == u'.';
}

std::optional<QDate> RealDate(int y, int m, int d) {
    if (y < 1 || y > 9999) {
        return std::nullopt;
    }
    const QDate date(y, m, d);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date;
}

// "Y/M/D" with one separator kind throughout, or "Y年M月D日"; `yearDigits`
// bounds the year's length (four for the calendar, two for an era).
bool ReadYearMonthDay(QStringView text, qsizetype pos, int minYear, int maxYear, int& y, int& m,
                      int& d) {
    if (!ReadNumber(text, pos, minYear, maxYear, y) || pos >= text.size()) {
        return false;
    }
    if (text[pos] == u'年') {
        ++pos;
        if (!ReadNumber(text, pos, 1, 2, m) || pos >= text.size() || text[pos++] != u'月' ||
            !ReadNumber(text, pos, 1, 2, d)) {
            return false;
        }
        // The closing 日 may be left out, as people do.
        if (pos < text.size() && text[pos] == u'日') {
            ++pos;
        }
        return pos == text.size();
    }
    const QChar separator = text[pos];
    if (!IsSeparator(separator)) {
        return false;
    }
    ++pos;
    if (!ReadNumber(text, pos, 1, 2, m) || pos >= text.size() || text[pos++] != separator ||
        !ReadNumber(text, pos, 1, 2, d)) {
        return false;
    }
    return pos == text.size();
}

std::optional<QDate> ParseEraDate(QStringView text) {
    for (const Era& era : Eras()) {
        qsizetype pos = 0;
        if (text.startsWith(era.name)) {
            pos = era.name.size();
        } else if (!text.isEmpty() && text[0].toUpper() == era.letter) {
            pos = 1;
            // "R.7.4.1" as some statements write it.
            if (pos < text.size() && text[pos] == u'.') {
                ++pos;
            }
        } else {
            continue;
        }
        int y = 0;
        int m = 0;
        int d = 0;
        QString rest = text.mid(pos).toString();
        // 元年: the first year of the era.
        if (rest.startsWith(u"元年")) {
            rest.replace(0, 1, QStringLiteral("1"));
        }
        if (!ReadYearMonthDay(rest, 0, 1, 2, y, m, d) || y < 1) {
            return std::nullopt;
        }
        const std::optional<QDate> date = RealDate(y + era.offset, m, d);
        if (!date || *date < era.first || *date > era.last) {
            return std::nullopt;
        }
        return date;
    }
    return std::nullopt;
}

// The date in the fiscal year starting `start` that falls on month `m`, day `d`.
std::optional<QDate> InFiscalYear(const QDate& start, int m, int d) {
    for (int year : {start.year(), start.year() + 1}) {
        const std::optional<QDate> date = RealDate(year, m, d);
        if (date && *date >= start && *date < start.addYears(1)) {
            return date;
        }
    }
    // 2/29 in a fiscal year without one.
    return std::nullopt;
}

}  // namespace

QString HalfWidthNumberText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９') {
            out += QChar(u - u'０' + u'0');
        } else if (u == u'／') {
            out += u'/';
        } else if (u == u'，') {
            out += u',';
        } else if (u == u'．') {
            out += u'.';
        } else if (u == u'－' || u == u'ｰ' || u == u'−') {
            out += u'-';
        } else if (u == u'＋') {
            out += u'+';
        } else if (u == u'　') {
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QDate> ParseFullDate(QStringView input) {
    const QString text = HalfWidthNumberText(input).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (!text[0].isDigit()) {
        return ParseEraDate(text);
    }
    int y = 0;
    int m = 0;
    int d = 0;
    if (text.size() == 8 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return RealDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    }
    if (!ReadYearMonthDay(text, 0, 4, 4, y, m, d)) {
        return std::nullopt;
    }
    return RealDate(y, m, d);
}

std::optional<QDate> ParseTypedDate(QStringView input, const DateCompletion& completion) {
    if (const std::optional<QDate> full = ParseFullDate(input)) {
        return full;
    }
    const QString text = HalfWidthNumberText(input).trimmed();
    QDate start = completion.fiscalYearStart;
    if (!start.isValid()) {
        start = QDate(completion.today.isValid() ? completion.today.year() : 2000, 1, 1);
    }
    qsizetype pos = 0;
    int first = 0;
    if (!ReadNumber(text, pos, 1, 2, first)) {
        return std::nullopt;
    }
    if (pos == text.size()) {
        // A day alone: the month the user was last entering.
        const QDate month = completion.lastEntry.isValid() ? completion.lastEntry : start;
        return RealDate(month.year(), month.month(), first);
    }
    const QChar separator = text[pos];
    if (!IsSeparator(separator) && separator != u'月') {
        return std::nullopt;
    }
    ++pos;
    int day = 0;
    if (!ReadNumber(text, pos, 1, 2, day)) {
        return std::nullopt;
    }
    if (separator == u'月' && pos < text.size() && text[pos] == u'日') {
        ++pos;
    }
    if (pos != text.size()) {
        return std::nullopt;
    }
    return InFiscalYear(start, first, day);
}

QString FoldForMatching(QStringView text) {
    return text.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
}

std::optional<Currency> ParseTypedAmount(QStringView text) {
    return ParseAmount(HalfWidthNumberText(text));
}
