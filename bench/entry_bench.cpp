// Speed of what the entry panel does per keystroke and per 追加 on a large book.
#include <benchmark/benchmark.h>

#include <map>

#include "book_generator.h"
#include "journal/description_dictionary.h"
#include "journal/voucher.h"

namespace {

const Book& BenchBook(int entries) {
    static std::map<int, Book> books;
    auto it = books.find(entries);
    if (it == books.end()) {
        BookGeneratorOptions options;
        options.entries = entries;
        options.accounts = 100;
        it = books.emplace(entries, GenerateBook(options)).first;
    }
    return it->second;
}

// Built once when the book opens.
void BM_DictionaryBuild(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)));
    for (auto _ : state) {
        DescriptionDictionary dictionary;
        dictionary.rebuild(book.journal);
        benchmark::DoNotOptimize(dictionary.size());
    }
}
BENCHMARK(BM_DictionaryBuild)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// One keystroke: the suggestions for the text typed so far (target ≤ 20 ms at 1M entries).
void BM_DictionaryKeystroke(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)));
    DescriptionDictionary dictionary;
    dictionary.rebuild(book.journal);
    const QString typed[] = {u"売"_qs, u"売上"_qs, u"振"_qs, u"月分"_qs, u"家賃"_qs};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dictionary.find(typed[i++ % 5], 20));
    }
    state.counters["texts"] = double(dictionary.size());
}
BENCHMARK(BM_DictionaryKeystroke)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// 登録 of a 10-line voucher: check and split (target with the insertion ≤ 20 ms at 1M).
void BM_VoucherCheckAndSplit(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)));
    Voucher voucher{u"2024/06/30"_qs, {}};
    for (int i = 0; i < 10; ++i) {
        const Account& debit = book.accounts[size_t(1 + i)];
        const Account& credit = book.accounts[size_t(20 + i)];
        voucher.lines.push_back(VoucherLine{debit.name, QString::number(1000 + i * 7), credit.name,
                                            QString::number(1000 + i * 7), u"月末振替"_qs});
    }
    for (auto _ : state) {
        const VoucherCheck check = ValidateVoucher(book, voucher);
        benchmark::DoNotOptimize(SplitVoucher(voucher, check));
    }
}
BENCHMARK(BM_VoucherCheckAndSplit)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
