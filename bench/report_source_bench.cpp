// Cost of the report window's check whether the list is still what the book
// gives: the fingerprint of the whole book, taken when the window comes back
// to the front and before every output under the list.
#include <benchmark/benchmark.h>

#include <map>

#include "book_generator.h"
#include "ledger/report_source.h"

namespace {

const Book& BenchBook(int entries) {
    static std::map<int, Book> books;
    auto it = books.find(entries);
    if (it == books.end()) {
        BookGeneratorOptions options;
        options.entries = entries;
        options.accounts = 990;
        it = books.emplace(entries, GenerateBook(options)).first;
    }
    return it->second;
}

void BM_BookStamp(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(BookStamp(book));
    }
}

}  // namespace

BENCHMARK(BM_BookStamp)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
