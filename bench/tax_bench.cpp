// Speed of the consumption-tax summary and return on large generated books,
// every row classed by its accounts' preset categories.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "book/amount_text.h"
#include "book/book_file.h"
#include "book_generator.h"
#include "ledger/tax_return.h"
#include "ledger/tax_settlement_voucher.h"
#include "ledger/tax_summary.h"

namespace {

constexpr int kAccounts = 990;
const QDate kStart(2024, 4, 1);
const QDate kEnd(2025, 3, 31);

// As ledger_bench: generated (loaded = 0), or written to a book file and read
// back (loaded = 1), which is how the program meets a book.
const Book& BenchBook(int entries, int loaded) {
    static std::map<std::pair<int, int>, Book> books;
    auto it = books.find({entries, loaded});
    if (it == books.end()) {
        BookGeneratorOptions options;
        options.entries = entries;
        options.accounts = kAccounts;
        Book book = GenerateBook(options);
        if (loaded != 0) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("bench.trvo"));
            if (WriteBookFile(book, path).status == BookWriteStatus::Ok) {
                book = ReadBookFile(path).book;
            }
        }
        it = books.emplace(std::pair{entries, loaded}, std::move(book)).first;
        // The allocator tidies the generator's millions of freed texts on the
        // next large request; let that be now, not inside the first timing.
        benchmark::DoNotOptimize(std::vector<char>(size_t(1) << 24).data());
    }
    return it->second;
}

TaxReturnSettings Settings() {
    TaxReturnSettings s;
    s.method = TaxMethod::TwoTenths;
    return s;
}

void Check(benchmark::State& state, bool ok, const QString& failure) {
    if (!ok) {
        state.SkipWithError(failure.toStdString().c_str());
    }
}

// What the window and torivo-report do for the summary: presets, classifier, table.
void BM_TaxSummary(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const TaxRowClassifier classify =
            AccountDefaultClassifier(book, PresetAccountTaxDefaults(book));
        ReportTable table;
        QString failure;
        Check(state, BuildTaxSummary(book, kStart, kEnd, classify, &table, &failure), failure);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TaxReturn(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const TaxRowClassifier classify =
            AccountDefaultClassifier(book, PresetAccountTaxDefaults(book));
        ReportTable table;
        QString failure;
        Check(state, BuildTaxReturn(book, kStart, kEnd, classify, Settings(), &table, &failure),
              failure);
        benchmark::DoNotOptimize(table.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The summary, the 税区分別 view and the return from one pass over the journal.
void BM_TaxSummaryAndReturnOnePass(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        const TaxRowClassifier classify =
            AccountDefaultClassifier(book, PresetAccountTaxDefaults(book));
        TaxTotals totals;
        std::vector<TaxSummaryLine> byCategory, byAccount;
        TaxReturnFigures figures;
        QString failure;
        Check(state,
              CollectTaxTotals(book, kStart, kEnd, classify, &totals, &failure) &&
                  TaxSummaryLines(totals, &byCategory, &byAccount, &failure) &&
                  ComputeTaxReturn(totals, Settings(), &figures, &failure),
              failure);
        benchmark::DoNotOptimize(figures.total);
        state.SetLabel("㉖ " + FormatAmount(figures.total).toStdString());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The year-end voucher: the return of the last entry's fiscal year, the two
// provisional balances (税抜経理) and the look for one booked already.
void BM_TaxSettlementOffer(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)), 1);
    TaxReportInputs inputs;
    inputs.accountDefaults = PresetAccountTaxDefaults(book);
    inputs.settings = Settings();
    const auto accounting = TaxAccounting(state.range(1));
    for (auto _ : state) {
        const TaxSettlementOffer offer = OfferTaxSettlement(book, inputs, accounting);
        Check(state, offer.ok, offer.refusal);
        benchmark::DoNotOptimize(offer.voucher.lines.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_TaxSettlementOffer)
    ->ArgsProduct({{100000, 1000000},
                   {int(TaxAccounting::Inclusive), int(TaxAccounting::Exclusive)}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaxSummary)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaxReturn)->ArgsProduct({{100000, 1000000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaxSummaryAndReturnOnePass)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
