#include "book/page_delta.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include "book/file_replacement.h"

namespace {
constexpr qint64 kBlock = 4096;
constexpr char kMagic[8] = {'T', 'R', 'V', 'O', 'P', 'D', 'L', '1'};
// magic, older size, older sum, newer sum, block count
constexpr qint64 kHeader = 40;

void Put64(QByteArray* out, quint64 v) {
    for (int i = 0; i < 8; ++i) {
        out->append(char((v >> (8 * i)) & 0xff));
    }
}
quint64 Get64(const char* p) {
    quint64 v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | quint8(p[i]);
    }
    return v;
}

// A 64-bit checksum of a file read in runs whose length is a multiple of 8
// (only the last may be shorter): the rounds of a well-known fast hash, far
// cheaper than CRC-32 on the hundreds of megabytes a history can have.
class Sum64 {
  public:
    void add(const char* p, qint64 n) {
        qint64 i = 0;
        for (; i + 8 <= n; i += 8) {
            quint64 w;
            std::memcpy(&w, p + i, 8);
            round(w);
        }
        for (; i < n; ++i) {
            round(quint8(p[i]) | 0x100u);
        }
        size_ += quint64(n);
    }
    quint64 value() const {
        quint64 h = acc_ ^ (size_ * kP1);
        h ^= h >> 33;
        h *= kP2;
        h ^= h >> 29;
        h *= kP3;
        h ^= h >> 32;
        return h;
    }

  private:
    static constexpr quint64 kP1 = 0x9E3779B185EBCA87ULL;
    static constexpr quint64 kP2 = 0xC2B2AE3D27D4EB4FULL;
    static constexpr quint64 kP3 = 0x165667B19E3779F9ULL;
    void round(quint64 w) {
        acc_ += w * kP2;
        acc_ = (acc_ << 31) | (acc_ >> 33);
        acc_ *= kP1;
    }
    quint64 acc_ = kP3;
    quint64 size_ = 0;
};

// Reads up to `n` bytes at `at`; fewer only at the end of the file.
qint64 ReadUpTo(int fd, char* p, qint64 n, qint64 at) {
    qint64 got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, p + got, size_t(n - got), off_t(at + got));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            return -1;
        }
        if (r == 0) {
            break;
        }
        got += r;
    }
    return got;
}

// The whole delta, unpacked (it holds a few changed blocks).
std::optional<QByteArray> ReadDelta(const QString& path) {
    gzFile f = gzopen(QFile::encodeName(path).constData(), "rb");
    if (f == nullptr) {
        return std::nullopt;
    }
    QByteArray all;
    std::vector<char> buffer(size_t(1) << 16);
    int n = 0;
    while ((n = gzread(f, buffer.data(), unsigned(buffer.size()))) > 0) {
        all.append(buffer.data(), n);
    }
    const bool ok = n == 0 && gzclose(f) == Z_OK;
    if (!ok || all.size() < kHeader || std::memcmp(all.constData(), kMagic, 8) != 0) {
        return std::nullopt;
    }
    return all;
}
}  // namespace

std::optional<quint64> FileSum(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::vector<char> buffer(size_t(1) << 20);
    Sum64 sum;
    qint64 at = 0;
    for (;;) {
        const qint64 r = ReadUpTo(fd, buffer.data(), qint64(buffer.size()), at);
        if (r < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (r == 0) {
            break;
        }
        sum.add(buffer.data(), r);
        at += r;
    }
    ::close(fd);
    return sum.value();
}

QString WritePageDelta(const QString& older, const QString& newer, const QString& deltaPath,
                       quint64* olderSum) {
    const int a = ::open(QFile::encodeName(older).constData(), O_RDONLY | O_CLOEXEC);
    const int b = ::open(QFile::encodeName(newer).constData(), O_RDONLY | O_CLOEXEC);
    if (a < 0 || b < 0) {
        const int err = errno;
        if (a >= 0) {
            ::close(a);
        }
        if (b >= 0) {
            ::close(b);
        }
        return ErrnoText(err);
    }
    QByteArray blocks;
    quint64 count = 0;
    Sum64 sumA;
    Sum64 sumB;
    constexpr qint64 kRun = qint64(1) << 20;
    std::vector<char> bufA(static_cast<size_t>(kRun));
    std::vector<char> bufB(static_cast<size_t>(kRun));
    qint64 at = 0;
    QString error;
    for (;;) {
        const qint64 ra = ReadUpTo(a, bufA.data(), kRun, at);
        const qint64 rb = ReadUpTo(b, bufB.data(), kRun, at);
        if (ra < 0 || rb < 0) {
            error = ErrnoText(errno);
            break;
        }
        if (ra == 0 && rb == 0) {
            break;
        }
        sumA.add(bufA.data(), ra);
        sumB.add(bufB.data(), rb);
        for (qint64 off = 0; off < ra; off += kBlock) {
            const qint64 n = std::min(kBlock, ra - off);
            if (off + n > rb || std::memcmp(bufA.data() + off, bufB.data() + off, size_t(n)) != 0) {
                Put64(&blocks, quint64((at + off) / kBlock));
                blocks.append(bufA.data() + off, n);
                ++count;
            }
        }
        at += std::max(ra, rb);
    }
    const qint64 olderSize = QFileInfo(older).size();
    ::close(a);
    ::close(b);
    if (!error.isEmpty()) {
        return error;
    }
    // Files that differ in most blocks gain nothing from a delta.
    if (qint64(count) * kBlock > olderSize / 2 && olderSize > 64 * kBlock) {
        return QStringLiteral("差分が大きすぎます");
    }
    QByteArray head(kMagic, 8);
    Put64(&head, quint64(olderSize));
    Put64(&head, sumA.value());
    Put64(&head, sumB.value());
    Put64(&head, count);
    const QByteArray all = head + blocks;
    const int fd = ::open(QFile::encodeName(deltaPath).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return ErrnoText(errno);
    }
    gzFile out = gzdopen(fd, "wb1");
    const bool written =
        out != nullptr && gzwrite(out, all.constData(), unsigned(all.size())) == int(all.size());
    if (out == nullptr) {
        ::close(fd);
    }
    const bool closed = out != nullptr && gzclose(out) == Z_OK;
    if (!written || !closed) {
        QFile::remove(deltaPath);
        return QStringLiteral("差分を書き込めません");
    }
    *olderSum = sumA.value();
    return {};
}

std::optional<PageDeltaSums> ReadPageDeltaSums(const QString& deltaPath) {
    const std::optional<QByteArray> d = ReadDelta(deltaPath);
    if (!d) {
        return std::nullopt;
    }
    return PageDeltaSums{Get64(d->constData() + 16), Get64(d->constData() + 24)};
}

QString ApplyPageDelta(const QString& deltaPath, const QString& base, const QString& out) {
    const std::optional<QByteArray> d = ReadDelta(deltaPath);
    if (!d) {
        return QStringLiteral("差分のファイルが壊れています");
    }
    const quint64 size = Get64(d->constData() + 8);
    const quint64 olderSum = Get64(d->constData() + 16);
    const quint64 newerSum = Get64(d->constData() + 24);
    const quint64 count = Get64(d->constData() + 32);
    if (FileSum(base) != newerSum) {
        return QStringLiteral("差分のもとになるバックアップが合いません");
    }
    if (!QFile::copy(base, out)) {
        return QStringLiteral("写せません");
    }
    QString error;
    const int fd = ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CLOEXEC);
    qint64 at = kHeader;
    for (quint64 i = 0; i < count && fd >= 0 && error.isEmpty(); ++i) {
        if (at + 8 > d->size()) {
            error = QStringLiteral("差分のファイルが壊れています");
            break;
        }
        const quint64 block = Get64(d->constData() + at);
        at += 8;
        const qint64 start = qint64(block) * kBlock;
        const qint64 n = std::min<qint64>(kBlock, qint64(size) - start);
        if (n <= 0 || at + n > d->size()) {
            error = QStringLiteral("差分のファイルが壊れています");
            break;
        }
        if (::pwrite(fd, d->constData() + at, size_t(n), off_t(start)) != ssize_t(n)) {
            error = ErrnoText(errno);
        }
        at += n;
    }
    if (fd < 0) {
        error = ErrnoText(errno);
    } else {
        if (error.isEmpty() && ::ftruncate(fd, off_t(size)) != 0) {
            error = ErrnoText(errno);
        }
        ::close(fd);
    }
    if (error.isEmpty() && FileSum(out) != olderSum) {
        error = QStringLiteral("差分を当てた結果がバックアップと合いません");
    }
    if (!error.isEmpty()) {
        QFile::remove(out);
    }
    return error;
}
