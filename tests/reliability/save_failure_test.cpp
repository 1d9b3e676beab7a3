// A save that cannot be completed (disk full, file too large for the process,
// read-only file or folder) reports Failed, leaves the old file byte for byte
// as it was, leaves no temporary file behind and closes every file it opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sched.h>

#include "book/book_backups.h"
#include "book/book_file.h"
#include "child_process.h"
#include "test_books.h"

namespace reliability {
namespace {

constexpr qint64 kRecord = book_file::kRecordSize;

// The checks every failed save must pass, run where the save ran. "" = passed.
std::string CheckFailedSave(const Book& newBook, const QString& path, const QByteArray& oldBytes,
                            const QString& expectedDetail = {}) {
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList before = FolderEntries(folder);
    const int files = OpenFileCount();
    const BookWriteResult r = WriteBookFile(newBook, path);
    if (r.status != BookWriteStatus::Failed) {
        return "save did not fail: status " + std::to_string(int(r.status));
    }
    if (r.detail.isEmpty()) {
        return "a failed save gave no reason";
    }
    if (!expectedDetail.isEmpty() && r.detail != expectedDetail) {
        return "reason " + r.detail.toStdString();
    }
    if (OpenFileCount() != files) {
        return "file handles leaked: " + std::to_string(files) + " -> " +
               std::to_string(OpenFileCount());
    }
    if (FolderEntries(folder) != before) {
        return "folder changed: " + FolderEntries(folder).join(u' ').toStdString();
    }
    if (FileBytes(path) != oldBytes) {
        return "the old file changed";
    }
    return {};
}

struct Books {
    Book oldBook = MakeBook(21, 20, 3000);
    Book newBook = MakeBook(22, 30, 5000);
};
const Books& TestBooks() {
    static const Books books;
    return books;
}

TEST(SaveFailure, FileSizeLimitAtEveryStageOfTheWrite) {
    // A write past RLIMIT_FSIZE fails with EFBIG just as a full disk fails with
    // ENOSPC: the save meets a failing write at the header, in the gap before
    // the accounts, in the journal and at its very last byte.
    const Books& b = TestBooks();
    const qint64 newSize = (1000 + qint64(b.newBook.journal.size())) * kRecord;
    const qint64 limits[] = {0, 100, kRecord * 5, kRecord * 1000 + 17, newSize / 2, newSize - 1};
    for (const qint64 limit : limits) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(u"book.trvo"_qs);
        ASSERT_EQ(WriteBookFile(b.oldBook, path).status, BookWriteStatus::Ok);
        const QByteArray oldBytes = FileBytes(path);
        const ChildResult c = RunInChild([&] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit rl{rlim_t(limit), rlim_t(limit)};
            if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) {
                return std::string("setrlimit failed");
            }
            return CheckFailedSave(b.newBook, path, oldBytes);
        });
        EXPECT_TRUE(c.finished) << c.report;
        EXPECT_EQ(c.report, "");
        const BookReadResult r = ReadBookFile(path);
        ASSERT_EQ(r.status, BookReadStatus::Ok);
        EXPECT_EQ(BookDifference(r.book, b.oldBook), "");
    }
}

TEST(SaveFailure, FullDisk) {
    // A real full file system: a 1 MiB tmpfs mounted in a private mount
    // namespace of a child (needs the right to mount; skipped where that is
    // refused). The old book fits; the new one, or the new one beside the old,
    // does not.
    struct Case {
        const char* name;
        int oldEntries;
        int newEntries;
        bool newFitsAlone;
        qint64 sparseTail = 0;  // bytes of holes after the old book (no disk space)
    } cases[] = {
        {"new book larger than the disk", 300, 5000, false},
        {"no room for the new file beside the old", 2000, 2000, true},
        // The save copies the old file's tail; reading its holes must not need
        // room on the full disk (a mapped read would die of SIGBUS there).
        {"a sparse old book longer than the disk", 300, 300, false, qint64(4) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString mountPoint = dir.path();
        const ChildResult res = RunInChild([&]() -> std::string {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0,
                        "size=1m") != 0) {
                return "SKIP: cannot mount a small file system here";
            }
            const QString path = mountPoint + u"/book.trvo"_qs;
            const Book oldBook = MakeBook(31, 20, c.oldEntries);
            const Book newBook = MakeBook(32, 30, c.newEntries);
            if (WriteBookFile(oldBook, path).status != BookWriteStatus::Ok) {
                return std::string("the old book does not fit");
            }
            if (c.sparseTail > 0 && ::truncate(QFile::encodeName(path).constData(),
                                               off_t(QFileInfo(path).size() + c.sparseTail)) != 0) {
                return std::string("cannot make the book sparse");
            }
            std::string failure = CheckFailedSave(newBook, path, FileBytes(path));
            const BookReadResult r = ReadBookFile(path);
            if (failure.empty() && r.status != BookReadStatus::Ok) {
                failure = "the old book no longer loads";
            } else if (failure.empty()) {
                failure = BookDifference(r.book, oldBook);
            }
            // Once room is made the same save succeeds.
            if (failure.empty() && c.newFitsAlone) {
                QFile::remove(path);
                if (WriteBookFile(newBook, path).status != BookWriteStatus::Ok) {
                    failure = "the save failed after room was made";
                }
            }
            ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
            return failure;
        });
        ASSERT_TRUE(res.finished) << res.report;
        if (IsSkip(res.report)) {
            GTEST_SKIP() << res.report;
        }
        EXPECT_EQ(res.report, "");
    }
}

TEST(SaveFailure, SparseBookOnAFullDiskLoadsAndFailsToSaveWithoutACrash) {
    // A book whose unwritten records are holes (as a save leaves records 2-10
    // and the unused account records) on a tmpfs that is full: reading the holes
    // must not need room on the disk. Mapping the file did (SIGBUS).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mountPoint = dir.path();
    const ChildResult res = RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") !=
                0) {
            return "SKIP: cannot mount a small file system here";
        }
        const Book book = MakeBook(33, 5, 300);
        const QString dense = mountPoint + u"/dense.trvo"_qs;
        if (WriteBookFile(book, dense).status != BookWriteStatus::Ok) {
            return "the book does not fit";
        }
        const QByteArray bytes = FileBytes(dense);
        QFile::remove(dense);
        // The same bytes with the zero records left as holes.
        const QString path = mountPoint + u"/book.trvo"_qs;
        QFile sparse(path);
        if (!sparse.open(QIODevice::WriteOnly)) {
            return "cannot create the book";
        }
        const std::pair<qint64, qint64> written[] = {{0, 1}, {10, 15}, {1000, 1300}};
        for (const auto& [from, to] : written) {
            if (!sparse.seek(from * kRecord) ||
                sparse.write(bytes.mid(from * kRecord, (to - from) * kRecord)) !=
                    (to - from) * kRecord) {
                return "cannot write the book";
            }
        }
        sparse.close();
        // Fill the disk.
        QFile filler(mountPoint + u"/filler"_qs);
        if (!filler.open(QIODevice::WriteOnly)) {
            return "cannot create the filler";
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();

        std::string failure;
        const BookReadResult r = ReadBookFile(path);
        if (r.status != BookReadStatus::Ok) {
            failure = "the sparse book does not load: " + r.detail.toStdString();
        } else {
            failure = BookDifference(r.book, book);
        }
        if (failure.empty()) {
            failure = CheckFailedSave(book, path, FileBytes(path));
        }
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        return failure;
    });
    ASSERT_TRUE(res.finished) << "the process did not survive: " << res.report;
    if (IsSkip(res.report)) {
        GTEST_SKIP() << res.report;
    }
    EXPECT_EQ(res.report, "");
}

TEST(SaveFailure, InPlaceSaveOnAFullDiskPutsTheOldBookBackAndSaysSo) {
    // A book with a second name is written over itself. When the disk fills up
    // on the way, the old bytes go back from the copy; the holes the save never
    // reached must not need room then, or the book is reported as cut off
    // (and its next open as possibly damaged) although nothing of it changed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mountPoint = dir.filePath(u"disk"_qs);
    const QString backups = dir.filePath(u"backups"_qs);
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const ChildResult res = RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=1m") !=
                0) {
            return "SKIP: cannot mount a small file system here";
        }
        const QString path = mountPoint + u"/book.trvo"_qs;
        const Book oldBook = MakeBook(34, 20, 1500);
        if (WriteBookFile(oldBook, path).status != BookWriteStatus::Ok) {
            return std::string("the old book does not fit");
        }
        // As a copy made with cp or rsync leaves it: every block of zeros a hole.
        {
            const QByteArray bytes = FileBytes(path);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            for (qint64 at = 0; fd >= 0 && at + 4096 <= bytes.size(); at += 4096) {
                if (bytes.mid(at, 4096).count('\0') == 4096) {
                    ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(at), 4096);
                }
            }
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(mountPoint + u"/second.trvo"_qs).constData()) != 0) {
            return std::string("cannot give the book a second name");
        }
        QFile filler(mountPoint + u"/filler"_qs);
        if (!filler.open(QIODevice::WriteOnly)) {
            return std::string("cannot create the filler");
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        const QByteArray oldBytes = FileBytes(path);
        BookSaveOptions options;
        options.backupFolder = backups;
        const BookWriteResult r = WriteBookFile(MakeBook(35, 20, 3000), path, options);
        std::string failure;
        if (r.status != BookWriteStatus::Failed) {
            failure = "the save did not fail";
        } else if (!r.detail.startsWith(u"ディスクの空き容量が足りません"_qs) ||
                   r.detail.contains(u"戻せませんでした"_qs)) {
            failure = "the message: " + r.detail.toStdString();
        } else if (FileBytes(path) != oldBytes) {
            failure = "the old book changed";
        } else if (!InterruptedSaveCopy(backups, path).isEmpty()) {
            failure = "the next open would call the save cut off";
        } else if (!QDir(backups).entryList(QDir::Files).isEmpty()) {
            failure = "left in the backups: " +
                      QDir(backups).entryList(QDir::Files).join(u' ').toStdString();
        }
        ::umount2(QFile::encodeName(mountPoint).constData(), MNT_DETACH);
        return failure;
    });
    ASSERT_TRUE(res.finished) << res.report;
    if (IsSkip(res.report)) {
        GTEST_SKIP() << res.report;
    }
    EXPECT_EQ(res.report, "");
}

TEST(SaveFailure, ReadOnlyFileOrFolder) {
    // Root writes through any mode bits, so when the tests run as root the save
    // runs in a child that has given up root for an ordinary user id.
    // (A writable book in a read-only folder is saved in place: see
    // SaveKeepsFile.)
    const Books& b = TestBooks();
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
    } cases[] = {
        {"read-only file", 0755, 0444},
        {"both read-only", 0555, 0444},
    };
    // The cause is named once, not "no permission: no permission".
    const QString noPermission = u"ファイルに書き込む権限がありません"_qs;
    const uid_t user = ::geteuid() == 0 ? 65534 : ::geteuid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir parent;
        ASSERT_TRUE(parent.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(parent.path()).constData(), 0755), 0);
        const QString folder = parent.filePath(u"books"_qs);
        ASSERT_TRUE(QDir().mkdir(folder));
        const QString path = folder + u"/book.trvo"_qs;
        ASSERT_EQ(WriteBookFile(b.oldBook, path).status, BookWriteStatus::Ok);
        const QByteArray oldBytes = FileBytes(path);
        const QByteArray folderName = QFile::encodeName(folder);
        const QByteArray fileName = QFile::encodeName(path);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(folderName.constData(), user, user), 0);
            ASSERT_EQ(::chown(fileName.constData(), user, user), 0);
        }
        ASSERT_EQ(::chmod(fileName.constData(), c.fileMode), 0);
        ASSERT_EQ(::chmod(folderName.constData(), c.folderMode), 0);
        const ChildResult res = RunInChild([&]() -> std::string {
            if (::geteuid() == 0 && (::setgid(user) != 0 || ::setuid(user) != 0)) {
                return "SKIP: cannot give up root";
            }
            return CheckFailedSave(b.newBook, path, oldBytes, noPermission);
        });
        ::chmod(folderName.constData(), 0755);
        ASSERT_TRUE(res.finished) << res.report;
        if (IsSkip(res.report)) {
            GTEST_SKIP() << res.report;
        }
        EXPECT_EQ(res.report, "");
        struct stat st {};
        ASSERT_EQ(::stat(fileName.constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.fileMode);
    }
}

}  // namespace
}  // namespace reliability

namespace reliability {
namespace {
// The backups on another, nearly full file system: the old book cannot be
// moved there, and would not fit uncompressed, so it is compressed there at
// once, and kept; where not even that fits, the book is saved and the
// missing backup told, with nothing left behind.
TEST(SaveFailure, ABackupFolderOnAFullerDiskStillGetsTheCompressedBackup) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mountPoint = dir.filePath(u"backups"_qs);
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QString path = dir.filePath(u"book.trvo"_qs);
    const ChildResult res = RunInChild([&]() -> std::string {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=256k") !=
                0) {
            return "SKIP: cannot mount a small file system here";
        }
        BookSaveOptions options;
        options.keepBackups = 3;
        options.backupFolder = mountPoint;
        options.compressLater = true;
        const Book oldBook = MakeBook(33, 20, 3000);  // about 0.8 MB, a few dozen KB packed
        if (WriteBookFile(oldBook, path).status != BookWriteStatus::Ok) {
            return "cannot write the book";
        }
        const QByteArray oldBytes = FileBytes(path);
        const BookWriteResult r = WriteBookFile(MakeBook(34, 20, 3000), path, options);
        if (r.status != BookWriteStatus::Ok || !r.backupProblem.isEmpty()) {
            return "save: " + r.detail.toStdString() + " / " + r.backupProblem.toStdString();
        }
        if (!r.backup.endsWith(u".trvo.gz"_qs) || BackupBytes(r.backup) != oldBytes) {
            return "no compressed backup of the old book: " + r.backup.toStdString();
        }
        // Larger than even the compressed backup can be.
        if (WriteBookFile(MakeBook(35, 20, 60000), path).status != BookWriteStatus::Ok) {
            return "cannot write the large book";
        }
        const BookWriteResult full = WriteBookFile(MakeBook(36, 20, 10), path, options);
        if (full.status != BookWriteStatus::Ok || full.backupProblem.isEmpty()) {
            return "a backup that cannot be kept is not told";
        }
        if (FolderEntries(mountPoint).size() != 1 ||
            FolderEntries(dir.path()) != QStringList({u"backups"_qs, u"book.trvo"_qs})) {
            return "left behind: " + FolderEntries(mountPoint).join(u' ').toStdString() + " / " +
                   FolderEntries(dir.path()).join(u' ').toStdString();
        }
        return {};
    });
    ASSERT_TRUE(res.finished) << res.report;
    if (IsSkip(res.report)) {
        GTEST_SKIP() << res.report;
    }
    EXPECT_EQ(res.report, "");
}
}  // namespace
}  // namespace reliability
