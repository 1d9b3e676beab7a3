// A save keeps what the user had: owner, group, permission bits, hard links
// and symbolic links, also in a folder the saver may not write. Where a rename
// cannot keep them the book is written in place, after a flushed copy of the
// old file went to the backup folder; a failed in-place save puts the old book
// back. Saves leave no temporaries of their own, and remove those of crashed
// writers but not those of running ones.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/owned_temp_files.h"
#include "book/settings_file.h"
#include "child_process.h"
#include "support/scoped_environment.h"
#include "test_books.h"

namespace reliability {
namespace {

constexpr uid_t kNobody = 65534;

struct FileFacts {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    bool link = false;  // the name itself is a symbolic link
};

FileFacts FactsOf(const QString& path) {
    FileFacts f;
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) == 0) {
        f = {st.st_uid, st.st_gid, mode_t(st.st_mode & 07777), st.st_nlink, false};
    }
    if (::lstat(name.constData(), &st) == 0) {
        f.link = S_ISLNK(st.st_mode);
    }
    return f;
}

bool operator==(const FileFacts& a, const FileFacts& b) {
    return a.uid == b.uid && a.gid == b.gid && a.mode == b.mode && a.links == b.links &&
           a.link == b.link;
}

std::string Describe(const FileFacts& f) {
    return std::to_string(f.uid) + ":" + std::to_string(f.gid) + " mode " +
           QString::number(f.mode, 8).toStdString() + " links " + std::to_string(f.links) +
           (f.link ? " (symlink)" : "");
}

// The file's access list, as stored (empty without one).
QByteArray AccessList(const QString& path) {
    QByteArray value(512, '\0');
    const ssize_t n = ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access",
                                 value.data(), size_t(value.size()));
    return n > 0 ? value.left(n) : QByteArray();
}

void Chown(const QString& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), uid, gid), 0) << path.toStdString();
}
void Chmod(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Runs `body` as `user` (the current user when it is ours) in a child.
ChildResult RunAs(uid_t user, const std::function<std::string()>& body) {
    return RunInChild([&]() -> std::string {
        if (user != ::geteuid() &&
            (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) {
            return "SKIP: cannot change the user";
        }
        return body();
    });
}

struct KeepCase {
    const char* id;  // the test's name
    const char* name;
    bool needsRoot;
    uid_t saver;
    // Makes the book at `book` (the name the user opens) in `folder`.
    std::function<void(const QString& folder, const QString& book)> arrange;
    bool inPlace;
    bool needsSetfacl = false;
};

// What the test runner shows beside the test's name.
void PrintTo(const KeepCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<KeepCase> KeepCases() {
    const uid_t me = ::geteuid();
    return {
        {"RootSavesAUsersBook", "root saves a user's book: it stays the user's", true, 0,
         [](const QString&, const QString& book) {
             Chown(book, kNobody, kNobody);
             Chmod(book, 0640);
         },
         false},
        {"AMemberSavesASharedBook", "a member saves a shared book it cannot give away", true,
         kNobody,
         [](const QString& folder, const QString& book) {
             Chown(book, 0, 0);
             Chmod(book, 0666);
             Chmod(folder, 0777);
         },
         true},
        {"ABookWithASecondHardLink", "a book with a second hard link", false, me,
         [](const QString& folder, const QString& book) {
             ASSERT_EQ(::link(QFile::encodeName(book).constData(),
                              QFile::encodeName(folder + u"/other-name.trvo"_qs).constData()),
                       0);
         },
         true},
        {"AWritableBookInAReadOnlyFolder", "a writable book in a read-only folder", true, kNobody,
         [](const QString& folder, const QString& book) {
             Chown(book, kNobody, kNobody);
             Chmod(book, 0620);
             Chown(folder, kNobody, kNobody);
             Chmod(folder, 0555);
         },
         true},
        {"ABookWithAnAccessList", "a book with an access list for another user", false, me,
         [](const QString&, const QString& book) {
             QProcess setfacl;
             setfacl.start(u"setfacl"_qs, {u"-m"_qs, u"u:65534:rw"_qs, book});
             ASSERT_TRUE(setfacl.waitForFinished()) << "setfacl (package acl) is needed";
             ASSERT_EQ(setfacl.exitCode(), 0) << setfacl.readAllStandardError().toStdString();
         },
         true, true},
        {"ASymbolicLinkToABookElsewhere", "a symbolic link to a book in another folder", false, me,
         [](const QString& folder, const QString& book) {
             const QString real = folder + u"/elsewhere/real.trvo"_qs;
             ASSERT_TRUE(QDir().mkpath(folder + u"/elsewhere"_qs));
             ASSERT_TRUE(QFile::rename(book, real));
             ASSERT_EQ(::symlink(QFile::encodeName(real).constData(),
                                 QFile::encodeName(book).constData()),
                       0);
         },
         false},
    };
}

class SaveKeepsFileCase : public ::testing::TestWithParam<KeepCase> {};

TEST_P(SaveKeepsFileCase, OwnerGroupModeAndLinks) {
    const KeepCase& c = GetParam();
    SCOPED_TRACE(c.name);
    const bool root = ::geteuid() == 0;
    if (c.needsRoot && !root) {
        GTEST_SKIP() << "needs root: " << c.name;
    }
    if (c.needsSetfacl && QStandardPaths::findExecutable(u"setfacl"_qs).isEmpty()) {
        GTEST_SKIP() << "needs setfacl (package acl)";
    }
    const Book oldBook = MakeBook(41, 20, 400);
    const Book newBook = MakeBook(42, 25, 300);
    {
        QTemporaryDir parent;
        ASSERT_TRUE(parent.isValid());
        Chmod(parent.path(), 0755);
        const QString folder = parent.filePath(u"books"_qs);
        const QString backups = parent.filePath(u"backups"_qs);
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_TRUE(QDir().mkdir(backups));
        if (root) {
            Chown(backups, c.saver, c.saver);
        }
        const QString book = folder + u"/book.trvo"_qs;
        ASSERT_EQ(WriteBookFile(oldBook, book).status, BookWriteStatus::Ok);
        c.arrange(folder, book);
        const QByteArray oldBytes = FileBytes(book);
        const FileFacts before = FactsOf(book);
        const QByteArray aclBefore = AccessList(book);
        const QStringList entriesBefore = FolderEntries(folder);

        const ChildResult res = RunAs(c.saver, [&]() -> std::string {
            BookSaveOptions options;
            options.keepBackups = 3;
            options.backupFolder = backups;
            const BookWriteResult r = WriteBookFile(newBook, book, options);
            if (r.status != BookWriteStatus::Ok) {
                return "save failed: " + r.detail.toStdString();
            }
            if (r.inPlace != c.inPlace) {
                return std::string("written ") + (r.inPlace ? "in place" : "by rename");
            }
            if (BackupBytes(r.backup) != oldBytes) {
                return "the backup is not the old book";
            }
            return {};
        });
        Chmod(folder, 0755);
        ASSERT_TRUE(res.finished) << res.report;
        if (IsSkip(res.report)) {
            GTEST_SKIP() << res.report;
        }
        EXPECT_EQ(res.report, "");
        EXPECT_EQ(AccessList(book), aclBefore);
        EXPECT_TRUE(FactsOf(book) == before)
            << Describe(before) << " became " << Describe(FactsOf(book));
        EXPECT_EQ(FolderEntries(folder), entriesBefore);
        const BookReadResult r = ReadBookFile(book);
        ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
        EXPECT_EQ(BookDifference(r.book, newBook), "");
        if (QFile::exists(folder + u"/other-name.trvo"_qs)) {
            EXPECT_EQ(FileBytes(folder + u"/other-name.trvo"_qs), FileBytes(book));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SaveKeepsFile, SaveKeepsFileCase, ::testing::ValuesIn(KeepCases()),
                         [](const ::testing::TestParamInfo<KeepCase>& param) {
                             return std::string(param.param.id);
                         });

TEST(SaveKeepsFile, FailedInPlaceSavePutsTheOldBookBack) {
    // A hard-linked book is written in place. A file-size limit below the old
    // size stops the backup copy, so the book is never touched; one past the
    // old end, and a full disk, stop the write over the book, which then gets
    // its old contents and length back from the copy.
    const Book oldBook = MakeBook(43, 20, 2000);
    const Book newBook = MakeBook(44, 30, 3500);
    const qint64 oldSize = (1000 + 2000) * qint64(book_file::kRecordSize);
    struct Case {
        const char* name;
        qint64 sizeLimit;  // -1: none
        bool fullDisk;     // the book on a 1 MiB file system, the copies elsewhere
    };
    const Case cases[] = {
        {"limit below the old size", 100, false},
        {"limit past the old end", oldSize + 1000, false},
        {"full disk", -1, true},
    };
    for (const Case& c : cases) {
        for (const int keep : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", keep " + std::to_string(keep));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString backups = dir.filePath(u"backups"_qs);
            const QString disk = dir.filePath(u"disk"_qs);
            ASSERT_TRUE(QDir().mkpath(disk));
            const QString book = disk + u"/book.trvo"_qs;
            const QString link = disk + u"/link.trvo"_qs;
            const ChildResult res = RunInChild([&]() -> std::string {
                if (c.fullDisk &&
                    (::unshare(CLONE_NEWNS) != 0 ||
                     ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                     ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=1m") !=
                         0)) {
                    return "SKIP: cannot mount a small file system here";
                }
                if (WriteBookFile(oldBook, book).status != BookWriteStatus::Ok ||
                    ::link(QFile::encodeName(book).constData(),
                           QFile::encodeName(link).constData()) != 0) {
                    return std::string("cannot set up the old book");
                }
                const QByteArray oldBytes = FileBytes(book);
                ::signal(SIGXFSZ, SIG_IGN);
                if (c.sizeLimit >= 0) {
                    const rlimit rl{rlim_t(c.sizeLimit), rlim_t(c.sizeLimit)};
                    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) {
                        return std::string("setrlimit failed");
                    }
                }
                BookSaveOptions options;
                options.keepBackups = keep;
                options.backupFolder = backups;
                const BookWriteResult r = WriteBookFile(newBook, book, options);
                if (r.status != BookWriteStatus::Failed) {
                    return std::string("the save did not fail");
                }
                if (FileBytes(book) != oldBytes || FileBytes(link) != oldBytes) {
                    return "the old book was not put back: " + r.detail.toStdString();
                }
                const QStringList copies = BackupsOf(backups, book);
                if (keep == 0 && !copies.isEmpty()) {
                    return "a copy was left while backups are off";
                }
                for (const QString& copy : copies) {
                    if (BackupBytes(copy) != oldBytes) {
                        return std::string("a copy is not the old book");
                    }
                }
                // The book was put back: nothing tells of a cut-off save.
                if (!QDir(backups).entryList({u"*.saving"_qs}, QDir::Files).isEmpty()) {
                    return std::string("a marker of the save was left");
                }
                return {};
            });
            ASSERT_TRUE(res.finished) << res.report;
            if (IsSkip(res.report)) {
                GTEST_SKIP() << res.report;
            }
            EXPECT_EQ(res.report, "");
        }
    }
}

TEST(SaveKeepsFile, BackupsKeptAndTrimmedPerBook) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString backups = dir.filePath(u"state/torivo/backups"_qs);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"a"_qs)));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"b"_qs)));
    const QString bookA = dir.filePath(u"a/会社.trvo"_qs);
    const QString bookB = dir.filePath(u"b/会社.trvo"_qs);  // same name, other folder
    BookSaveOptions options;
    options.keepBackups = 3;
    options.backupFolder = backups;

    std::vector<QByteArray> versions;
    for (int v = 0; v < 6; ++v) {
        ASSERT_EQ(WriteBookFile(MakeBook(50 + v, 5, 10 + v), bookA, options).status,
                  BookWriteStatus::Ok);
        versions.push_back(FileBytes(bookA));
    }
    ASSERT_EQ(WriteBookFile(MakeBook(60, 5, 5), bookB, options).status, BookWriteStatus::Ok);
    ASSERT_EQ(WriteBookFile(MakeBook(61, 5, 5), bookB, options).status, BookWriteStatus::Ok);

    // The first save made the file, so there was nothing to keep; the last
    // three versions before the current one are kept, oldest first.
    const QStringList copiesA = BackupsOf(backups, bookA);
    ASSERT_EQ(copiesA.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(BackupBytes(copiesA[i]), versions[size_t(2 + i)]) << i;
        EXPECT_TRUE(QFileInfo(copiesA[i]).fileName().startsWith(u"会社."_qs));
    }
    EXPECT_EQ(BackupsOf(backups, bookB).size(), 1);
    // A backup is a compressed copy made after the new book is in place: the
    // book keeps its one name, so the next save renames again.
    ASSERT_EQ(WriteBookFile(MakeBook(56, 5, 16), bookA, options).status, BookWriteStatus::Ok);
    const QString newest = BackupsOf(backups, bookA).constLast();
    EXPECT_TRUE(newest.endsWith(u".trvo.gz"_qs));
    EXPECT_EQ(BackupBytes(newest), versions.back());
    EXPECT_LT(QFileInfo(newest).size(), versions.back().size());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(bookA).constData(), &after), 0);
    EXPECT_EQ(after.st_nlink, nlink_t(1));
    EXPECT_FALSE(WriteBookFile(MakeBook(57, 5, 16), bookA, options).inPlace);

    // Off: no new copy; the ones kept stay.
    options.keepBackups = 0;
    const QStringList keptA = BackupsOf(backups, bookA);
    ASSERT_EQ(WriteBookFile(MakeBook(70, 5, 5), bookA, options).status, BookWriteStatus::Ok);
    EXPECT_EQ(BackupsOf(backups, bookA), keptA);
    // Off, written in place: its own safety copy goes, the kept ones stay.
    ASSERT_EQ(::link(QFile::encodeName(bookA).constData(),
                     QFile::encodeName(dir.filePath(u"a/link.trvo"_qs)).constData()),
              0);
    const BookWriteResult inPlace = WriteBookFile(MakeBook(72, 5, 5), bookA, options);
    ASSERT_EQ(inPlace.status, BookWriteStatus::Ok);
    EXPECT_TRUE(inPlace.inPlace);
    EXPECT_EQ(BackupsOf(backups, bookA), keptA);
    // Fewer than before: the oldest go.
    options.keepBackups = 1;
    ASSERT_EQ(WriteBookFile(MakeBook(71, 5, 5), bookA, options).status, BookWriteStatus::Ok);
    EXPECT_EQ(BackupsOf(backups, bookA).size(), 1);
}

TEST(SaveKeepsFile, BackupFolderFollowsXdgStateHome) {
    ScopedEnvironment environment("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(BackupFolder(), u"/srv/state/torivo/backups"_qs);
    environment.set("relative/state");  // not absolute: ignored
    EXPECT_EQ(BackupFolder(), QDir::homePath() + u"/.local/state/torivo/backups"_qs);
    environment.unset();
    EXPECT_EQ(BackupFolder(), QDir::homePath() + u"/.local/state/torivo/backups"_qs);
}

// A process id that no process has now: a child that has ended.
pid_t EndedProcess() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

TEST(SaveKeepsFile, StaleTemporariesRemovedLiveOnesLeft) {
    const pid_t dead = EndedProcess();
    struct EntryPoint {
        const char* name;
        const char* file;
        std::function<bool(const QString&)> write;
    };
    const EntryPoint entryPoints[] = {
        {"book save", "book.trvo",
         [](const QString& p) {
             return WriteBookFile(MakeBook(1, 3, 3), p).status == BookWriteStatus::Ok;
         }},
        {"settings write", "iniFile.ini",
         [](const QString& p) {
             return WriteSettings(p, {{u"Option"_qs, u"0"_qs, u"1"_qs}});
         }},
    };
    for (const EntryPoint& e : entryPoints) {
        SCOPED_TRACE(e.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QString::fromUtf8(e.file));
        ASSERT_TRUE(e.write(file));
        const QString name = QString::fromUtf8(e.file);
        const QString stale = u".torivo-%1.%2.0badf00d.tmp"_qs.arg(name).arg(dead);
        const QStringList kept = {
            u".torivo-%1.%2.0badf00d.tmp"_qs.arg(name).arg(::getpid()),  // running: this one
            u".torivo-%1.%2.0badf00d.tmp"_qs.arg(name).arg(1),           // running: init
            u".torivo-other.trvo.%1.0badf00d.tmp"_qs.arg(dead),          // another file's
            u".%1.0badf00d.tmp"_qs.arg(name),             // an earlier version's, just written
            u".torivo-%1.%2.tmp"_qs.arg(name).arg(dead),  // not named by us
        };
        // An earlier version's name without the process, untouched for a day.
        const QString oldStyle = u".%1.12ab34cd.tmp"_qs.arg(name);
        QStringList all = kept;
        all << stale << oldStyle;
        for (const QString& n : all) {
            ASSERT_TRUE(WriteBytes(dir.filePath(n), "half a file"));
        }
        {
            QFile f(dir.filePath(oldStyle));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-1),
                                      QFileDevice::FileModificationTime));
        }
        ASSERT_TRUE(e.write(file));
        EXPECT_FALSE(QFile::exists(dir.filePath(stale)));
        EXPECT_FALSE(QFile::exists(dir.filePath(oldStyle)));
        for (const QString& n : kept) {
            EXPECT_TRUE(QFile::exists(dir.filePath(n))) << n.toStdString();
        }
        EXPECT_EQ(FolderEntries(dir.path()).size(), kept.size() + 1);
    }
}

}  // namespace
}  // namespace reliability
