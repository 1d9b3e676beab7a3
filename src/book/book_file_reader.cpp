#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include <sys/sysinfo.h>
#include <unistd.h>

#include "book/amount_text.h"
#include "book/book_file.h"
#include "book/cp932.h"
#include "book/date_text.h"
#include "book/text_interner.h"

// The book file's reader: the header and accounts record by record, the journal
// in runs parsed side by side into interned text pools.

using book_file::Field;
using book_file::kKeyBytes;
using book_file::kRecordSize;
using book_file::TextInterner;
using book_file::TrimmedLength;

namespace {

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

    int fd() const { return fd_; }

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
QString ZeroRecord() {
    return QStringLiteral("がゼロのバイトだけです（件数とファイルの大きさが合いません）");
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

    TextInterner dates;
    TextInterner names;  // both account columns
    TextInterner amounts{true};
    TextInterner descriptions{true};
    TextInterner keys{true};
    TextInterner keySuffixes;
    RecordFailure failure;
    bool outOfMemory = false;

  private:
    bool parse(const char* r, Journal::Row* row) {
        if (IsZeroRecord(r)) {
            failure.what = ZeroRecord();
            return false;
        }
        failure.what = NotCodePage932();
        const std::uint32_t date = column(dates, r, book_file::kF1);
        if (date == TextInterner::kBad) {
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
        if (row->debitAccount == TextInterner::kBad || row->creditAccount == TextInterner::kBad ||
            row->description == TextInterner::kBad ||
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
        if (id == TextInterner::kBad) {
            return false;
        }
        row->priorityKey = derived ? JournalBuilder::DerivedKey(id) : JournalBuilder::PooledKey(id);
        return true;
    }

    static std::uint32_t column(TextInterner& interner, const char* r, Field f) {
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
        if (id == TextInterner::kBad) {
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

bool IsIdentity(const std::vector<std::uint32_t>& map) {
    for (size_t i = 0; i < map.size(); ++i) {
        if (map[i] != i) {
            return false;
        }
    }
    return true;
}

// The journal's pools number amount texts in 30 bits and a row may add two;
// more rows than this no pool could number (and no disk of a small company
// holds: 135 GB of records).
constexpr qint64 kMaxEntries = qint64(1) << 29;

// The first journal record (its number) that lies wholly inside a hole of a
// sparse file among the counted ones, or 0. Holes read as zero bytes, and a
// record of zero bytes is no entry: such a file is refused before room is
// made for the rows its header claims.
qint64 FirstRecordInHole(int fd, qint64 entryCount) {
    const qint64 start = qint64(book_file::kFirstJournalRecord - 1) * kRecordSize;
    const qint64 end = start + entryCount * kRecordSize;
    qint64 at = start;
    // A file system without holes reports none; a few small holes that hold no
    // whole record are passed over, the reads find anything else.
    for (int tries = 0; tries < 64 && at < end; ++tries) {
        const off_t hole = ::lseek(fd, off_t(at), SEEK_HOLE);
        if (hole < 0 || qint64(hole) >= end) {
            return 0;
        }
        const off_t data = ::lseek(fd, hole, SEEK_DATA);
        if (data < 0 && errno != ENXIO) {
            return 0;
        }
        const qint64 holeEnd = data < 0 ? end : std::min(qint64(data), end);
        const qint64 index = (qint64(hole) - start + kRecordSize - 1) / kRecordSize;
        if (start + (index + 1) * kRecordSize <= holeEnd) {
            return book_file::kFirstJournalRecord + index;
        }
        at = holeEnd;
    }
    return 0;
}

// Whether this machine's memory and swap could hold the rows at all.
bool RoomForRows(qint64 entryCount) {
    struct sysinfo si {};
    if (::sysinfo(&si) != 0 || si.mem_unit == 0) {
        return true;
    }
    // Below kMaxEntries the bytes fit in 64 bits; memory is counted in mem_unit.
    const std::uint64_t units = std::uint64_t(entryCount) * sizeof(Journal::Row) / si.mem_unit;
    return units <= std::uint64_t(si.totalram) + std::uint64_t(si.totalswap);
}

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

        if (*entryCount > kMaxEntries) {
            result.detail = QStringLiteral("仕訳の件数 %1 が扱える %2 件を超えています")
                                .arg(*entryCount)
                                .arg(kMaxEntries);
            return result;
        }
        if (const qint64 hole = FirstRecordInHole(blocks_.fd(), *entryCount); hole != 0) {
            return std::move(fail(&result, hole, ZeroRecord()));
        }
        if (!RoomForRows(*entryCount)) {
            result.detail =
                QStringLiteral("仕訳 %1 件を読み込むだけのメモリがありません").arg(*entryCount);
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
                try {
                    parsers[size_t(run)].run(blocks_, first, firstOf(run + 1) - 1,
                                             rows.data() + (first - 1));
                } catch (const std::bad_alloc&) {
                    // Escaping a thread would end the program; the load is refused instead.
                    parsers[size_t(run)].outOfMemory = true;
                }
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
        for (const ChunkParser& p : parsers) {
            if (p.outOfMemory) {
                throw std::bad_alloc();
            }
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
            // Two byte strings may decode to one text (code page 932 spells some
            // characters twice), so even the first run's ids can need mapping.
            if (IsIdentity(dateIds) && IsIdentity(nameIds) && IsIdentity(suffixIds) &&
                amountBase == 0 && descriptionBase == 0 && keyBase == 0) {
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
    try {
        return Reader(file.handle(), file.size()).read();
    } catch (const std::bad_alloc&) {
        // What a header claims is checked against the machine beforehand; a
        // file that still does not fit is refused like any other.
        BookReadResult refused;
        refused.status = BookReadStatus::Unreadable;
        refused.detail = QStringLiteral("メモリが足りません");
        return refused;
    }
}
