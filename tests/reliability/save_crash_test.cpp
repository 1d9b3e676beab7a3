// A save killed at any moment leaves a book file that loads as the old book or
// as the new one, entry for entry; never a mixture, never an unreadable file.
// A book written in place (here: one with a second hard link) may be caught
// half-written, but only after a whole copy of the old book is in the backup
// folder.
//
// The short run in ctest kills a few dozen saves. By hand, for a long run:
//   TORIVO_CRASH_ROUNDS=1000 TORIVO_CRASH_SEED=7 torivo_reliability_tests
//   --gtest_filter='SaveCrash.*'
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>

#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/fault_points.h"
#include "book/settings_file.h"
#include "test_books.h"

namespace reliability {
namespace {

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atoi(v) : fallback;
}

// How a child's work is ended: left to finish, killed after a time, or killed
// by itself when the save reaches a fault point.
struct Kill {
    enum Kind { Never, After, At } kind = Never;
    std::chrono::microseconds delay{};
    FaultPoint point{};
};

// Runs `work` in a child ended as `kill` says; gives its wait status, -1 when
// no child started.
int RunKilled(const std::function<bool()>& work, const Kill& kill) {
    static FaultPoint target;
    target = kill.point;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (kill.kind == Kill::At) {
            SetFaultHook([](FaultPoint p) {
                if (p == target) {
                    ::raise(SIGKILL);
                }
            });
        }
        ::_exit(work() ? 0 : 1);
    }
    if (pid < 0) {
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    if (kill.kind == Kill::After) {
        timespec ts{time_t(kill.delay.count() / 1000000),
                    long(kill.delay.count() % 1000000) * 1000};
        while (::nanosleep(&ts, &ts) != 0) {
        }
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return status;
}

bool Finished(int status) {
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts a child that saves `book` to `path`; kills it after `delay` unless it
// has finished by then. True when the save ran to its end (exit status 0).
bool SaveInChild(const Book& book, const QString& path, std::chrono::microseconds delay, bool kill,
                 const BookSaveOptions& options = {}) {
    return Finished(
        RunKilled([&] { return WriteBookFile(book, path, options).status == BookWriteStatus::Ok; },
                  kill ? Kill{Kill::After, delay} : Kill{}));
}

// Saves `book` to `path` in a child that kills itself when the save reaches
// `point`. True when it was killed there.
bool SaveKilledAt(FaultPoint point, const Book& book, const QString& path,
                  const BookSaveOptions& options = {}) {
    const int status = RunKilled(
        [&] {
            WriteBookFile(book, path, options);
            return true;
        },
        Kill{Kill::At, {}, point});
    return status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(SaveCrash, KilledSaveLeavesOldOrNewBook) {
    const int rounds = EnvInt("TORIVO_CRASH_ROUNDS", 24);
    const int entries = EnvInt("TORIVO_CRASH_ENTRIES", 100000);
    const unsigned seed = unsigned(EnvInt("TORIVO_CRASH_SEED", 1));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"book.trvo"_qs);

    // The old book is longer than the new one, so the tail that a save keeps is
    // in play too; every text differs between the two.
    const Book oldBook = MakeBook(11, 40, entries + entries / 10);
    const Book newBook = MakeBook(12, 60, entries);
    ASSERT_EQ(WriteBookFile(oldBook, path).status, BookWriteStatus::Ok);

    // How long an undisturbed save takes, to spread the kills over all of it.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveInChild(newBook, path, {}, false));
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    {
        const BookReadResult r = ReadBookFile(path);
        ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
        ASSERT_EQ(BookDifference(r.book, newBook), "");
    }

    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> when(0, long(full.count() * 11 / 10));
    int sawOld = 0;
    int sawNew = 0;
    int strays = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " seed " + std::to_string(seed));
        ASSERT_EQ(WriteBookFile(oldBook, path).status, BookWriteStatus::Ok);
        const std::chrono::microseconds delay(when(rng));
        SaveInChild(newBook, path, delay, true);

        const BookReadResult r = ReadBookFile(path);
        ASSERT_EQ(r.status, BookReadStatus::Ok)
            << "killed after " << delay.count() << " us: " << r.detail.toStdString();
        if (BookDifference(r.book, oldBook).empty()) {
            ++sawOld;
        } else {
            ASSERT_EQ(BookDifference(r.book, newBook), "") << "killed after " << delay.count();
            ++sawNew;
        }
        // A killed save may leave its half-written temporary file; the book
        // itself is what counts. Clear them so long runs do not fill the disk.
        for (const QString& name : FolderEntries(dir.path())) {
            if (name != u"book.trvo"_qs) {
                ++strays;
                QFile::remove(dir.filePath(name));
            }
        }
    }
    std::printf("full save %lld us; %d rounds: %d old, %d new, %d stray temporary files\n",
                static_cast<long long>(full.count()), rounds, sawOld, sawNew, strays);
    // Both sides of the rename for certain, whatever the timed kills hit.
    struct AtTheRename {
        const char* name;
        FaultPoint point;
        const Book* expected;
    };
    const AtTheRename sides[] = {
        {"killed just before the rename", FaultPoint::BeforeRename, &oldBook},
        {"killed just after the rename", FaultPoint::AfterRename, &newBook},
    };
    for (const AtTheRename& side : sides) {
        SCOPED_TRACE(side.name);
        ASSERT_EQ(WriteBookFile(oldBook, path).status, BookWriteStatus::Ok);
        ASSERT_TRUE(SaveKilledAt(side.point, newBook, path)) << "not killed there";
        const BookReadResult r = ReadBookFile(path);
        ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
        EXPECT_EQ(BookDifference(r.book, *side.expected), "");
    }
}

TEST(SaveCrash, KilledInPlaceSaveLeavesOldNewOrAWholeCopyOfOld) {
    const int rounds = EnvInt("TORIVO_CRASH_ROUNDS", 24);
    const int entries = EnvInt("TORIVO_CRASH_ENTRIES", 100000);
    const unsigned seed = unsigned(EnvInt("TORIVO_CRASH_SEED", 1));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"books"_qs);
    const QString backups = dir.filePath(u"backups"_qs);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u"/book.trvo"_qs;
    const QString link = folder + u"/link.trvo"_qs;
    BookSaveOptions options;
    options.keepBackups = 1;
    options.backupFolder = backups;

    const Book oldBook = MakeBook(13, 40, entries + entries / 10);
    const Book newBook = MakeBook(14, 60, entries);
    ASSERT_EQ(WriteBookFile(oldBook, path).status, BookWriteStatus::Ok);
    const QByteArray oldBytes = FileBytes(path);
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()), 0);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SaveInChild(newBook, path, {}, false, options));
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_EQ(BookDifference(ReadBookFile(link).book, newBook), "");

    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> when(0, long(full.count() * 11 / 10));
    int sawOld = 0;
    int sawNew = 0;
    int sawCopy = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round) + " seed " + std::to_string(seed));
        ASSERT_TRUE(WriteBytes(path, oldBytes));  // over the same file: the link stays
        QDir(backups).removeRecursively();
        const std::chrono::microseconds delay(when(rng));
        SaveInChild(newBook, path, delay, true, options);

        const QByteArray now = FileBytes(path);
        ASSERT_EQ(FileBytes(link), now) << "the hard link was broken";
        const BookReadResult r = ReadBookFile(path);
        if (now == oldBytes) {
            ++sawOld;
        } else if (r.status == BookReadStatus::Ok && BookDifference(r.book, newBook).empty()) {
            ++sawNew;
        } else {
            // Caught mid-write: the old book must be whole in the backup folder.
            const QStringList copies = BackupsOf(backups, path);
            ASSERT_EQ(copies.size(), 1) << "killed after " << delay.count() << " us";
            ASSERT_EQ(BackupBytes(copies[0]), oldBytes) << "killed after " << delay.count();
            // And the next open can tell the save was cut off, and where the copy is.
            ASSERT_EQ(InterruptedSaveCopy(backups, path), copies[0]);
            ++sawCopy;
        }
    }
    std::printf("in place: full save %lld us; %d rounds: %d old, %d new, %d from the copy\n",
                static_cast<long long>(full.count()), rounds, sawOld, sawNew, sawCopy);
}

// A save killed exactly before or after its rename, with backups on, leaves
// the book with its one name: the next save renames again (a second name
// would have every later save written in place, over the only copy). A name
// of the book in the backup folder, as earlier versions made, is the
// program's own and does not count as the user's.
TEST(SaveCrash, KilledAtTheRenameTheNextSaveRenamesAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"book.trvo"_qs);
    BookSaveOptions options;
    options.keepBackups = 10;
    options.backupFolder = dir.filePath(u"backups"_qs);
    const Book oldBook = MakeBook(21, 30, 2000);
    const Book newBook = MakeBook(22, 30, 1500);
    struct Case {
        const char* name;
        FaultPoint point;
        const Book* expected;
    };
    const Case cases[] = {
        {"before the rename", FaultPoint::BeforeRename, &oldBook},
        {"after the rename", FaultPoint::AfterRename, &newBook},
    };
    // Compressed at once, or kept as the old file itself for later (the old
    // and the new file swap names in one step then).
    for (const bool later : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (later ? ", compressed later" : ""));
            options.compressLater = later;
            ASSERT_EQ(WriteBookFile(oldBook, path, options).status, BookWriteStatus::Ok);
            ASSERT_TRUE(SaveKilledAt(c.point, newBook, path, options)) << "not killed there";
            const BookReadResult r = ReadBookFile(path);
            ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
            EXPECT_EQ(BookDifference(r.book, *c.expected), "");
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_EQ(st.st_nlink, nlink_t(1));
            const BookWriteResult second = WriteBookFile(newBook, path, options);
            ASSERT_EQ(second.status, BookWriteStatus::Ok) << second.detail.toStdString();
            EXPECT_FALSE(second.inPlace);
            // Nothing of the killed save stays beside the book.
            EXPECT_EQ(FolderEntries(dir.path()), QStringList({u"backups"_qs, u"book.trvo"_qs}));
        }
    }
    options.compressLater = false;
    // What an earlier version left: the book's second name in the backup folder.
    const QString legacy = options.backupFolder + u"/book.20240101-000000-000.0badf00d.trvo"_qs;
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(legacy).constData()),
              0);
    const BookWriteResult third = WriteBookFile(oldBook, path, options);
    ASSERT_EQ(third.status, BookWriteStatus::Ok);
    EXPECT_FALSE(third.inPlace);
    EXPECT_EQ(BookDifference(ReadBookFile(legacy).book, newBook), "");
}

TEST(SaveCrash, KilledSettingsWriteLeavesOldOrNewSettings) {
    // The exit flow writes the settings file at every exit: a kill during that
    // write must leave every key as it was before or as written, never a file
    // cut short. A large file stretches the write so the kills land inside it.
    const int rounds = EnvInt("TORIVO_CRASH_ROUNDS", 24);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(u"iniFile.ini"_qs);
    QByteArray original = "[Option]\r\n0=1\r\n1=0\r\n[FormSize]\r\nHeight=9000\r\n";
    for (int i = 0; i < 60000; ++i) {
        original += "[Other" + QByteArray::number(i) + "]\r\nkey=value value value\r\n";
    }
    const std::vector<SettingEntry> entries = {
        {u"AutoLoad"_qs, u"Path"_qs, u"/home/keiri/2025年度.trvo"_qs},
        {u"FormSize"_qs, u"Height"_qs, u"7000"_qs}};
    auto write = [&] { return WriteSettings(ini, entries); };

    ASSERT_TRUE(WriteBytes(ini, original));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(write());
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const QByteArray written = FileBytes(ini);

    std::mt19937 rng(unsigned(EnvInt("TORIVO_CRASH_SEED", 1)));
    std::uniform_int_distribution<long> when(0, long(full.count() * 12 / 10));
    int sawOld = 0;
    int sawNew = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(WriteBytes(ini, original));
        ASSERT_GE(RunKilled(write, Kill{Kill::After, std::chrono::microseconds(when(rng))}), 0);
        const QByteArray now = FileBytes(ini);
        if (now == original) {
            ++sawOld;
        } else {
            ASSERT_EQ(now, written) << "a settings file that is neither the old nor the new";
            ++sawNew;
        }
        for (const QString& name : FolderEntries(dir.path())) {
            if (name != u"iniFile.ini"_qs) {
                QFile::remove(dir.filePath(name));
            }
        }
    }
    std::printf("settings write %lld us; %d rounds: %d old, %d new\n",
                static_cast<long long>(full.count()), rounds, sawOld, sawNew);
}

}  // namespace
}  // namespace reliability
