#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "book/currency.h"

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_table.h"

// The closing month a 決算期 text names: the last number written before "月"
// ("3月期末", "２０２４年３月期" → 3). 12 when the text names no month 1 to 12,
// so that a book without one reports calendar years.
int ClosingMonth(const QString& closingPeriod);

// First and last day of the fiscal year that ends with `closingMonth` and
// contains `date`.
std::pair<QDate, QDate> FiscalYearOf(int closingMonth, const QDate& date);

// 月次推移表: for the fiscal year that contains the period's end (for すべて, or an
// open end, the latest journal date; today for an empty journal), one column
// per month from the year's first month, and a 合計 column equal to the income
// statement over the year. Rows follow the income statement: each section with
// its monthly totals, its accounts (those the statement lists), and after five
// of them the profit lines 売上総利益 to 当期純利益, every month. An account's
// opening balance counts in 合計 only, as the statement counts it.
//
// Appends to a table without columns and rows; false with *error when the
// journal cannot be read or a total leaves the currency range.
bool BuildMonthlyTrend(const Book& book, std::uint8_t periodKind, const QDate& end,
                       ReportTable* table, LedgerError* error);

// Where the figures stand in the table built above: 項目, 科目, the months, 合計.
struct MonthlyTrendLayout {
    static constexpr int kFirstMonthColumn = 2;
    static constexpr int kMonths = 12;
    static constexpr int kTotalColumn = kFirstMonthColumn + kMonths;
};

// What the trend chart shows, read back from a table BuildMonthlyTrend filled:
// per month 売上高 (the section), 費用 (the cost sections: 売上原価, 販管費,
// 営業外費用, 特別損失 and 法人税等) and 当期純利益. False when the table is not
// such a table (or one of its amounts does not read).
struct TrendSeries {
    QStringList months;  // "4月" …
    std::vector<Currency> sales, costs, profit;
};
bool ReadTrendSeries(const ReportTable& table, TrendSeries* series);
// Running sums of `values`, month by month.
std::vector<Currency> Cumulative(const std::vector<Currency>& values);
