/*
 * Prints a book's journal for a chosen period. Period, output and path are settled from the
 * arguments before the book is loaded, so a usage error costs no reading; the listing is then
 * built into the report's table and emitted. The first step to fail sets the exit code.
 */
#include "app/report_cli.h"
#include "ledger/journal_listing.h"

int RunJournalCommand(CliContext& ctx) {
    const std::optional<CliPeriod> period = TakePeriodOptions(ctx);
    if (!period) {
        return kCliUsage;
    }
    const std::optional<CliOutputChoice> output = TakeOutputOptions(ctx);
    if (!output) {
        return kCliUsage;
    }
    const std::optional<QString> path = TakeBookPath(ctx);
    if (!path) {
        return kCliUsage;
    }
    const std::optional<Book> book = LoadCliBook(ctx, *path);
    if (!book) {
        return kCliBookError;
    }

    CliReport report{*book, {}, {}};
    report.request.kind = ReportRequest::Journal;
    report.request.outputMode = ReportRequest::Display;
    // Must come before the listing is built, which takes its start and end dates from the request.
    ApplyCliPeriod(*period, &report.request);
    report.table.setCaption({});
    // The same listing as the report window's: a row whose date cannot be read
    // stops it, with the row named.
    LedgerError error;
    if (!BuildJournalListing(*book, report.request.startDate, report.request.endDate, &report.table,
                             &error)) {
        ctx.err << error.message() << Qt::endl;
        return kCliBookError;
    }
    return EmitReport(report, *output, ctx);
}
