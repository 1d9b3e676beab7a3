#pragma once

#include <QDate>
#include <QString>

#include "book/book.h"
#include "ledger/report_table.h"
#include "reports/progress.h"
#include "reports/spreadsheet/spreadsheet.h"

// The four sheet writers: they copy one report's table into a worksheet of its
// template. Header cells go into rows 4 and 5, table row i (from 1) into
// worksheet row i + 5, and every written row gets hairline borders. Progress
// goes to `progress` (the bar per row, the detail line once). They throw
// SpreadsheetError when the application fails or a date text is no date.

// Income statement (項目, 科目, 金額, 合計): A4 company, C4 caption, rows A..D.
void WriteIncomeSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                      ProgressSink& progress);
// Balance sheet (項目1, 項目2, 項目3, 科目, 金額, 合計): A4 company, D4 caption;
// a heading row is one merged centred cell A..E, other rows A..E from cell 1.
void WriteBalanceSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                       ProgressSink& progress);
// Journal (日付, 借方, 借方金額, 貸方, 貸方金額, 適用): A4 company, E4 the period
// (when given); month and day in A and B, the rest in C..G; the 伝票番号 in H
// where the listing has them, and a voucher's 注記 on a line under its rows.
void WriteJournalSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                       ProgressSink& progress, const QString& period = {});
// The journal's period as the sheet shows it, "自yyyy/mm/dd至yyyy/mm/dd" like
// the income statement's caption: an open start or end is the first or last
// journal date. Empty for a journal without entries in an open period.
QString JournalPeriodText(const Book& book, const QDate& start, const QDate& end);
// General ledger of one account (日付, 相手科目, 適用, 借方, 貸方, 残高): D4 code,
// A4 company, A5 fiscal year, E4 account name; rows A..G with the rules of the
// total lines. Within a batch the progress window is left alone and the
// header cells' formats are taken as given (FormatLedgerHeader on the blank
// sheet every account sheet is copied from).
void WriteLedgerSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                      const QString& accountName, bool withinBatch, ProgressSink& progress);
// Trial balance (区分, 勘定科目, 前期繰越, 借方合計, 貸方合計, 残高): A4 company,
// C4 caption, rows A..F.
void WriteTrialBalanceSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                            ProgressSink& progress);
// Monthly trend (項目, 科目, twelve months, 合計): A4 company, C4 caption, the
// month captions in row 5 (the year may start in any month), rows A..O.
void WriteMonthlyTrendSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                            ProgressSink& progress);
// The columns AddReportExtras put after a statement's own (from table column
// `firstAdded` on), into the sheet from column `sheetColumn` on: their
// captions in row 5 ("構成比(%)" and the like for the percentages, whose
// cells are the numbers of percent), the amounts as numbers, hairline borders.
void WriteAddedColumns(Worksheet& sheet, const ReportTable& table, int firstAdded,
                       int sheetColumn);
// The ledger header's formats: D4, A4 and A5 shrink to fit; E4 distributed,
// centred vertically and indented.
void FormatLedgerHeader(Worksheet& sheet);
