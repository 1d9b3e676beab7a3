#include "cli/report_cli.h"
#include "ledger/fiscal_year.h"
#include "ledger/monthly_trend.h"
#include "ledger/trial_balance.h"

namespace {

// A 決算期 that does not read is noted in the caption, and said on stderr for
// a script.
void TellUnreadClosingPeriod(const Book& book, CliContext& ctx) {
    const QString note = UnreadClosingPeriodNote(book.company.closingPeriod);
    if (!note.isEmpty()) {
        ctx.err << kCliPrefix << note << Qt::endl;
    }
}

}  // namespace

int RunTrialBalanceCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::TrialBalance;
    request.target = QStringLiteral("合計残高試算表");
    request.printIdle = ctx.args.takeFlag(QStringLiteral("--print-idle")) ? 1 : 0;
    // A failed check is told and the table still written; the exit code says
    // the check failed.
    bool failed = false;
    const TrialBalanceNotice notice = [&ctx, &failed](const QString& message) {
        failed = true;
        ctx.err << kCliPrefix << message << Qt::endl;
    };
    return RunPeriodReport(
        ctx, request,
        [&ctx, &notice](const Book& book, const ReportRequest& r, ReportTable* table,
                        LedgerError* error) {
            // The open periods are captioned by the fiscal year.
            if (r.periodKind != ReportRequest::Range) {
                TellUnreadClosingPeriod(book, ctx);
            }
            return BuildTrialBalance(book, r.periodKind, r.startDate, r.endDate, r.printIdle != 0,
                                     table, notice, error);
        },
        &failed);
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
            TellUnreadClosingPeriod(book, ctx);
            return BuildMonthlyTrend(book, r.periodKind, r.endDate, table, error);
        });
}
