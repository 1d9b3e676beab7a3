// Speed of importing a bank statement: 10,000 lines read, set against a
// 1M-entry book (rules, learning, lines already booked) and made entries; and
// the entries put into the journal.
#include <benchmark/benchmark.h>

#include <map>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "book_generator.h"
#include "journal/journal_undo.h"
#include "journal/statement_match.h"

namespace {

const Book& BenchBook(int entries) {
    static std::map<int, Book> books;
    auto it = books.find(entries);
    if (it == books.end()) {
        BookGeneratorOptions options;
        options.entries = entries;
        options.accounts = 30;
        it = books.emplace(entries, GenerateBook(options)).first;
        benchmark::DoNotOptimize(std::vector<char>(size_t(1) << 24).data());
    }
    return it->second;
}

// A year's statement of 普通預金 as a bank writes it: Shift_JIS-like shape in
// UTF-8, two amount columns, a running balance; a third of the lines carry
// texts of the book's own entries of the account (learnt), the rest payees
// of the profile's rules.
QByteArray Statement(const Book& book, int lines) {
    QStringList texts;
    const Journal& j = book.journal;
    for (qsizetype i = 0; i < qsizetype(j.size()) && texts.size() < 500; ++i) {
        if (j.debitAccount(i) == u"普通預金" || j.creditAccount(i) == u"普通預金") {
            if (!j.description(i).isEmpty()) {
                texts.push_back(j.description(i));
            }
        }
    }
    if (texts.isEmpty()) {
        texts.push_back(u"ﾌﾘｺﾐ"_qs);
    }
    QString out = u"普通預金 入出金明細\n日付,摘要,お支払金額,お預り金額,差引残高\n"_qs;
    Currency balance = *Currency::FromUnits(10000000);
    const QDate first(2024, 4, 1);
    for (int n = 0; n < lines; ++n) {
        const QDate date = first.addDays(n * 365 / lines);
        QString text;
        switch (n % 3) {
            case 0:
                text = texts[n % texts.size()];
                break;
            case 1:
                text = u"ﾃﾞﾝｷﾀﾞｲ %1"_qs.arg(n % 12 + 1);
                break;
            default:
                text = u"ﾌﾘｺﾐ ﾄﾘﾋｷｻｷ%1"_qs.arg(n);
        }
        const Currency amount = *Currency::FromUnits(1000 + (n * 7919) % 90000);
        const bool in = n % 4 == 0;
        balance = in ? balance + amount : balance - amount;
        const QString figure = u"\""_qs + FormatAmount(amount) + u"\""_qs;
        out += FormatDate(date) + u",\""_qs + text + u"\","_qs + (in ? QString() : figure) +
               u","_qs + (in ? figure : QString()) + u",\""_qs + FormatAmount(balance) + u"\"\n"_qs;
    }
    out += u"合計,,,,\n"_qs;
    return out.toUtf8();
}

StatementProfile Profile() {
    StatementProfile p;
    p.name = u"普通預金"_qs;
    p.account = u"普通預金"_qs;
    StatementRule power;
    power.pattern = u"でんきだい"_qs;
    power.counterAccount = u"水道光熱費"_qs;
    p.rules.push_back(power);
    StatementRule sales;
    sales.match = RuleMatch::StartsWith;
    sales.pattern = u"ﾌﾘｺﾐ ﾄﾘﾋｷｻｷ"_qs;
    sales.counterAccount = u"売上高"_qs;
    p.rules.push_back(sales);
    StatementRule fee;
    fee.match = RuleMatch::Regex;
    fee.pattern = u"^ﾃｽｳﾘｮｳ\\s*\\d*$"_qs;
    fee.counterAccount = u"支払手数料"_qs;
    p.rules.push_back(fee);
    return p;
}

std::vector<StatementLine> ReadLines(const QByteArray& bytes, const StatementProfile& profile) {
    const StatementReadResult read = ReadStatementTable(bytes);
    if (!read.table) {
        return {};
    }
    const StatementLayoutResult located = LocateStatement(*read.table, profile);
    if (!located.layout) {
        return {};
    }
    return ReadStatementLines(*read.table, located.layout->headerRow, located.layout->columns)
        .lines;
}

// What 取込's preview does before it shows a line: read, match, check.
void BM_ImportPreview(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)));
    const int count = int(state.range(1));
    const QByteArray bytes = Statement(book, count);
    const StatementProfile profile = Profile();
    size_t placed = 0;
    for (auto _ : state) {
        const std::vector<StatementLine> lines = ReadLines(bytes, profile);
        const ImportPreview preview = BuildImportPreview(book, profile, lines);
        const ImportEntries entries = MakeImportEntries(book, preview);
        placed = entries.entries.size();
        benchmark::DoNotOptimize(placed);
        if (lines.size() != size_t(count)) {
            state.SkipWithError("the statement did not read");
        }
    }
    state.counters["placed"] = double(placed);
}
BENCHMARK(BM_ImportPreview)
    ->Args({1000000, 10000})
    ->Args({100000, 10000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// 取込 itself: the checked entries into the journal.
void BM_ImportWrite(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)));
    const StatementProfile profile = Profile();
    const std::vector<StatementLine> lines =
        ReadLines(Statement(book, int(state.range(1))), profile);
    const ImportPreview preview = BuildImportPreview(book, profile, lines);
    for (auto _ : state) {
        state.PauseTiming();
        Book copy = book;
        state.ResumeTiming();
        const ImportEntries entries = MakeImportEntries(copy, preview);
        InsertImportedEntries(copy, entries.entries);
        benchmark::DoNotOptimize(copy.journal.size());
        state.counters["written"] = double(entries.entries.size());
    }
}
BENCHMARK(BM_ImportWrite)->Args({1000000, 10000})->Unit(benchmark::kMillisecond)->Iterations(3);

// 取込 as the window does it, one step of 元に戻す: each entry its voucher,
// put in, and the step captured (mode 0); that step taken back (mode 1); and
// put in again by やり直し (mode 2).
void BM_ImportUndoStep(benchmark::State& state) {
    const Book& book = BenchBook(int(state.range(0)));
    const StatementProfile profile = Profile();
    const std::vector<StatementLine> lines =
        ReadLines(Statement(book, int(state.range(1))), profile);
    const ImportPreview preview = BuildImportPreview(book, profile, lines);
    const bool undo = state.range(2) >= 1;
    const bool redo = state.range(2) == 2;
    for (auto _ : state) {
        state.PauseTiming();
        Book copy = book;
        VoucherRegistry registry;
        JournalUndoStack stack;
        if (!undo) {
            state.ResumeTiming();
        }
        ImportEntries entries = MakeImportEntries(copy, preview);
        std::vector<int> ids;
        for (JournalEntry& e : entries.entries) {
            e.voucher = registry.addRow(registry.takeNumber());
            ids.push_back(e.voucher);
        }
        InsertImportedEntries(copy, entries.entries);
        UndoStep step;
        step.what = u"取込"_qs;
        step.after = CaptureVouchers(copy, registry, ids);
        stack.push(std::move(step));
        if (undo) {
            if (redo) {
                stack.undo(copy, registry);
            }
            state.ResumeTiming();
            if (redo) {
                stack.redo(copy, registry);
            } else {
                stack.undo(copy, registry);
            }
        }
        benchmark::DoNotOptimize(copy.journal.size());
        if (redo && copy.journal.size() != book.journal.size() + entries.entries.size()) {
            state.SkipWithError("the redo did not put the import in again");
        } else if (undo && !redo && copy.journal.size() != book.journal.size()) {
            state.SkipWithError("the undo did not take the import back");
        }
        state.counters["written"] = double(entries.entries.size());
    }
}
BENCHMARK(BM_ImportUndoStep)
    ->Args({1000000, 10000, 0})
    ->Args({1000000, 10000, 1})
    ->Args({1000000, 10000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
