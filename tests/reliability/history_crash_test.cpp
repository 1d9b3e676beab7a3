// A save killed at any moment, inside or between its two steps (the history,
// then the book), leaves a book that opens against its history: matched, or
// (the history's last save never reached the book) that save taken back once,
// every entry keeping the serial it had. Never an unreadable history, never
// one with fewer records than before.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <random>

#include "book/book_file.h"
#include "companion/history_query.h"
#include "companion/history_store.h"
#include "test_books.h"

namespace reliability {
namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

size_t RecordCount(const QString& path) {
    HistoryFilter all;
    all.registrations = true;
    return ReadHistory(path, all).changes.size();
}

enum class Stop { Never, BetweenSteps, After };

// The program's save in a child: corrects a few rows of `book`, writes the
// history, then the book. Killed after `delay` (Stop::After), or by itself
// right between the two steps.
void SaveInChild(Book book, HistoryState state, const QString& path, int round, Stop stop,
                 std::chrono::microseconds delay) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (qsizetype i = round % 7; i < qsizetype(book.journal.size()); i += 997) {
            book.journal.edit(
                i, [&](JournalEntry& e) { e.description = QStringLiteral("訂正%1").arg(round); });
        }
        if (!RecordSave(path, book, state, QDateTime::currentDateTime(), 60).ok) {
            ::_exit(1);
        }
        if (stop == Stop::BetweenSteps) {
            ::raise(SIGKILL);
        }
        ::_exit(WriteBookFile(book, path).status == BookWriteStatus::Ok ? 0 : 1);
    }
    ASSERT_GT(pid, 0) << "fork failed";
    if (stop == Stop::After) {
        timespec ts{time_t(delay.count() / 1000000), long(delay.count() % 1000000) * 1000};
        while (::nanosleep(&ts, &ts) != 0) {
        }
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
}

TEST(HistoryCrash, KilledSavesAreMatchedOrTakenBackUnderTheirSerialsAndTheHistoryOnlyGrows) {
    const int rounds = EnvInt("TORIVO_CRASH_ROUNDS", 16);
    const int entries = EnvInt("TORIVO_CRASH_ENTRIES", 20000);
    const unsigned seed = unsigned(EnvInt("TORIVO_CRASH_SEED", 1));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.trvo"));
    {
        Book book = MakeBook(21, 40, entries);
        HistoryState state;
        ASSERT_TRUE(RecordSave(path, book, state, QDateTime::currentDateTime(), 60).ok);
        ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    }

    // Opens the book as the program does: it matches its history, or is what
    // the history's save before the last held.
    auto open = [&](Book* book, HistoryState* state, HistoryOpenResult::Status* status) {
        BookReadResult read = ReadBookFile(path);
        ASSERT_EQ(read.status, BookReadStatus::Ok);
        *book = std::move(read.book);
        const HistoryOpenResult r = OpenHistory(path, *book, *state, QDateTime::currentDateTime());
        ASSERT_TRUE(r.status == HistoryOpenResult::Status::Matched ||
                    r.status == HistoryOpenResult::Status::Reverted)
            << r.message.toStdString();
        *status = r.status;
    };
    auto serialsOf = [](const Book& book) {
        std::vector<int> serials;
        for (size_t i = 0; i < book.journal.size(); ++i) {
            serials.push_back(book.journal.serial(qsizetype(i)));
        }
        return serials;
    };

    Book book;
    HistoryState state;
    HistoryOpenResult::Status status{};
    open(&book, &state, &status);
    const auto start = std::chrono::steady_clock::now();
    SaveInChild(book, state, path, 0, Stop::Never, {});
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);

    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> when(0, long(full.count() * 11 / 10));
    size_t records = RecordCount(path);
    int reverted = 0;
    std::vector<int> serialsBefore;
    Stop last = Stop::Never;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " seed " + std::to_string(seed));
        open(&book, &state, &status);
        if (last == Stop::BetweenSteps) {
            EXPECT_EQ(status, HistoryOpenResult::Status::Reverted);
        }
        if (status == HistoryOpenResult::Status::Reverted) {
            ++reverted;
            // Serials are kept for life: the entries are back under their own.
            EXPECT_EQ(serialsOf(book), serialsBefore);
            Book again;
            HistoryState againState;
            open(&again, &againState, &status);
            EXPECT_EQ(status, HistoryOpenResult::Status::Matched) << "taken back only once";
        }
        serialsBefore = serialsOf(book);
        const size_t now = RecordCount(path);
        EXPECT_GE(now, records);
        records = now;
        // Every third round stops exactly between the two steps.
        const Stop stop = round % 3 == 0 ? Stop::BetweenSteps : Stop::After;
        SaveInChild(book, state, path, round, stop, std::chrono::microseconds(when(rng)));
        last = stop;
        // A killed book save may leave its temporary file; only the book and its
        // history count.
        for (const QString& name : FolderEntries(dir.path())) {
            if (!name.startsWith(QStringLiteral("book.trvo"))) {
                QFile::remove(dir.filePath(name));
            }
        }
    }
    open(&book, &state, &status);
    EXPECT_GE(RecordCount(path), records);
    std::printf("full save %lld us; %d rounds, %d taken back on open\n",
                static_cast<long long>(full.count()), rounds, reverted);
    EXPECT_GT(reverted, 0);  // the stops between the steps at least
}

}  // namespace
}  // namespace reliability
