#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// Date texts. Journal dates are stored "yyyy/mm/dd"; users may also type
// "yyyy/m/d". Nothing else is a date: other forms are refused, so whatever the
// program accepts it can also write back in the stored form.

// A real calendar date in "yyyy/mm/dd" or "yyyy/m/d" (four-digit year from 0001).
std::optional<QDate> ParseDateText(QStringView text);
inline bool IsValidDateText(QStringView text) {
    return ParseDateText(text).has_value();
}

QString FormatDate(const QDate& date);     // "yyyy/mm/dd"
QString FormatDateKey(const QDate& date);  // "yyyymmdd", the start of a 優先番号

// The open ends of a period, and the zero date an empty journal reports.
inline QDate OpenStartDate() {
    return QDate(1900, 1, 1);
}
inline QDate OpenEndDate() {
    return QDate(9999, 12, 31);
}
inline QDate ZeroDate() {
    return QDate(1899, 12, 30);
}

// The date-field up/down arrows: one day forward or back, written "yyyy/mm/dd";
// a text that is no date comes back unchanged, as does a step past the calendar.
QString StepDate(const QString& text, int days);

// The date of a date text as the number yyyymmdd (ordered as the dates are), or
// 0 when ParseDateText refuses the text.
int DateTextKey(QStringView text);
// FormatDate of the date whose key is `key` (yyyymmdd, as DateTextKey gives it),
// as ten ASCII bytes into `out`: for outputs that write bytes, not strings.
void FormatDateKeyTo(int key, char* out);
