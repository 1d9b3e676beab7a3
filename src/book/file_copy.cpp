#include "book/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "book/file_replacement.h"

QString CopyFileData(int from, int to) {
    off_t at = 0;
    for (;;) {
        loff_t offset = at;
        const ssize_t n = ::copy_file_range(from, &offset, to, nullptr, size_t(1) << 30, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            return ErrnoText(errno);
        }
        if (n <= 0) {
            break;
        }
        at += n;
    }
    // What the kernel would not copy (another file system, a special file).
    std::vector<char> buffer(size_t(1) << 20);
    for (;;) {
        const ssize_t r = ::pread(from, buffer.data(), buffer.size(), at);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            return ErrnoText(errno);
        }
        if (r == 0) {
            return {};
        }
        if (const QString error = WriteAllTo(to, buffer.data(), qint64(r)); !error.isEmpty()) {
            return error;
        }
        at += r;
    }
}
