// Speed of importing a bank statement: 10,000 lines read, set against a
// 1M-entry book (rules, learning, lines already booked) and made entries; and
// the entries put into the journal.
#include <benchmark/benchmark.h>

#include <map>

#include "book_generator.h"
#include "import_statement_fixture.h"
#include "journal/journal_undo.h"
#include "journal/statement_match.h"

namespace {

// Times a statement's import in three ways: reading it up to made entries, writing those entries
// into the journal, and the same write as one undoable step. The statement's bytes become lines in
// ReadLines, the lines become a preview set against the book, and the preview becomes the entries
// that are inserted. The books are generated once per size and shared by const reference, so the
// benchmarks that write do so on a fresh copy in each iteration.
const Book& BenchBook(int entries) {
    // A std::map keeps its elements in place when others are added, so a reference returned for
    // one size stays valid after a book of another size is made.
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

// Goes from raw bytes to a table, then finds the header row and columns by the profile, then reads
// the lines below. A failure at either of the first two steps gives an empty vector, which
// BM_ImportPreview notices by its line count.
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
    // The bytes are made before the loop, so writing the statement is not part of the time.
    const QByteArray bytes = Statement(book, count);
    const StatementProfile profile = Profile();
    size_t placed = 0;
    for (auto _ : state) {
        const std::vector<StatementLine> lines = ReadLines(bytes, profile);
        const ImportPreview preview = BuildImportPreview(book, profile, lines);
        const ImportEntries entries = MakeImportEntries(book, preview);
        placed = entries.entries.size();
        benchmark::DoNotOptimize(placed);
        // The statement also holds a title, a header and a 合計 row, so 10,000 lines asked for must
        // come back as exactly 10,000: none of those rows taken for a line, and no line lost.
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
    // Built once from the shared book and used with each copy; this holds because a copy has the
    // same content as the book when the entries are made from it.
    const ImportPreview preview = BuildImportPreview(book, profile, lines);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs a journal without the import, or the second would write into a book
        // that already has the entries. Copying it is kept out of the time.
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
    // Mode 0 gives neither flag, mode 1 undo alone, and mode 2 both, since the step must be taken
    // back before it can be put in again.
    const bool undo = state.range(2) >= 1;
    const bool redo = state.range(2) == 2;
    for (auto _ : state) {
        state.PauseTiming();
        Book copy = book;
        VoucherRegistry registry;
        JournalUndoStack stack;
        // In mode 0 the clock runs from here, over making, numbering, inserting and capturing; in
        // the other modes all of that is preparation and stays untimed.
        if (!undo) {
            state.ResumeTiming();
        }
        ImportEntries entries = MakeImportEntries(copy, preview);
        std::vector<int> ids;
        for (JournalEntry& e : entries.entries) {
            // The voucher is set before the insertion so that the rows go into the journal already
            // carrying it; the same ids then tell CaptureVouchers which vouchers belong to this
            // step.
            e.voucher = registry.addRow(registry.takeNumber());
            ids.push_back(e.voucher);
        }
        InsertImportedEntries(copy, entries.entries);
        UndoStep step;
        step.what = u"取込"_qs;
        // Captured once the entries are in the copy, since this is the state that a redo has to
        // bring back.
        step.after = CaptureVouchers(copy, registry, ids);
        stack.push(std::move(step));
        if (undo) {
            // Mode 2 takes the step back while the clock is still stopped, so its time is that of
            // the redo and not of both.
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
        // With 1,000,000 rows and 10,000 entries made, a redo must end at 1,010,000 rows and an
        // undo at 1,000,000.
        if (redo && copy.journal.size() != book.journal.size() + entries.entries.size()) {
            state.SkipWithError("the redo did not put the import in again");
        } else if (undo && !redo && copy.journal.size() != book.journal.size()) {
            state.SkipWithError("the undo did not take the import back");
        }
        state.counters["written"] = double(entries.entries.size());
    }
}
// The arguments are the book's entries, the statement's lines and the mode.
BENCHMARK(BM_ImportUndoStep)
    ->Args({1000000, 10000, 0})
    ->Args({1000000, 10000, 1})
    ->Args({1000000, 10000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
