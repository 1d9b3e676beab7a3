#include "book/book_file_writer.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <unistd.h>

#include "book/amount_text.h"
#include "book/cp932.h"
#include "book/file_replacement.h"

using book_file::Field;
using book_file::kRecordSize;

namespace {

bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The writer's one record buffer. It is never cleared between records, so the
// fields a record does not set keep what the previous record put there.
class RecordBuffer {
  public:
    // False when the text has a character code page 932 cannot hold.
    bool set(Field f, const QString& text) {
        std::optional<QByteArray> bytes = cp932::Encode(text);
        if (!bytes) {
            return false;
        }
        put(f, *bytes);
        return true;
    }
    void put(Field f, const QByteArray& bytes) { put(f, bytes.constData(), bytes.size()); }
    void put(Field f, const char* bytes, qsizetype size) {
        // Cut at the field width, but never between the two bytes of a
        // character: half a character would make the file unreadable.
        qsizetype n = 0;
        while (n < size) {
            const qsizetype step = IsLeadByte(uchar(bytes[n])) ? 2 : 1;
            if (n + step > f.width) {
                break;
            }
            n += step;
        }
        char* p = bytes_.data() + f.offset;
        std::memcpy(p, bytes, size_t(n));
        std::memset(p + n, ' ', size_t(f.width - n));
    }
    const char* data() const { return bytes_.data(); }

  private:
    std::array<char, kRecordSize> bytes_{};
};

// Encodes the texts of one journal pool, each id once. A pool with about as
// many texts as rows (texts that hardly repeat) keeps only the last one: its
// rows rarely share a text with any but their neighbour.
class PoolEncoder {
  public:
    PoolEncoder(const TextPool& pool, size_t rows)
        : pool_(pool),
          cached_(pool.size() <= kCacheAll || pool.size() * 2 <= rows ? pool.size() : 0) {}

    // nullptr when the text has a character code page 932 cannot hold.
    const QByteArray* encode(std::uint32_t id) {
        if (!cached_.empty()) {
            std::optional<QByteArray>& slot = cached_[id];
            if (!slot && !(slot = cp932::Encode(pool_.at(id)))) {
                return nullptr;
            }
            return &*slot;
        }
        if (lastId_ != id || !last_) {
            last_ = cp932::Encode(pool_.at(id));
            lastId_ = id;
        }
        return last_ ? &*last_ : nullptr;
    }

  private:
    static constexpr std::uint32_t kCacheAll = 1u << 16;
    const TextPool& pool_;
    std::vector<std::optional<QByteArray>> cached_;
    std::uint32_t lastId_ = ~std::uint32_t(0);
    std::optional<QByteArray> last_;
};

// FormatAmount's text of a whole amount, as the bytes it encodes to (ASCII),
// written backwards from `end`; returns where it starts.
char* FormattedAmountBytes(Currency value, char* end) {
    const std::int64_t raw = value.raw();
    const std::uint64_t mag = raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    std::uint64_t units = mag / Currency::kScale;
    if (mag % Currency::kScale >= Currency::kScale / 2) {
        ++units;
    }
    const bool negative = raw < 0 && units != 0;
    char* p = end;
    int inGroup = 0;
    do {
        if (inGroup == 3) {
            *--p = ',';
            inGroup = 0;
        }
        *--p = char('0' + units % 10);
        units /= 10;
        ++inGroup;
    } while (units != 0);
    if (negative) {
        *--p = '-';
    }
    return p;
}

// The new file's bytes go out through this: a large buffer, one write per fill.
class OutFile {
  public:
    explicit OutFile(FileReplacement* file) : file_(file) { buffer_.reserve(kChunk); }

    bool append(const char* p, qint64 n) {
        while (n > 0) {
            const qint64 take = std::min(kChunk - qint64(buffer_.size()), n);
            buffer_.insert(buffer_.end(), p, p + take);
            p += take;
            n -= take;
            if (qint64(buffer_.size()) == kChunk && !flush()) {
                return false;
            }
        }
        return true;
    }
    bool appendZeros(qint64 n) {
        static const std::array<char, 4096> zeros{};
        while (n > 0) {
            const qint64 take = std::min<qint64>(n, qint64(zeros.size()));
            if (!append(zeros.data(), take)) {
                return false;
            }
            n -= take;
        }
        return true;
    }
    bool flush() {
        error_ = file_->write(buffer_.data(), qint64(buffer_.size()));
        buffer_.clear();
        return error_.isEmpty();
    }
    const QString& error() const { return error_; }

  private:
    static constexpr qint64 kChunk = 1 << 20;
    FileReplacement* file_;
    QString error_;
    std::vector<char> buffer_;
};

// The old file's bytes, read as the writer needs them: with ordinary reads,
// so a file another program shortens meanwhile is an error, not a crash.
class OldBytes {
  public:
    OldBytes(int fd, qint64 size) : fd_(fd), size_(size) {}
    qint64 size() const { return size_; }
    const QString& error() const { return error_; }

    bool copyTo(OutFile* out, qint64 at, qint64 n) {
        std::array<char, 1 << 16> chunk;
        while (n > 0) {
            const ssize_t r =
                ::pread(fd_, chunk.data(), size_t(std::min<qint64>(n, chunk.size())), off_t(at));
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r <= 0) {
                error_ = r < 0 ? ErrnoText(errno)
                               : QStringLiteral("保存中に元のファイルが短くなりました");
                return false;
            }
            if (!out->append(chunk.data(), r)) {
                return false;
            }
            at += r;
            n -= r;
        }
        return true;
    }

  private:
    int fd_;
    qint64 size_;
    QString error_;
};

class Writer {
  public:
    Writer(const Book& book, OutFile* out, OldBytes* old)
        : book_(book), out_(out), old_(old), oldSize_(old->size()) {}

    // Empty on success, else what went wrong.
    QString write() {
        RecordBuffer rec;
        const qint64 accounts = qint64(book_.accounts.size());
        const Journal& journal = book_.journal;
        const qint64 entries = qint64(journal.size());
        if (!rec.set(book_file::kF2, book_.company.closingPeriod) ||
            !rec.set(book_file::kF6, book_.company.fiscalYear) ||
            !rec.set(book_file::kF8, book_.company.companyName)) {
            return unstorable(QStringLiteral("基礎情報"));
        }
        rec.set(book_file::kF5, QString::number(accounts));
        rec.set(book_file::kF7, QString::number(entries));
        if (!emit(1, rec)) {
            return ioError();
        }
        for (qint64 i = 0; i < accounts; ++i) {
            const Account& a = book_.accounts[size_t(i)];
            if (!rec.set(book_file::kF2, a.class1) ||
                !rec.set(book_file::kF3, FormatPlainDecimal(a.openingBalance)) ||
                !rec.set(book_file::kF4, a.class2) || !rec.set(book_file::kF6, a.class3) ||
                !rec.set(book_file::kF7, a.code) || !rec.set(book_file::kF8, a.name)) {
                return unstorable(QStringLiteral("勘定科目%1件目").arg(i + 1));
            }
            if (!emit(book_file::kFirstAccountRecord + i, rec)) {
                return ioError();
            }
        }
        const size_t n = journal.size();
        PoolEncoder dates(journal.datePool(), n);
        PoolEncoder names(journal.namePool(), n);
        PoolEncoder amounts(journal.amountPool(), n);
        PoolEncoder descriptions(journal.descriptionPool(), n);
        PoolEncoder keys(journal.keyPool(), n);
        PoolEncoder suffixes(journal.keySuffixPool(), n);
        const std::vector<Journal::Row>& rows = journal.rows();
        for (qint64 e = 1; e <= entries; ++e) {
            const Journal::Row& row = rows[size_t(e - 1)];
            const QByteArray* d = dates.encode(row.date);
            const QByteArray* da = names.encode(row.debitAccount);
            const QByteArray* ca = names.encode(row.creditAccount);
            const QByteArray* de = descriptions.encode(row.description);
            if (!d || !da || !ca || !de ||
                !putAmount(&rec, book_file::kF3, row.debitAmount, row.debit, amounts) ||
                !putAmount(&rec, book_file::kF5, row.creditAmount, row.credit, amounts) ||
                !putKey(&rec, row, keys, suffixes)) {
                return unstorable(QStringLiteral("仕訳%1件目").arg(e));
            }
            rec.put(book_file::kF1, *d);
            rec.put(book_file::kF2, *da);
            rec.put(book_file::kF4, *ca);
            rec.put(book_file::kF6, *de);
            if (!emit(book_file::kFirstJournalRecord - 1 + e, rec)) {
                return ioError();
            }
        }
        if (!fill(std::max(oldSize_, written_))) {
            return ioError();
        }
        if (!out_->flush()) {
            return ioError();
        }
        return {};
    }

  private:
    static bool putAmount(RecordBuffer* rec, Field f, std::uint32_t code, Currency value,
                          PoolEncoder& pool) {
        if (Journal::IsFormattedAmount(code)) {
            char buffer[32];
            char* end = buffer + sizeof buffer;
            const char* start = FormattedAmountBytes(value, end);
            rec->put(f, start, end - start);
            return true;
        }
        const QByteArray* b = pool.encode(Journal::AmountPoolId(code));
        if (b == nullptr) {
            return false;
        }
        rec->put(f, *b);
        return true;
    }
    static bool putKey(RecordBuffer* rec, const Journal::Row& row, PoolEncoder& keys,
                       PoolEncoder& suffixes) {
        const std::uint32_t id = Journal::KeyPoolId(row.priorityKey);
        if (!Journal::IsDerivedKey(row.priorityKey)) {
            const QByteArray* b = keys.encode(id);
            if (b != nullptr) {
                rec->put(book_file::kF7, *b);
            }
            return b != nullptr;
        }
        const QByteArray* suffix = suffixes.encode(id);
        if (suffix == nullptr) {
            return false;
        }
        char bytes[book_file::kF7.width + 8];
        int key = row.dateKey;
        for (int i = 7; i >= 0; --i) {
            bytes[i] = char('0' + key % 10);
            key /= 10;
        }
        const qsizetype n = std::min<qsizetype>(suffix->size(), sizeof bytes - 8);
        std::memcpy(bytes + 8, suffix->constData(), size_t(n));
        rec->put(book_file::kF7, bytes, 8 + n);
        return true;
    }

    // Writes record n, after whatever lies between the last record and it.
    bool emit(qint64 n, const RecordBuffer& rec) {
        const qint64 at = (n - 1) * kRecordSize;
        if (!fill(at) || !out_->append(rec.data(), kRecordSize)) {
            return false;
        }
        written_ = at + kRecordSize;
        return true;
    }
    // Up to `end`, the bytes not written by this save: the old file's where it
    // had them, zero bytes past its end.
    bool fill(qint64 end) {
        if (written_ >= end) {
            return true;
        }
        const qint64 fromOld = std::max<qint64>(0, std::min(end, oldSize_) - written_);
        if (fromOld > 0 && !old_->copyTo(out_, written_, fromOld)) {
            return false;
        }
        if (!out_->appendZeros(end - written_ - fromOld)) {
            return false;
        }
        written_ = end;
        return true;
    }
    QString ioError() const { return old_->error().isEmpty() ? out_->error() : old_->error(); }
    static QString unstorable(const QString& where) {
        return QStringLiteral("%1に、ファイルに書けない文字があります").arg(where);
    }

    const Book& book_;
    OutFile* out_;
    OldBytes* old_;
    qint64 oldSize_;
    qint64 written_ = 0;
};

}  // namespace

namespace book_file {

QString WriteBookRecords(const Book& book, FileReplacement* file, int oldFd, qint64 oldSize) {
    OutFile out(file);
    OldBytes old(oldFd, oldSize);
    return Writer(book, &out, &old).write();
}

}  // namespace book_file
