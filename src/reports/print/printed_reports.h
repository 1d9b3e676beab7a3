#pragma once

#include <QString>
#include <cstdint>

#include "ledger/report_request.h"
#include "reports/print/print_support.h"

class PageDevice;
class ProgressSink;
class ReportTable;
struct Book;

// The printed statements that read one report table as it stands: ruled A4
// pages with a page head, broken by the remaining height, one document each.
// A table whose dates cannot be read prints nothing and fails with a message.
PrintResult PrintIncomeStatement(PageDevice& device, const Book& book, const ReportTable& table);
PrintResult PrintBalanceSheet(PageDevice& device, const Book& book, const ReportTable& table);
PrintResult PrintJournal(PageDevice& device, const Book& book, const ReportTable& table);
// 合計残高試算表 on portrait pages; 月次推移表 on landscape pages.
PrintResult PrintTrialBalance(PageDevice& device, const Book& book, const ReportTable& table);
PrintResult PrintMonthlyTrend(PageDevice& device, const Book& book, const ReportTable& table);
// 消費税集計表 and 税区分別, landscape: the texts, then the counts and amounts.
PrintResult PrintTaxTable(PageDevice& device, const Book& book, const ReportTable& table,
                          const QString& title);
// The return's lines (番号, 項目, 金額) on portrait pages.
PrintResult PrintTaxReturn(PageDevice& device, const Book& book, const ReportTable& table,
                           const QString& title);
// A statement with columns added after its own (前期, 増減, 構成比, …): every
// column with its caption on landscape pages, the leading text columns left
// and the rest right, the widths narrowed (and the type with them) until the
// table fits the page.
PrintResult PrintWithAddedColumns(PageDevice& device, const Book& book, const ReportTable& table,
                                  const QString& title);

// Prints by the request's kind, with the kind's page layout: the all-accounts
// ledgers recompute and then clear `table`; the ledger (and a kind no
// enumerator has) is the ledger of the account named in `target`.
PrintResult PrintReport(const ReportRequest& request, PageDevice& device, const Book& book,
                        ReportTable& table, ProgressSink& progress, const PrintNotice& notice);

// The print job's name, as the printer queue shows it, and the PDF's title:
// the catalogue's job name (the report's title, with the account for one
// ledger: "総勘定元帳 現金").
QString PrintJobName(ReportKind kind, const QString& account);
