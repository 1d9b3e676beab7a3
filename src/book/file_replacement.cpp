#include "book/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <random>

QString ErrnoText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

FileReplacement::FileReplacement(const QString& path) {
    const QFileInfo info(path);
    existed_ = info.exists();
    target_ = existed_ ? info.canonicalFilePath() : info.absoluteFilePath();
}

FileReplacement::~FileReplacement() {
    abandon();
}

void FileReplacement::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.isEmpty()) {
        ::unlink(QFile::encodeName(tempPath_).constData());
        tempPath_.clear();
    }
}

QString FileReplacement::begin() {
    if (target_.isEmpty()) {
        return QStringLiteral("no file name");
    }
    const QByteArray targetName = QFile::encodeName(target_);
    struct stat st {};
    if (existed_) {
        if (::stat(targetName.constData(), &st) != 0) {
            return ErrnoText(errno);
        }
        if (S_ISDIR(st.st_mode)) {
            return QStringLiteral("the name is a folder");
        }
        if (!S_ISREG(st.st_mode)) {
            return QStringLiteral("not a regular file");
        }
        // A read-only file stays read-only: the rename would replace it anyway.
        if (::access(targetName.constData(), W_OK) != 0) {
            return QStringLiteral("the file is not writable: ") + ErrnoText(errno);
        }
    }
    const QFileInfo info(target_);
    std::random_device rd;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        tempPath_ = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                    QStringLiteral(".%1.tmp").arg(rd(), 8, 16, QLatin1Char('0'));
        // Mode 0666 lets the umask decide, as for any new file.
        fd_ = ::open(QFile::encodeName(tempPath_).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        const int err = errno;
        tempPath_.clear();
        return QStringLiteral("cannot create a file beside it: ") + ErrnoText(err);
    }
    if (existed_ && ::fchmod(fd_, st.st_mode & 07777) != 0) {
        const int err = errno;
        abandon();
        return QStringLiteral("cannot keep the permissions: ") + ErrnoText(err);
    }
    return {};
}

QString FileReplacement::write(const char* data, qint64 size) {
    if (fd_ < 0) {
        return QStringLiteral("the file is not open");
    }
    while (size > 0) {
        const ssize_t w = ::write(fd_, data, size_t(size));
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrnoText(errno);
        }
        data += w;
        size -= w;
    }
    return {};
}

QString FileReplacement::commit() {
    if (fd_ < 0) {
        return QStringLiteral("nothing was written");
    }
    if (::fsync(fd_) != 0) {
        const int err = errno;
        abandon();
        return ErrnoText(err);
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        const int err = errno;
        abandon();
        return ErrnoText(err);
    }
    if (::rename(QFile::encodeName(tempPath_).constData(),
                 QFile::encodeName(target_).constData()) != 0) {
        const int err = errno;
        abandon();
        return ErrnoText(err);
    }
    tempPath_.clear();
    // The rename itself must reach the disk too.
    const int dir = ::open(QFile::encodeName(QFileInfo(target_).absolutePath()).constData(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}
