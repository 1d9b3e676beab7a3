#include "ledger/report_request.h"
#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"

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

QString PrintJobName(std::uint8_t kind, const QString& account) {
    switch (kind) {
        case ReportRequest::IncomeStatement:
            return QStringLiteral("損益計算書");
        case ReportRequest::BalanceSheet:
            return QStringLiteral("貸借対照表");
        case ReportRequest::Journal:
            return QStringLiteral("仕訳帳");
        case ReportRequest::AllLedgers:
            return QStringLiteral("総勘定元帳");
        default:
            return account.isEmpty() ? QStringLiteral("総勘定元帳")
                                     : QStringLiteral("総勘定元帳 ") + account;
    }
}
