#include "cli/report_cli.h"
#include "ledger/journal_listing.h"

int RunJournalCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::Journal;
    // The same listing as the report window's: a row whose date cannot be read
    // stops it, with the row named.
    return RunPeriodReport(
        ctx, request,
        [](const Book& book, const ReportRequest& r, ReportTable* table, LedgerError* error) {
            table->setCaption({});
            return BuildJournalListing(book, r.startDate, r.endDate, table, error);
        });
}
