#include "cli/report_cli.h"
#include "companion/history_store.h"
#include "companion/voucher_records.h"
#include "ledger/journal_listing.h"

namespace {
// The listing's rows with each entry's 伝票番号 and 連番 (its permanent serial)
// after the existing columns, as the companion beside the book holds them.
// Empty cells where it holds nothing for the row: a book without a companion,
// or changed since the companion last saw it.
void AddVoucherColumns(const QString& path, const Book& book, const ReportRequest& r,
                       ReportTable* table) {
    const std::vector<int> serials = SavedSerials(path, book);
    const std::vector<int> numbers =
        serials.empty() ? std::vector<int>{} : StoredVoucherNumbers(path);
    ReportTable listed = std::move(*table);
    table->clear();
    table->setCaption(listed.caption());
    for (const ReportTable::Column& c : listed.columns()) {
        table->addColumn(c.header, c.align, c.widthTwips);
    }
    table->addColumn(u"伝票番号"_qs, ReportTable::Align::Right);
    table->addColumn(u"連番"_qs, ReportTable::Align::Right);
    const int startKey = r.startDate.year() * 10000 + r.startDate.month() * 100 + r.startDate.day();
    const int endKey = r.endDate.year() * 10000 + r.endDate.month() * 100 + r.endDate.day();
    int shown = 0;
    for (qsizetype i = 0; i < qsizetype(book.journal.size()) && shown < listed.rowCount(); ++i) {
        const int date = book.journal.dateKey(i);
        if (date < startKey || endKey < date) {
            continue;
        }
        QStringList cells = listed.row(shown++);
        const int serial = size_t(i) < serials.size() ? serials[size_t(i)] : 0;
        const int number =
            serial > 0 && size_t(serial) < numbers.size() ? numbers[size_t(serial)] : 0;
        cells.push_back(number > 0 ? QString::number(number) : QString());
        cells.push_back(serial > 0 ? QString::number(serial) : QString());
        table->appendRow(std::move(cells));
    }
}
}  // namespace

int RunJournalCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::Journal;
    // The same listing as the report window's: a row whose date cannot be read
    // stops it, with the row named.
    return RunPeriodReportOf(
        ctx, request,
        [](const QString& path, const Book& book, const ReportRequest& r, ReportTable* table,
           LedgerError* error) {
            table->setCaption({});
            if (!BuildJournalListing(book, r.startDate, r.endDate, table, error)) {
                return false;
            }
            AddVoucherColumns(path, book, r, table);
            return true;
        });
}
