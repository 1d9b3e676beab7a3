#include "book/book_backups.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <vector>

#include "book/file_replacement.h"
#include "book/owned_temp_files.h"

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
           PathHash(bookPath) + QStringLiteral(".trvo");
}

QStringList BackupsOf(const QString& folder, const QString& bookPath) {
    const QString stem = StemOf(bookPath);
    const QString hash = PathHash(bookPath);
    const QDir dir(folder);
    QStringList names = dir.entryList({QStringLiteral("*.trvo")}, QDir::Files | QDir::Hidden);
    QStringList result;
    // The time stamp sorts as text, so name order is age order.
    names.sort();
    for (const QString& name : names) {
        // stem + "." + 19-character time + "." + 8-character hash + ".trvo"
        if (name.size() == stem.size() + 1 + 19 + 1 + 8 + 5 && name.startsWith(stem + u'.') &&
            name.endsWith(u'.' + hash + QStringLiteral(".trvo"))) {
            result << dir.filePath(name);
        }
    }
    return result;
}

QString LinkBackupCopy(const QString& bookPath, const QString& folder, QString* copy) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create the backup folder ") + folder;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray book = QFile::encodeName(bookPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = QDir(folder).filePath(BackupFileName(bookPath, now.addMSecs(attempt)));
        if (::link(book.constData(), QFile::encodeName(path).constData()) == 0) {
            SyncFolder(folder);
            if (copy != nullptr) {
                *copy = path;
            }
            return {};
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return QStringLiteral("cannot link a backup copy: ") + ErrnoText(errno);
}

QString MakeBackupCopy(int fd, const QString& bookPath, const QString& folder, QString* copy) {
    if (!QDir().mkpath(folder)) {
        return QStringLiteral("cannot create the backup folder ") + folder;
    }
    QDateTime now = QDateTime::currentDateTime();
    QString path;
    int out = -1;
    // Two saves within one millisecond get different names.
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        path = QDir(folder).filePath(BackupFileName(bookPath, now.addMSecs(attempt)));
        out = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     0600);
        if (out < 0 && errno != EEXIST) {
            break;
        }
    }
    if (out < 0) {
        return QStringLiteral("cannot create a backup copy: ") + ErrnoText(errno);
    }
    QString error;
    off_t at = 0;
    // The kernel copies without a round trip through this process (and shares
    // the blocks where the file system can); a plain copy where it cannot.
    for (;;) {
        loff_t from = at;
        const ssize_t n = ::copy_file_range(fd, &from, out, nullptr, size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL &&
                errno != EOPNOTSUPP) {
                error = QStringLiteral("cannot write the backup copy: ") + ErrnoText(errno);
            }
            break;
        }
        at += n;
    }
    std::vector<char> buffer(size_t(1) << 20);
    while (error.isEmpty()) {
        const ssize_t r = ::pread(fd, buffer.data(), buffer.size(), at);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = QStringLiteral("cannot read the book for its backup: ") + ErrnoText(errno);
            break;
        }
        if (r == 0) {
            break;
        }
        if (!WriteAllTo(out, buffer.data(), qint64(r)).isEmpty()) {
            error = QStringLiteral("cannot write the backup copy: ") + ErrnoText(errno);
            break;
        }
        at += r;
    }
    if (error.isEmpty() && ::fsync(out) != 0) {
        error = QStringLiteral("cannot flush the backup copy: ") + ErrnoText(errno);
    }
    if (::close(out) != 0 && error.isEmpty()) {
        error = QStringLiteral("cannot write the backup copy: ") + ErrnoText(errno);
    }
    if (!error.isEmpty()) {
        ::unlink(QFile::encodeName(path).constData());
        return error;
    }
    SyncFolder(folder);
    if (copy != nullptr) {
        *copy = path;
    }
    return {};
}

void TrimBackups(const QString& folder, const QString& bookPath, int keep) {
    const QStringList copies = BackupsOf(folder, bookPath);
    for (qsizetype i = 0; i + qMax(keep, 0) < copies.size(); ++i) {
        QFile::remove(copies[i]);
    }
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
        return QStringLiteral("cannot mark the save: ") + ErrnoText(errno);
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    SyncFolderOf(path);
    if (!synced) {
        ::unlink(QFile::encodeName(path).constData());
        return QStringLiteral("cannot mark the save");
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
