#include "ledger/report_catalogue.h"
#include "ledger/report_comparison.h"
#include "ledger/report_request.h"
#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"

// The page layout of each kind. No default: a kind without a layout does not build.
PrintResult PrintReport(const ReportRequest& request, PageDevice& device, const Book& book,
                        ReportTable& table, ProgressSink& progress, const PrintNotice& notice) {
    // Last year's columns or the shares do not fit a statement's own layout.
    if (FirstAddedColumn(table) >= 0) {
        return PrintWithAddedColumns(device, book, table, ReportEntry(request.kind).title);
    }
    switch (request.kind) {
        case ReportKind::IncomeStatement:
            return PrintIncomeStatement(device, book, table);
        case ReportKind::BalanceSheet:
            return PrintBalanceSheet(device, book, table);
        case ReportKind::Journal:
            return PrintJournal(device, book, table);
        case ReportKind::TrialBalance:
            return PrintTrialBalance(device, book, table);
        case ReportKind::MonthlyTrend:
            return PrintMonthlyTrend(device, book, table);
        case ReportKind::AllLedgers:
            return PrintAllLedgers(device, book, request, table, progress);
        case ReportKind::TaxSummary:
        case ReportKind::TaxByAccount:
            return PrintTaxTable(device, book, table, ReportEntry(request.kind).title);
        case ReportKind::TaxReturn:
            return PrintTaxReturn(device, book, table, ReportEntry(request.kind).title);
        case ReportKind::Ledger:
            break;
    }
    // The ledger, also for a request whose kind no enumerator has (a zeroed or
    // damaged record reads as the ledger of its target).
    return PrintLedger(device, book, table, request.target, false, notice);
}

QString PrintJobName(ReportKind kind, const QString& account) {
    return ReportJobName(kind, account);
}
