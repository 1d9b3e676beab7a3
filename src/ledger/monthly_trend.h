#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "book/currency.h"

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

// 月次推移表: for the fiscal year that contains the period's end (for すべて, or an
// open end, the latest journal date; today for an empty journal), one column
// per month from the year's first month (a close on a day other than the
// month's last makes months that run from the day after it: "2/21～"), a
// 決算整理 column with the year's entries marked so (in no month), and a
// 合計 column equal to the income
// statement over the year. Rows follow the income statement: each section with
// its monthly totals, its accounts (those the statement lists), and after five
// of them the profit lines 売上総利益 to 当期純利益, every month. An account's
// opening balance counts in 合計 only, as the statement counts it, and such a
// row says so in its 項目 cell. A 決算期 that does not read is noted in the
// caption (the calendar year stands in).
//
// Appends to a table without columns and rows; false with *error when the
// journal cannot be read or a total leaves the currency range.
bool BuildMonthlyTrend(const Book& book, PeriodKind periodKind, const QDate& end,
                       ReportTable* table, LedgerError* error);

// Where the figures stand in the table built above: 項目, 科目, the months,
// 決算整理, 合計.
struct MonthlyTrendLayout {
    static constexpr int kFirstMonthColumn = 2;
    static constexpr int kMonths = 12;
    static constexpr int kClosingColumn = kFirstMonthColumn + kMonths;
    static constexpr int kTotalColumn = kClosingColumn + 1;
};

// What the trend chart shows, read back from a table BuildMonthlyTrend filled:
// per month 収益 (売上高, 営業外収益 and 特別利益), 費用 (売上原価, 販管費,
// 営業外費用 and 特別損失), 法人税等 and 当期純利益, so that every month
// 収益 − 費用 − 法人税等 = 当期純利益; the 決算整理 column is no month and is not
// in the series (`closing` tells whether it holds anything). False when the
// table is not such a table (or one of its amounts does not read).
struct TrendSeries {
    QStringList months;  // "4月" …
    std::vector<Currency> revenue, costs, taxes, profit;
    bool closing = false;  // some figure stands in the 決算整理 column
};
bool ReadTrendSeries(const ReportTable& table, TrendSeries* series);
// Running sums of `values`, month by month.
std::vector<Currency> Cumulative(const std::vector<Currency>& values);
