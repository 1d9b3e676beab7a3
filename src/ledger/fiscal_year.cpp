#include "ledger/fiscal_year.h"

namespace {

bool IsBlank(QChar c) {
    return c.isSpace() || c == u'\u3000';
}

// The value of a kanji numeral digit, or -1.
int KanjiDigit(QChar c) {
    static constexpr char16_t kDigits[] = u"〇一二三四五六七八九";
    for (int d = 0; d < 10; ++d) {
        if (c == QChar(kDigits[d])) {
            return d;
        }
    }
    return c == u'零' ? 0 : -1;
}

bool IsNumeral(QChar c) {
    return c.isDigit() || KanjiDigit(c) >= 0 || c == u'十';
}

// The number written by the numerals in `text` (already without blanks):
// digits of any width ("12", "１２") or kanji ("十二", "二十", "二〇"). -1 when it
// does not read as one number.
int NumberOf(const QString& text) {
    if (text.isEmpty()) {
        return -1;
    }
    if (!text.contains(u'十')) {
        int value = 0;
        for (QChar c : text) {
            const int d = c.isDigit() ? c.digitValue() : KanjiDigit(c);
            if (d < 0 || value > 100000) {
                return -1;
            }
            value = value * 10 + d;
        }
        return value;
    }
    // 十 as a multiplier: [tens]十[ones].
    const qsizetype at = text.indexOf(u'十');
    if (text.indexOf(u'十', at + 1) >= 0) {
        return -1;
    }
    const QString tens = text.left(at);
    const QString ones = text.mid(at + 1);
    const int t = tens.isEmpty() ? 1 : NumberOf(tens);
    const int o = ones.isEmpty() ? 0 : NumberOf(ones);
    if (t < 1 || t > 9 || o < 0 || o > 9) {
        return -1;
    }
    return t * 10 + o;
}

// The numerals that end right before `at` in `text`, read as a number; -1 when
// there are none.
int NumberBefore(const QString& text, qsizetype at) {
    qsizetype begin = at;
    while (begin > 0 && IsNumeral(text[begin - 1])) {
        --begin;
    }
    return NumberOf(text.mid(begin, at - begin));
}

int DaysInMonthOfLeapYear(int month) {
    return QDate(2000, month, 1).daysInMonth();
}

}  // namespace

int FiscalYearEnd::firstMonth() const {
    if (day == 0) {
        return month % 12 + 1;
    }
    return month;
}

int FiscalYearEnd::firstDay() const {
    return day == 0 ? 1 : day + 1;
}

std::optional<FiscalYearEnd> ReadClosingPeriod(const QString& closingPeriod) {
    QString text;
    for (QChar c : closingPeriod) {
        if (!IsBlank(c)) {
            text += c;
        }
    }
    for (qsizetype at = text.lastIndexOf(u'月'); at > 0; at = text.lastIndexOf(u'月', at - 1)) {
        const int month = NumberBefore(text, at);
        if (month < 0) {
            continue;
        }
        if (month < 1 || month > 12) {
            return std::nullopt;
        }
        FiscalYearEnd end{month, 0};
        qsizetype after = at + 1;
        while (after < text.size() && IsNumeral(text[after])) {
            ++after;
        }
        if (after > at + 1 && after < text.size() && text[after] == u'日') {
            const int day = NumberOf(text.mid(at + 1, after - at - 1));
            if (day < 1 || day > DaysInMonthOfLeapYear(month)) {
                return std::nullopt;
            }
            // February's 28th is its last day in most years: a close on it is the
            // month-end close, which takes the 29th in a leap year.
            const int last = month == 2 ? 28 : DaysInMonthOfLeapYear(month);
            end.day = day >= last ? 0 : day;
        }
        return end;
    }
    return std::nullopt;
}

FiscalYearEnd ClosingPeriodOrDecember(const QString& closingPeriod) {
    return ReadClosingPeriod(closingPeriod).value_or(FiscalYearEnd{});
}

QString UnreadClosingPeriodNote(const QString& closingPeriod) {
    if (ReadClosingPeriod(closingPeriod)) {
        return {};
    }
    if (closingPeriod.trimmed().isEmpty()) {
        return u"決算期が入力されていないため12月期末として作成しました"_qs;
    }
    return u"決算期「"_qs + closingPeriod +
           u"」から決算月を読み取れないため12月期末として作成しました"_qs;
}

QDate FiscalYearClose(const FiscalYearEnd& end, int year) {
    const QDate first(year, end.month, 1);
    return end.day == 0 ? first.addMonths(1).addDays(-1) : QDate(year, end.month, end.day);
}

std::pair<QDate, QDate> FiscalYearOf(const FiscalYearEnd& end, const QDate& date) {
    int year = date.year();
    if (date > FiscalYearClose(end, year)) {
        ++year;
    }
    return {FiscalYearClose(end, year - 1).addDays(1), FiscalYearClose(end, year)};
}
