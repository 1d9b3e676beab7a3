#include "book/book_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include "book/amount_text.h"
#include "book/book_backups.h"
#include "book/cp932.h"
#include "book/file_replacement.h"

using book_file::Field;
using book_file::kRecordSize;

namespace {

// ---------------------------------------------------------------- reading

// A million rows take some 170 MB, filled front to back at once: large pages
// spare the kernel a fault per 4 KiB. Only a hint; nothing depends on it.
void PrepareLargeBlock(void* data, size_t bytes) {
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr size_t kLarge = size_t(16) << 20;
    const size_t page = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + bytes;
    if (bytes >= kLarge && end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Trailing blanks are padding; 0x20 is never the second byte of a double-byte
// character, so trimming bytes is the same as trimming the decoded text.
qsizetype TrimmedLength(const char* p, qsizetype n) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p + n - 8, 8);
        if (w != kBlanks) {
            break;
        }
        n -= 8;
    }
    while (n > 0 && p[n - 1] == ' ') {
        --n;
    }
    return n;
}

// Dates, amounts, keys and codes are ASCII. Where the code page maps ASCII to
// itself (checked once against the decoder), such a field skips the tables.
std::optional<QString> DecodeField(const char* p, qsizetype n) {
    static const bool asciiIsIdentity = [] {
        char all[128];
        for (int b = 0; b < 128; ++b) {
            all[b] = char(b);
        }
        const std::optional<QString> decoded = cp932::Decode(QByteArrayView(all, 128));
        return decoded && *decoded == QString::fromLatin1(all, 128);
    }();
    if (asciiIsIdentity) {
        qsizetype i = 0;
        while (i < n && uchar(p[i]) < 0x80) {
            ++i;
        }
        if (i == n) {
            return QString::fromLatin1(p, n);
        }
    }
    return cp932::Decode(QByteArrayView(p, n));
}

// The bytes of one journal field as four words: the field's bytes, zero past
// its trimmed length, and the length in the last byte (past every field's
// width), so "AB" and "AB" followed by a zero byte differ.
constexpr int kKeyBytes = 32;
using FieldKey = std::array<std::uint64_t, kKeyBytes / 8>;

struct KeyMasks {
    // row n: 0xFF for the first n bytes
    unsigned char bytes[kKeyBytes][kKeyBytes];
    constexpr KeyMasks() : bytes{} {
        for (int n = 0; n < kKeyBytes; ++n) {
            for (int i = 0; i < n; ++i) {
                bytes[n][i] = 0xFF;
            }
        }
    }
};
constexpr KeyMasks kKeyMasks;

// `p` has kKeyBytes readable bytes; `n` (the trimmed length) is below kKeyBytes.
FieldKey MakeFieldKey(const char* p, qsizetype n) {
    unsigned char bytes[kKeyBytes];
    std::memcpy(bytes, p, kKeyBytes);
    for (int i = 0; i < kKeyBytes; ++i) {
        bytes[i] &= kKeyMasks.bytes[n][i];
    }
    bytes[kKeyBytes - 1] = static_cast<unsigned char>(n);
    FieldKey key;
    std::memcpy(key.data(), bytes, kKeyBytes);
    return key;
}

// std::array's == goes through memcmp; four words compare faster in line.
bool SameKey(const FieldKey& a, const FieldKey& b) {
    return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3])) == 0;
}

std::uint64_t HashKey(const FieldKey& w) {
    std::uint64_t h = (w[0] ^ 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
    h = (h ^ w[1] ^ (h >> 29)) * 0xC4CEB9FE1A85EC53ull;
    h = (h ^ w[2] ^ (h >> 32)) * 0xFF51AFD7ED558CCDull;
    h = (h ^ w[3] ^ (h >> 29)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
}

// Field texts of one journal column, decoded once per distinct byte string. A
// million rows name a few dozen accounts and a few hundred dates; sharing one
// QString per distinct text keeps a loaded book smaller than its file.
//
// Lookups are the reader's hot path. A column may hold a hundred thousand
// distinct texts (a description numbered per row) among a few hundred frequent
// ones, so the texts sit in a dense list in first-seen order, the hash index
// holds only a tag and a list position per slot, and a small direct-mapped
// cache in front answers the frequent texts without touching the index.
class FieldInterner {
  public:
    // nullptr when the bytes are not code page 932. `p` has kKeyBytes readable
    // bytes, `n` is the field's trimmed length.
    const QString* intern(const char* p, qsizetype n) {
        if (n == 0) {
            return &empty_;
        }
        const FieldKey key = MakeFieldKey(p, n);
        // Sorted journals repeat a date or key for many rows in a row.
        if (last_ < entries_.size() && SameKey(entries_[last_].key, key)) {
            return &entries_[last_].text;
        }
        const std::uint64_t h = HashKey(key);
        const std::uint32_t tag = std::uint32_t(h >> 32);
        std::uint32_t& front = front_[h & (kFrontSize - 1)];
        if (front < entries_.size() && SameKey(entries_[front].key, key)) {
            last_ = front;
            return &entries_[front].text;
        }
        if ((entries_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t i = tag & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0) {
                std::optional<QString> text = DecodeField(p, n);
                if (!text) {
                    return nullptr;
                }
                if (entries_.size() >= kMaxEntries) {  // a file of terabytes: stop sharing
                    scratch_ = std::move(*text);
                    return &scratch_;
                }
                const std::uint32_t at = std::uint32_t(entries_.size());
                entries_.push_back(Entry{key, std::move(*text)});
                slots_[i] = std::uint64_t(tag) << 32 | (std::uint64_t(at) + 1);
                front = last_ = at;
                return &entries_[at].text;
            }
            if (std::uint32_t(slot >> 32) == tag) {
                const std::uint32_t at = std::uint32_t(slot) - 1;
                if (SameKey(entries_[at].key, key)) {
                    front = last_ = at;
                    return &entries_[at].text;
                }
            }
        }
    }

  private:
    static constexpr size_t kFrontSize = 1024;
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);
    static constexpr size_t kMaxEntries = size_t(1) << 31;

    struct Entry {
        FieldKey key;
        QString text;
    };

    void grow() {
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
        const size_t mask = slots_.size() - 1;
        for (size_t at = 0; at < entries_.size(); ++at) {
            const std::uint32_t tag = std::uint32_t(HashKey(entries_[at].key) >> 32);
            size_t i = tag & mask;
            while (slots_[i] != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = std::uint64_t(tag) << 32 | (std::uint64_t(at) + 1);
        }
    }

    std::vector<Entry> entries_;
    std::vector<std::uint64_t> slots_;  // 0 empty, else tag << 32 | (position + 1)
    std::array<std::uint32_t, kFrontSize> front_ = MakeEmptyFront();
    std::uint32_t last_ = kNone;
    QString empty_;
    QString scratch_;

    static std::array<std::uint32_t, kFrontSize> MakeEmptyFront() {
        std::array<std::uint32_t, kFrontSize> f;
        f.fill(kNone);
        return f;
    }
};

// A count of the header: decimal digits, blanks around allowed. nullopt for
// anything else, negative numbers included.
std::optional<qint64> ParseCount(const char* p, qsizetype n) {
    n = TrimmedLength(p, n);
    qsizetype i = 0;
    while (i < n && p[i] == ' ') {
        ++i;
    }
    if (i == n || n - i > 15) {  // 15 digits are far more records than any disk holds
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (p[i] - '0');
    }
    return value;
}

// A journal record's fields in JournalEntry's member order.
constexpr std::array<Field, 7> kJournalFields = {book_file::kF1, book_file::kF2, book_file::kF3,
                                                 book_file::kF4, book_file::kF5, book_file::kF6,
                                                 book_file::kF7};
// A key reads kKeyBytes from the field's start, inside the record.
static_assert(std::all_of(kJournalFields.begin(), kJournalFields.end(), [](Field f) {
    return f.width < kKeyBytes && f.offset + kKeyBytes <= kRecordSize;
}));

constexpr size_t kDebitAmount = 2;
constexpr size_t kCreditAmount = 4;
static_assert(kJournalFields[kDebitAmount].width == kJournalFields[kCreditAmount].width);

bool SameAmountBytes(const char* record) {
    return std::memcmp(record + kJournalFields[kDebitAmount].offset,
                       record + kJournalFields[kCreditAmount].offset,
                       size_t(kJournalFields[kDebitAmount].width)) == 0;
}

class Reader {
  public:
    Reader(const char* data, qint64 size) : data_(data), size_(size) {}

    BookReadResult read() {
        BookReadResult result;
        result.status = BookReadStatus::Unreadable;
        if (size_ < kRecordSize) {
            result.detail = QStringLiteral("the file has no header record");
            return result;
        }
        const char* header = record(1);
        const std::optional<qint64> accountCount =
            ParseCount(header + book_file::kF5.offset, book_file::kF5.width);
        const std::optional<qint64> entryCount =
            ParseCount(header + book_file::kF7.offset, book_file::kF7.width);
        if (!accountCount || !entryCount) {
            result.detail = QStringLiteral("a count in the header is not a number");
            return result;
        }
        if (*accountCount > limits::kMaxAccounts) {
            result.detail =
                QStringLiteral("the account count is above %1").arg(limits::kMaxAccounts);
            return result;
        }
        const qint64 records = size_ / kRecordSize;
        if ((*accountCount > 0 && *accountCount > records - (book_file::kFirstAccountRecord - 1)) ||
            (*entryCount > 0 && *entryCount > records - (book_file::kFirstJournalRecord - 1))) {
            result.detail = QStringLiteral("the file is shorter than its counts");
            return result;
        }

        Book& book = result.book;
        result.accountRecords = *accountCount;
        if (!text(header, book_file::kF8, &book.company.companyName) ||
            !text(header, book_file::kF6, &book.company.fiscalYear) ||
            !text(header, book_file::kF2, &book.company.closingPeriod)) {
            return fail(&result, 1);
        }

        if (*accountCount > 0) {
            book.accounts.clear();
            book.accounts.reserve(size_t(*accountCount));
        }
        for (qint64 i = 0; i < *accountCount; ++i) {
            const qint64 n = book_file::kFirstAccountRecord + i;
            const char* r = record(n);
            Account a;
            QString balance;
            if (!text(r, book_file::kF8, &a.name) || !text(r, book_file::kF7, &a.code) ||
                !text(r, book_file::kF2, &a.class1) || !text(r, book_file::kF4, &a.class2) ||
                !text(r, book_file::kF6, &a.class3) || !text(r, book_file::kF3, &balance)) {
                return fail(&result, n);
            }
            const std::optional<Currency> value = ParseAmount(balance);
            if (!value) {
                result.book = Book{};
                result.accountRecords = 0;
                result.detail =
                    QStringLiteral("record %1: the opening balance is not a number").arg(n);
                return result;
            }
            a.openingBalance = *value;
            book.accounts.push_back(std::move(a));
        }

        book.journal.reserve(size_t(*entryCount));
        PrepareLargeBlock(book.journal.data(), book.journal.capacity() * sizeof(JournalEntry));
        bool sorted = true;
        for (qint64 e = 1; e <= *entryCount; ++e) {
            const qint64 n = book_file::kFirstJournalRecord - 1 + e;
            const char* r = record(n);
            const QString* t[kJournalFields.size()];
            for (size_t c = 0; c < kJournalFields.size(); ++c) {
                // Most rows credit what they debit: the same bytes, the same text.
                t[c] = c == kCreditAmount && SameAmountBytes(r) ? t[kDebitAmount] : column(r, c);
                if (t[c] == nullptr) {
                    return fail(&result, n);
                }
            }
            // Copies of the shared texts (their characters stay shared).
            book.journal.push_back(JournalEntry{*t[0], *t[1], *t[2], *t[3], *t[4], *t[5], *t[6]});
            // Rows of one key share its characters: no comparison needed.
            if (sorted && e > 1) {
                const QString& key = book.journal[size_t(e - 1)].priorityKey;
                const QString& previous = book.journal[size_t(e - 2)].priorityKey;
                sorted = (key.constData() == previous.constData() && key.size() == previous.size()) ||
                         !(key < previous);
            }
        }
        // Rows land in priorityKey order, equal keys in file order: the same as
        // inserting them one by one, without the quadratic cost on odd files.
        if (!sorted) {
            std::stable_sort(book.journal.begin(), book.journal.end(),
                             [](const JournalEntry& a, const JournalEntry& b) {
                                 return a.priorityKey < b.priorityKey;
                             });
        }
        result.status = BookReadStatus::Ok;
        return result;
    }

  private:
    const char* record(qint64 n) const { return data_ + (n - 1) * kRecordSize; }

    static bool text(const char* r, Field f, QString* out) {
        const char* p = r + f.offset;
        std::optional<QString> t = cp932::Decode(QByteArrayView(p, TrimmedLength(p, f.width)));
        if (!t) {
            return false;
        }
        *out = std::move(*t);
        return true;
    }

    // The shared text of journal column c of record r; nullptr when its bytes
    // are not code page 932.
    const QString* column(const char* r, size_t c) {
        const Field f = kJournalFields[c];
        const char* p = r + f.offset;
        return columns_[c].intern(p, TrimmedLength(p, f.width));
    }

    static BookReadResult fail(BookReadResult* result, qint64 recordNumber) {
        result->book = Book{};
        result->accountRecords = 0;
        result->detail =
            QStringLiteral("record %1 holds bytes that are not code page 932").arg(recordNumber);
        return std::move(*result);
    }

    const char* data_;
    qint64 size_;
    std::array<FieldInterner, kJournalFields.size()> columns_;
};

// ---------------------------------------------------------------- writing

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
    void put(Field f, const QByteArray& bytes) {
        // Cut at the field width, but never between the two bytes of a
        // character: half a character would make the file unreadable.
        qsizetype n = 0;
        while (n < bytes.size()) {
            const qsizetype step = IsLeadByte(uchar(bytes[n])) ? 2 : 1;
            if (n + step > f.width) {
                break;
            }
            n += step;
        }
        char* p = bytes_.data() + f.offset;
        std::memcpy(p, bytes.constData(), size_t(n));
        std::memset(p + n, ' ', size_t(f.width - n));
    }
    const char* data() const { return bytes_.data(); }

  private:
    std::array<char, kRecordSize> bytes_{};
};

// Encodes one journal column, remembering the last text: rows loaded from a file
// share their repeated texts, so the same string usually comes again.
class ColumnEncoder {
  public:
    const QByteArray* encode(const QString& text) {
        if (valid_ && text.constData() == last_.constData() && text.size() == last_.size()) {
            return &bytes_;
        }
        std::optional<QByteArray> b = cp932::Encode(text);
        if (!b) {
            valid_ = false;
            return nullptr;
        }
        last_ = text;
        bytes_ = std::move(*b);
        valid_ = true;
        return &bytes_;
    }

  private:
    QString last_;
    QByteArray bytes_;
    bool valid_ = false;
};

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
                               : QStringLiteral("the old file became shorter while saving");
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
        const qint64 entries = qint64(book_.journal.size());
        if (!rec.set(book_file::kF2, book_.company.closingPeriod) ||
            !rec.set(book_file::kF6, book_.company.fiscalYear) ||
            !rec.set(book_file::kF8, book_.company.companyName)) {
            return unstorable(QStringLiteral("the basic information"));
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
                return unstorable(QStringLiteral("account %1").arg(i + 1));
            }
            if (!emit(book_file::kFirstAccountRecord + i, rec)) {
                return ioError();
            }
        }
        std::array<ColumnEncoder, 7> enc;
        for (qint64 e = 1; e <= entries; ++e) {
            const JournalEntry& row = book_.journal[size_t(e - 1)];
            const QString* texts[7] = {&row.date,          &row.debitAccount, &row.debitAmount,
                                       &row.creditAccount, &row.creditAmount, &row.description,
                                       &row.priorityKey};
            static constexpr Field fields[7] = {book_file::kF1, book_file::kF2, book_file::kF3,
                                                book_file::kF4, book_file::kF5, book_file::kF6,
                                                book_file::kF7};
            for (size_t c = 0; c < 7; ++c) {
                const QByteArray* b = enc[c].encode(*texts[c]);
                if (b == nullptr) {
                    return unstorable(QStringLiteral("journal entry %1").arg(e));
                }
                rec.put(fields[c], *b);
            }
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
        return QStringLiteral("%1 holds a character code page 932 cannot store").arg(where);
    }

    const Book& book_;
    OutFile* out_;
    OldBytes* old_;
    qint64 oldSize_;
    qint64 written_ = 0;
};

BookWriteResult Failed(const QString& detail) {
    return {BookWriteStatus::Failed, detail};
}

}  // namespace

BookReadResult ReadBookFile(const QString& path) {
    BookReadResult result;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir()) {
        result.status = BookReadStatus::Missing;
        result.detail = QStringLiteral("no such file");
        return result;
    }
    if (!info.isFile()) {
        // A pipe would block the load forever and a device like /dev/zero never
        // ends; neither is a book.
        result.status = BookReadStatus::Unreadable;
        result.detail = QStringLiteral("not a regular file");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = BookReadStatus::Unreadable;
        result.detail = file.errorString();
        return result;
    }
    qint64 size = file.size();
    QByteArray copy;
    const char* data = nullptr;
    if (size > 0) {
        data = reinterpret_cast<const char*>(file.map(0, size));
    }
    if (data == nullptr) {  // not mappable (an empty or special file): read it instead
        copy = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            result.status = BookReadStatus::Unreadable;
            result.detail = file.errorString();
            return result;
        }
        data = copy.constData();
        size = copy.size();
    }
    return Reader(data, size).read();
}

BookWriteResult WriteBookFile(const Book& book, const QString& path,
                              const BookSaveOptions& options) {
    if (book.accounts.size() > size_t(limits::kMaxAccounts)) {
        return {BookWriteStatus::TooManyAccounts,
                QStringLiteral("more than %1 accounts").arg(limits::kMaxAccounts)};
    }
    if (path.isEmpty()) {
        return Failed(QStringLiteral("no file name"));
    }
    FileReplacement replacement(path, FileReplacement::Route::InPlaceWhenNeeded);
    QString error = replacement.begin();
    if (!error.isEmpty()) {
        return Failed(error);
    }
    // The records this save does not write keep the old file's bytes.
    qint64 oldSize = 0;
    if (replacement.existed()) {
        struct stat st {};
        if (::fstat(replacement.oldFd(), &st) != 0) {
            return Failed(ErrnoText(errno));
        }
        oldSize = qint64(st.st_size);
    }
    const QString backups = options.backupFolder.isEmpty() ? BackupFolder() : options.backupFolder;
    QString copy;
    if (replacement.existed() && (replacement.inPlace() || options.keepBackups > 0)) {
        // A save that renames leaves the old file's bytes alone, so a second
        // name for it is a whole copy; one that writes in place needs a real copy.
        if (!replacement.inPlace()) {
            error = LinkBackupCopy(replacement.target(), backups, &copy);
        }
        if (replacement.inPlace() || !error.isEmpty()) {
            error = MakeBackupCopy(replacement.oldFd(), replacement.target(), backups, &copy);
        }
        // Writing over the only copy of a book is not done without a safe copy;
        // a save that renames keeps the old file until it is complete anyway.
        if (!error.isEmpty() && replacement.inPlace()) {
            return Failed(replacement.inPlaceReason() + QStringLiteral("; ") + error);
        }
    }
    QString marker;
    if (replacement.inPlace()) {
        error = MarkInPlaceSave(copy, &marker);
        if (!error.isEmpty()) {
            QFile::remove(copy);
            return Failed(replacement.inPlaceReason() + QStringLiteral("; ") + error);
        }
    }
    // The copy of an in-place save goes again when backups are off.
    auto finish = [&] {
        if (!marker.isEmpty()) {
            QFile::remove(marker);
        }
        if (!copy.isEmpty() && options.keepBackups <= 0) {
            QFile::remove(copy);
        }
    };
    OutFile out(&replacement);
    OldBytes old(replacement.existed() ? replacement.oldFd() : -1, oldSize);
    error = Writer(book, &out, &old).write();
    if (error.isEmpty()) {
        error = replacement.commit();
    }
    if (!error.isEmpty()) {
        if (replacement.inPlace()) {
            const QString restored = replacement.restoreInPlace(copy, oldSize);
            if (!restored.isEmpty()) {
                // The marker stays: the next open tells of the copy.
                return Failed(error + QStringLiteral("; the old book is kept in ") + copy +
                              QStringLiteral(" (putting it back failed: ") + restored + u')');
            }
        }
        finish();
        // The old book is whole when a renaming save fails: no copy of it is
        // needed, and a second name left behind would have the next save
        // write in place over the copy.
        if (!replacement.inPlace() && !copy.isEmpty()) {
            QFile::remove(copy);
        }
        return Failed(error);
    }
    finish();
    ForgetInterruptedSaves(backups, replacement.target());
    BookWriteResult result{BookWriteStatus::Ok, {}};
    result.inPlace = replacement.inPlace();
    if (!copy.isEmpty() && options.keepBackups > 0) {
        TrimBackups(backups, replacement.target(), options.keepBackups);
        result.backup = copy;
    }
    return result;
}
