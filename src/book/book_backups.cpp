#include "book/book_backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <vector>

#include "book/file_copy.h"
#include "book/file_replacement.h"
#include "book/gzip_file.h"
#include "book/owned_temp_files.h"
#include "book/page_delta.h"

namespace {
QString PathHash(const QString& bookPath) {
    const QFileInfo info(bookPath);
    const QString full = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(full), QCryptographicHash::Sha1)
            .toHex()
            .left(8));
}

QString StemOf(const QString& bookPath) {
    return QFileInfo(bookPath).completeBaseName();
}

}  // namespace

QString BackupFolder() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // Only an absolute path counts, as for every XDG folder.
    if (state.isEmpty() || !QDir::isAbsolutePath(state)) {
        state = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/torivo/backups");
}

QString BackupFileName(const QString& bookPath, const QDateTime& time) {
    return StemOf(bookPath) + u'.' + time.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")) + u'.' +
           PathHash(bookPath) + QStringLiteral(".trvo.gz");
}

QString BackupCompanionName(const QString& backup) {
    const QString book = backup.endsWith(QStringLiteral(".gz")) ? backup.chopped(3) : backup;
    return book + QStringLiteral(".history") +
           (backup.endsWith(QStringLiteral(".gz")) ? QStringLiteral(".gz") : QString());
}

QString BackupCompanionDeltaName(const QString& backup) {
    const QString book = backup.endsWith(QStringLiteral(".gz")) ? backup.chopped(3) : backup;
    return book + QStringLiteral(".history.delta.gz");
}

namespace {
// NAME.yyyyMMdd-HHmmss-zzz.HASH.trvo[.gz]
const QRegularExpression& BackupName() {
    static const QRegularExpression re(
        QStringLiteral("^(.*)\\.(\\d{8}-\\d{6}-\\d{3})\\.([0-9a-f]{8})\\.trvo(\\.gz)?$"));
    return re;
}

qint64 SizeOf(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

// Oldest first by the files' own times; the name breaks ties.
void SortByTime(std::vector<BookBackup>* backups) {
    std::sort(backups->begin(), backups->end(), [](const BookBackup& a, const BookBackup& b) {
        return a.time != b.time ? a.time < b.time : a.path < b.path;
    });
}

std::vector<BookBackup> BackupsIn(const QString& folder, const QString& stem, const QString& hash) {
    const QDir dir(folder);
    std::vector<BookBackup> result;
    for (const QString& name : dir.entryList(
             {QStringLiteral("*.trvo"), QStringLiteral("*.trvo.gz")}, QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = BackupName().match(name);
        if (!m.hasMatch() ||
            (!hash.isEmpty() && (m.captured(1) != stem || m.captured(3) != hash))) {
            continue;
        }
        if (std::optional<BookBackup> b = DescribeBackup(dir.filePath(name))) {
            result.push_back(std::move(*b));
        }
    }
    SortByTime(&result);
    return result;
}

QString Rename(const QString& from, const QString& to) {
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        return ErrnoText(errno);
    }
    return {};
}

void RemoveFile(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

bool SameFileSystem(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}
}  // namespace

std::optional<BookBackup> DescribeBackup(const QString& path) {
    const QFileInfo info(path);
    const QRegularExpressionMatch m = BackupName().match(info.fileName());
    if (!m.hasMatch() || !info.isFile()) {
        return std::nullopt;
    }
    BookBackup b;
    b.path = info.absoluteFilePath();
    b.time = info.lastModified();
    const QString companion = BackupCompanionName(b.path);
    const QString delta = BackupCompanionDeltaName(b.path);
    if (QFileInfo(companion).isFile()) {
        b.companion = companion;
    } else if (QFileInfo(delta).isFile()) {
        b.companion = delta;
        b.companionDelta = true;
    }
    b.size = info.size() + SizeOf(companion) + SizeOf(delta);
    if (!m.captured(4).isEmpty()) {
        if (const std::optional<GzipHeader> h = ReadGzipHeader(b.path)) {
            b.bookPath = QFile::decodeName(h->comment);
        }
    }
    return b;
}

QStringList BackupsOf(const QString& folder, const QString& bookPath) {
    QStringList result;
    for (const BookBackup& b : BackupsIn(folder, StemOf(bookPath), PathHash(bookPath))) {
        result << b.path;
    }
    return result;
}

std::vector<BookBackup> AllBackups(const QString& folder) {
    std::vector<BookBackup> all = BackupsIn(folder, {}, {});
    std::reverse(all.begin(), all.end());
    return all;
}

QString BackupTempPath(const QString& folder, const QString& purpose) {
    static std::atomic<quint32> counter{0};
    return QDir(folder).filePath(QStringLiteral(".torivo-backup.%1.%2.%3.tmp")
                                     .arg(::getpid())
                                     .arg(counter.fetch_add(1))
                                     .arg(purpose));
}

void RemoveStaleBackupTemps(const QString& folder) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral(".torivo-backup.*.tmp")},
                                             QDir::Files | QDir::Hidden | QDir::System)) {
        bool ok = false;
        const qint64 pid = name.section(u'.', 2, 2).toLongLong(&ok);
        if (ok && !ProcessRuns(pid)) {
            RemoveFile(dir.filePath(name));
        }
    }
}

namespace {
// The previous backup's companion, kept whole and as a delta against what
// its save left: when this save's copy (checksum `copySum`) is exactly that,
// the delta alone stands for it; otherwise the whole copy stays.
void SettlePreviousCompanion(const std::vector<BookBackup>& before, const QString& copy,
                             std::optional<quint64> copySum) {
    // The newest compressed backup before this one: an uncompressed copy of a
    // save written in place holds no companion.
    auto previous_it = std::find_if(before.rbegin(), before.rend(), [](const BookBackup& b) {
        return b.path.endsWith(QStringLiteral(".gz"));
    });
    if (previous_it == before.rend()) {
        return;
    }
    const QString whole = BackupCompanionName(previous_it->path);
    const QString delta = BackupCompanionDeltaName(previous_it->path);
    if (!QFileInfo(whole).isFile() || !QFileInfo(delta).isFile()) {
        return;
    }
    if (!copySum) {
        copySum = FileSum(copy);
    }
    const std::optional<PageDeltaSums> sums = ReadPageDeltaSums(delta);
    if (copySum && sums && sums->newer == *copySum) {
        RemoveFile(whole);
    } else {
        RemoveFile(delta);
    }
}
}  // namespace

QString KeepCompanionDelta(const QString& backup, const QString& companionCopy,
                           const QString& companionNow) {
    const QString temp = BackupTempPath(QFileInfo(backup).absolutePath(), QStringLiteral("delta"));
    quint64 copySum = 0;
    QString error = WritePageDelta(companionCopy, companionNow, temp, &copySum);
    if (error.isEmpty()) {
        error = Rename(temp, BackupCompanionDeltaName(backup));
    }
    if (!error.isEmpty()) {
        RemoveFile(temp);
    }
    return error;
}

namespace {
// Compresses the book open as `fd` into the backup `path` (a ".trvo.gz" name)
// with the companion's plain copy `companionCopy` beside it (empty: none)
// and, with `companionNow`, the copy's delta against it. `before` are the
// book's backups older than this one. With `time` the files take it as their
// own. Every file is written under a temporary name and takes its own name
// only when all are complete, the book's last.
QString CompressBackup(int fd, const QString& bookPath, const QString& path,
                       const QString& companionCopy, const QString& companionNow,
                       const std::vector<BookBackup>& before, const timespec* time) {
    const QString folder = QFileInfo(path).absolutePath();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return QStringLiteral("帳簿を読めません：") + ErrnoText(errno);
    }
    const QFileInfo book(bookPath);
    const QString full = book.exists() ? book.canonicalFilePath() : book.absoluteFilePath();

    // The companion's copy is compressed, and its delta against the companion
    // as this save left it made, while the book is compressed.
    const QString companionTemp = BackupTempPath(folder, QStringLiteral("history"));
    const QString deltaTemp = BackupTempPath(folder, QStringLiteral("delta"));
    QString companionError;
    QString deltaError = QStringLiteral("none");
    quint64 copySum = 0;
    std::thread companionWork;
    std::thread deltaWork;
    if (!companionCopy.isEmpty()) {
        companionWork = std::thread([&] {
            const int in = ::open(QFile::encodeName(companionCopy).constData(),
                                  O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            struct stat cs {};
            if (in < 0 || ::fstat(in, &cs) != 0) {
                companionError = ErrnoText(errno);
            } else {
                companionError =
                    GzipFile(in, qint64(cs.st_size), companionTemp,
                             {QFile::encodeName(book.fileName() + QStringLiteral(".history")),
                              QFile::encodeName(full + QStringLiteral(".history"))});
            }
            if (in >= 0) {
                ::close(in);
            }
        });
        if (!companionNow.isEmpty()) {
            deltaWork = std::thread([&] {
                deltaError = WritePageDelta(companionCopy, companionNow, deltaTemp, &copySum);
            });
        }
    }
    const QString bookTemp = BackupTempPath(folder, QStringLiteral("book"));
    QString error = GzipFile(fd, qint64(st.st_size), bookTemp,
                             {QFile::encodeName(book.fileName()), QFile::encodeName(full)});
    if (companionWork.joinable()) {
        companionWork.join();
    }
    if (deltaWork.joinable()) {
        deltaWork.join();
    }
    auto abandon = [&] {
        RemoveFile(bookTemp);
        RemoveFile(companionTemp);
        RemoveFile(deltaTemp);
    };
    auto stamp = [&](const QString& file) {
        if (time != nullptr) {
            const timespec times[2] = {*time, *time};
            ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0);
        }
    };
    if (!error.isEmpty()) {
        abandon();
        return QStringLiteral("バックアップを書き込めません：") + error;
    }
    if (!companionCopy.isEmpty()) {
        stamp(companionTemp);
        error = companionError.isEmpty() ? Rename(companionTemp, BackupCompanionName(path))
                                         : companionError;
        if (!error.isEmpty()) {
            abandon();
            return QStringLiteral("履歴ファイルのバックアップを書き込めません：") + error;
        }
        // Without its delta the copy simply stays whole.
        stamp(deltaTemp);
        if (deltaError.isEmpty() && !Rename(deltaTemp, BackupCompanionDeltaName(path)).isEmpty()) {
            RemoveFile(deltaTemp);
        }
    }
    // The book's copy comes last: a backup is there only once it is whole.
    stamp(bookTemp);
    error = Rename(bookTemp, path);
    if (!error.isEmpty()) {
        abandon();
        RemoveFile(BackupCompanionName(path));
        RemoveFile(BackupCompanionDeltaName(path));
        return QStringLiteral("バックアップを書き込めません：") + error;
    }
    if (!companionCopy.isEmpty()) {
        SettlePreviousCompanion(
            before, companionCopy,
            deltaError.isEmpty() ? std::optional<quint64>(copySum) : std::nullopt);
    }
    SyncFolder(folder);
    return {};
}
}  // namespace

QString MakeBackup(int fd, const QString& bookPath, const QString& folder,
                   const QString& companionCopy, const QString& companionNow, QString* made) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("バックアップのフォルダ「%1」を作れません").arg(folder);
    }
    RemoveStaleBackupTemps(folder);
    QString path;
    const QDateTime now = QDateTime::currentDateTime();
    // Two saves within one millisecond get different names.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = QDir(folder).filePath(BackupFileName(bookPath, now.addMSecs(attempt)));
        if (!QFileInfo::exists(path) && !QFileInfo::exists(BackupCompanionName(path)) &&
            !QFileInfo::exists(path.chopped(3))) {
            break;
        }
    }
    const std::vector<BookBackup> before = BackupsIn(folder, StemOf(bookPath), PathHash(bookPath));
    const QString error =
        CompressBackup(fd, bookPath, path, companionCopy, companionNow, before, nullptr);
    if (error.isEmpty() && made != nullptr) {
        *made = path;
    }
    return error;
}

namespace {
// A new, empty file for an uncompressed backup of `bookPath` in `folder`,
// under a name no backup of it has yet; -1 when none can be made.
int CreateBackupFile(const QString& bookPath, const QString& folder, QString* path) {
    const QDateTime now = QDateTime::currentDateTime();
    // Two saves within one millisecond get different names.
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = QDir(folder).filePath(BackupFileName(bookPath, now.addMSecs(attempt)).chopped(3));
        if (QFileInfo::exists(*path + QStringLiteral(".gz"))) {
            continue;
        }
        const int out = ::open(QFile::encodeName(*path).constData(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out >= 0 || errno != EEXIST) {
            return out;
        }
    }
    return -1;
}

// Copies the file open as `fd` into the new file `out` at `path`, flushed,
// and closes `out`; a failed copy is removed. Empty on success, else why.
QString FillBackupFile(int fd, int out, const QString& path) {
    QString error = CopyFileData(fd, out);
    if (error.isEmpty() && ::fsync(out) != 0) {
        error = ErrnoText(errno);
    }
    if (::close(out) != 0 && error.isEmpty()) {
        error = ErrnoText(errno);
    }
    if (!error.isEmpty()) {
        RemoveFile(path);
        return QStringLiteral("帳簿の控えを書き込めません：") + error;
    }
    SyncFolderOf(path);
    return {};
}
}  // namespace

QString MakeBackupCopy(int fd, const QString& bookPath, const QString& folder, QString* copy) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("バックアップのフォルダ「%1」を作れません").arg(folder);
    }
    QString path;
    const int out = CreateBackupFile(bookPath, folder, &path);
    if (out < 0) {
        return QStringLiteral("帳簿の控えを作れません：") + ErrnoText(errno);
    }
    QString error = FillBackupFile(fd, out, path);
    if (!error.isEmpty()) {
        return error;
    }
    if (copy != nullptr) {
        *copy = path;
    }
    return {};
}

QString KeepOldBook(const QString& oldFile, const QString& bookPath, const QString& folder,
                    const QString& companionCopy, QString* made) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("バックアップのフォルダ「%1」を作れません").arg(folder);
    }
    if (!SameFileSystem(oldFile, folder)) {
        return QStringLiteral("バックアップのフォルダが帳簿と別のディスクにあります");
    }
    const QDateTime now = QDateTime::currentDateTime();
    QString path;
    QString error = QStringLiteral("名前を決められません");
    // Two saves within one millisecond get different names; an existing
    // backup is never replaced.
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = QDir(folder).filePath(BackupFileName(bookPath, now.addMSecs(attempt)).chopped(3));
        if (QFileInfo::exists(path + QStringLiteral(".gz"))) {
            continue;
        }
        if (::renameat2(AT_FDCWD, QFile::encodeName(oldFile).constData(), AT_FDCWD,
                        QFile::encodeName(path).constData(), RENAME_NOREPLACE) == 0) {
            error.clear();
            break;
        }
        if (errno != EEXIST) {
            error = ErrnoText(errno);
            break;
        }
    }
    if (!error.isEmpty()) {
        return QStringLiteral("帳簿の控えを作れません：") + error;
    }
    // The old file's time says when it was last saved; the backup's own time
    // must say when it was made, for the order of the backups.
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0);
    SyncFolder(folder);
    *made = path;
    return AttachCompanionCopy(path, companionCopy);
}

QString AttachCompanionCopy(const QString& backup, const QString& companionCopy) {
    if (companionCopy.isEmpty()) {
        return {};
    }
    const QString error = Rename(companionCopy, BackupCompanionName(backup));
    if (!error.isEmpty()) {
        return QStringLiteral("履歴ファイルのバックアップを書き込めません：") + error;
    }
    SyncFolderOf(backup);
    return {};
}

void TrimBackups(const QString& folder, const QString& bookPath, int keep) {
    const std::vector<BookBackup> backups = BackupsIn(folder, StemOf(bookPath), PathHash(bookPath));
    for (size_t i = 0; i + size_t(qMax(keep, 0)) < backups.size(); ++i) {
        RemoveFile(backups[i].path);
        RemoveFile(BackupCompanionName(backups[i].path));
        RemoveFile(BackupCompanionDeltaName(backups[i].path));
    }
}

namespace {
// The companion of a backup kept as a delta: the next newer backup's
// companion (rebuilt the same way, down to one kept whole) with the delta's
// blocks put in.
QString RebuildCompanion(const BookBackup& backup, const QString& out) {
    if (!backup.companionDelta) {
        return GunzipFile(backup.companion, out);
    }
    const QFileInfo info(backup.path);
    const QRegularExpressionMatch m = BackupName().match(info.fileName());
    const std::vector<BookBackup> all =
        BackupsIn(info.absolutePath(), m.captured(1), m.captured(3));
    size_t i = 0;
    while (i < all.size() && all[i].path != backup.path) {
        ++i;
    }
    // The next newer compressed backup (a copy of a save written in place
    // holds no companion).
    size_t next = i + 1;
    while (next < all.size() && !all[next].path.endsWith(QStringLiteral(".gz"))) {
        ++next;
    }
    if (next >= all.size() || all[next].companion.isEmpty()) {
        return QStringLiteral("より新しいバックアップがないため戻せません");
    }
    const QString base = out + QStringLiteral(".base");
    QString error = RebuildCompanion(all[next], base);
    if (error.isEmpty()) {
        error = ApplyPageDelta(backup.companion, base, out);
    }
    RemoveFile(base);
    return error;
}
}  // namespace

QString RestoreBackup(const BookBackup& backup, const QString& toFolder, QString* book,
                      QString* companionProblem) {
    if (!QDir().mkpath(toFolder)) {
        return QStringLiteral("フォルダ「%1」を作れません").arg(toFolder);
    }
    const QRegularExpressionMatch m = BackupName().match(QFileInfo(backup.path).fileName());
    const QString name = !backup.bookPath.isEmpty() ? QFileInfo(backup.bookPath).fileName()
                         : m.hasMatch()             ? m.captured(1) + QStringLiteral(".trvo")
                                                    : QStringLiteral("book.trvo");
    const QString target = QDir(toFolder).filePath(name);
    const QString companion = target + QStringLiteral(".history");
    for (const QString& old :
         {target, companion, companion + QStringLiteral("-wal"), companion + QStringLiteral("-shm"),
          companion + QStringLiteral("-journal")}) {
        RemoveFile(old);
    }
    auto unpack = [](const QString& from, const QString& to) {
        if (from.endsWith(QStringLiteral(".gz"))) {
            return GunzipFile(from, to);
        }
        return QFile::copy(from, to) ? QString() : QStringLiteral("写せません");
    };
    QString error = unpack(backup.path, target);
    if (error.isEmpty() && !backup.companion.isEmpty()) {
        error = backup.companionDelta ? RebuildCompanion(backup, companion)
                                      : unpack(backup.companion, companion);
        if (!error.isEmpty()) {
            error = QStringLiteral("履歴ファイルを戻せません：") + error;
            if (companionProblem != nullptr) {
                // The book part is whole on its own.
                RemoveFile(companion);
                *companionProblem = error;
                error.clear();
            }
        }
    }
    if (!error.isEmpty()) {
        RemoveFile(target);
        RemoveFile(companion);
        return error;
    }
    *book = target;
    return {};
}

namespace {
// Markers of the book's saves: (marker path, copy path, writer still runs).
struct Marker {
    QString path;
    QString copy;
    bool live;
};
std::vector<Marker> MarkersOf(const QString& folder, const QString& bookPath) {
    const QString stem = StemOf(bookPath);
    const QString hash = PathHash(bookPath);
    const QDir dir(folder);
    std::vector<Marker> result;
    for (const QString& name :
         dir.entryList({QStringLiteral("*.saving")}, QDir::Files | QDir::Hidden)) {
        // COPY + "." + PID + ".saving"
        const QString withoutSuffix = name.chopped(7);
        const qsizetype dot = withoutSuffix.lastIndexOf(u'.');
        if (dot < 0) {
            continue;
        }
        const QString copy = withoutSuffix.left(dot);
        bool ok = false;
        const qint64 pid = withoutSuffix.mid(dot + 1).toLongLong(&ok);
        if (!ok || !copy.startsWith(stem + u'.') ||
            !copy.endsWith(u'.' + hash + QStringLiteral(".trvo"))) {
            continue;
        }
        result.push_back({dir.filePath(name), dir.filePath(copy), ProcessRuns(pid)});
    }
    return result;
}
}  // namespace

QString MarkInPlaceSave(const QString& copy, QString* marker) {
    const QString path = copy + u'.' + QString::number(::getpid()) + QStringLiteral(".saving");
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return QStringLiteral("保存中の印を作れません：") + ErrnoText(errno);
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    SyncFolderOf(path);
    if (!synced) {
        ::unlink(QFile::encodeName(path).constData());
        return QStringLiteral("保存中の印を書き込めません");
    }
    *marker = path;
    return {};
}

QString InterruptedSaveCopy(const QString& folder, const QString& bookPath) {
    for (const Marker& m : MarkersOf(folder, bookPath)) {
        if (!m.live && QFileInfo(m.copy).isFile()) {
            return m.copy;
        }
    }
    return {};
}

void ForgetInterruptedSaves(const QString& folder, const QString& bookPath) {
    for (const Marker& m : MarkersOf(folder, bookPath)) {
        if (!m.live) {
            QFile::remove(m.path);
        }
    }
}

QStringList PendingBackupsOf(const QString& folder, const QString& bookPath) {
    const std::vector<Marker> markers = MarkersOf(folder, bookPath);
    QStringList pending;
    for (const BookBackup& b : BackupsIn(folder, StemOf(bookPath), PathHash(bookPath))) {
        // A copy that a save marker names is the one the next open points the
        // user to; a file with other names is no copy of ours alone.
        struct stat st {};
        if (b.path.endsWith(QStringLiteral(".gz")) ||
            std::any_of(markers.begin(), markers.end(),
                        [&](const Marker& m) { return m.copy == b.path; }) ||
            ::lstat(QFile::encodeName(b.path).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_nlink != 1) {
            continue;
        }
        pending << b.path;
    }
    return pending;
}

namespace {
// The companion of the newest compressed backup in `before`, kept whole, is
// cut down to the blocks in which it differs from `newerCopy`, the plain
// copy of the next newer backup's companion: exact by construction, since
// both are the program's own files. Without its delta it simply stays whole.
void KeepPreviousAsDelta(const std::vector<BookBackup>& before, const QString& newerCopy) {
    auto previous = std::find_if(before.rbegin(), before.rend(), [](const BookBackup& b) {
        return b.path.endsWith(QStringLiteral(".gz"));
    });
    if (previous == before.rend()) {
        return;
    }
    const QString whole = BackupCompanionName(previous->path);
    if (!QFileInfo(whole).isFile() || QFileInfo::exists(BackupCompanionDeltaName(previous->path))) {
        return;
    }
    const QString plain =
        BackupTempPath(QFileInfo(previous->path).absolutePath(), QStringLiteral("older-history"));
    if (GunzipFile(whole, plain).isEmpty() &&
        KeepCompanionDelta(previous->path, plain, newerCopy).isEmpty()) {
        RemoveFile(whole);
    }
    RemoveFile(plain);
}
}  // namespace

QString CompressPendingBackups(const QString& folder, const QString& bookPath) {
    RemoveStaleBackupTemps(folder);
    const QStringList pending = PendingBackupsOf(folder, bookPath);
    QString problem;
    for (const QString& path : pending) {
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            problem = ErrnoText(errno);
            if (fd >= 0) {
                ::close(fd);
            }
            continue;
        }
        const QString companion = BackupCompanionName(path);
        const bool hasCompanion = QFileInfo(companion).isFile();
        std::vector<BookBackup> before;
        for (BookBackup& b : BackupsIn(folder, StemOf(bookPath), PathHash(bookPath))) {
            if (b.path == path) {
                break;
            }
            before.push_back(std::move(b));
        }
        const QString error =
            CompressBackup(fd, bookPath, path + QStringLiteral(".gz"),
                           hasCompanion ? companion : QString(), {}, before, &st.st_mtim);
        ::close(fd);
        if (!error.isEmpty()) {
            problem = error;
            continue;
        }
        if (hasCompanion) {
            KeepPreviousAsDelta(before, companion);
        }
        RemoveFile(companion);
        RemoveFile(path);
    }
    SyncFolder(folder);
    return problem;
}
