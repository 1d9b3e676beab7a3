// The companion file among real users: each way it can be broken, named by its
// cause on open and on save; its owner, group and mode following the book.
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include "book/book.h"
#include "book/book_file.h"
#include "companion/companion_store.h"
#include "companion/history_query.h"
#include "companion/history_store.h"
#include "support/book_builder.h"

namespace {
QString S(const char* text) {
    return QString::fromUtf8(text);
}

const QDateTime kNow(QDate(2025, 3, 2), QTime(10, 0), Qt::UTC);

JournalEntry Row(const char* date, const char* amount, const char* description) {
    const QString key = S(date).remove(QLatin1Char('/')) + S("100");
    return JournalEntry{S(date), S("現金"), S(amount), S("売上"), S(amount), S(description), key};
}

Book SampleBook() {
    Book book = test_support::BookBuilder()
                    .company(S("テスト商店"))
                    .account(S("現金"), S("資産"), S("流動資産"), {}, 1000, S("100"))
                    .account(S("売上"), S("収益"), S("売上高"), {}, 0, S("500"))
                    .book;
    book.journal = {Row("2025/02/01", "1,000", "a"), Row("2025/02/10", "2,000", "b")};
    return book;
}

// Runs `work` as another user (uid, gid, supplementary groups) in a child and
// gives its exit code; -1 when the child could not become that user.
int RunAs(uid_t uid, gid_t gid, std::vector<gid_t> groups, const std::function<int()>& work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::umask(007);
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0) {
            ::_exit(255);
        }
        ::_exit(work());
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Where the tests need a user without root's rights: as root, a child that
// becomes one; otherwise this process.
constexpr uid_t kUser = 47001;
constexpr uid_t kCoworker = 47002;
constexpr gid_t kGroup = 47100;

int AsOrdinaryUser(const std::function<int()>& work) {
    return ::geteuid() == 0 ? RunAs(kUser, kUser, {kUser}, work) : work();
}

void Chown(const QString& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
}

struct stat StatOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

bool WriteFile(const QString& path, const char* bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == qint64(std::strlen(bytes));
}

// Runs SQL on a companion from outside the program, as another tool would.
void Sql(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

QStringList SideFiles(const QString& folder) {
    QStringList out;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (name.endsWith(S("-journal")) || name.endsWith(S("-wal")) || name.endsWith(S("-shm"))) {
            out << name;
        }
    }
    return out;
}

class CompanionStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // As root the tests run parts as other users, who must reach the folder.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        SetCompanionBusyTimeoutMs(100);
    }
    void TearDown() override { SetCompanionBusyTimeoutMs(5000); }

    // A book with a history of one save; returns its path.
    QString SavedBook(const char* name = "book.trvo") {
        const QString path = dir.filePath(S(name));
        Book book = SampleBook();
        HistoryState state;
        EXPECT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
        EXPECT_EQ(OpenHistory(path, book, state, kNow).status, HistoryOpenResult::Status::Started);
        return path;
    }

    QTemporaryDir dir;
};

TEST(CompanionProblems, EachCodeNamesItsCauseAndOnlyNotADatabaseSaysSo) {
    QTemporaryDir dir;
    const QString inFolder = dir.filePath(S("book.trvo.history"));
    const QString noFolder = dir.filePath(S("gone/book.trvo.history"));
    struct Case {
        int code;
        QString path;
        CompanionProblem problem;
    };
    const Case cases[] = {
        {SQLITE_BUSY, inFolder, CompanionProblem::Locked},
        {SQLITE_BUSY_SNAPSHOT, inFolder, CompanionProblem::Locked},
        {SQLITE_LOCKED, inFolder, CompanionProblem::Locked},
        {SQLITE_READONLY, inFolder, CompanionProblem::NoPermission},
        {SQLITE_READONLY_ROLLBACK, inFolder, CompanionProblem::NoPermission},
        {SQLITE_PERM, inFolder, CompanionProblem::NoPermission},
        {SQLITE_CORRUPT, inFolder, CompanionProblem::Damaged},
        {SQLITE_FULL, inFolder, CompanionProblem::DiskFull},
        {SQLITE_NOTADB, inFolder, CompanionProblem::NotADatabase},
        {SQLITE_IOERR_WRITE, inFolder, CompanionProblem::IoError},
        {SQLITE_CANTOPEN, noFolder, CompanionProblem::FolderMissing},
        {SQLITE_CANTOPEN, inFolder, CompanionProblem::CannotCreate},
        {SQLITE_MISUSE, inFolder, CompanionProblem::Other},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompanionProblemFromSqlite(c.code, c.path), c.problem) << c.code;
    }
    // Every cause reads differently, and only one of them as "not a database".
    QStringList texts;
    for (int p = int(CompanionProblem::Missing); p <= int(CompanionProblem::Other); ++p) {
        const QString text = CompanionProblemText(CompanionProblem(p));
        EXPECT_FALSE(texts.contains(text)) << text.toStdString();
        EXPECT_EQ(text.contains(S("SQLiteのデータベースではありません")),
                  CompanionProblem(p) == CompanionProblem::NotADatabase)
            << text.toStdString();
        texts << text;
    }
    EXPECT_TRUE(CompanionProblemText(CompanionProblem::DiskFull).contains(S("空き容量")));
    EXPECT_TRUE(CompanionProblemText(CompanionProblem::Locked).contains(S("ロック")));
}

// Each broken companion, on open (of a book that differs from its history, so
// the open must write) and on save: the book still opens and saves, and the
// cause is named.
TEST_F(CompanionStoreTest, BrokenCompanionsNameTheirCauseOnOpenAndSave) {
    struct Case {
        const char* what;
        std::function<void(const QString& book, const QString& companion)> breakIt;
        CompanionProblem onOpen;
        CompanionProblem onSave;
        bool ordinaryUser = false;  // the break is a permission root would override
    };
    const auto overwrite = [](qint64 from, char byte) {
        return [=](const QString&, const QString& companion) {
            QFile f(companion);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            f.seek(from);
            f.write(QByteArray(size - from, byte));
        };
    };
    const Case cases[] = {
        {"damaged", overwrite(100, '\x55'), CompanionProblem::Damaged, CompanionProblem::Damaged},
        {"truncated",
         [](const QString&, const QString& companion) {
             QFile f(companion);
             ASSERT_TRUE(f.resize(f.size() / 3));
         },
         CompanionProblem::Damaged, CompanionProblem::Damaged},
        {"not a database",
         [](const QString&, const QString& companion) {
             QFile f(companion);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray("these are my notes, not a database\n").repeated(200));
         },
         CompanionProblem::NotADatabase, CompanionProblem::NotADatabase},
        {"newer layout",
         [](const QString&, const QString& companion) {
             Sql(companion, "PRAGMA user_version = 99");
         },
         CompanionProblem::NewerVersion, CompanionProblem::NewerVersion},
        {"newer history tables",
         [](const QString&, const QString& companion) {
             Sql(companion, "UPDATE modules SET version = 99 WHERE name = 'history'");
         },
         CompanionProblem::NewerVersion, CompanionProblem::NewerVersion},
        {"read-only file",
         [](const QString&, const QString& companion) {
             ASSERT_EQ(::chmod(QFile::encodeName(companion).constData(), 0444), 0);
         },
         CompanionProblem::NoPermission, CompanionProblem::NoPermission, true},
        {"unwritable folder",
         [this](const QString&, const QString&) {
             ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
         },
         CompanionProblem::NoPermission, CompanionProblem::NoPermission, true},
        {"unwritable folder, no companion yet",
         [this](const QString&, const QString& companion) {
             ASSERT_TRUE(QFile::remove(companion));
             ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
         },
         CompanionProblem::NoPermission, CompanionProblem::NoPermission, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            QFile::remove(dir.filePath(name));
        }
        const QString bookPath = SavedBook();
        const QString companion = CompanionPathFor(bookPath);
        if (c.ordinaryUser && ::geteuid() == 0) {
            Chown(bookPath, kUser, kUser);
            Chown(companion, kUser, kUser);
        }
        c.breakIt(bookPath, companion);
        const auto run = [&](bool open) {
            const auto as = c.ordinaryUser ? AsOrdinaryUser : [](const std::function<int()>& work) {
                return work();
            };
            return as([&] {
                Book book = SampleBook();
                book.journal.edit(0, [](JournalEntry& e) { e.description = S("外で変更"); });
                HistoryState state;
                if (open) {
                    const HistoryOpenResult r = OpenHistory(bookPath, book, state, kNow);
                    if (r.status != HistoryOpenResult::Status::Failed ||
                        !r.message.endsWith(CompanionProblemText(r.problem)) ||
                        std::any_of(book.journal.begin(), book.journal.end(),
                                    [](const JournalEntry& e) { return e.serial != 0; })) {
                        return 100;
                    }
                    return int(r.problem);
                }
                const HistorySaveResult r = RecordSave(bookPath, book, state, kNow, 60);
                if (r.ok || r.message != CompanionProblemText(r.problem) || !state.gap) {
                    return 100;
                }
                return int(r.problem);
            });
        };
        const int opened = run(true);
        const int saved = run(false);
        if (c.ordinaryUser && ::geteuid() == 0 && (opened < 0 || saved < 0)) {
            GTEST_SKIP() << "cannot run as an ordinary user here";
        }
        EXPECT_EQ(opened, int(c.onOpen));
        EXPECT_EQ(saved, int(c.onSave));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
}

TEST_F(CompanionStoreTest, LockedByAnotherProgramIsToldAsSuchAndAReadOnlyOpenStillMatches) {
    const QString bookPath = SavedBook();
    const QString companion = CompanionPathFor(bookPath);
    // Another program is writing it.
    CompanionStore other(companion, CompanionStore::Access::Write, bookPath);
    ASSERT_TRUE(other.begin());

    Book book = SampleBook();
    HistoryState state;
    // A book that matches is read without waiting for the writer.
    EXPECT_EQ(OpenHistory(bookPath, book, state, kNow).status, HistoryOpenResult::Status::Matched);
    EXPECT_EQ(book.journal.serial(0), 1);
    book.insertEntry(Row("2025/02/20", "3,000", "c"));
    const HistorySaveResult saved = RecordSave(bookPath, book, state, kNow, 60);
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.problem, CompanionProblem::Locked);
    EXPECT_EQ(book.journal.serial(2), 0);  // nothing given, nothing recorded

    // The other program is done: the next save records, the gap marked.
    other.rollback();
    const HistorySaveResult again = RecordSave(bookPath, book, state, kNow, 60);
    ASSERT_TRUE(again.ok) << again.message.toStdString();
    EXPECT_EQ(again.added, 1);
    const HistoryReadResult read = ReadHistory(bookPath, HistoryFilter{});
    ASSERT_FALSE(read.changes.empty());
    EXPECT_TRUE(read.changes.back().unknownOrigin);
    EXPECT_FALSE(state.gap);
}

// A book the user may only read starts no history beside it (and tells of no
// failure): it can only be saved under a name of the user's, which starts one.
TEST_F(CompanionStoreTest, AReadOnlyBookStartsNoHistory) {
    const QString bookPath = dir.filePath(S("readonly.trvo"));
    Book book = SampleBook();
    ASSERT_EQ(WriteBookFile(book, bookPath).status, BookWriteStatus::Ok);
    ASSERT_EQ(::chmod(QFile::encodeName(bookPath).constData(), 0444), 0);
    const int status = AsOrdinaryUser([&] {
        Book opened = SampleBook();
        HistoryState state;
        return int(OpenHistory(bookPath, opened, state, kNow).status);
    });
    if (status < 0) {
        GTEST_SKIP() << "cannot run as an ordinary user here";
    }
    EXPECT_EQ(status, int(HistoryOpenResult::Status::None));
    EXPECT_FALSE(QFileInfo::exists(CompanionPathFor(bookPath)));
}

// A link planted in the companion's place is never followed: what it points
// at is neither written nor given to the book's owner.
TEST_F(CompanionStoreTest, ALinkInTheCompanionsPlaceIsNotFollowed) {
    const QString bookPath = dir.filePath(S("book.trvo"));
    Book book = SampleBook();
    ASSERT_EQ(WriteBookFile(book, bookPath).status, BookWriteStatus::Ok);
    if (::geteuid() == 0) {
        Chown(bookPath, kUser, kUser);
    }
    const QString victim = dir.filePath(S("victim"));
    ASSERT_TRUE(WriteFile(victim, "precious"));
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(victim, CompanionPathFor(bookPath)));
    const struct stat before = StatOf(victim);
    HistoryState state;
    EXPECT_EQ(OpenHistory(bookPath, book, state, kNow).status, HistoryOpenResult::Status::Failed);
    const HistorySaveResult r = RecordSave(bookPath, book, state, kNow, 60);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.problem, CompanionProblem::Other);
    const struct stat after = StatOf(victim);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
}

TEST_F(CompanionStoreTest, MissingFolderIsNamedOnSave) {
    Book book = SampleBook();
    HistoryState state;
    const HistorySaveResult r =
        RecordSave(dir.filePath(S("gone/book.trvo")), book, state, kNow, 60);
    EXPECT_EQ(r.problem, CompanionProblem::FolderMissing);
}

// A damaged value never takes the book down with it: a next serial of two
// thousand million is not allocated for, and the serials given go on from
// those recorded.
TEST_F(CompanionStoreTest, DamagedNextSerialStillOpensAndGoesOnFromTheRecords) {
    const QString bookPath = SavedBook();
    Sql(CompanionPathFor(bookPath), "UPDATE snapshot SET next_serial = 2000000000");
    Book book = SampleBook();
    HistoryState state;
    EXPECT_EQ(OpenHistory(bookPath, book, state, kNow).status, HistoryOpenResult::Status::Matched);
    EXPECT_EQ(state.nextSerial, 3);
    EXPECT_LT(state.savedLive.size(), 10u);
    book.insertEntry(Row("2025/02/20", "3,000", "c"));
    ASSERT_TRUE(RecordSave(bookPath, book, state, kNow, 60).ok);
    EXPECT_EQ(book.journal.serial(2), 3);

    // A record naming a serial beyond anything the file could hold is damage,
    // told as such, and the book opens without its serials.
    Sql(CompanionPathFor(bookPath),
        "DROP TRIGGER changes_kept_u; UPDATE changes SET serial = 2000000000 WHERE id = 1");
    Book again = SampleBook();
    HistoryState s2;
    const HistoryOpenResult r = OpenHistory(bookPath, again, s2, kNow);
    EXPECT_EQ(r.status, HistoryOpenResult::Status::Failed);
    EXPECT_EQ(r.problem, CompanionProblem::Damaged);
    EXPECT_EQ(again.journal.serial(0), 0);
}

TEST_F(CompanionStoreTest, ACompanionTakesThePrivateBooksModeAndKeepsIt) {
    const QString bookPath = dir.filePath(S("private.trvo"));
    Book book = SampleBook();
    ASSERT_EQ(WriteBookFile(book, bookPath).status, BookWriteStatus::Ok);
    ASSERT_EQ(::chmod(QFile::encodeName(bookPath).constData(), 0600), 0);
    const mode_t oldMask = ::umask(022);
    HistoryState state;
    EXPECT_EQ(OpenHistory(bookPath, book, state, kNow).status, HistoryOpenResult::Status::Started);
    const QString companion = CompanionPathFor(bookPath);
    EXPECT_EQ(StatOf(companion).st_mode & 07777, 0600u);

    // One an older program made world-readable is put right on the next save.
    ASSERT_EQ(::chmod(QFile::encodeName(companion).constData(), 0644), 0);
    book.insertEntry(Row("2025/02/20", "3,000", "c"));
    ASSERT_TRUE(RecordSave(bookPath, book, state, kNow, 60).ok);
    EXPECT_EQ(StatOf(companion).st_mode & 07777, 0600u);
    EXPECT_EQ(SideFiles(dir.path()), QStringList{});
    ::umask(oldMask);
}

// Co-workers sharing a group folder: whoever saves first, everyone in the
// group saves after. With the folder's set-group-id bit and without it (the
// book's group then comes from the book, not from the first saver).
TEST_F(CompanionStoreTest, CoworkersInAGroupFolderAllKeepSaving) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as two users of one group";
    }
    for (const bool setgidFolder : {true, false}) {
        SCOPED_TRACE(setgidFolder ? "set-group-id folder" : "plain folder");
        const QString folder = dir.filePath(setgidFolder ? S("shared-sgid") : S("shared"));
        ASSERT_TRUE(QDir().mkpath(folder));
        Chown(folder, 0, kGroup);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), setgidFolder ? 02770 : 0770), 0);
        const QString bookPath = folder + S("/book.trvo");
        // The first user's own group is theirs alone; the book is the group's.
        const int made = RunAs(kUser, kUser, {kUser, kGroup}, [&] {
            Book book = SampleBook();
            if (WriteBookFile(book, bookPath).status != BookWriteStatus::Ok ||
                ::chown(QFile::encodeName(bookPath).constData(), uid_t(-1), kGroup) != 0 ||
                ::chmod(QFile::encodeName(bookPath).constData(), 0660) != 0) {
                return 1;
            }
            HistoryState state;
            return OpenHistory(bookPath, book, state, kNow).status ==
                           HistoryOpenResult::Status::Started
                       ? 0
                       : 2;
        });
        if (made < 0) {
            GTEST_SKIP() << "cannot become another user here";
        }
        ASSERT_EQ(made, 0);
        const QString companion = CompanionPathFor(bookPath);
        EXPECT_EQ(StatOf(companion).st_gid, kGroup);
        EXPECT_EQ(StatOf(companion).st_mode & 07777, 0660u);
        // Each opens it and records a change of their own, in turn (the book
        // itself is left as it is: each open then takes the last one back,
        // which writes too).
        int round = 0;
        for (const uid_t who : {kCoworker, kUser, kCoworker}) {
            ++round;
            const int saved = RunAs(who, who, {who, kGroup}, [&] {
                BookReadResult read = ReadBookFile(bookPath);
                HistoryState state;
                const HistoryOpenResult opened = OpenHistory(bookPath, read.book, state, kNow);
                if (opened.status != HistoryOpenResult::Status::Matched &&
                    opened.status != HistoryOpenResult::Status::Reverted) {
                    return 10 + int(opened.problem);
                }
                read.book.insertEntry(Row("2025/02/20", "3,000", "c"));
                const HistorySaveResult r = RecordSave(bookPath, read.book, state, kNow, 60);
                return r.ok ? 0 : 30 + int(r.problem);
            });
            EXPECT_EQ(saved, 0) << "user " << who << " round " << round;
        }
        EXPECT_EQ(StatOf(companion).st_gid, kGroup);
        EXPECT_EQ(SideFiles(folder), QStringList{});
    }
}

// A book of the user's whose group they are not in (an administrator gave it
// that group): the history cannot have the book's group, and must not open to
// the user's own group instead, which the book does not let in.
TEST_F(CompanionStoreTest, ACompanionWithoutTheBooksGroupKeepsItsGroupOut) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a user's book another group";
    }
    for (const mode_t bookMode : {mode_t(0640), mode_t(0660)}) {
        SCOPED_TRACE(bookMode);
        const QString bookPath = dir.filePath(S("theirs-%1.trvo").arg(bookMode, 0, 8));
        Book book = SampleBook();
        ASSERT_EQ(WriteBookFile(book, bookPath).status, BookWriteStatus::Ok);
        Chown(bookPath, kUser, kGroup);
        ASSERT_EQ(::chmod(QFile::encodeName(bookPath).constData(), bookMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const QString companion = CompanionPathFor(bookPath);
        const int opened = RunAs(kUser, kUser, {kUser}, [&] {
            Book mine = book;
            HistoryState state;
            if (OpenHistory(bookPath, mine, state, kNow).status !=
                HistoryOpenResult::Status::Started) {
                return 1;
            }
            // One left open to the user's group by an earlier version is closed too.
            if (::chmod(QFile::encodeName(companion).constData(), bookMode) != 0) {
                return 2;
            }
            mine.insertEntry(Row("2025/02/20", "3,000", "c"));
            return RecordSave(bookPath, mine, state, kNow, 60).ok ? 0 : 3;
        });
        if (opened < 0) {
            GTEST_SKIP() << "cannot become another user here";
        }
        ASSERT_EQ(opened, 0);
        const struct stat st = StatOf(companion);
        EXPECT_EQ(st.st_uid, kUser);
        EXPECT_EQ(st.st_gid, kUser);
        EXPECT_EQ(st.st_mode & 07777, bookMode & 0606);
    }
}

// Root saving a user's book leaves the user able to save it after: the
// companion and every file beside it stay the user's.
TEST_F(CompanionStoreTest, RootSavingAUsersBookLeavesItTheUsers) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root";
    }
    const QString bookPath = dir.filePath(S("users.trvo"));
    Book book = SampleBook();
    ASSERT_EQ(WriteBookFile(book, bookPath).status, BookWriteStatus::Ok);
    Chown(bookPath, kUser, kGroup);
    ASSERT_EQ(::chmod(QFile::encodeName(bookPath).constData(), 0640), 0);
    HistoryState state;
    ASSERT_EQ(OpenHistory(bookPath, book, state, kNow).status, HistoryOpenResult::Status::Started);
    book.insertEntry(Row("2025/02/20", "3,000", "c"));
    ASSERT_TRUE(RecordSave(bookPath, book, state, kNow, 60).ok);
    const struct stat st = StatOf(CompanionPathFor(bookPath));
    EXPECT_EQ(st.st_uid, kUser);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(SideFiles(dir.path()), QStringList{});

    const int saved = RunAs(kUser, kGroup, {kGroup}, [&] {
        Book mine = book;
        HistoryState s = state;
        mine.insertEntry(Row("2025/02/21", "4,000", "d"));
        return RecordSave(bookPath, mine, s, kNow, 60).ok ? 0 : 1;
    });
    if (saved < 0) {
        GTEST_SKIP() << "cannot become another user here";
    }
    EXPECT_EQ(saved, 0);
}

// Modules other than the history keep their own tables in the same file, made
// and brought up to date by their own steps.
bool FillCounter(CompanionStore& store) {
    return store.exec("INSERT INTO test_counter (n) VALUES (41)");
}

TEST_F(CompanionStoreTest, AModuleMakesAndMigratesItsOwnTables) {
    const QString bookPath = SavedBook();
    const QString companion = CompanionPathFor(bookPath);
    const CompanionModule v1{"test", {{{"CREATE TABLE test_counter (n INTEGER)"}, &FillCounter}}};
    const CompanionModule v2{"test",
                             {{{"CREATE TABLE test_counter (n INTEGER)"}, &FillCounter},
                              {{"UPDATE test_counter SET n = n + 1"}, nullptr}}};
    {
        CompanionStore store(companion, CompanionStore::Access::Write, bookPath);
        ASSERT_TRUE(store.begin() && store.migrate(v1) && store.commit())
            << store.detail().toStdString();
    }
    {
        CompanionStore store(companion, CompanionStore::Access::Write, bookPath);
        ASSERT_TRUE(store.begin() && store.migrate(v2) && store.commit());
        EXPECT_EQ(store.moduleVersion("test"), 2);
        CompanionStatement q = store.prepare("SELECT n FROM test_counter");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.int64(0), 42);
    }
    {
        // An older program meets the newer tables: told, and nothing changed.
        CompanionStore store(companion, CompanionStore::Access::Write, bookPath);
        ASSERT_TRUE(store.begin());
        EXPECT_FALSE(store.migrate(v1));
        EXPECT_EQ(store.problem(), CompanionProblem::NewerVersion);
    }
    // The history beside it is untouched by all this.
    Book book = SampleBook();
    HistoryState state;
    EXPECT_EQ(OpenHistory(bookPath, book, state, kNow).status, HistoryOpenResult::Status::Matched);
}

// A history written before the store had its own layout (the change tables
// alone, version 1) opens as it is and is brought up to date by the next save.
TEST_F(CompanionStoreTest, AHistoryOfTheFirstLayoutOpensAndGoesOn) {
    const QString bookPath = dir.filePath(S("old.trvo"));
    Book book = SampleBook();
    ASSERT_EQ(WriteBookFile(book, bookPath).status, BookWriteStatus::Ok);
    const QString companion = CompanionPathFor(bookPath);
    {
        // Made as the first layout, with the first module step's own tables.
        CompanionStore store(companion, CompanionStore::Access::Write, bookPath);
        const CompanionModule first{"history", {HistoryModule().steps[0]}};
        ASSERT_TRUE(store.begin() && store.migrate(first));
        ASSERT_TRUE(store.exec("DROP TABLE modules") && store.exec("PRAGMA user_version = 1"));
        ASSERT_TRUE(store.commit());
    }
    // One registration save, written as the first layout wrote it.
    const char* const rows[] = {
        "INSERT INTO saves VALUES (1, '2025-03-01T10:00:00Z', 2, x'00', 0)",
        "INSERT INTO changes (save_id, serial, kind, time, late, unknown_origin, a_date, "
        "a_debit_account, a_debit_amount, a_credit_account, a_credit_amount, a_description, "
        "a_priority_key) VALUES (1, 1, 'register', '2025-03-01T10:00:00Z', 0, 0, '2025/02/01', "
        "'現金', '1,000', '売上', '1,000', 'a', '20250201100')",
        "INSERT INTO changes (save_id, serial, kind, time, late, unknown_origin, a_date, "
        "a_debit_account, a_debit_amount, a_credit_account, a_credit_amount, a_description, "
        "a_priority_key) VALUES (1, 2, 'register', '2025-03-01T10:00:00Z', 0, 0, '2025/02/10', "
        "'現金', '2,000', '売上', '2,000', 'b', '20250210100')",
    };
    for (const char* sql : rows) {
        Sql(companion, sql);
    }
    // The snapshot: serials 1, 2 and the entries' check as the first layout kept it.
    HistoryState probe;
    Book copy = book;
    {
        // The check of the entries alone is what HistoryMatchesBook compares for it.
        QTemporaryDir scratch;
        const QString other = scratch.filePath(S("x.trvo"));
        ASSERT_EQ(WriteBookFile(copy, other).status, BookWriteStatus::Ok);
        ASSERT_EQ(OpenHistory(other, copy, probe, kNow).status, HistoryOpenResult::Status::Started);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(CompanionPathFor(other)).constData(), &db),
                  SQLITE_OK);
        sqlite3_stmt* q = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db,
                               "SELECT s.content_check, s.order_hash, o.serials FROM snapshot "
                               "s JOIN serial_orders o ON o.id = s.serials_id",
                               -1, &q, nullptr),
            SQLITE_OK);
        ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
        const QString insert =
            QStringLiteral(
                "INSERT INTO snapshot VALUES (1, 3, 2, x'00', %1, %2); INSERT INTO "
                "snapshot_serials VALUES (1, x'%3')")
                .arg(sqlite3_column_int64(q, 0))
                .arg(sqlite3_column_int64(q, 1))
                .arg(QString::fromLatin1(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(q, 2)),
                               sqlite3_column_bytes(q, 2))
                        .toHex()));
        sqlite3_finalize(q);
        sqlite3_close(db);
        Sql(companion, insert.toUtf8().constData());
    }

    EXPECT_EQ(HistoryMatchesBook(bookPath, book), std::optional<bool>(true));
    HistoryState state;
    ASSERT_EQ(OpenHistory(bookPath, book, state, kNow).status, HistoryOpenResult::Status::Matched);
    EXPECT_EQ(book.journal.serial(1), 2);
    book.journal.edit(1, [](JournalEntry& e) { e.description = S("b訂正"); });
    const HistorySaveResult r = RecordSave(bookPath, book, state, kNow, 60);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.corrected, 1);
    const HistoryReadResult read = ReadHistory(bookPath, HistoryFilter{});
    ASSERT_EQ(read.changes.size(), 1u);
    EXPECT_EQ(read.changes[0].before->description, S("b"));
    EXPECT_EQ(read.changes[0].after->description, S("b訂正"));
    // Brought to the current layout, it opens matched from its own fingerprints.
    Book again = book;
    HistoryState s2;
    EXPECT_EQ(OpenHistory(bookPath, again, s2, kNow).status, HistoryOpenResult::Status::Matched);
    CompanionStore store(companion, CompanionStore::Access::Read);
    EXPECT_EQ(store.moduleVersion("history"), HistoryModule().version());
}
}  // namespace
