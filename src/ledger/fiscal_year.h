#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <utility>

// The day a fiscal year ends, read from the book's free-text 決算期.
struct FiscalYearEnd {
    int month = 12;
    int day = 0;  // 0: the month's last day

    // The first day of the year after such an end: the month and day on which
    // every fiscal year starts (a month-end close starts on the 1st).
    int firstMonth() const;
    int firstDay() const;
    bool operator==(const FiscalYearEnd&) const = default;
};

// 決算期 as people write it: "3月期末", "三月決算", "3 月", "２０２４年３月期",
// "2月20日" (a close on the 20th, so the year runs 2/21 to 2/20). The month is
// the number written right before the last "月" that has one; a day is a number
// followed by "日" after it; blanks do not count and kanji and full-width
// numerals read as digits. A day that is the last of its month (2月28日, 3月31日)
// is the month-end close. nullopt when no month 1 to 12 (or no day that month
// can have) is written.
std::optional<FiscalYearEnd> ReadClosingPeriod(const QString& closingPeriod);

// ReadClosingPeriod, or the December close of a calendar year when the text
// names none.
FiscalYearEnd ClosingPeriodOrDecember(const QString& closingPeriod);

// The note a report made from the fiscal year carries when the 決算期 could not
// be read and the calendar year stood in; empty when it was read.
QString UnreadClosingPeriodNote(const QString& closingPeriod);

// The fiscal year's last day in `year` (its close in that calendar year).
QDate FiscalYearClose(const FiscalYearEnd& end, int year);

// First and last day of the fiscal year that ends as `end` says and contains
// `date`.
std::pair<QDate, QDate> FiscalYearOf(const FiscalYearEnd& end, const QDate& date);
