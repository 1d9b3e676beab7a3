/*
 * Runs the two statement commands of the report command line. Each names its statement in a
 * ReportRequest, lets TakeStatementArguments add the period and load the book, has the ledger fill
 * report.table and hands the result to EmitReport. Usage errors return kCliUsage; a book that
 * can't be loaded or a statement that can't be built returns kCliBookError.
 */
#include "app/report_cli.h"
#include "ledger/balance_sheet.h"
#include "ledger/income_statement.h"

namespace {

// BOOK [PERIOD] [OUTPUT] of the two statements; nullopt after a usage error or
// an unreadable book (*code says which).
std::optional<Book> TakeStatementArguments(CliContext& ctx, ReportRequest* request,
                                           CliOutputChoice* output, int* code) {
    *code = kCliUsage;
    // The book is loaded last, so a usage error ends the command before LoadCliBook runs.
    const std::optional<CliPeriod> period = TakePeriodOptions(ctx);
    if (!period) {
        return std::nullopt;
    }
    const std::optional<CliOutputChoice> choice = TakeOutputOptions(ctx);
    if (!choice) {
        return std::nullopt;
    }
    const std::optional<QString> path = TakeBookPath(ctx);
    if (!path) {
        return std::nullopt;
    }
    // *request and *output are filled in only after this succeeds, so with nullopt they are as the
    // caller left them.
    std::optional<Book> book = LoadCliBook(ctx, *path);
    if (!book) {
        *code = kCliBookError;
        return std::nullopt;
    }
    *output = *choice;
    request->outputMode = ReportRequest::Display;
    ApplyCliPeriod(*period, request);
    *code = kCliOk;
    return book;
}

}  // namespace

int RunIncomeStatementCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::IncomeStatement;
    request.target = QStringLiteral("損益計算書");
    CliOutputChoice output;
    int code = kCliOk;
    const std::optional<Book> book = TakeStatementArguments(ctx, &request, &output, &code);
    if (!book) {
        return code;
    }
    // The request goes in only now, once TakeStatementArguments has added the period and the
    // output mode to it.
    CliReport report{*book, request, {}};
    LedgerError error;
    if (!BuildIncomeStatement(*book, request.periodKind, request.startDate, request.endDate,
                              &report.table, &error)) {
        ctx.err << error.message() << Qt::endl;
        return kCliBookError;
    }
    return EmitReport(report, output, ctx);
}

int RunBalanceSheetCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::BalanceSheet;
    request.target = QStringLiteral("貸借対照表");
    CliOutputChoice output;
    int code = kCliOk;
    const std::optional<Book> book = TakeStatementArguments(ctx, &request, &output, &code);
    if (!book) {
        return code;
    }
    CliReport report{*book, request, {}};
    // A profit mismatch is a warning: the sheet is still written, exit code 0.
    const ProfitNotice notice = [&ctx](const QString& message) { ctx.err << message << Qt::endl; };
    LedgerError error;
    if (!BuildBalanceSheet(*book, request.periodKind, request.startDate, request.endDate,
                           &report.table, notice, &error)) {
        ctx.err << error.message() << Qt::endl;
        return kCliBookError;
    }
    return EmitReport(report, output, ctx);
}
