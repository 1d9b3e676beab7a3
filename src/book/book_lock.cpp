#include "book/book_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>

#include <cerrno>

namespace {
int OpenForLock(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

bool SameFile(int fd, const QString& path) {
    struct stat a {
    }, b{};
    return fd >= 0 && ::fstat(fd, &a) == 0 &&
           ::stat(QFile::encodeName(path).constData(), &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Takes the exclusive lock on `fd` if nobody else holds it.
bool Free(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            // Where the file system has no locks, nobody can be told apart.
            return errno != EWOULDBLOCK;
        }
    }
    return true;
}
}  // namespace

BookLock::~BookLock() {
    release();
}

void BookLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool BookLock::holds(const QString& path) const {
    return SameFile(fd_, path);
}

bool BookLock::hold(const QString& path) {
    if (holds(path)) {
        return true;
    }
    release();
    const int fd = OpenForLock(path);
    if (fd < 0) {
        return false;
    }
    if (!Free(fd)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool BookLockedElsewhere(const QString& path, const BookLock& own) {
    if (own.holds(path)) {
        return false;
    }
    const int fd = OpenForLock(path);
    if (fd < 0) {
        return false;
    }
    const bool free = Free(fd);
    // Closing gives up the probe's lock at once.
    ::close(fd);
    return !free;
}
