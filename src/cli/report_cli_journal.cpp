#include <QFileInfo>

#include "cli/report_cli.h"
#include "companion/companion_store.h"
#include "companion/history_store.h"
#include "companion/voucher_records.h"
#include "ledger/journal_listing.h"
#include "ledger/journal_listing_as_entered.h"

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

// --as-entered: the report window's 仕訳帳, each voucher entered as such as
// its lines, with 連番 put after 伝票番号 (empty on a voucher's line: a line is
// no row). The vouchers are read only when the book is what the companion last
// saw; otherwise every row is listed as it is, without numbers, as above.
bool BuildAsEntered(const QString& path, Book& book, const ReportRequest& r, ReportTable* table,
                    LedgerError* error, QTextStream& err) {
    const std::vector<int> serials = SavedSerials(path, book);
    if (serials.empty() && !book.journal.empty() && QFileInfo(CompanionPathFor(path)).isFile()) {
        err << QStringLiteral(
                   "帳簿が履歴の最後の保存と一致しないため、振替伝票は帳簿の行のとおりに、"
                   "伝票番号なしで出力します。プログラムで開いて保存すると伝票番号が付きます。")
            << Qt::endl;
    }
    VoucherRegistry registry;
    VoucherCompanionState state;
    if (!serials.empty()) {
        for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
            book.journal.setSerial(i, serials[size_t(i)]);
        }
        (void)LoadVoucherRecords(path, book, registry, state);
    }
    // A number the load gave a row the companion does not know is not one
    // the book has: such a row is listed without one.
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const int serial = book.journal.serial(i);
        if (serial <= 0 || size_t(serial) >= state.numberBySerial.size() ||
            state.numberBySerial[size_t(serial)] == 0) {
            book.journal.setVoucher(i, 0);
        }
    }
    return BuildJournalListingAsEntered(book, r.startDate, r.endDate, registry, table, error, true);
}
}  // namespace

int RunJournalCommand(CliContext& ctx) {
    ReportRequest request;
    request.kind = ReportRequest::Journal;
    const bool asEntered = ctx.args.takeFlag(QStringLiteral("--as-entered"));
    // The same listing as the report window's: a row whose date cannot be read
    // stops it, with the row named.
    return RunPeriodReportOf(
        ctx, request,
        [asEntered, &ctx](const QString& path, Book& book, const ReportRequest& r,
                          ReportTable* table, LedgerError* error) {
            table->setCaption({});
            if (asEntered) {
                return BuildAsEntered(path, book, r, table, error, ctx.err);
            }
            if (!BuildJournalListing(book, r.startDate, r.endDate, table, error)) {
                return false;
            }
            AddVoucherColumns(path, book, r, table);
            return true;
        });
}
