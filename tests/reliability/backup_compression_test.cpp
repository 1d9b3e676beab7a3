// A save that keeps the old book waits only for a rename: the old file itself
// becomes an uncompressed backup, compressed afterwards under the same name
// and time. Whatever cuts that off (a kill, a crash) leaves a backup that
// reads back as the old book, and the next run finishes the job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <random>

#include "book/book_backups.h"
#include "book/book_file.h"
#include "test_books.h"

namespace reliability {
namespace {

struct stat StatOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

bool SameTime(const struct stat& a, const struct stat& b) {
    return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A plain file in the backup folder standing for the companion's copy, as
// the save makes it before it writes.
QString CompanionCopy(const QString& folder, const QByteArray& bytes) {
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString copy = BackupTempPath(folder, u"history-copy"_qs);
    EXPECT_TRUE(WriteBytes(copy, bytes));
    return copy;
}

TEST(BackupCompression, TheOldFileItselfIsKeptThenCompressedUnderItsNameAndTime) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString books = dir.filePath(u"books"_qs);
    const QString folder = dir.filePath(u"backups"_qs);
    ASSERT_TRUE(QDir().mkpath(books));
    const QString path = books + u"/book.trvo"_qs;
    BookSaveOptions options;
    options.keepBackups = 5;
    options.backupFolder = folder;
    options.compressLater = true;
    ASSERT_EQ(WriteBookFile(MakeBook(1, 20, 3000), path).status, BookWriteStatus::Ok);

    std::vector<QByteArray> old;
    std::vector<QByteArray> companions;
    QStringList pending;
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        old.push_back(FileBytes(path));
        const ino_t oldInode = StatOf(path).st_ino;
        companions.push_back("history " + QByteArray::number(save));
        options.companionCopy = CompanionCopy(folder, companions.back());
        const BookWriteResult r = WriteBookFile(MakeBook(10 + save, 20, 2000), path, options);
        ASSERT_EQ(r.status, BookWriteStatus::Ok) << r.detail.toStdString();
        EXPECT_EQ(r.backupProblem, u""_qs);
        // Nothing was copied: the backup is the old file, and the book has
        // its one name.
        ASSERT_TRUE(r.backup.endsWith(u".trvo"_qs)) << r.backup.toStdString();
        EXPECT_EQ(StatOf(r.backup).st_ino, oldInode);
        EXPECT_EQ(StatOf(r.backup).st_nlink, nlink_t(1));
        EXPECT_EQ(StatOf(path).st_nlink, nlink_t(1));
        EXPECT_EQ(FolderEntries(books), QStringList{u"book.trvo"_qs});
        EXPECT_EQ(FileBytes(BackupCompanionName(r.backup)), companions.back());
        pending << r.backup;
    }
    // Listed and restorable as they are, oldest first.
    EXPECT_EQ(BackupsOf(folder, path), pending);
    EXPECT_EQ(PendingBackupsOf(folder, path), pending);
    const struct stat times[] = {StatOf(pending[0]), StatOf(pending[1])};

    EXPECT_EQ(CompressPendingBackups(folder, QFileInfo(path).canonicalFilePath()), u""_qs);
    const QStringList done = BackupsOf(folder, path);
    ASSERT_EQ(done, QStringList({pending[0] + u".gz"_qs, pending[1] + u".gz"_qs}));
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(BackupBytes(done[i]), old[size_t(i)]);
        EXPECT_LT(QFileInfo(done[i]).size(), old[size_t(i)].size());
        EXPECT_TRUE(SameTime(StatOf(done[i]), times[i]));
        const std::optional<BookBackup> b = DescribeBackup(done[i]);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->bookPath, QFileInfo(path).canonicalFilePath());
        // The newest companion whole, the one before as its difference to it.
        EXPECT_EQ(b->companionDelta, i == 0);
        QString restored;
        ASSERT_EQ(RestoreBackup(*b, dir.filePath(u"restored%1"_qs.arg(i)), &restored), u""_qs);
        EXPECT_EQ(FileBytes(restored), old[size_t(i)]);
        EXPECT_EQ(FileBytes(restored + u".history"_qs), companions[size_t(i)]);
        EXPECT_FALSE(QFileInfo::exists(pending[i]));
        EXPECT_FALSE(QFileInfo::exists(BackupCompanionName(pending[i])));
    }
    EXPECT_TRUE(PendingBackupsOf(folder, path).isEmpty());
}

// The copy of a cut-off save over the book itself is the one the next open
// points the user to: it stays where its marker says, uncompressed.
TEST(BackupCompression, TheCopyOfACutOffInPlaceSaveStaysAsItIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"backups"_qs);
    const QString path = dir.filePath(u"book.trvo"_qs);
    ASSERT_EQ(WriteBookFile(MakeBook(2, 10, 500), path).status, BookWriteStatus::Ok);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QString copy;
    ASSERT_EQ(MakeBackupCopy(fd, path, folder, &copy), u""_qs);
    ::close(fd);
    QString marker;
    ASSERT_EQ(MarkInPlaceSave(copy, &marker), u""_qs);
    EXPECT_TRUE(PendingBackupsOf(folder, path).isEmpty());
    EXPECT_EQ(CompressPendingBackups(folder, path), u""_qs);
    EXPECT_EQ(BackupsOf(folder, path), QStringList{copy});
}

TEST(BackupCompression, AKilledCompressionLeavesTheOldBookReadableAndIsFinishedNextTime) {
    const int rounds = 16;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(u"backups"_qs);
    const QString path = dir.filePath(u"book.trvo"_qs);
    const QByteArray companion(3 << 20, 'h');
    BookSaveOptions options;
    options.keepBackups = 1;
    options.backupFolder = folder;
    options.compressLater = true;
    const Book oldBook = MakeBook(3, 40, 100000);
    const Book newBook = MakeBook(4, 40, 1000);

    auto keepOld = [&] {
        QDir(folder).removeRecursively();
        EXPECT_EQ(WriteBookFile(oldBook, path).status, BookWriteStatus::Ok);
        options.companionCopy = CompanionCopy(folder, companion);
        const BookWriteResult r = WriteBookFile(newBook, path, options);
        EXPECT_EQ(r.backupProblem, u""_qs);
        return r.backup;
    };
    ASSERT_EQ(WriteBookFile(oldBook, path).status, BookWriteStatus::Ok);
    const QByteArray oldBytes = FileBytes(path);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // How long an undisturbed run takes, to spread the kills over all of it.
    keepOld();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(CompressPendingBackups(folder, canonical), u""_qs);
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);

    std::mt19937 rng(5);
    std::uniform_int_distribution<long> when(0, long(full.count() * 11 / 10));
    int cut = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        keepOld();
        const long delay = when(rng);
        const pid_t pid = ::fork();
        if (pid == 0) {
            CompressPendingBackups(folder, canonical);
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        timespec ts{time_t(delay / 1000000), (delay % 1000000) * 1000};
        while (::nanosleep(&ts, &ts) != 0) {
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        cut += WIFSIGNALED(status) ? 1 : 0;
        // Each backup listed now reads back as the old book.
        const QStringList listed = BackupsOf(folder, path);
        ASSERT_FALSE(listed.isEmpty()) << "killed after " << delay << " us";
        for (const QString& b : listed) {
            ASSERT_TRUE(BackupBytes(b) == oldBytes) << b.toStdString() << " after " << delay;
        }
        // The next run finishes: one compressed backup with its companion.
        ASSERT_EQ(CompressPendingBackups(folder, canonical), u""_qs);
        const QStringList after = BackupsOf(folder, path);
        ASSERT_EQ(after.size(), 1) << after.join(u' ').toStdString();
        EXPECT_TRUE(after[0].endsWith(u".trvo.gz"_qs));
        EXPECT_TRUE(BackupBytes(after[0]) == oldBytes);
        EXPECT_TRUE(BackupBytes(DescribeBackup(after[0])->companion) == companion);
        for (const QString& name : FolderEntries(folder)) {
            EXPECT_FALSE(name.endsWith(u".tmp"_qs)) << name.toStdString();
        }
    }
    std::printf("compression %lld us; %d of %d rounds cut off\n",
                static_cast<long long>(full.count()), cut, rounds);
}

}  // namespace
}  // namespace reliability
