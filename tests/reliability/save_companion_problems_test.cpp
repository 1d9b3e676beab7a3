// A companion file that cannot be written never keeps the book from being
// saved: the book is saved, and one message names what is wrong with the
// companion (its cause as the store finds it), that the book was saved and
// that this save's changes are not in the history.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

#include "book/background_backups.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/book_lock.h"
#include "child_process.h"
#include "companion/book_unit.h"
#include "companion/companion_backup.h"
#include "test_books.h"

namespace reliability {
namespace {
constexpr uid_t kNobody = 65534;

bool MakeNewerCompanion(const QString& path) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, "CREATE TABLE later(x); PRAGMA user_version = 99", nullptr,
                                 nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

struct SpoiledCompanion {
    const char* id;  // the test's name
    const char* name;
    bool asOtherUser;  // permissions bind only a user who is not root
    // Spoils the companion of `book` in `folder` (the book has one, of its last save).
    std::function<void(const QString& folder, const QString& book)> spoil;
    CompanionProblem cause;
    bool needsRoot = false;  // giving the companion to another user takes root
};

// What the test runner shows beside the test's name.
void PrintTo(const SpoiledCompanion& c, std::ostream* out) {
    *out << c.name;
}

std::vector<SpoiledCompanion> SpoiledCompanions() {
    return {
        {"Damaged", "damaged", false,
         [](const QString&, const QString& book) {
             WriteBytes(book + u".history"_qs, QByteArray(8192, 'x'));
         },
         CompanionProblem::NotADatabase},
        {"NewerFormat", "newer format", false,
         [](const QString&, const QString& book) {
             QFile::remove(book + u".history"_qs);
             MakeNewerCompanion(book + u".history"_qs);
         },
         CompanionProblem::NewerVersion},
        {"AFolderInItsPlace", "a folder in its place", false,
         [](const QString&, const QString& book) {
             QFile::remove(book + u".history"_qs);
             QDir().mkdir(book + u".history"_qs);
         },
         CompanionProblem::CannotCreate},
        // Another user's, whose bits the saver may not change.
        {"ACompanionTheSaverMayOnlyRead", "a companion file the saver may only read", true,
         [](const QString&, const QString& book) {
             ::chown(QFile::encodeName(book + u".history"_qs).constData(), 0, 0);
             ::chmod(QFile::encodeName(book + u".history"_qs).constData(), 0644);
         },
         CompanionProblem::NoPermission, true},
        {"AWritableBookInAReadOnlyFolder", "a writable book in a read-only folder", true,
         [](const QString& folder, const QString&) {
             ::chmod(QFile::encodeName(folder).constData(), 0555);
         },
         CompanionProblem::NoPermission},
    };
}

class SaveWithSpoiledCompanion : public ::testing::TestWithParam<SpoiledCompanion> {};

TEST_P(SaveWithSpoiledCompanion, TheBookIsSavedAndTheCauseTold) {
    const SpoiledCompanion& c = GetParam();
    SCOPED_TRACE(c.name);
    const bool root = ::geteuid() == 0;
    if (c.needsRoot && !root) {
        GTEST_SKIP() << "needs root: " << c.name;
    }
    {
        QTemporaryDir parent;
        ASSERT_TRUE(parent.isValid());
        ::chmod(QFile::encodeName(parent.path()).constData(), 0755);
        const QString folder = parent.filePath(u"books"_qs);
        const QString backups = parent.filePath(u"backups"_qs);
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QDir().mkdir(backups));
        const QString book = folder + u"/book.trvo"_qs;
        const uid_t saver = c.asOtherUser && root ? kNobody : ::geteuid();
        // The book and its companion as a first save made them.
        const ChildResult made = RunInChild([&]() -> std::string {
            Book b = MakeBook(31, 10, 50);
            HistoryState history;
            BookLock lock;
            BookSaveSettings settings;
            settings.backupFolder = backups;
            settings.now = QDateTime::currentDateTime();
            const BookSaveOutcome o = SaveBookUnit(b, history, lock, book, settings);
            return o.status == BookSaveOutcome::Status::Saved && o.companionProblem.isEmpty()
                       ? std::string()
                       : "first save: " + o.companionProblem.toStdString();
        });
        ASSERT_EQ(made.report, "");
        if (saver != ::geteuid()) {
            for (const QString& p : {folder, book, book + u".history"_qs, backups}) {
                ASSERT_EQ(::chown(QFile::encodeName(p).constData(), saver, saver), 0);
            }
        }
        c.spoil(folder, book);

        const Book newBook = MakeBook(32, 10, 60);
        const ChildResult res = RunInChild([&]() -> std::string {
            if (saver != ::geteuid() && (::setgid(saver) != 0 || ::setuid(saver) != 0)) {
                return "SKIP: cannot change the user";
            }
            Book b = ReadBookFile(book).book;
            HistoryState history;
            OpenHistory(book, b, history, QDateTime::currentDateTime());
            b = newBook;
            BookLock lock;
            BookSaveSettings settings;
            settings.backupFolder = backups;
            settings.now = QDateTime::currentDateTime();
            const BookSaveOutcome o = SaveBookUnit(b, history, lock, book, settings);
            if (o.status != BookSaveOutcome::Status::Saved) {
                return "the book was not saved: " + o.detail.toStdString();
            }
            if (o.companionProblem.isEmpty()) {
                return std::string("no companion problem told");
            }
            const QString message = SavedWithProblemsMessage(o);
            const QString head =
                u"帳簿は保存しました。\nただし、訂正・削除履歴のファイル「book.trvo.history」に"
                u"書き込めなかったため、今回の保存での変更は履歴に記録されていません。\n原因："_qs;
            if (message != head + CompanionProblemText(c.cause)) {
                return "message: " + message.toStdString();
            }
            std::printf("%s: %s\n", c.name, o.companionProblem.toUtf8().constData());
            std::fflush(stdout);
            return {};
        });
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        ASSERT_TRUE(res.finished) << res.report;
        if (IsSkip(res.report)) {
            GTEST_SKIP() << res.report;
        }
        EXPECT_EQ(res.report, "");
        const BookReadResult saved = ReadBookFile(book);
        ASSERT_EQ(saved.status, BookReadStatus::Ok);
        EXPECT_EQ(BookDifference(saved.book, newBook), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EachCause, SaveWithSpoiledCompanion,
                         ::testing::ValuesIn(SpoiledCompanions()),
                         [](const ::testing::TestParamInfo<SpoiledCompanion>& param) {
                             return std::string(param.param.id);
                         });
}  // namespace
}  // namespace reliability

namespace reliability {
namespace {
int CountRows(const QString& path) {
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            rows = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
}

// The backup's copy of a companion holds what was committed, also while the
// commits still sit in its write-ahead log.
TEST(SaveCompanionProblems, TheBackupCopyHoldsCommitsStillInTheLog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString companion = dir.filePath(u"book.trvo.history"_qs);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(companion).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                           "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFileInfo(companion + u"-wal"_qs).size() > 0);
    const QString copy = dir.filePath(u"copy"_qs);
    EXPECT_EQ(BackupCompanionTo(companion, copy), u""_qs);
    sqlite3_close(db);
    EXPECT_EQ(CountRows(copy), 3);
    EXPECT_FALSE(QFile::exists(copy + u"-wal"_qs));
    // Without a log the file alone is copied, and nothing is made beside it.
    const QString plain = dir.filePath(u"copy2"_qs);
    ASSERT_FALSE(QFile::exists(companion + u"-wal"_qs));
    EXPECT_EQ(BackupCompanionTo(companion, plain), u""_qs);
    EXPECT_EQ(CountRows(plain), 3);
    EXPECT_FALSE(QFile::exists(companion + u"-shm"_qs));
}

// A link planted in the companion's place (by whoever may write the book's
// folder) is not followed into the backup either: what it points at is not
// copied into the saver's backup folder, and the book is saved all the same.
TEST(SaveCompanionProblems, ALinkInTheCompanionsPlaceIsNotCopiedIntoTheBackup) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(u"book.trvo"_qs);
    ASSERT_EQ(WriteBookFile(MakeBook(45, 8, 30), book).status, BookWriteStatus::Ok);
    const QString victim = dir.filePath(u"victim"_qs);
    ASSERT_TRUE(WriteBytes(victim, "precious"));
    ASSERT_TRUE(QFile::link(victim, book + u".history"_qs));
    const QString copy = dir.filePath(u"copy"_qs);
    EXPECT_NE(BackupCompanionTo(book + u".history"_qs, copy), u""_qs);
    EXPECT_FALSE(QFileInfo::exists(copy));

    Book b = MakeBook(46, 8, 40);
    HistoryState history;
    BookLock lock;
    BookSaveSettings settings;
    settings.keepBackups = 3;
    settings.backupFolder = dir.filePath(u"backups"_qs);
    settings.now = QDateTime::currentDateTime();
    const BookSaveOutcome saved = SaveBookUnit(b, history, lock, book, settings);
    ASSERT_EQ(saved.status, BookSaveOutcome::Status::Saved);
    WaitForBackgroundBackups();
    const QStringList backups = BackupsOf(settings.backupFolder, book);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(DescribeBackup(backups[0])->companion, u""_qs);
    EXPECT_EQ(FileBytes(victim), QByteArray("precious"));
}
}  // namespace
}  // namespace reliability

namespace reliability {
namespace {
// Another program in the middle of writing the companion: the book is saved
// at once after the wait, and the cause is the lock, not a damaged file.
TEST(SaveCompanionProblems, ACompanionAnotherProgramHoldsIsNamedSo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(u"book.trvo"_qs);
    Book b = MakeBook(41, 8, 30);
    HistoryState history;
    BookLock lock;
    BookSaveSettings settings;
    settings.keepBackups = 0;
    settings.now = QDateTime::currentDateTime();
    ASSERT_EQ(SaveBookUnit(b, history, lock, book, settings).status,
              BookSaveOutcome::Status::Saved);
    QProcess holder;
    holder.start(u"python3"_qs, {u"-c"_qs,
                                 u"import sqlite3,sys,time\n"
                                 u"c=sqlite3.connect(sys.argv[1],isolation_level=None)\n"
                                 u"c.execute('BEGIN EXCLUSIVE')\n"
                                 u"print('held',flush=True)\n"
                                 u"time.sleep(60)\n"_qs,
                                 book + u".history"_qs});
    if (!holder.waitForReadyRead(10000)) {
        GTEST_SKIP() << "no python3 to hold the companion";
    }
    const int wait = CompanionBusyTimeoutMs();
    SetCompanionBusyTimeoutMs(100);
    b.journal.edit(0, [](JournalEntry& e) { e.description = u"訂正"_qs; });
    settings.now = QDateTime::currentDateTime();
    const BookSaveOutcome o = SaveBookUnit(b, history, lock, book, settings);
    SetCompanionBusyTimeoutMs(wait);
    holder.kill();
    holder.waitForFinished();
    ASSERT_EQ(o.status, BookSaveOutcome::Status::Saved) << o.detail.toStdString();
    EXPECT_EQ(o.companionCause, CompanionProblem::Locked);
    EXPECT_EQ(ReadBookFile(book).book.journal.entry(0).description, u"訂正"_qs);
}
}  // namespace
}  // namespace reliability

namespace reliability {
namespace {
// Another user's book in a folder all may write, the book theirs to read
// only: the save is refused before anything is recorded beside the book, so
// no history is made or grown by a save that never happened (one made by
// the reader would keep the owner from recording their own saves).
TEST(SaveCompanionProblems, ABookTheSaverMayOnlyReadGetsNoHistoryOfTheRefusedSave) {
    // Only another user is bound by the book's bits: the owner's own read-only
    // book gives its history no write bit either.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to save as another user";
    }
    for (const bool hadHistory : {false, true}) {
        SCOPED_TRACE(hadHistory ? "with the owner's history" : "without a history");
        QTemporaryDir parent;
        ASSERT_TRUE(parent.isValid());
        ::chmod(QFile::encodeName(parent.path()).constData(), 0755);
        const QString folder = parent.filePath(u"shared"_qs);
        const QString backups = parent.filePath(u"backups"_qs);
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QDir().mkdir(backups));
        ::chmod(QFile::encodeName(folder).constData(), 01777);
        ::chmod(QFile::encodeName(backups).constData(), 0777);
        const QString book = folder + u"/book.trvo"_qs;
        {
            Book b = MakeBook(43, 10, 50);
            HistoryState history;
            BookLock lock;
            BookSaveSettings settings;
            settings.keepBackups = 0;
            settings.now = QDateTime::currentDateTime();
            ASSERT_EQ(SaveBookUnit(b, history, lock, book, settings).status,
                      BookSaveOutcome::Status::Saved);
        }
        if (!hadHistory) {
            ASSERT_TRUE(QFile::remove(book + u".history"_qs));
        }
        ASSERT_EQ(::chmod(QFile::encodeName(book).constData(), 0644), 0);
        const QStringList entries = FolderEntries(folder);
        const QByteArray bookBytes = FileBytes(book);
        const QByteArray historyBytes =
            hadHistory ? FileBytes(book + u".history"_qs) : QByteArray();
        const ChildResult res = RunInChild([&]() -> std::string {
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
                return "SKIP: cannot change the user";
            }
            Book b = ReadBookFile(book).book;
            HistoryState history;
            OpenHistory(book, b, history, QDateTime::currentDateTime());
            b.journal.edit(0, [](JournalEntry& e) { e.description = u"訂正"_qs; });
            BookLock lock;
            BookSaveSettings settings;
            settings.backupFolder = backups;
            settings.now = QDateTime::currentDateTime();
            const BookSaveOutcome o = SaveBookUnit(b, history, lock, book, settings);
            if (o.status != BookSaveOutcome::Status::Failed) {
                return std::string("the save was not refused");
            }
            if (o.detail != u"ファイルに書き込む権限がありません"_qs) {
                return "the cause: " + o.detail.toStdString();
            }
            return {};
        });
        ASSERT_TRUE(res.finished) << res.report;
        if (IsSkip(res.report)) {
            GTEST_SKIP() << res.report;
        }
        EXPECT_EQ(res.report, "");
        EXPECT_EQ(FolderEntries(folder), entries);
        EXPECT_EQ(FileBytes(book), bookBytes);
        if (hadHistory) {
            EXPECT_EQ(FileBytes(book + u".history"_qs), historyBytes);
        }
    }
}
}  // namespace
}  // namespace reliability
