#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"
#include "ledger/report_request.h"

PrintResult PrintReport(const ReportRequest& request, PageDevice& device, const Book& book,
                        ReportTable& table, ProgressSink& progress, const PrintNotice& notice) {
    switch (request.kind) {
        case ReportRequest::IncomeStatement:
            return PrintIncomeStatement(device, book, table);
        case ReportRequest::BalanceSheet:
            return PrintBalanceSheet(device, book, table);
        case ReportRequest::Journal:
            return PrintJournal(device, book, table);
        case ReportRequest::TrialBalance:
            return PrintTrialBalance(device, book, table);
        case ReportRequest::MonthlyTrend:
            return PrintMonthlyTrend(device, book, table);
        case ReportRequest::AllLedgers:
            return PrintAllLedgers(device, book, request, table, progress);
        default:
            return PrintLedger(device, book, table, request.target, false, notice);
    }
}
