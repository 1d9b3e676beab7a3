// A large book with its companion beside it: the book's own write; the first
// save of a history and the open that starts one (every entry registered); a
// later save with ten corrected entries (history and book, as the program
// saves); and opening a book that matches its history, one changed elsewhere,
// and one whose last recorded save never reached it. The aims on a 1M-entry
// book: the overwrite save at most 0.5 s in all, the registration at most 2 s,
// the open of a book that does not match at most 0.5 s.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "book/book_file.h"
#include "book_generator.h"
#include "companion/companion_store.h"
#include "companion/history_store.h"

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

// Read back from a book file, as the program holds a book it opened; the
// generator's own leftovers are handed back to the system first, so they do
// not weigh on the allocations being measured.
Book& LargeBook(qint64 entries) {
    static std::map<qint64, Book> books;
    auto it = books.find(entries);
    if (it == books.end()) {
        const QString path = Folder().filePath(QStringLiteral("generated.trvo"));
        {
            BookGeneratorOptions options;
            options.seed = 11;
            options.entries = entries;
            options.accounts = 60;
            if (WriteBookFile(GenerateBook(options), path).status != BookWriteStatus::Ok) {
                qFatal("cannot write the benchmark book");
            }
        }
        malloc_trim(0);
        BookReadResult read = ReadBookFile(path);
        if (read.status != BookReadStatus::Ok) {
            qFatal("cannot read the benchmark book");
        }
        it = books.emplace(entries, std::move(read.book)).first;
    }
    return it->second;
}

void RemoveHistory(const QString& bookPath) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        QFile::remove(CompanionPathFor(bookPath) + QString::fromLatin1(suffix));
    }
}

void BookWriteOnly(benchmark::State& state) {
    Book& book = LargeBook(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("plain.trvo"));
    for (auto _ : state) {
        if (WriteBookFile(book, path).status != BookWriteStatus::Ok) {
            state.SkipWithError("book write failed");
        }
    }
}

void HistoryFirstSave(benchmark::State& state) {
    Book& book = LargeBook(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("first.trvo"));
    for (auto _ : state) {
        state.PauseTiming();
        RemoveHistory(path);
        for (size_t i = 0; i < book.journal.size(); ++i) {
            book.journal.setSerial(qsizetype(i), 0);
        }
        HistoryState history;
        state.ResumeTiming();
        if (!RecordSave(path, book, history, QDateTime::currentDateTime(), 60).ok) {
            state.SkipWithError("history write failed");
        }
    }
    state.counters["history_MB"] = double(QFile(CompanionPathFor(path)).size()) / 1e6;
}

// `withHistory` false: the same ten corrections saved without a history, the
// figure to compare with; `bookToo` false: the history's part alone.
void SaveWithTenCorrections(benchmark::State& state, bool withHistory, bool bookToo = true) {
    Book& book = LargeBook(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("ten.trvo"));
    RemoveHistory(path);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        book.journal.setSerial(qsizetype(i), 0);
    }
    HistoryState history;
    if (withHistory && !RecordSave(path, book, history, QDateTime::currentDateTime(), 60).ok) {
        state.SkipWithError("first save failed");
        return;
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (size_t i = 0; i < 10; ++i) {
            book.journal.edit(qsizetype(i * (book.journal.size() / 10)), [&](JournalEntry& e) {
                e.description = QStringLiteral("訂正%1").arg(round);
            });
        }
        state.ResumeTiming();
        if (withHistory) {
            const HistorySaveResult r =
                RecordSave(path, book, history, QDateTime::currentDateTime(), 60);
            if (!r.ok || r.corrected != 10) {
                state.SkipWithError("history write failed");
            }
        }
        if (bookToo && WriteBookFile(book, path).status != BookWriteStatus::Ok) {
            state.SkipWithError("book write failed");
        }
    }
}

// Opening a book whose history matches: serials from the snapshot.
void OpenWithHistory(benchmark::State& state) {
    Book& book = LargeBook(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("open.trvo"));
    RemoveHistory(path);
    HistoryState history;
    if (!RecordSave(path, book, history, QDateTime::currentDateTime(), 60).ok) {
        state.SkipWithError("first save failed");
        return;
    }
    for (auto _ : state) {
        HistoryState opened;
        if (OpenHistory(path, book, opened, QDateTime::currentDateTime()).status !=
            HistoryOpenResult::Status::Matched) {
            state.SkipWithError("history does not match");
        }
    }
}

// The open of a book that has no history yet starts one.
void OpenStartsHistory(benchmark::State& state) {
    Book& book = LargeBook(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("start.trvo"));
    if (WriteBookFile(book, path).status != BookWriteStatus::Ok) {
        state.SkipWithError("book write failed");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        RemoveHistory(path);
        state.ResumeTiming();
        HistoryState opened;
        if (OpenHistory(path, book, opened, QDateTime::currentDateTime()).status !=
            HistoryOpenResult::Status::Started) {
            state.SkipWithError("history not started");
        }
    }
}

// Opening a book that does not match its history: `lostSave` true, the last
// recorded save (ten corrections) never reached the book; false, ten entries
// were changed by another program. Each round opens the same pair afresh.
void OpenNotMatching(benchmark::State& state, bool lostSave) {
    Book& book = LargeBook(state.range(0));
    const QString path = Folder().filePath(QStringLiteral("apart.trvo"));
    const QString kept = Folder().filePath(QStringLiteral("apart-kept.history"));
    RemoveHistory(path);
    QFile::remove(kept);
    for (size_t i = 0; i < book.journal.size(); ++i) {
        book.journal.setSerial(qsizetype(i), 0);
    }
    HistoryState history;
    if (!RecordSave(path, book, history, QDateTime::currentDateTime(), 60).ok) {
        state.SkipWithError("first save failed");
        return;
    }
    Book changed = book;
    for (size_t i = 0; i < 10; ++i) {
        changed.journal.edit(qsizetype(i * (changed.journal.size() / 10) + 3),
                             [](JournalEntry& e) { e.description = QStringLiteral("ほかで訂正"); });
    }
    if (lostSave && !RecordSave(path, changed, history, QDateTime::currentDateTime(), 60).ok) {
        state.SkipWithError("second save failed");
        return;
    }
    Book& onDisk = lostSave ? book : changed;
    const HistoryOpenResult::Status expected =
        lostSave ? HistoryOpenResult::Status::Reverted : HistoryOpenResult::Status::Reconciled;
    if (!QFile::copy(CompanionPathFor(path), kept)) {
        state.SkipWithError("cannot keep the companion");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        RemoveHistory(path);
        QFile::copy(kept, CompanionPathFor(path));
        Book opened = onDisk;
        state.ResumeTiming();
        HistoryState s;
        if (OpenHistory(path, opened, s, QDateTime::currentDateTime()).status != expected) {
            state.SkipWithError("not reconciled as expected");
        }
    }
}

void OpenChangedElsewhere(benchmark::State& state) {
    OpenNotMatching(state, false);
}
void OpenAfterLostSave(benchmark::State& state) {
    OpenNotMatching(state, true);
}

void SaveTenWithHistory(benchmark::State& state) {
    SaveWithTenCorrections(state, true);
}
void SaveTenWithoutHistory(benchmark::State& state) {
    SaveWithTenCorrections(state, false);
}
void HistoryOfTenCorrections(benchmark::State& state) {
    SaveWithTenCorrections(state, true, false);
}

BENCHMARK(BookWriteOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HistoryFirstSave)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenStartsHistory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenWithHistory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OpenChangedElsewhere)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenAfterLostSave)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveTenWithoutHistory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveTenWithHistory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HistoryOfTenCorrections)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
