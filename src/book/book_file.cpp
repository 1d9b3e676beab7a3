#include "book/book_file.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "book/amount_text.h"
#include "book/book_backups.h"
#include "book/cp932.h"
#include "book/date_text.h"
#include "book/file_replacement.h"

using book_file::Field;
using book_file::kRecordSize;

namespace {

// ---------------------------------------------------------------- reading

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

// Field texts of one journal column, decoded once per distinct byte string,
// handed out as ids into the column's text pool. A million rows name a few
// dozen accounts and a few hundred dates; one text per distinct value keeps a
// loaded book far smaller than its file.
//
// Lookups are the reader's hot path. A column may hold a hundred thousand
// distinct texts (a description numbered per row) among a few hundred frequent
// ones, so the texts sit in a dense list in first-seen order, the hash index
// holds only a tag and a list position per slot, and a small direct-mapped
// cache in front answers the frequent texts without touching the index. An
// adaptive column gives up looking texts up once most of them turn out new:
// it then only compares with the text before and otherwise adds.
class FieldInterner {
  public:
    static constexpr std::uint32_t kBad = ~std::uint32_t(0);

    explicit FieldInterner(bool adaptive = false) : adaptive_(adaptive) {}

    // The text's id, or kBad when the bytes are not code page 932. `p` has
    // kKeyBytes readable bytes, `n` is the field's trimmed length.
    std::uint32_t intern(const char* p, qsizetype n) {
        const FieldKey key = MakeFieldKey(p, n);
        // Sorted journals repeat a date or key for many rows in a row.
        if (last_ != kNone && SameKey(lastKey_, key)) {
            return last_;
        }
        if (appending_) {
            return add(p, n, key);
        }
        if (adaptive_ && ++lookups_ == kProbe) {
            if (texts_.size() * 2 > kProbe) {
                appending_ = true;
                slots_ = {};
                return add(p, n, key);
            }
        }
        const std::uint64_t h = HashKey(key);
        const std::uint32_t tag = std::uint32_t(h >> 32);
        std::uint32_t& front = front_[h & (kFrontSize - 1)];
        if (front < keys_.size() && SameKey(keys_[front], key)) {
            return hit(front, key);
        }
        if ((keys_.size() + 1) * 2 > slots_.size()) {
            grow();
        }
        const size_t mask = slots_.size() - 1;
        for (size_t i = tag & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = slots_[i];
            if (slot == 0) {
                const std::uint32_t at = add(p, n, key);
                if (at != kBad) {
                    keys_.push_back(key);
                    slots_[i] = std::uint64_t(tag) << 32 | (std::uint64_t(at) + 1);
                    front = at;
                }
                return at;
            }
            if (std::uint32_t(slot >> 32) == tag) {
                const std::uint32_t at = std::uint32_t(slot) - 1;
                if (SameKey(keys_[at], key)) {
                    front = at;
                    return hit(at, key);
                }
            }
        }
    }

    const QString& text(std::uint32_t id) const { return texts_[id]; }
    size_t size() const { return texts_.size(); }
    std::vector<QString> take() { return std::move(texts_); }

  private:
    static constexpr size_t kFrontSize = 1024;
    static constexpr std::uint32_t kNone = ~std::uint32_t(0);
    static constexpr size_t kProbe = 16384;

    std::uint32_t hit(std::uint32_t at, const FieldKey& key) {
        last_ = at;
        lastKey_ = key;
        return at;
    }
    std::uint32_t add(const char* p, qsizetype n, const FieldKey& key) {
        std::optional<QString> decoded = DecodeField(p, n);
        if (!decoded || texts_.size() >= kNone - 1) {
            return kBad;
        }
        const auto at = std::uint32_t(texts_.size());
        texts_.push_back(std::move(*decoded));
        return hit(at, key);
    }
    void grow() {
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
        const size_t mask = slots_.size() - 1;
        for (size_t at = 0; at < keys_.size(); ++at) {
            const std::uint32_t tag = std::uint32_t(HashKey(keys_[at]) >> 32);
            size_t i = tag & mask;
            while (slots_[i] != 0) {
                i = (i + 1) & mask;
            }
            slots_[i] = std::uint64_t(tag) << 32 | (std::uint64_t(at) + 1);
        }
    }

    bool adaptive_;
    bool appending_ = false;
    size_t lookups_ = 0;
    std::vector<FieldKey> keys_;        // of the looked-up texts (all of them until appending)
    std::vector<QString> texts_;        // by id
    std::vector<std::uint64_t> slots_;  // 0 empty, else tag << 32 | (position + 1)
    std::array<std::uint32_t, kFrontSize> front_ = MakeEmptyFront();
    std::uint32_t last_ = kNone;
    FieldKey lastKey_{};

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
// A key reads kKeyBytes from the field's start, inside the record; so does the
// key of what follows the eight date digits of a 優先番号.
static_assert(std::all_of(kJournalFields.begin(), kJournalFields.end(), [](Field f) {
    return f.width < kKeyBytes && f.offset + kKeyBytes <= kRecordSize;
}));
static_assert(book_file::kF7.offset + 8 + kKeyBytes <= kRecordSize);

constexpr size_t kDebitAmount = 2;
constexpr size_t kCreditAmount = 4;
static_assert(kJournalFields[kDebitAmount].width == kJournalFields[kCreditAmount].width);

bool SameAmountBytes(const char* record) {
    return std::memcmp(record + kJournalFields[kDebitAmount].offset,
                       record + kJournalFields[kCreditAmount].offset,
                       size_t(kJournalFields[kDebitAmount].width)) == 0;
}

// A journal record whose entry fields are all zero bytes: the writer never
// leaves one (it fills every entry field with text and blanks), so it is a hole
// of a sparse or zero-filled file, not an entry.
bool IsZeroRecord(const char* record) {
    constexpr int kEntryBytes = book_file::kF7.offset + book_file::kF7.width;
    if (record[0] != 0) {
        return false;
    }
    static const std::array<char, kEntryBytes> zeros{};
    return std::memcmp(record, zeros.data(), kEntryBytes) == 0;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of an amount field whose bytes are exactly FormatAmount's form of a
// whole number ("-" for negatives, groups of three, no leading zeros); false for
// every other text, which the general rule then reads.
bool ReadFormattedAmount(const char* p, qsizetype n, Currency* out) {
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == '-';
    i = negative ? 1 : 0;
    const qsizetype lead = i;
    std::uint64_t units = 0;
    while (i < n && IsDigit(p[i]) && i - lead < 4) {
        units = units * 10 + std::uint64_t(p[i] - '0');
        ++i;
    }
    const qsizetype digits = i - lead;
    if (digits == 0 || digits > 3 || (p[lead] == '0' && (digits > 1 || i < n || negative))) {
        return false;
    }
    while (i < n) {
        if (i + 4 > n || p[i] != ',' || !IsDigit(p[i + 1]) || !IsDigit(p[i + 2]) ||
            !IsDigit(p[i + 3])) {
            return false;
        }
        units = units * 1000 +
                std::uint64_t((p[i + 1] - '0') * 100 + (p[i + 2] - '0') * 10 + (p[i + 3] - '0'));
        i += 4;
    }
    constexpr std::uint64_t kMaxUnits = std::uint64_t(INT64_MAX) / Currency::kScale;
    if (units > kMaxUnits) {
        return false;
    }
    const auto raw = std::int64_t(units) * Currency::kScale;
    *out = Currency::FromRaw(negative ? -raw : raw);
    return true;
}

// The eight ASCII digits of a date key as one word, as they stand at the start
// of a 優先番号.
std::uint64_t KeyDigitWord(int dateKey) {
    char digits[8];
    for (int i = 7; i >= 0; --i) {
        digits[i] = char('0' + dateKey % 10);
        dateKey /= 10;
    }
    std::uint64_t w;
    std::memcpy(&w, digits, 8);
    return w;
}

// Reads the file with ordinary positional reads in large blocks. Nothing of
// the file stays mapped, so a file that shrinks or whose pages cannot be had
// while it is read gives a short read, reported like any other damage. Several
// threads may read through one at once.
class FileBlocks {
  public:
    explicit FileBlocks(int fd) : fd_(fd) {}
    // Reads exactly n bytes at `at` into buffer; false when fewer came (the
    // file ended or a read failed).
    bool read(std::vector<char>* buffer, qint64 at, qint64 n) const {
        buffer->resize(size_t(n));
        qint64 got = 0;
        while (got < n) {
            const ssize_t r = ::pread(fd_, buffer->data() + got, size_t(n - got), off_t(at + got));
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r <= 0) {
                return false;
            }
            got += r;
        }
        return true;
    }

  private:
    int fd_;
};

// What went wrong in record n: `what` follows "レコード n".
struct RecordFailure {
    qint64 record = 0;  // 0: nothing went wrong
    QString what;
};

QString NotCodePage932() {
    return QStringLiteral("にコードページ932の文字でないバイトがあります");
}
QString ShortRead() {
    return QStringLiteral("が読めません（件数とファイルの大きさが合いません）");
}

// Parses a run of journal records into rows, with ids into its own pools; the
// reader merges the pools of all runs afterwards.
class ChunkParser {
  public:
    // Entries first..last (1-based, inclusive) into rows[0 .. last - first].
    void run(const FileBlocks& blocks, qint64 first, qint64 last, Journal::Row* rows) {
        constexpr qint64 kBlockRecords = 16384;  // 4 MB a read
        std::vector<char> block;
        for (qint64 e = first; e <= last;) {
            const qint64 take = std::min(kBlockRecords, last - e + 1);
            const qint64 n0 = book_file::kFirstJournalRecord - 1 + e;
            if (!blocks.read(&block, (n0 - 1) * kRecordSize, take * kRecordSize)) {
                failure = {n0, ShortRead()};
                return;
            }
            for (qint64 k = 0; k < take; ++k, ++e) {
                if (!parse(block.data() + k * kRecordSize, &rows[e - first])) {
                    failure.record = n0 + k;
                    return;
                }
            }
        }
    }

    FieldInterner dates;
    FieldInterner names;  // both account columns
    FieldInterner amounts{true};
    FieldInterner descriptions{true};
    FieldInterner keys{true};
    FieldInterner keySuffixes;
    RecordFailure failure;

  private:
    bool parse(const char* r, Journal::Row* row) {
        if (IsZeroRecord(r)) {
            failure.what =
                QStringLiteral("がゼロのバイトだけです（件数とファイルの大きさが合いません）");
            return false;
        }
        failure.what = NotCodePage932();
        const std::uint32_t date = column(dates, r, book_file::kF1);
        if (date == FieldInterner::kBad) {
            return false;
        }
        if (date == dateKeys_.size()) {  // a date text first seen
            const int key = DateTextKey(dates.text(date));
            dateKeys_.push_back(key);
            keyWords_.push_back(KeyDigitWord(key));
        }
        row->date = date;
        row->dateKey = dateKeys_[date];
        row->debitAccount = column(names, r, book_file::kF2);
        row->creditAccount = column(names, r, book_file::kF4);
        row->description = column(descriptions, r, book_file::kF6);
        if (row->debitAccount == FieldInterner::kBad || row->creditAccount == FieldInterner::kBad ||
            row->description == FieldInterner::kBad ||
            !amount(r, book_file::kF3, &row->debitAmount, &row->debit)) {
            return false;
        }
        // Most rows credit what they debit: the same bytes, the same text.
        if (SameAmountBytes(r)) {
            row->creditAmount = row->debitAmount;
            row->credit = row->debit;
        } else if (!amount(r, book_file::kF5, &row->creditAmount, &row->credit)) {
            return false;
        }
        const char* p = r + book_file::kF7.offset;
        const qsizetype length = TrimmedLength(p, book_file::kF7.width);
        std::uint64_t digits = 0;
        if (length >= 8) {
            std::memcpy(&digits, p, 8);
        }
        const bool derived = row->dateKey != 0 && length >= 8 && digits == keyWords_[date];
        const std::uint32_t id =
            derived ? keySuffixes.intern(p + 8, length - 8) : keys.intern(p, length);
        if (id == FieldInterner::kBad) {
            return false;
        }
        row->priorityKey = derived ? JournalBuilder::DerivedKey(id) : JournalBuilder::PooledKey(id);
        return true;
    }

    static std::uint32_t column(FieldInterner& interner, const char* r, Field f) {
        const char* p = r + f.offset;
        return interner.intern(p, TrimmedLength(p, f.width));
    }

    bool amount(const char* r, Field f, std::uint32_t* code, Currency* value) {
        const char* p = r + f.offset;
        const qsizetype n = TrimmedLength(p, f.width);
        if (ReadFormattedAmount(p, n, value)) {
            *code = JournalBuilder::FormattedAmount();
            return true;
        }
        const std::uint32_t id = amounts.intern(p, n);
        if (id == FieldInterner::kBad) {
            return false;
        }
        if (id == amountValues_.size()) {
            amountValues_.push_back(ParseAmount(amounts.text(id)));
        }
        const std::optional<Currency>& v = amountValues_[id];
        *value = v.value_or(Currency());
        *code = JournalBuilder::PooledAmount(id, v.has_value());
        return true;
    }

    std::vector<int> dateKeys_;                          // by date id
    std::vector<std::uint64_t> keyWords_;                // by date id: KeyDigitWord of its key
    std::vector<std::optional<Currency>> amountValues_;  // by amount id
};

// Texts of one column from several runs in one pool. Interned columns keep one
// id per distinct text (account names must: rows are matched to an account by
// id); the others are simply laid end to end.
class PoolMerger {
  public:
    PoolMerger(TextPool* pool, bool distinct) : texts_(pool->bulk()), distinct_(distinct) {}
    // Local id -> pool id for one run's texts (an offset when not distinct).
    std::vector<std::uint32_t> add(std::vector<QString> texts) {
        std::vector<std::uint32_t> map;
        if (!distinct_) {
            map.push_back(std::uint32_t(texts_.size()));
            if (texts_.empty()) {
                texts_ = std::move(texts);
            } else {
                std::move(texts.begin(), texts.end(), std::back_inserter(texts_));
            }
            return map;
        }
        map.reserve(texts.size());
        for (QString& t : texts) {
            auto it = index_.constFind(t);
            if (it == index_.constEnd()) {
                it = index_.insert(t, std::uint32_t(texts_.size()));
                texts_.push_back(std::move(t));
            }
            map.push_back(*it);
        }
        return map;
    }

  private:
    std::vector<QString>& texts_;
    bool distinct_;
    QHash<QString, std::uint32_t> index_;
};

class Reader {
  public:
    Reader(int fd, qint64 size) : blocks_(fd), size_(size) {}

    BookReadResult read() {
        BookReadResult result;
        result.status = BookReadStatus::Unreadable;
        if (size_ < kRecordSize) {
            result.detail = QStringLiteral("ファイルが短すぎます（見出しのレコードがありません）");
            return result;
        }
        // Header and account records: the first 1000 records at most.
        const qint64 headBytes =
            std::min<qint64>(size_ / kRecordSize, book_file::kFirstJournalRecord - 1) * kRecordSize;
        if (!blocks_.read(&head_, 0, headBytes)) {
            return std::move(shortRead(&result, 1));
        }
        const char* header = head_.data();
        const std::optional<qint64> accountCount =
            ParseCount(header + book_file::kF5.offset, book_file::kF5.width);
        const std::optional<qint64> entryCount =
            ParseCount(header + book_file::kF7.offset, book_file::kF7.width);
        if (!accountCount || !entryCount) {
            result.detail = QStringLiteral("見出しのレコードの件数が数字ではありません");
            return result;
        }
        if (*accountCount > limits::kMaxAccounts) {
            result.detail =
                QStringLiteral("勘定科目の件数が%1を超えています").arg(limits::kMaxAccounts);
            return result;
        }
        const qint64 records = size_ / kRecordSize;
        if ((*accountCount > 0 && *accountCount > records - (book_file::kFirstAccountRecord - 1)) ||
            (*entryCount > 0 && *entryCount > records - (book_file::kFirstJournalRecord - 1))) {
            result.detail = QStringLiteral(
                                "件数とファイルの大きさが合いません（勘定科目 %1 件、仕訳 %2 件、"
                                "ファイルは %3 レコード）")
                                .arg(*accountCount)
                                .arg(*entryCount)
                                .arg(records);
            return result;
        }

        Book& book = result.book;
        result.accountRecords = *accountCount;
        if (!text(header, book_file::kF8, &book.company.companyName) ||
            !text(header, book_file::kF6, &book.company.fiscalYear) ||
            !text(header, book_file::kF2, &book.company.closingPeriod)) {
            return std::move(fail(&result, 1));
        }

        if (*accountCount > 0) {
            book.accounts.clear();
            book.accounts.reserve(size_t(*accountCount));
        }
        for (qint64 i = 0; i < *accountCount; ++i) {
            const qint64 n = book_file::kFirstAccountRecord + i;
            const char* r = head_.data() + (n - 1) * kRecordSize;
            Account a;
            QString balance;
            if (!text(r, book_file::kF8, &a.name) || !text(r, book_file::kF7, &a.code) ||
                !text(r, book_file::kF2, &a.class1) || !text(r, book_file::kF4, &a.class2) ||
                !text(r, book_file::kF6, &a.class3) || !text(r, book_file::kF3, &balance)) {
                return std::move(fail(&result, n));
            }
            const std::optional<Currency> value = ParseAmount(balance);
            if (!value) {
                return std::move(
                    fail(&result, n, QStringLiteral("の期首残高が数字ではありません")));
            }
            a.openingBalance = *value;
            book.accounts.push_back(std::move(a));
        }
        head_ = {};

        if (*entryCount > 0 && !readJournal(*entryCount, &result)) {
            return result;
        }
        result.status = BookReadStatus::Ok;
        return result;
    }

  private:
    bool readJournal(qint64 entryCount, BookReadResult* result) {
        JournalBuilder builder(&result->book.journal);
        std::vector<Journal::Row>& rows = builder.rows();
        // Room for the entries to come: the first additions after a load then
        // never move the whole journal.
        rows.reserve(size_t(entryCount + entryCount / 8 + 1024));
        rows.resize(size_t(entryCount));
        // Runs of records parsed side by side: a small book in one, a large one
        // in up to four (past that the reads from the page cache dominate).
        constexpr qint64 kRecordsPerRun = 1 << 15;
        const qint64 runs =
            std::clamp<qint64>(std::min<qint64>(std::thread::hardware_concurrency(), 4), 1,
                               std::max<qint64>(1, entryCount / kRecordsPerRun));
        std::vector<ChunkParser> parsers(static_cast<size_t>(runs));
        std::vector<std::thread> threads;
        const auto firstOf = [&](qint64 run) { return 1 + entryCount * run / runs; };
        for (qint64 run = 0; run < runs; ++run) {
            const auto work = [&, run] {
                const qint64 first = firstOf(run);
                parsers[size_t(run)].run(blocks_, first, firstOf(run + 1) - 1,
                                         rows.data() + (first - 1));
            };
            if (run + 1 < runs) {
                threads.emplace_back(work);
            } else {
                work();
            }
        }
        for (std::thread& t : threads) {
            t.join();
        }
        // The earliest damaged record, as a reader going front to back finds it.
        for (const ChunkParser& p : parsers) {
            if (p.failure.record != 0) {
                fail(result, p.failure.record, p.failure.what);
                return false;
            }
        }
        PoolMerger dates(&builder.dates(), true);
        PoolMerger names(&builder.names(), true);
        PoolMerger amounts(&builder.amounts(), false);
        PoolMerger descriptions(&builder.descriptions(), false);
        PoolMerger keys(&builder.keys(), false);
        PoolMerger suffixes(&builder.keySuffixes(), true);
        for (qint64 run = 0; run < runs; ++run) {
            ChunkParser& p = parsers[size_t(run)];
            const std::vector<std::uint32_t> dateIds = dates.add(p.dates.take());
            const std::vector<std::uint32_t> nameIds = names.add(p.names.take());
            const std::uint32_t amountBase = amounts.add(p.amounts.take()).front();
            const std::uint32_t descriptionBase = descriptions.add(p.descriptions.take()).front();
            const std::uint32_t keyBase = keys.add(p.keys.take()).front();
            const std::vector<std::uint32_t> suffixIds = suffixes.add(p.keySuffixes.take());
            const bool identity = run == 0;  // the first run's ids are the pools' own
            if (identity) {
                continue;
            }
            for (qint64 i = firstOf(run) - 1; i < firstOf(run + 1) - 1; ++i) {
                Journal::Row& r = rows[size_t(i)];
                r.date = dateIds[r.date];
                r.debitAccount = nameIds[r.debitAccount];
                r.creditAccount = nameIds[r.creditAccount];
                r.description += descriptionBase;
                for (std::uint32_t* code : {&r.debitAmount, &r.creditAmount}) {
                    if (!Journal::IsFormattedAmount(*code)) {
                        *code =
                            JournalBuilder::PooledAmount(Journal::AmountPoolId(*code) + amountBase,
                                                         Journal::AmountCodeIsValue(*code));
                    }
                }
                r.priorityKey =
                    Journal::IsDerivedKey(r.priorityKey)
                        ? JournalBuilder::DerivedKey(suffixIds[Journal::KeyPoolId(r.priorityKey)])
                        : JournalBuilder::PooledKey(r.priorityKey + keyBase);
            }
        }
        builder.descriptions().reserve(builder.descriptions().size() +
                                       size_t(entryCount / 8 + 1024));
        // Rows land in priorityKey order, equal keys in file order: the same as
        // inserting them one by one, without the quadratic cost on odd files.
        builder.sortByKey();
        return true;
    }

    static bool text(const char* r, Field f, QString* out) {
        const char* p = r + f.offset;
        std::optional<QString> t = cp932::Decode(QByteArrayView(p, TrimmedLength(p, f.width)));
        if (!t) {
            return false;
        }
        *out = std::move(*t);
        return true;
    }

    // Record n is damaged: `what` follows "レコード n". The result keeps no part
    // of the book.
    static BookReadResult& fail(BookReadResult* result, qint64 recordNumber,
                                const QString& what = NotCodePage932()) {
        result->book = Book{};
        result->accountRecords = 0;
        result->status = BookReadStatus::Unreadable;
        result->detail = QStringLiteral("レコード %1 ").arg(recordNumber) + what;
        return *result;
    }
    static BookReadResult& shortRead(BookReadResult* result, qint64 recordNumber) {
        return fail(result, recordNumber, ShortRead());
    }

    FileBlocks blocks_;
    qint64 size_;
    std::vector<char> head_;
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
        const Journal& journal = book_.journal;
        const qint64 entries = qint64(journal.size());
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
                return unstorable(QStringLiteral("journal entry %1").arg(e));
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
        result.detail = QStringLiteral("ファイルがありません");
        return result;
    }
    if (!info.isFile()) {
        // A pipe would block the load forever and a device like /dev/zero never
        // ends; neither is a book.
        result.status = BookReadStatus::Unreadable;
        result.detail = QStringLiteral("通常のファイルではありません");
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.status = BookReadStatus::Unreadable;
        result.detail = QStringLiteral("ファイルを読めません（%1）").arg(file.errorString());
        return result;
    }
    return Reader(file.handle(), file.size()).read();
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
