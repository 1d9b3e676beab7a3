#include "cli/report_cli.h"
#include "ledger/balance_sheet.h"
#include "ledger/income_statement.h"

namespace {

// Accounts a statement could not place are named on stderr too.
LeftOutNotice TellLeftOut(CliContext& ctx) {
    return [&ctx](const QString& message) { ctx.err << kCliPrefix << message << Qt::endl; };
}

}  // namespace

int RunIncomeStatementCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::IncomeStatement;
    request.target = QStringLiteral("損益計算書");
    const LeftOutNotice leftOut = TellLeftOut(ctx);
    return RunPeriodReport(ctx, request,
                           [&leftOut](const Book& book, const ReportRequest& r, ReportTable* table,
                                      LedgerError* error) {
                               return BuildIncomeStatement(book, r.periodKind, r.startDate,
                                                           r.endDate, table, error, leftOut);
                           });
}

int RunBalanceSheetCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::BalanceSheet;
    request.target = QStringLiteral("貸借対照表");
    // A profit mismatch is told and the sheet still written; the exit code says
    // the check failed.
    bool failed = false;
    const ProfitNotice notice = [&ctx, &failed](const QString& message) {
        failed = true;
        ctx.err << kCliPrefix << message << Qt::endl;
    };
    const LeftOutNotice leftOut = TellLeftOut(ctx);
    return RunPeriodReport(
        ctx, request,
        [&notice, &leftOut](const Book& book, const ReportRequest& r, ReportTable* table,
                            LedgerError* error) {
            return BuildBalanceSheet(book, r.periodKind, r.startDate, r.endDate, table, notice,
                                     error, leftOut);
        },
        &failed);
}
