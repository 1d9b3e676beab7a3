/*
 * Builds a ZIP archive in a single growing buffer. Adding an entry appends its local header, name
 * and body, and records its sizes, checksum and offset. Finishing replays those records as the
 * central directory, closes with the end record and hands the buffer over. Header and directory
 * must agree, since readers locate entries through the directory's offsets.
 */
#include "reports/spreadsheet/zip_writer.h"

#include <zlib.h>
#include <QDateTime>
#include <limits>

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersion = 20;  // 2.0: deflate and folders
constexpr std::uint16_t kUtf8Names = 1 << 11;
constexpr qint64 kLimit = std::numeric_limits<std::uint32_t>::max();

// Low byte first whatever the host's byte order, as ZIP requires: 0x0403 goes out as 03 04.
void Put16(QByteArray& out, std::uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void Put32(QByteArray& out, std::uint32_t v) {
    Put16(out, std::uint16_t(v & 0xFFFF));
    Put16(out, std::uint16_t(v >> 16));
}

// The entries' time stamp: now, as the archive's DOS date and time.
std::pair<std::uint16_t, std::uint16_t> DosNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The DOS date counts years from 1980, so an earlier clock would make the year field negative.
    const int year = std::max(d.year(), 1980);
    // Year, month and day share 16 bits: 15 March 2024 gives 44 << 9 | 3 << 5 | 15 = 22639.
    // Seconds get five bits, hence the halving.
    return {std::uint16_t((year - 1980) << 9 | d.month() << 5 | d.day()),
            std::uint16_t(t.hour() << 11 | t.minute() << 5 | t.second() / 2)};
}

// Raw deflate (no zlib header), as ZIP keeps it; empty on failure.
QByteArray Deflate(const QByteArray& data, bool* ok) {
    z_stream stream{};
    *ok = deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                       Z_DEFAULT_STRATEGY) == Z_OK;
    if (!*ok) {
        return {};
    }
    QByteArray out;
    // The worst-case size, so one deflate call with Z_FINISH can end the stream without a loop to
    // grow the buffer.
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    *ok = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    // Cuts the buffer from the bound to the bytes really written.
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return *ok ? out : QByteArray();
}

}  // namespace

bool ZipWriter::add(const QString& name, const QByteArray& data, bool deflate) {
    Entry entry;
    entry.name = name.toUtf8();
    entry.size = std::uint32_t(data.size());
    // Taken over the uncompressed data, also for a deflated entry, because readers check it after
    // unpacking.
    entry.crc = std::uint32_t(crc32(
        crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
    QByteArray body;
    if (deflate && !data.isEmpty()) {
        bool ok = false;
        body = Deflate(data, &ok);
        if (!ok) {
            return false;
        }
        entry.method = kDeflated;
    } else {
        body = data;
        entry.method = kStored;
    }
    // Room for this entry and the central directory's record of it.
    if (data.size() >= kLimit || out_.size() + 30 + entry.name.size() + body.size() >= kLimit ||
        entries_.size() >= 0xFFFF) {
        // Nothing has been appended yet, so a refused entry leaves the archive as it was. The 30
        // above is the local header's fixed length.
        return false;
    }
    entry.compressedSize = std::uint32_t(body.size());
    // Taken before the header is written, so it points at the entry's signature.
    entry.offset = std::uint32_t(out_.size());
    const auto [date, time] = DosNow();
    Put32(out_, 0x04034b50);
    Put16(out_, kVersion);
    Put16(out_, kUtf8Names);
    Put16(out_, entry.method);
    Put16(out_, time);
    Put16(out_, date);
    Put32(out_, entry.crc);
    Put32(out_, entry.compressedSize);
    Put32(out_, entry.size);
    Put16(out_, std::uint16_t(entry.name.size()));
    Put16(out_, 0);  // no extra field
    out_.append(entry.name);
    out_.append(body);
    entries_.push_back(std::move(entry));
    return true;
}

QByteArray ZipWriter::finish() {
    const auto [date, time] = DosNow();
    const std::uint32_t directoryStart = std::uint32_t(out_.size());
    for (const Entry& e : entries_) {
        Put32(out_, 0x02014b50);
        // The high byte 3 tells readers to take the upper half of the external attributes as a
        // Unix mode.
        Put16(out_, 3 << 8 | kVersion);  // made on Unix
        Put16(out_, kVersion);
        Put16(out_, kUtf8Names);
        Put16(out_, e.method);
        Put16(out_, time);
        Put16(out_, date);
        Put32(out_, e.crc);
        Put32(out_, e.compressedSize);
        Put32(out_, e.size);
        Put16(out_, std::uint16_t(e.name.size()));
        Put16(out_, 0);                          // extra field
        Put16(out_, 0);                          // comment
        Put16(out_, 0);                          // disk
        Put16(out_, 0);                          // internal attributes
        Put32(out_, std::uint32_t(0644) << 16);  // a plain file, rw-r--r--
        Put32(out_, e.offset);
        out_.append(e.name);
    }
    // Measured before the end record is appended, which doesn't count as directory.
    const std::uint32_t directorySize = std::uint32_t(out_.size()) - directoryStart;
    Put32(out_, 0x06054b50);
    Put16(out_, 0);
    Put16(out_, 0);
    // Entries on this disk, then in total: equal, as there is one disk.
    Put16(out_, std::uint16_t(entries_.size()));
    Put16(out_, std::uint16_t(entries_.size()));
    Put32(out_, directorySize);
    Put32(out_, directoryStart);
    Put16(out_, 0);  // no comment
    entries_.clear();
    QByteArray done;
    // Leaves the buffer empty, so the next archive's offsets start at 0 again.
    done.swap(out_);
    return done;
}
