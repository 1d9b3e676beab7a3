#include "book/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "book/fault_points.h"
#include "book/owned_temp_files.h"

QString WriteAllTo(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t w = ::write(fd, data, size_t(size));
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            return ErrnoText(errno);
        }
        // write() may take fewer bytes than asked: if it takes 4 of 10, the next pass offers the
        // remaining 6.
        data += w;
        size -= w;
    }
    return {};
}

// Flushes the directory entries, which fsync on a file does not necessarily cover. This is best
// effort and reports nothing to the caller.
void SyncFolder(const QString& folder) {
    const int dir =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void SyncFolderOf(const QString& path) {
    SyncFolder(QFileInfo(path).absolutePath());
}

QString ErrnoText(int err) {
    // The causes a user can act on, in the words of the rest of the program;
    // the system's own text for the rare rest.
    switch (err) {
        case EACCES:
        case EPERM:
            return QStringLiteral("権限がありません");
        case ENOSPC:
            return QStringLiteral("ディスクの空き容量が足りません");
        case EDQUOT:
            return QStringLiteral("ディスクの使用量の上限に達しました");
        case EROFS:
            return QStringLiteral("読み取り専用のファイルシステムです");
        case EIO:
            return QStringLiteral("ディスクの読み書きに失敗しました");
        case ENOENT:
            return QStringLiteral("ファイルまたはフォルダがありません");
        case ENOTDIR:
            return QStringLiteral("フォルダではないものがパスの途中にあります");
        case EISDIR:
            return QStringLiteral("フォルダです");
        case ENAMETOOLONG:
            return QStringLiteral("ファイル名が長すぎます");
        case EFBIG:
            return QStringLiteral("ファイルが大きすぎます");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("ほかのプログラムが使用中です");
        default:
            return QString::fromLocal8Bit(std::strerror(err));
    }
}

namespace {
// How many names of the file `st` describes lie in `folder`: a copy there
// that shares the book's blocks is ours, not a name the user gave the book.
nlink_t LinksIn(const QString& folder, const struct stat& st) {
    if (folder.isEmpty()) {
        return 0;
    }
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        return 0;
    }
    nlink_t found = 0;
    while (const dirent* e = ::readdir(dir)) {
        struct stat other {};
        if (e->d_ino == st.st_ino &&
            ::fstatat(::dirfd(dir), e->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0 &&
            other.st_dev == st.st_dev && other.st_ino == st.st_ino) {
            ++found;
        }
    }
    ::closedir(dir);
    return std::min<nlink_t>(found, st.st_nlink - 1);
}
}  // namespace

FileReplacement::FileReplacement(const QString& path, Route route) : route_(route) {
    const QFileInfo info(path);
    existed_ = info.exists();
    // The canonical path follows symbolic links, so the rename replaces the file a link points to
    // and leaves the link itself in place.
    target_ = existed_ ? info.canonicalFilePath() : info.absoluteFilePath();
}

FileReplacement::~FileReplacement() {
    abandon();
    if (!oldFile_.isEmpty()) {
        ::unlink(QFile::encodeName(oldFile_).constData());
    }
    if (oldFd_ >= 0) {
        ::close(oldFd_);
    }
}

// Can be called repeatedly, since the descriptor and the path are reset once dealt with. For an
// in-place save it merely closes the file; bytes already written stay there until
// restoreInPlace().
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

QString FileReplacement::openInPlace(const QString& why) {
    abandon();
    fd_ = ::open(QFile::encodeName(target_).constData(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) {
        return QStringLiteral("ファイルに直接書き込めません：") + ErrnoText(errno);
    }
    inPlace_ = true;
    inPlaceReason_ = why;
    return {};
}

QString FileReplacement::begin() {
    if (target_.isEmpty()) {
        return QStringLiteral("ファイル名がありません");
    }
    const QByteArray targetName = QFile::encodeName(target_);
    const bool mayWriteInPlace = existed_ && route_ == Route::InPlaceWhenNeeded;
    struct stat st {};
    if (existed_) {
        if (::stat(targetName.constData(), &st) != 0) {
            return ErrnoText(errno);
        }
        if (S_ISDIR(st.st_mode)) {
            return QStringLiteral("その名前はフォルダです");
        }
        if (!S_ISREG(st.st_mode)) {
            return QStringLiteral("通常のファイルではありません");
        }
        // A read-only file stays read-only: the rename would replace it anyway.
        if (::access(targetName.constData(), W_OK) != 0) {
            const int err = errno;
            // The cause once: "no permission" is the sentence itself.
            if (err == EACCES || err == EPERM) {
                return QStringLiteral("ファイルに書き込む権限がありません");
            }
            return QStringLiteral("ファイルに書き込めません：") + ErrnoText(err);
        }
        oldFd_ = ::open(targetName.constData(), O_RDONLY | O_CLOEXEC);
        if (oldFd_ < 0) {
            return QStringLiteral("ファイルを読めません：") + ErrnoText(errno);
        }
        // A rename would leave the other names with the old contents.
        const nlink_t links = st.st_nlink - LinksIn(ownLinkFolder_, st);
        if (mayWriteInPlace && links > 1) {
            return openInPlace(QStringLiteral("ファイルにほかの名前（ハードリンク）が%1個あります")
                                   .arg(links - 1));
        }
        // Nor would a new file have the access list that lets others in.
        if (mayWriteInPlace && ::fgetxattr(oldFd_, "system.posix_acl_access", nullptr, 0) > 0) {
            return openInPlace(QStringLiteral("ファイルにアクセス制御リストがあります"));
        }
    }
    RemoveStaleTempFiles(target_);
    std::random_device rd;
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        tempPath_ = OwnedTempFilePath(target_, rd());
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
        if (mayWriteInPlace) {
            return openInPlace(QStringLiteral("同じフォルダに一時ファイルを作れません：") +
                               ErrnoText(err));
        }
        return QStringLiteral("同じフォルダに一時ファイルを作れません：") + ErrnoText(err);
    }
    if (!existed_) {
        return {};
    }
    // The new file gets the old one's owner and group where this process may
    // give them (root, or a group the user belongs to).
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(fd_, st.st_uid, st.st_gid) != 0) {
        const int err = errno;
        if (mayWriteInPlace) {
            return openInPlace(QStringLiteral("所有者とグループを保てません：") + ErrnoText(err));
        }
    }
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd_, st.st_mode & 07777) != 0) {
        const int err = errno;
        abandon();
        return QStringLiteral("アクセス権を保てません：") + ErrnoText(err);
    }
    return {};
}

QString FileReplacement::write(const char* data, qint64 size) {
    if (fd_ < 0) {
        return QStringLiteral("ファイルが開いていません");
    }
    // Counted before the write: a failing write may still have changed bytes.
    written_ += size;
    return WriteAllTo(fd_, data, size);
}

QString FileReplacement::commit() {
    if (fd_ < 0) {
        return QStringLiteral("何も書き込まれていません");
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
    if (inPlace_) {
        return {};
    }
    ReachFaultPoint(FaultPoint::BeforeRename);
    const QByteArray from = QFile::encodeName(tempPath_);
    const QByteArray to = QFile::encodeName(target_);
    if (keepOld_ && existed_ &&
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        oldFile_ = tempPath_;
    } else if (::rename(from.constData(), to.constData()) != 0) {
        const int err = errno;
        abandon();
        return ErrnoText(err);
    }
    tempPath_.clear();
    // The rename itself must reach the disk too.
    SyncFolderOf(target_);
    ReachFaultPoint(FaultPoint::AfterRename);
    return {};
}

QString FileReplacement::takeOldFile() {
    QString old;
    old.swap(oldFile_);
    return old;
}

QString FileReplacement::restoreInPlace(const QString& copy, qint64 oldSize) {
    abandon();
    const int in = ::open(QFile::encodeName(copy).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return QStringLiteral("控えを読めません：") + ErrnoText(errno);
    }
    // Read back too where allowed: only the blocks that differ are written, so
    // the holes of a sparse book, which the cut-off save never reached, need
    // no room on a disk that this save has just filled.
    const QByteArray targetName = QFile::encodeName(target_);
    int out = ::open(targetName.constData(), O_RDWR | O_CLOEXEC);
    const bool comparable = out >= 0;
    if (!comparable) {
        out = ::open(targetName.constData(), O_WRONLY | O_CLOEXEC);
    }
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return QStringLiteral("ファイルに書き込めません：") + ErrnoText(err);
    }
    // Only the bytes this save reached can differ from the copy.
    qint64 left = std::min(written_, oldSize);
    qint64 offset = 0;
    QString error;
    constexpr size_t kBlock = 4096;
    std::vector<char> buffer(size_t(1) << 20);
    std::vector<char> current(kBlock);
    while (left > 0) {
        const ssize_t r =
            ::read(in, buffer.data(), size_t(std::min<qint64>(left, qint64(buffer.size()))));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            error = r < 0 ? ErrnoText(errno) : QStringLiteral("控えがファイルより短くなっています");
            break;
        }
        for (ssize_t at = 0; at < r && error.isEmpty(); at += ssize_t(kBlock)) {
            const size_t n = std::min<size_t>(kBlock, size_t(r - at));
            const off_t pos = off_t(offset + at);
            if (comparable && ::pread(out, current.data(), n, pos) == ssize_t(n) &&
                std::memcmp(current.data(), buffer.data() + at, n) == 0) {
                continue;
            }
            if (::lseek(out, pos, SEEK_SET) < 0) {
                error = ErrnoText(errno);
                break;
            }
            error = WriteAllTo(out, buffer.data() + at, qint64(n));
        }
        if (!error.isEmpty()) {
            break;
        }
        offset += r;
        left -= r;
    }
    if (error.isEmpty() && written_ > oldSize && ::ftruncate(out, off_t(oldSize)) != 0) {
        error = ErrnoText(errno);
    }
    if (error.isEmpty() && ::fsync(out) != 0) {
        error = ErrnoText(errno);
    }
    ::close(out);
    ::close(in);
    return error;
}
