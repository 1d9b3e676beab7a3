#pragma once

#include <QString>

#include "book/book.h"
#include "ledger/account_match.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

// Last year beside this year, and each figure's share of a whole: columns
// added to a statement that was already computed, so that the figures of
// both years are exactly the ones each book's own statement gives.

// What is added to a report (ReportExtras): only the income statement, the
// balance sheet, the trial balance and the monthly trend take it.
bool KindTakesPreviousYear(ReportKind kind);
bool KindTakesComposition(ReportKind kind);

// The request for the same report one year earlier: every date a year back
// (29 February becomes 28 February); すべて stays すべて.
ReportRequest PreviousYearRequest(const ReportRequest& request);

// Texts of the added columns and rows, as the user reads them.
QString PreviousOnlyMark();  // after an account's name that only last year has
QString SameMonthLabel();    // 項目 of a trend's 前年同月 row

// Rewrites `table` (built for `kind` from `current`) with the extras:
// - a row that carries an account's figure and its group's total becomes two
//   rows, so that every row has one figure to compare and to share;
// - previousYear / sameMonth: `previous` is the same report of the old book
//   (PreviousYearRequest), its rows found by account (through `match`) or by
//   their labels; last year's rows that this year lacks come on their own rows
//   after the row they followed, the account marked PreviousOnlyMark();
// - composition: each figure's share of 売上高 (income statement) or of
//   資産合計 (balance sheet), one decimal place.
// A percentage is empty where its base is 0. False with *error when a figure
// does not read or a difference leaves the currency range.
// The first column AddReportExtras added to `table`; -1 for a table without.
int FirstAddedColumn(const ReportTable& table);

bool AddReportExtras(ReportKind kind, const ReportExtras& extras, const Book& current,
                     const Book* previousBook, const ReportTable* previous,
                     const AccountMatch& match, ReportTable* table, LedgerError* error);

// value / base as a percentage with one decimal place ("12.5%", "-3.0%"),
// halves away from zero; empty when base is 0. The sign follows value against
// the size of base.
QString PercentText(Currency value, Currency base);
