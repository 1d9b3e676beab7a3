// 上書き保存 of a large book as the window and torivo-book run it: the
// companion's copy for the backup, the history of ten corrections, the book
// written and renamed, the old pair kept in the backup folder. What is timed
// is what the user waits for; the compression of the old pair and the trim of
// the oldest run afterwards and are waited for between the saves, untimed
// (counter background_ms: how long that wait was, on average). With ten
// backups kept (the default) and with none; the counters give the backups'
// size against the book's.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>

#include "book/background_backups.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/book_lock.h"
#include "book_generator.h"
#include "companion/book_unit.h"

namespace {
QTemporaryDir& Folder() {
    static QTemporaryDir dir;
    return dir;
}

void SaveAsTheWindowDoes(benchmark::State& state, int keep) {
    const QString path = Folder().filePath(QStringLiteral("book%1.trvo").arg(keep));
    const QString backups = Folder().filePath(QStringLiteral("backups%1").arg(keep));
    {
        BookGeneratorOptions options;
        options.seed = 11;
        options.entries = state.range(0);
        options.accounts = 60;
        if (WriteBookFile(GenerateBook(options), path).status != BookWriteStatus::Ok) {
            state.SkipWithError("cannot write the benchmark book");
            return;
        }
    }
    malloc_trim(0);
    BookOpenOutcome opened = OpenBookUnit(path, QDateTime::currentDateTime(), backups);
    Book& book = opened.book;
    BookLock lock;
    BookSaveSettings settings;
    settings.keepBackups = keep;
    settings.backupFolder = backups;
    // The first save registers every entry: not what is measured.
    settings.now = QDateTime::currentDateTime();
    SaveBookUnit(book, opened.history, lock, path, settings);
    WaitForBackgroundBackups();
    int round = 0;
    double background = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto waitStart = std::chrono::steady_clock::now();
        WaitForBackgroundBackups();
        background +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - waitStart)
                .count();
        ++round;
        for (size_t i = 0; i < 10; ++i) {
            book.journal.edit(qsizetype(i * (book.journal.size() / 10)), [&](JournalEntry& e) {
                e.description = QStringLiteral("訂正%1").arg(round);
            });
        }
        settings.now = QDateTime::currentDateTime();
        state.ResumeTiming();
        const BookSaveOutcome o = SaveBookUnit(book, opened.history, lock, path, settings);
        if (o.status != BookSaveOutcome::Status::Saved || !o.companionProblem.isEmpty() ||
            !o.backupProblem.isEmpty()) {
            state.SkipWithError("save failed");
        }
    }
    WaitForBackgroundBackups();
    state.counters["background_ms"] = round > 1 ? background / (round - 1) : 0;
    qint64 backupBytes = 0;
    for (const BookBackup& b : AllBackups(backups)) {
        backupBytes += b.size;
    }
    const double bookBytes = double(QFileInfo(path).size());
    state.counters["book_MB"] = bookBytes / 1e6;
    state.counters["history_MB"] =
        double(QFileInfo(path + QStringLiteral(".history")).size()) / 1e6;
    state.counters["backups"] = double(AllBackups(backups).size());
    state.counters["backups_MB"] = double(backupBytes) / 1e6;
    state.counters["backups_per_book"] = double(backupBytes) / bookBytes;
}

void OverwriteSaveTenBackups(benchmark::State& state) {
    SaveAsTheWindowDoes(state, kDefaultBackupCount);
}
void OverwriteSaveNoBackups(benchmark::State& state) {
    SaveAsTheWindowDoes(state, 0);
}
}  // namespace

// Twelve saves: ten backups kept, the oldest trimmed twice.
BENCHMARK(OverwriteSaveTenBackups)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(12);
BENCHMARK(OverwriteSaveNoBackups)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
