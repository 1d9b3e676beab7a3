#include <span>

#include "cli/report_cli.h"
#include "cli/text_records.h"
#include "ledger/all_ledgers.h"
#include "ledger/find_account.h"
#include "ledger/general_ledger.h"

namespace {

// Ledger rows straight into TSV or CSV records, as the batch hands them out.
class RecordLedgerSink : public LedgerRowSink {
  public:
    explicit RecordLedgerSink(TextRecordWriter* writer) : writer_(writer) {}

    void columns(std::span<const ReportTable::Column> columns) override {
        for (const ReportTable::Column& c : columns) {
            writer_->cell(c.header);
        }
        writer_->endRecord();
    }

    void row(const LedgerRow& cells) override {
        for (const LedgerCell& c : cells) {
            switch (c.kind) {
                case LedgerCell::Kind::Empty:
                    writer_->emptyCell();
                    break;
                case LedgerCell::Kind::Text:
                    writer_->cell(*c.text);
                    break;
                case LedgerCell::Kind::Amount:
                    writer_->amountCell(c.amount, c.places);
                    break;
                case LedgerCell::Kind::Date:
                    writer_->dateCell(c.dateKey);
                    break;
            }
        }
        writer_->endRecord();
    }

  private:
    TextRecordWriter* writer_;
};

// Every account whose ledger has something to show (result 1), in account-table
// order, each after a "## name" line. Each ledger is written as it is computed
// and taken back when it has nothing to show.
int WriteAllLedgers(CliReport& report, const CliOutputChoice& output, CliContext& ctx) {
    if (output.option != nullptr) {
        return EmitReport(report, output, ctx);
    }
    AllLedgersBatch batch(report.book, report.request);
    if (!batch.ok()) {
        ctx.err << kCliPrefix << batch.error().message() << Qt::endl;
        return kCliBookError;
    }
    TextRecordWriter writer(output.format, ctx.out);
    RecordLedgerSink sink(&writer);
    for (int i = 0; i < batch.accountCount(); ++i) {
        const QString& name = report.book.accounts[size_t(i)].name;
        if (name.isEmpty()) {
            continue;  // the placeholder of a book without accounts
        }
        const std::size_t start = writer.size();
        writer.raw(u"## ");
        writer.raw(name);
        writer.endRecord();
        std::uint8_t result = 0;
        LedgerError error;
        const bool built = batch.Build(i, &sink, &result, &error);
        if (!built || result != 1) {
            writer.truncate(start);
        }
        if (!built) {
            writer.flush();
            ctx.err << kCliPrefix << error.message() << Qt::endl;
            return kCliBookError;
        }
        writer.flushIfLarge();
    }
    writer.flush();
    return kCliOk;
}

}  // namespace

int RunLedgerCommand(CliContext& ctx) {
    const std::optional<CliPeriod> period = TakePeriodOptions(ctx);
    if (!period) {
        return kCliUsage;
    }
    const bool all = ctx.args.takeFlag(QStringLiteral("--all"));
    const std::optional<CliOutputChoice> output =
        TakeOutputOptions(ctx, all ? ReportRequest::AllLedgers : ReportRequest::Ledger);
    if (!output) {
        return kCliUsage;
    }
    const bool carryForward = ctx.args.takeFlag(QStringLiteral("--carry-forward"));
    const bool printIdle = ctx.args.takeFlag(QStringLiteral("--print-idle"));
    const QStringList rest = ctx.args.takePositional();
    if (ctx.args.failed()) {
        return kCliUsage;
    }
    if (rest.size() != (all ? 1 : 2)) {
        ctx.args.fail(all ? QStringLiteral("--all では BOOK だけを指定してください")
                          : QStringLiteral("BOOK と ACCOUNT を指定してください"));
        return kCliUsage;
    }
    if (!CheckCliPeriod(*period, ctx)) {
        return kCliUsage;
    }
    const std::optional<Book> book = LoadCliBook(ctx, rest[0]);
    if (!book) {
        return kCliBookError;
    }

    CliReport report{*book, {}, {}};
    report.request.kind = all ? ReportRequest::AllLedgers : ReportRequest::Ledger;
    report.request.outputMode = ReportRequest::Display;
    report.request.target = all ? QStringLiteral("全勘定科目") : rest[1];
    ApplyCliPeriod(*period, &report.request);
    report.request.carryForward = carryForward ? 1 : 0;
    report.request.printIdle = printIdle ? 1 : 0;
    if (all) {
        return WriteAllLedgers(report, *output, ctx);
    }
    if (report.request.target.isEmpty() || FindAccount(*book, report.request.target) < 0) {
        ctx.err << kCliPrefix << u"「"_qs << report.request.target
                << u"」は登録勘定科目ではありません。"_qs << Qt::endl;
        return kCliUsage;
    }
    report.table.setCaption({});
    std::uint8_t result = 0;
    LedgerError error;
    if (!BuildGeneralLedger(*book, report.request, &report.table, &result, &error)) {
        ctx.err << kCliPrefix << error.message() << Qt::endl;
        return kCliBookError;
    }
    return EmitReport(report, *output, ctx);
}
