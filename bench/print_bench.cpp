// Speed of the printed reports: a large journal and all ledgers of a book as
// PDF files through the Qt page device, and the layout alone on a device that
// draws nothing. Counters: rows/s (table rows printed per second) and pages.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <map>

#include "all_ledgers_fixture.h"
#include "book/date_text.h"
#include "ledger/all_ledgers.h"
#include "ledger/journal_listing.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "reports/print/page_device.h"
#include "reports/print/pdf_page_output.h"
#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"
#include "reports/progress.h"

namespace {

// Rows of every ledger the all-accounts run prints.
qint64 AllLedgerRows() {
    // Builds every ledger once before any timing starts, so that counting the rows costs the
    // measured loop nothing. Accounts whose build fails or gives a result other than 1 add no
    // rows.
    AllLedgersBatch batch(BenchBook(), AllLedgersRequest());
    qint64 rows = 0;
    for (int i = 0; i < batch.accountCount(); ++i) {
        ReportTable table;
        std::uint8_t result = 0;
        LedgerError error;
        if (batch.Build(i, &table, &result, &error) && result == 1) {
            rows += table.rowCount();
        }
    }
    return rows;
}

// Pages of a PDF the Qt writer made: its page objects.
double PdfPages(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened counts as no pages, which shows up as a zero rate.
        return 0;
    }
    const QByteArray data = file.readAll();
    // The shorter text also matches inside "/Type /Pages", so those hits are taken off: three
    // pages under one tree node give 4 - 1 = 3. This needs the page dictionaries to stand
    // uncompressed in the file.
    return double(data.count("/Type /Page") - data.count("/Type /Pages"));
}

// Fixed metrics, draws nothing: the cost of the layout itself.
class NullDevice : public PageDevice {
  public:
    void setUnitsMillimetres() override {}
    void setPaperA4() override {}
    void setFontSize(float points) override { size_ = points; }
    float fontSize() const override { return size_; }
    // Width depends on the length alone, so no font is looked up: ten characters at size 11 are
    // 0.35 * 11 * 10 = 38.5 wide.
    float textWidth(const QString& text) override { return 0.35f * size_ * float(text.size()); }
    float textHeight(const QString&) override { return 0.38f * size_; }
    float printableHeight() override { return 287; }
    // The text is handed to the benchmark library so that the compiler cannot drop the work that
    // made it.
    void drawText(float, float, const QString& text) override { benchmark::DoNotOptimize(text); }
    void drawLine(float x1, float, float, float) override { benchmark::DoNotOptimize(x1); }
    void setLineStyle(int) override {}
    void setLineWidth(int) override {}
    // The only trace a run leaves on this device; the layout benchmarks read it afterwards.
    void newPage() override { ++pages; }
    void endDocument() override {}
    void abortDocument() override {}
    bool failed() const override { return false; }
    QString failureText() const override { return {}; }
    int pages = 0;

  private:
    float size_ = 11;
};

// Builds the listing that the journal benchmarks print. They call it before their loop, so the
// time measured is that of printing and not of collecting the rows.
ReportTable JournalTable() {
    ReportTable table;
    LedgerError error;
    BuildJournalListing(BenchBook(), OpenStartDate(), OpenEndDate(), &table, &error);
    return table;
}

void BM_JournalToPdf(benchmark::State& state) {
    const ReportTable table = JournalTable();
    QTemporaryDir dir;
    for (auto _ : state) {
        // Made inside the loop, so opening the output and destroying it are timed too. Each round
        // writes to the same path, and the page count after the loop comes from the last file.
        PdfPageOutput pdf(dir.filePath(QStringLiteral("journal.pdf")));
        if (!PrintJournal(pdf.device(), BenchBook(), table).ok) {
            state.SkipWithError("journal failed");
        }
    }
    const double pages = PdfPages(dir.filePath(QStringLiteral("journal.pdf")));
    // The library multiplies such a counter by the iterations and divides by the time: 40 pages a
    // round, 10 rounds in 2 seconds, give 200 pages/s. The value set here must therefore be that
    // of one round.
    state.counters["pages/s"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows/s"] =
        benchmark::Counter(double(table.rowCount()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = double(table.rowCount());
}
BENCHMARK(BM_JournalToPdf)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_AllLedgersToPdf(benchmark::State& state) {
    const qint64 rows = AllLedgerRows();
    QTemporaryDir dir;
    NoProgress progress;
    for (auto _ : state) {
        // A new table each round, so no round starts with rows left by the one before.
        ReportTable table;
        PdfPageOutput pdf(dir.filePath(QStringLiteral("ledgers.pdf")));
        if (!PrintAllLedgers(pdf.device(), BenchBook(), AllLedgersRequest(), table, progress).ok) {
            state.SkipWithError("ledgers failed");
        }
    }
    const double pages = PdfPages(dir.filePath(QStringLiteral("ledgers.pdf")));
    state.counters["pages/s"] =
        benchmark::Counter(pages, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AllLedgersToPdf)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_JournalLayoutOnly(benchmark::State& state) {
    const ReportTable table = JournalTable();
    for (auto _ : state) {
        // A new device each round starts again at size 11 and no pages. Set against the PDF run on
        // the same table, this shows how much of the time goes to drawing and writing.
        NullDevice device;
        PrintJournal(device, BenchBook(), table);
        benchmark::DoNotOptimize(device.pages);
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(table.rowCount()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_JournalLayoutOnly)->Unit(benchmark::kMillisecond);

void BM_AllLedgersLayoutOnly(benchmark::State& state) {
    // Counted beforehand over all accounts, because the rate needs the rows of a whole round.
    const qint64 rows = AllLedgerRows();
    NoProgress progress;
    for (auto _ : state) {
        ReportTable table;
        NullDevice device;
        PrintAllLedgers(device, BenchBook(), AllLedgersRequest(), table, progress);
        benchmark::DoNotOptimize(device.pages);
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AllLedgersLayoutOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which picks its platform plugin while being
    // constructed. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
