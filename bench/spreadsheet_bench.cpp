// Spreadsheet output speed: the all-accounts workbook of a 10,000-entry book
// of 100 and of 990 accounts made as .xls through LibreOffice Calc (office
// start included) and as .xlsx by our own writer (no office), against
// LibreOffice converting a CSV of the same cells to the same format in the
// same run (office start included too, with a fresh profile): the floor the
// office's own output of those cells cannot beat. And the writers alone on
// the in-memory workbook. bench/xlsx_whole_command.py measures the whole
// torivo-report command the same way.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "all_ledgers_fixture.h"
#include "book/date_text.h"
#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/memory_workbook.h"
#include "reports/spreadsheet/spreadsheet_output.h"

namespace {

// Seconds from the start of an output to each of its steps.
class TimedProgress final : public ProgressSink {
  public:
    QElapsedTimer clock;
    std::map<QString, double> at;
    // The clock runs from construction, so the object has to be made right before the output it
    // times.
    TimedProgress() { clock.start(); }
    void show() override {}
    void setCaption(const QString&) override {}
    // A repeated state keeps its latest time, a repeated detail its first: shown at 1.0 s and
    // again at 2.0 s, a state is stored as 2.0 and a detail as 1.0.
    void setState(const QString& t) override { at[t] = clock.elapsed() / 1000.0; }
    void setDetail(const QString& t) override { at.emplace(t, clock.elapsed() / 1000.0); }
    void setPercent(const QString&) override {}
    void setMaximum(int) override {}
    void setValue(int) override {}
    void setOkEnabled(bool) override {}
};

// The same entries spread over 990 accounts, the most a book can have: the
// time per sheet must not grow with the number of sheets.
const Book& BenchBook990() {
    // Generated at the first call and then shared. The benchmark asks for it ahead of its loop, so
    // generating it is not timed.
    static const Book book = [] {
        BookGeneratorOptions options;
        options.entries = 10000;
        options.accounts = 990;
        return GenerateBook(options);
    }();
    return book;
}

// Runs one complete output of all ledgers with the application that the factory makes. A failure
// message lands in *error, which must not be null; without a sink the progress goes nowhere.
bool Output(const SpreadsheetAppFactory& factory, const QString& path, QString* error,
            ProgressSink* sink = nullptr, const Book& book = BenchBook()) {
    ReportTable table;
    NoProgress silent;
    ProgressSink& progress = sink != nullptr ? *sink : silent;
    SpreadsheetOutputOptions options;
    options.templateFolders = {QStringLiteral(TORIVO_TEMPLATE_DIR)};
    return RunSpreadsheetOutput(
        book, table, AllLedgersRequest(), ReportRequest::SpreadsheetSave, path, progress, factory,
        [&](const QString& m) { *error = m; }, options);
}

// An in-memory application that outlives the output, to be looked at after.
struct BorrowedApp final : SpreadsheetApp {
    // Shares ownership with the caller: the output may destroy this wrapper, and the workbook
    // lives on in the caller's pointer.
    explicit BorrowedApp(std::shared_ptr<MemorySpreadsheetApp> a) : app(std::move(a)) {}
    std::shared_ptr<MemorySpreadsheetApp> app;
    void setDisplayAlerts(bool on) override { app->setDisplayAlerts(on); }
    void setVisible(bool on) override { app->setVisible(on); }
    void setPrintTarget(const SpreadsheetPrintTarget& t) override { app->setPrintTarget(t); }
    Workbook& openTemplate(const QString& p) override { return app->openTemplate(p); }
    // Not passed on, so that the in-memory application is still as the output left it when its
    // sheets are read.
    void quit() override {}
};

// Every cell of the in-memory workbook, sheet after sheet, as one CSV.
QByteArray SameCellsAsCsv(const Book& book, qint64* cells) {
    auto app = std::make_shared<MemorySpreadsheetApp>();
    QString error;
    Output([app] { return std::make_unique<BorrowedApp>(app); }, QStringLiteral("/dev/null"),
           &error, nullptr, book);
    QByteArray csv;
    *cells = 0;
    MemoryWorkbook& wb = *app->workbook();
    for (int s = 1; s <= wb.sheetCount(); ++s) {
        const MemorySheet& sheet = wb.sheetData(s);
        for (int r = 1; r <= sheet.lastUsedRow(); ++r) {
            for (int c = 1; c <= 7; ++c) {
                const CellValue v = sheet.value(r, c);
                if (c > 1) {
                    csv += ',';
                }
                if (v.kind == CellValue::Kind::Number) {
                    csv += QByteArray::number(v.number, 'f', 0);
                    ++*cells;
                } else if (v.kind == CellValue::Kind::Text) {
                    csv +=
                        '"' + QString(v.text).replace(u'"', QStringLiteral("\"\"")).toUtf8() + '"';
                    ++*cells;
                }
            }
            csv += '\n';
        }
    }
    return csv;
}

// The formats measured: state.range(1) indexes them.
struct Format {
    const char* extension;
    const char* filter;  // the office's, for the CSV floor
};
constexpr Format kFormats[] = {{"xls", "xls:MS Excel 97"}, {"xlsx", "xlsx:Calc MS Excel 2007 XML"}};

// state.range(0): the number of accounts (100 or 990); state.range(1): the format.
void BM_AllLedgersWorkbookLibreOffice(benchmark::State& state) {
    QTemporaryDir dir;
    std::map<std::string, double> sums;
    const Book& book = state.range(0) == 990 ? BenchBook990() : BenchBook();
    const Format& format = kFormats[state.range(1)];
    const QString path = dir.filePath(QStringLiteral("all.") + QLatin1String(format.extension));
    int sheets = 0;
    for (auto _ : state) {
        QString error;
        TimedProgress progress;
        if (!Output(SpreadsheetFactoryFor(path), path, &error, &progress, book)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // Office started and template open; account sheets made; contents; saved.
        const QString firstSheet =
            QStringLiteral("「") + book.accounts[0].name + QStringLiteral("」シート作成中...");
        sums["start_s"] += progress.at[firstSheet];
        sums["sheets_s"] +=
            progress.at[QStringLiteral("ひな型シートの削除中...")] - progress.at[firstSheet];
        sums["contents_s"] += progress.at[QStringLiteral("ファイルの保存完了しました。")] -
                              progress.at[QStringLiteral("目次作成中...")];
        sums["end_s"] += progress.clock.elapsed() / 1000.0 -
                         progress.at[QStringLiteral("ファイルの保存完了しました。")];
    }
    for (const auto& [name, sum] : sums) {
        state.counters[name] = sum / double(state.iterations());
    }
    // Sheets made: one per account with entries, counted on the in-memory run.
    {
        auto memory = std::make_shared<MemorySpreadsheetApp>();
        QString error;
        QTemporaryDir scratch;
        Output([memory] { return std::make_unique<BorrowedApp>(memory); },
               scratch.filePath(QStringLiteral("m.xls")), &error, nullptr, book);
        sheets = memory->workbook()->sheetCount() - 1;
    }
    state.counters["sheets"] = sheets;
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["ms_per_sheet"] =
        1000.0 * sums["sheets_s"] / double(state.iterations()) / std::max(1, sheets);
}

// state.range(0) and (1) as above.
void BM_CsvOfTheSameCellsConvertedBySoffice(benchmark::State& state) {
    QTemporaryDir dir;
    qint64 cells = 0;
    const Book& book = state.range(0) == 990 ? BenchBook990() : BenchBook();
    const Format& format = kFormats[state.range(1)];
    const QString csvPath = dir.filePath(QStringLiteral("all.csv"));
    {
        QFile f(csvPath);
        f.open(QIODevice::WriteOnly);
        f.write(SameCellsAsCsv(book, &cells));
    }
    const QString converted =
        dir.filePath(QStringLiteral("all.") + QLatin1String(format.extension));
    int round = 0;
    for (auto _ : state) {
        const QString profile = dir.filePath(QStringLiteral("profile%1").arg(++round));
        QProcess soffice;
        soffice.start(
            QStringLiteral("/usr/lib/libreoffice/program/soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + profile,
             QStringLiteral("--headless"), QStringLiteral("--norestore"),
             QStringLiteral("--infilter=CSV:44,34,76,1"), QStringLiteral("--convert-to"),
             QLatin1String(format.filter), QStringLiteral("--outdir"), dir.path(), csvPath});
        soffice.waitForFinished(300000);
        if (soffice.exitCode() != 0 || !QFile::exists(converted)) {
            state.SkipWithError("soffice --convert-to failed");
            return;
        }
    }
    state.counters["cells"] = double(cells);
}

// The same output without an office process: what remains is the cost of building the ledgers and
// filling the cells. The application is made anew each round.
void BM_AllLedgersWorkbookInMemory(benchmark::State& state) {
    for (auto _ : state) {
        QString error;
        Output([] { return std::make_unique<MemorySpreadsheetApp>(); }, QStringLiteral("/dev/null"),
               &error);
    }
}

}  // namespace

BENCHMARK(BM_AllLedgersWorkbookLibreOffice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ArgsProduct({{100, 990}, {0, 1}});
BENCHMARK(BM_CsvOfTheSameCellsConvertedBySoffice)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ArgsProduct({{100, 990}, {0, 1}});
BENCHMARK(BM_AllLedgersWorkbookInMemory)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
