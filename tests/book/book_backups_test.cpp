// Backups of a book: compressed so ten of them take less room than the book,
// readable with the system's gunzip, holding the companion of that moment,
// trimmed by the files' own times and put back as a pair.
#include "book/book_backups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "book/gzip_file.h"

namespace {
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Records like the book's: fixed width, blanks and digits, a few texts.
QByteArray BookLikeBytes(int records, char salt) {
    QByteArray out;
    for (int i = 0; i < records; ++i) {
        QByteArray rec = "2025/04/" + QByteArray::number(1 + i % 28).rightJustified(2, '0');
        rec += QByteArray(" ").repeated(3) + "Sales" + salt + QByteArray::number(i * 37 % 100000);
        out += rec.leftJustified(252, ' ');
    }
    return out;
}

QString Backup(const QString& book, const QString& folder, const QString& companion = {}) {
    const int fd = ::open(QFile::encodeName(book).constData(), O_RDONLY | O_CLOEXEC);
    QString made;
    const QString error = MakeBackup(fd, book, folder, companion, {}, &made);
    ::close(fd);
    EXPECT_EQ(error, u""_qs);
    return made;
}

void SetTime(const QString& path, const QDateTime& time) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}
}  // namespace

TEST(BookBackups, ABackupIsTheBookAndItsCompanionAsGzipAUserCanOpen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(u"会社.trvo"_qs);
    const QString companion = dir.filePath(u"companion-copy"_qs);
    // Larger than one compressed piece, so several members follow each other.
    const QByteArray bookBytes = BookLikeBytes(40000, 'a');
    const QByteArray companionBytes = BookLikeBytes(300, 'h');
    ASSERT_TRUE(Write(book, bookBytes));
    ASSERT_TRUE(Write(companion, companionBytes));
    const QString folder = dir.filePath(u"backups"_qs);
    const QString made = Backup(book, folder, companion);
    ASSERT_TRUE(made.endsWith(u".trvo.gz"_qs)) << made.toStdString();
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith(u"会社."_qs));
    EXPECT_EQ(BackupsOf(folder, book), QStringList{made});
    // The records compress many times: ten backups take less than the book.
    EXPECT_LT(10 * QFileInfo(made).size(), bookBytes.size());

    const std::optional<BookBackup> described = DescribeBackup(made);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->bookPath, QFileInfo(book).canonicalFilePath());
    EXPECT_EQ(described->companion, BackupCompanionName(made));
    EXPECT_TRUE(described->companion.endsWith(u".trvo.history.gz"_qs));
    // Only the two backup files are left in the folder, no temporaries.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The system's gunzip reads every member (gzip is part of every Debian system).
    {
        const QString gunzip = QStandardPaths::findExecutable(u"gunzip"_qs);
        ASSERT_FALSE(gunzip.isEmpty()) << "gunzip (package gzip) is needed";
        QProcess p;
        p.start(gunzip, {u"-c"_qs, made});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_TRUE(p.readAllStandardOutput() == bookBytes);
    }

    // Restored: the pair, under the book's own name.
    const QString restoreFolder = dir.filePath(u"restored"_qs);
    QString restored;
    ASSERT_EQ(RestoreBackup(*described, restoreFolder, &restored), u""_qs);
    EXPECT_EQ(restored, restoreFolder + u"/会社.trvo"_qs);
    EXPECT_TRUE(Bytes(restored) == bookBytes);
    EXPECT_TRUE(Bytes(restored + u".history"_qs) == companionBytes);
    // A second restore replaces what the first left there.
    ASSERT_TRUE(Write(restored + u".history-wal"_qs, "stale"));
    ASSERT_EQ(RestoreBackup(*described, restoreFolder, &restored), u""_qs);
    EXPECT_FALSE(QFile::exists(restored + u".history-wal"_qs));
    EXPECT_TRUE(Bytes(restored) == bookBytes);
}

TEST(BookBackups, TrimmedByTheFilesOwnTimesNotByTheirNames) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(u"book.trvo"_qs);
    const QString folder = dir.filePath(u"backups"_qs);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList made;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Write(book, BookLikeBytes(10, char('a' + i))));
        made << Backup(book, folder);
        SetTime(made.last(), now.addSecs(-3600 * (3 - i)));
    }
    // One made while the clock was years ahead: its name sorts last forever,
    // but it is the oldest.
    const QString future =
        folder + u"/book.20990101-000000-000."_qs + QFileInfo(made[0]).fileName().section(u'.', 2);
    ASSERT_TRUE(QFile::rename(made[0], future));
    SetTime(future, now.addSecs(-4 * 3600));
    EXPECT_EQ(BackupsOf(folder, book), (QStringList{future, made[1], made[2]}));

    ASSERT_TRUE(Write(book, BookLikeBytes(10, 'z')));
    const QString newest = Backup(book, folder);
    TrimBackups(folder, book, 2);
    EXPECT_EQ(BackupsOf(folder, book), (QStringList{made[2], newest}));
    TrimBackups(folder, book, 0);
    EXPECT_TRUE(BackupsOf(folder, book).isEmpty());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(BookBackups, ADamagedOrCutBackupIsRefusedNotHalfRestored) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(u"book.trvo"_qs);
    ASSERT_TRUE(Write(book, BookLikeBytes(5000, 'q')));
    const QString made = Backup(book, dir.filePath(u"backups"_qs));
    const QByteArray whole = Bytes(made);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray flipped = whole;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    const Case cases[] = {
        {"cut short", whole.left(whole.size() / 2)},
        {"a byte changed", flipped},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Write(made, c.bytes));
        const QString out = dir.filePath(u"out.trvo"_qs);
        EXPECT_NE(GunzipFile(made, out), u""_qs);
        EXPECT_FALSE(QFile::exists(out));
    }
}

// Each save hands the backup the companion as it was (the copy) and as the
// save left it (now). Older backups keep only the blocks that differ from the
// next newer one's, and every one of them is restored byte for byte.
TEST(BookBackups, OlderCompanionsKeptAsDeltasRestoreExactly) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(u"book.trvo"_qs);
    const QString folder = dir.filePath(u"backups"_qs);
    const QString live = dir.filePath(u"live.history"_qs);
    // A history that grows a little at each save and changes a few blocks.
    std::vector<QByteArray> versions{BookLikeBytes(2000, 'h')};
    for (int v = 1; v <= 5; ++v) {
        QByteArray next = versions.back();
        next[v * 40000] = char('0' + v);
        next += BookLikeBytes(20 * v, char('a' + v));
        versions.push_back(next);
    }
    ASSERT_TRUE(Write(live, versions[0]));
    QStringList made;
    for (int save = 0; save < 5; ++save) {
        const QString copy = dir.filePath(u"copy"_qs);
        ASSERT_TRUE(Write(copy, Bytes(live)));
        ASSERT_TRUE(Write(live, versions[size_t(save + 1)]));
        // Between the third and fourth save something else changed the history.
        if (save == 3) {
            QByteArray changed = Bytes(copy);
            changed[10] = 'X';
            versions[size_t(save)] = changed;
            ASSERT_TRUE(Write(copy, changed));
        }
        ASSERT_TRUE(Write(book, BookLikeBytes(10, char('a' + save))));
        const int fd = ::open(QFile::encodeName(book).constData(), O_RDONLY | O_CLOEXEC);
        QString path;
        ASSERT_EQ(MakeBackup(fd, book, folder, copy, live, &path), u""_qs);
        ::close(fd);
        SetTime(path, QDateTime::currentDateTime().addSecs(save - 10));
        made << path;
        QFile::remove(copy);
    }
    const std::vector<BookBackup> all = AllBackups(folder);
    ASSERT_EQ(all.size(), 5u);
    // Newest first: the newest whole; the one before the change whole too.
    EXPECT_FALSE(all[0].companionDelta);
    EXPECT_TRUE(all[1].companionDelta);
    EXPECT_FALSE(all[2].companionDelta);
    EXPECT_TRUE(all[3].companionDelta);
    EXPECT_TRUE(all[4].companionDelta);
    EXPECT_LT(all[4].size - QFileInfo(all[4].path).size(), 4096 * 4);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        QString restored;
        ASSERT_EQ(RestoreBackup(all[i], dir.filePath(u"r%1"_qs.arg(i)), &restored), u""_qs);
        EXPECT_TRUE(Bytes(restored + u".history"_qs) == versions[4 - i]);
    }
    // Trimmed to two, the remaining delta still has the backup it rests on.
    TrimBackups(folder, book, 2);
    const std::vector<BookBackup> kept = AllBackups(folder);
    ASSERT_EQ(kept.size(), 2u);
    QString restored;
    ASSERT_EQ(RestoreBackup(kept[1], dir.filePath(u"t"_qs), &restored), u""_qs);
    EXPECT_TRUE(Bytes(restored + u".history"_qs) == versions[3]);
    const QByteArray keptBook = Bytes(restored);
    // Without the newer backup a delta is refused, never half restored.
    ASSERT_TRUE(QFile::remove(kept[0].path));
    const std::optional<BookBackup> orphan = DescribeBackup(kept[1].path);
    ASSERT_TRUE(orphan);
    EXPECT_NE(RestoreBackup(*orphan, dir.filePath(u"u"_qs), &restored), u""_qs);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"u/book.trvo"_qs)));
    // Asked for what can be had, the book part comes back alone, and why not
    // its companion is said.
    QString companionProblem;
    ASSERT_EQ(RestoreBackup(*orphan, dir.filePath(u"u"_qs), &restored, &companionProblem), u""_qs);
    EXPECT_EQ(companionProblem,
              u"履歴ファイルを戻せません：より新しいバックアップがないため戻せません"_qs);
    EXPECT_TRUE(Bytes(restored) == keptBook);
    EXPECT_FALSE(QFileInfo::exists(restored + u".history"_qs));
}

// The uncompressed copy an in-place save leaves when it is cut off has no
// companion: the chain of deltas passes over it.
TEST(BookBackups, ACopyOfACutOffSaveDoesNotBreakTheDeltas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString book = dir.filePath(u"book.trvo"_qs);
    const QString folder = dir.filePath(u"backups"_qs);
    const QString live = dir.filePath(u"live.history"_qs);
    const QByteArray v0 = BookLikeBytes(3000, 'h');
    QByteArray v1 = v0;
    v1[5000] = '!';
    const QByteArray v2 = v1 + BookLikeBytes(10, 'n');
    const QDateTime now = QDateTime::currentDateTime();
    auto save = [&](const QByteArray& before, const QByteArray& after, int age) {
        const QString copy = dir.filePath(u"copy"_qs);
        EXPECT_TRUE(Write(copy, before));
        EXPECT_TRUE(Write(live, after));
        EXPECT_TRUE(Write(book, BookLikeBytes(5, char('a' + age))));
        const int fd = ::open(QFile::encodeName(book).constData(), O_RDONLY | O_CLOEXEC);
        QString path;
        EXPECT_EQ(MakeBackup(fd, book, folder, copy, live, &path), u""_qs);
        ::close(fd);
        SetTime(path, now.addSecs(-age));
        QFile::remove(copy);
    };
    save(v0, v1, 30);
    {
        const int fd = ::open(QFile::encodeName(book).constData(), O_RDONLY | O_CLOEXEC);
        QString raw;
        ASSERT_EQ(MakeBackupCopy(fd, book, folder, &raw), u""_qs);
        ::close(fd);
        SetTime(raw, now.addSecs(-20));
    }
    save(v1, v2, 10);
    const std::vector<BookBackup> all = AllBackups(folder);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[2].companionDelta);
    QString restored;
    ASSERT_EQ(RestoreBackup(all[2], dir.filePath(u"r"_qs), &restored), u""_qs);
    EXPECT_TRUE(Bytes(restored + u".history"_qs) == v0);
}
