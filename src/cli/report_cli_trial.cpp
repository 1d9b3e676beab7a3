#include "cli/report_cli.h"
#include "ledger/fiscal_year.h"
#include "ledger/monthly_trend.h"
#include "ledger/trial_balance.h"

int RunTrialBalanceCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::TrialBalance;
    request.target = QStringLiteral("合計残高試算表");
    request.printIdle = ctx.args.takeFlag(QStringLiteral("--print-idle")) ? 1 : 0;
    // A failed check is a warning: the table is still written, exit code 0.
    const TrialBalanceNotice notice = [&ctx](const QString& message) {
        ctx.err << message << Qt::endl;
    };
    return RunPeriodReport(ctx, request,
                           [&notice](const Book& book, const ReportRequest& r, ReportTable* table,
                                     LedgerError* error) {
                               return BuildTrialBalance(book, r.periodKind, r.startDate, r.endDate,
                                                        r.printIdle != 0, table, notice, error);
                           });
}

int RunMonthlyTrendCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::MonthlyTrend;
    request.target = QStringLiteral("月次推移表");
    if (ctx.args.takeValue(QStringLiteral("--from"))) {
        ctx.args.fail(QStringLiteral("月次推移表は --to の日を含む会計年度を出力します"));
        return kCliUsage;
    }
    return RunPeriodReport(
        ctx, request,
        [&ctx](const Book& book, const ReportRequest& r, ReportTable* table, LedgerError* error) {
            // The caption carries the note too; a script reads stderr.
            const QString note = UnreadClosingPeriodNote(book.company.closingPeriod);
            if (!note.isEmpty()) {
                ctx.err << QStringLiteral("torivo-report: ") << note << Qt::endl;
            }
            return BuildMonthlyTrend(book, r.periodKind, r.endDate, table, error);
        });
}
