#pragma once

#include <QString>
#include <cstdint>

#include "reports/print/print_support.h"

class PageDevice;
class ProgressSink;
class ReportTable;
struct Book;
struct ReportRequest;

// The printed statements that read one report table as it stands: ruled A4
// pages with a page head, broken by the remaining height, one document each.
// A table whose dates cannot be read prints nothing and fails with a message.
PrintResult PrintIncomeStatement(PageDevice& device, const Book& book, const ReportTable& table);
PrintResult PrintBalanceSheet(PageDevice& device, const Book& book, const ReportTable& table);
PrintResult PrintJournal(PageDevice& device, const Book& book, const ReportTable& table);
// 合計残高試算表 on portrait pages; 月次推移表 on landscape pages.
PrintResult PrintTrialBalance(PageDevice& device, const Book& book, const ReportTable& table);
PrintResult PrintMonthlyTrend(PageDevice& device, const Book& book, const ReportTable& table);

// Prints by the request's kind: 1 income statement, 2 balance sheet, 3 journal,
// 4 every account's ledger (recomputing and then clearing `table`), anything
// else the ledger of the account named in `target`.
PrintResult PrintReport(const ReportRequest& request, PageDevice& device, const Book& book,
                        ReportTable& table, ProgressSink& progress, const PrintNotice& notice);

// The print job's name, as the printer queue shows it: the report's title,
// with the account for one ledger ("総勘定元帳 現金").
QString PrintJobName(std::uint8_t kind, const QString& account);
