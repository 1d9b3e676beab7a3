#include "book/gzip_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "book/file_replacement.h"

namespace {
// A piece big enough that the members' headers cost nothing, small enough
// that all threads' pieces fit in memory at once.
constexpr qint64 kPiece = qint64(4) << 20;

// Level 1: the book's records are mostly blanks and digits, which compress
// many times even so, and a save waits for it.
constexpr int kLevel = 1;

QByteArray HeaderBytes(const GzipHeader& header) {
    QByteArray h;
    const char flags =
        char((header.name.isEmpty() ? 0 : 0x08) | (header.comment.isEmpty() ? 0 : 0x10));
    h.append("\x1f\x8b\x08", 3);
    h.append(flags);
    h.append(4, '\0');  // no time: the backup file's own time says when
    h.append('\0');     // extra flags
    h.append('\x03');   // made on Unix
    if (!header.name.isEmpty()) {
        h.append(header.name.left(header.name.indexOf('\0') < 0 ? header.name.size()
                                                                : header.name.indexOf('\0')));
        h.append('\0');
    }
    if (!header.comment.isEmpty()) {
        h.append(header.comment);
        h.append('\0');
    }
    return h;
}

void AppendLittleEndian(QByteArray* out, quint32 v) {
    for (int i = 0; i < 4; ++i) {
        out->append(char((v >> (8 * i)) & 0xff));
    }
}

// One gzip member of `data` (the first carries the header's texts).
bool CompressPiece(const char* data, qint64 n, const QByteArray& head, QByteArray* out) {
    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    *out = head;
    const qsizetype start = out->size();
    out->resize(start + qsizetype(deflateBound(&z, uLong(n))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(n);
    z.next_out = reinterpret_cast<Bytef*>(out->data() + start);
    z.avail_out = uInt(out->size() - start);
    const int rc = deflate(&z, Z_FINISH);
    out->resize(start + qsizetype(z.total_out));
    deflateEnd(&z);
    if (rc != Z_STREAM_END) {
        return false;
    }
    AppendLittleEndian(out, quint32(crc32(0L, reinterpret_cast<const Bytef*>(data), uInt(n))));
    AppendLittleEndian(out, quint32(n & 0xffffffff));
    return true;
}

QString ReadAt(int fd, char* p, qint64 n, qint64 at) {
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, size_t(n), off_t(at));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            return ErrnoText(errno);
        }
        if (r == 0) {
            return QStringLiteral("読み取り中にファイルが短くなりました");
        }
        p += r;
        n -= r;
        at += r;
    }
    return {};
}

int CreateNew(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0600);
}

QString FinishOutput(int out, const QString& path, QString error) {
    if (error.isEmpty() && ::fsync(out) != 0) {
        error = ErrnoText(errno);
    }
    if (::close(out) != 0 && error.isEmpty()) {
        error = ErrnoText(errno);
    }
    if (!error.isEmpty()) {
        ::unlink(QFile::encodeName(path).constData());
    }
    return error;
}
}  // namespace

QString GzipFile(int fd, qint64 size, const QString& outPath, const GzipHeader& header) {
    const int out = CreateNew(outPath);
    if (out < 0) {
        return ErrnoText(errno);
    }
    const QByteArray first = HeaderBytes(header);
    const QByteArray plain = HeaderBytes({});
    const qint64 pieces = std::max<qint64>(1, (size + kPiece - 1) / kPiece);
    const int threads = int(std::clamp<qint64>(std::thread::hardware_concurrency(), 1, 8));
    std::vector<QByteArray> input(static_cast<size_t>(threads));
    std::vector<QByteArray> output(static_cast<size_t>(threads));
    std::vector<QString> errors(static_cast<size_t>(threads));
    QString error;
    for (qint64 wave = 0; wave < pieces && error.isEmpty(); wave += threads) {
        const int inWave = int(std::min<qint64>(threads, pieces - wave));
        auto work = [&](int t) {
            const qint64 piece = wave + t;
            const qint64 at = piece * kPiece;
            const qint64 n = std::min(kPiece, size - at);
            input[size_t(t)].resize(qsizetype(std::max<qint64>(n, 0)));
            errors[size_t(t)] = ReadAt(fd, input[size_t(t)].data(), n, at);
            if (errors[size_t(t)].isEmpty() &&
                !CompressPiece(input[size_t(t)].constData(), n, piece == 0 ? first : plain,
                               &output[size_t(t)])) {
                errors[size_t(t)] = QStringLiteral("圧縮できませんでした");
            }
        };
        std::vector<std::thread> running;
        for (int t = 1; t < inWave; ++t) {
            running.emplace_back(work, t);
        }
        work(0);
        for (std::thread& th : running) {
            th.join();
        }
        for (int t = 0; t < inWave && error.isEmpty(); ++t) {
            error = errors[size_t(t)];
            if (error.isEmpty()) {
                error = WriteAllTo(out, output[size_t(t)].constData(), output[size_t(t)].size());
            }
        }
    }
    return FinishOutput(out, outPath, error);
}

QString GunzipFile(const QString& gzPath, const QString& outPath) {
    const int in = ::open(QFile::encodeName(gzPath).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return ErrnoText(errno);
    }
    const int out = CreateNew(outPath);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return ErrnoText(err);
    }
    z_stream z{};
    // 16 + 15: a gzip header and trailer around the deflate stream.
    inflateInit2(&z, 16 + 15);
    std::vector<char> inBuf(size_t(1) << 20);
    std::vector<char> outBuf(size_t(1) << 20);
    QString error;
    bool ended = false;  // the last member read was complete
    bool any = false;
    for (;;) {
        const ssize_t r = ::read(in, inBuf.data(), inBuf.size());
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            error = ErrnoText(errno);
            break;
        }
        if (r == 0) {
            if (!ended || !any) {
                error = QStringLiteral("圧縮ファイルが途中で切れています");
            }
            break;
        }
        z.next_in = reinterpret_cast<Bytef*>(inBuf.data());
        z.avail_in = uInt(r);
        while (z.avail_in > 0 && error.isEmpty()) {
            if (ended) {
                inflateReset(&z);  // the next member
                ended = false;
            }
            z.next_out = reinterpret_cast<Bytef*>(outBuf.data());
            z.avail_out = uInt(outBuf.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                error = QStringLiteral("圧縮ファイルが壊れています");
                break;
            }
            error = WriteAllTo(out, outBuf.data(), qint64(outBuf.size() - z.avail_out));
            if (rc == Z_STREAM_END) {
                ended = true;
                any = true;
            }
        }
        if (!error.isEmpty()) {
            break;
        }
    }
    inflateEnd(&z);
    ::close(in);
    return FinishOutput(out, outPath, error);
}

std::optional<GzipHeader> ReadGzipHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray head = f.read(64 * 1024);
    if (head.size() < 10 || quint8(head[0]) != 0x1f || quint8(head[1]) != 0x8b || head[2] != 8) {
        return std::nullopt;
    }
    const quint8 flags = quint8(head[3]);
    qsizetype at = 10;
    if (flags & 0x04) {  // extra field
        if (head.size() < at + 2) {
            return std::nullopt;
        }
        at += 2 + (quint8(head[at]) | (quint8(head[at + 1]) << 8));
    }
    GzipHeader header;
    auto text = [&](QByteArray* into) {
        const qsizetype end = head.indexOf('\0', at);
        if (end < 0) {
            return false;
        }
        *into = head.mid(at, end - at);
        at = end + 1;
        return true;
    };
    if ((flags & 0x08) && !text(&header.name)) {
        return std::nullopt;
    }
    if ((flags & 0x10) && !text(&header.comment)) {
        return std::nullopt;
    }
    return header;
}
