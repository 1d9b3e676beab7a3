// The book-file reader over any bytes. A file either loads as a sound book (a
// non-empty account table of at most 990 accounts, a journal in priorityKey
// order) that saves and loads back unchanged, or is refused with an empty book;
// no file handle stays open either way. A book that loads holds exactly what a
// plain record-by-record decoding of the file gives (each text and value), and
// one id per distinct account name, date and key text, however the bytes spell
// it (code page 932 spells some characters twice).
//
// Input: first byte even = the remaining bytes are the file. Odd = a compact
// form that reaches deep into the layout with small inputs: byte 1 is the number
// of account records k, then the header record, k account records and journal
// records, laid at records 1, 11 and 1001 (the gaps zero-filled); wherever the
// input runs out, so does the file. Odd with bit 1 set too: the journal records
// given repeat in turn up to the header's entry count (at most kMaxRepeated),
// so a seed of a few records stands for a book past the reader's run sizes.
#include <QSet>

#include <algorithm>

#include "book/amount_text.h"
#include "book/book_file.h"
#include "book/cp932.h"
#include "book/date_text.h"
#include "fuzz_files.h"
#include "fuzz_support.h"

namespace {

constexpr qsizetype kRecord = book_file::kRecordSize;
constexpr qsizetype kMaxRepeated = 70000;

QByteArray FileFromInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || (data[0] & 1) == 0) {
        return size == 0 ? QByteArray() : fuzz::Bytes(data + 1, size - 1);
    }
    if (size < 2) {
        return {};
    }
    const qsizetype accounts = data[1];
    QByteArray in = fuzz::Bytes(data + 2, size - 2);
    QByteArray file = in.left(kRecord);
    qsizetype at = file.size();
    if (at < in.size()) {
        file.append(kRecord * (book_file::kFirstAccountRecord - 1) - file.size(), '\0');
        const qsizetype take = std::min(accounts * kRecord, in.size() - at);
        file.append(in.mid(at, take));
        at += take;
    }
    if (at < in.size()) {
        file.append(kRecord * (book_file::kFirstJournalRecord - 1) - file.size(), '\0');
        const QByteArray journal = in.mid(at);
        file.append(journal);
        const qsizetype given = journal.size() / kRecord;
        if ((data[0] & 2) != 0 && given > 0) {
            const qsizetype count = std::min<qsizetype>(
                QByteArray(file.constData() + book_file::kF7.offset, book_file::kF7.width)
                    .trimmed()
                    .toLongLong(),
                kMaxRepeated);
            file.truncate(kRecord * (book_file::kFirstJournalRecord - 1 + given));
            for (qsizetype n = given; n < count; ++n) {
                file.append(journal.constData() + (n % given) * kRecord, kRecord);
            }
        }
    }
    return file;
}

// A field as the layout describes it: all its bytes decoded, trailing blanks
// removed. nullopt when they are not code page 932.
std::optional<QString> PlainField(const QByteArray& file, qsizetype record, book_file::Field f) {
    const qsizetype at = (record - 1) * kRecord + f.offset;
    std::optional<QString> text = cp932::Decode(QByteArrayView(file.constData() + at, f.width));
    if (text) {
        qsizetype n = text->size();
        while (n > 0 && text->at(n - 1) == u' ') {
            --n;
        }
        text->truncate(n);
    }
    return text;
}

QString Field(const QByteArray& file, qsizetype record, book_file::Field f) {
    const std::optional<QString> text = PlainField(file, record, f);
    FUZZ_CHECK(text.has_value());  // the reader took it
    return *text;
}

qsizetype Count(const QByteArray& file, book_file::Field f) {
    bool ok = false;
    const qsizetype n = Field(file, 1, f).trimmed().toLongLong(&ok);
    FUZZ_CHECK(ok);
    return n;
}

// What the reader gave against the file decoded record by record: the same
// texts (the journal in stable 優先番号 order), the same values, and one id for
// each distinct text of the columns rows are matched by.
void CheckAgainstPlainDecoding(const QByteArray& file, const BookReadResult& r) {
    const Book& book = r.book;
    FUZZ_CHECK(book.company.companyName == Field(file, 1, book_file::kF8));
    FUZZ_CHECK(book.company.fiscalYear == Field(file, 1, book_file::kF6));
    FUZZ_CHECK(book.company.closingPeriod == Field(file, 1, book_file::kF2));
    const qsizetype accounts = Count(file, book_file::kF5);
    FUZZ_CHECK(r.accountRecords == accounts);
    FUZZ_CHECK(qsizetype(book.accounts.size()) == std::max<qsizetype>(accounts, 1));
    for (qsizetype i = 0; i < accounts; ++i) {
        const qsizetype n = book_file::kFirstAccountRecord + i;
        const Account& a = book.accounts[size_t(i)];
        FUZZ_CHECK(a.name == Field(file, n, book_file::kF8));
        FUZZ_CHECK(a.code == Field(file, n, book_file::kF7));
        FUZZ_CHECK(a.class1 == Field(file, n, book_file::kF2));
        FUZZ_CHECK(a.class2 == Field(file, n, book_file::kF4));
        FUZZ_CHECK(a.class3 == Field(file, n, book_file::kF6));
        FUZZ_CHECK(ParseAmount(Field(file, n, book_file::kF3)) == a.openingBalance);
    }

    const qsizetype entries = Count(file, book_file::kF7);
    std::vector<JournalEntry> plain;
    for (qsizetype e = 1; e <= entries; ++e) {
        const qsizetype n = book_file::kFirstJournalRecord - 1 + e;
        plain.push_back({Field(file, n, book_file::kF1), Field(file, n, book_file::kF2),
                         Field(file, n, book_file::kF3), Field(file, n, book_file::kF4),
                         Field(file, n, book_file::kF5), Field(file, n, book_file::kF6),
                         Field(file, n, book_file::kF7)});
    }
    std::stable_sort(plain.begin(), plain.end(), [](const JournalEntry& a, const JournalEntry& b) {
        return a.priorityKey < b.priorityKey;
    });
    const Journal& journal = book.journal;
    FUZZ_CHECK(qsizetype(journal.size()) == entries);
    for (qsizetype i = 0; i < entries; ++i) {
        const JournalEntry& p = plain[size_t(i)];
        FUZZ_CHECK(journal[size_t(i)] == p);
        FUZZ_CHECK(journal.dateKey(i) == DateTextKey(p.date));
        FUZZ_CHECK(journal.debitValue(i) == ParseAmount(p.debitAmount));
        FUZZ_CHECK(journal.creditValue(i) == ParseAmount(p.creditAmount));
        FUZZ_CHECK(journal.accountId(p.debitAccount) == journal.debitAccountId(i));
        FUZZ_CHECK(journal.accountId(p.creditAccount) == journal.creditAccountId(i));
    }
    for (const TextPool* pool :
         {&journal.namePool(), &journal.datePool(), &journal.keySuffixPool()}) {
        QSet<QString> distinct;
        for (std::uint32_t id = 0; id < pool->size(); ++id) {
            distinct.insert(pool->at(id));
        }
        FUZZ_CHECK(qsizetype(distinct.size()) == qsizetype(pool->size()));
    }
}

bool IsFreshBook(const Book& b) {
    return b.company.companyName.isEmpty() && b.company.closingPeriod.isEmpty() &&
           b.company.fiscalYear.isEmpty() && b.accounts.size() == 1 &&
           b.accounts[0].name.isEmpty() && b.accounts[0].code.isEmpty() && b.journal.empty();
}

bool SameBook(const Book& a, const Book& b) {
    if (a.company.companyName != b.company.companyName ||
        a.company.closingPeriod != b.company.closingPeriod ||
        a.company.fiscalYear != b.company.fiscalYear || a.accounts.size() != b.accounts.size() ||
        a.journal.size() != b.journal.size()) {
        return false;
    }
    for (size_t i = 0; i < a.accounts.size(); ++i) {
        const Account& x = a.accounts[i];
        const Account& y = b.accounts[i];
        if (x.name != y.name || x.code != y.code || x.class1 != y.class1 || x.class2 != y.class2 ||
            x.class3 != y.class3 || x.openingBalance != y.openingBalance) {
            return false;
        }
    }
    for (size_t n = 0; n < a.journal.size(); ++n) {
        const JournalEntry& x = a.journal[n];
        const JournalEntry& y = b.journal[n];
        if (x.date != y.date || x.debitAccount != y.debitAccount ||
            x.debitAmount != y.debitAmount || x.creditAccount != y.creditAccount ||
            x.creditAmount != y.creditAmount || x.description != y.description ||
            x.priorityKey != y.priorityKey) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/in.trvo");
    const QString copy = fuzz::ScratchFolder() + QStringLiteral("/copy.trvo");
    const QByteArray file = FileFromInput(data, size);
    FUZZ_CHECK(fuzz::WriteFile(path, file));
    QFile::remove(copy);

    const int files = fuzz::OpenFileCount();
    const BookReadResult r = ReadBookFile(path);
    FUZZ_CHECK(fuzz::OpenFileCount() == files);
    FUZZ_CHECK(r.status != BookReadStatus::Missing);
    if (r.status != BookReadStatus::Ok) {
        FUZZ_CHECK(IsFreshBook(r.book));
        FUZZ_CHECK(!r.detail.isEmpty());
        return 0;
    }
    CheckAgainstPlainDecoding(file, r);
    const Book& book = r.book;
    FUZZ_CHECK(!book.accounts.empty() && book.accounts.size() <= size_t(limits::kMaxAccounts));
    FUZZ_CHECK(std::is_sorted(book.journal.begin(), book.journal.end(),
                              [](const JournalEntry& a, const JournalEntry& b) {
                                  return a.priorityKey < b.priorityKey;
                              }));
    // Nothing was read past the counts: the file holds every record they name.
    FUZZ_CHECK(file.size() >=
               qsizetype(book.journal.empty() ? 0 : 1000 + book.journal.size()) * kRecord);

    // What loads saves, and loads back as the same book.
    const BookWriteResult w = WriteBookFile(book, copy);
    FUZZ_CHECK(fuzz::OpenFileCount() == files);
    FUZZ_CHECK(w.status == BookWriteStatus::Ok);
    const BookReadResult again = ReadBookFile(copy);
    FUZZ_CHECK(again.status == BookReadStatus::Ok);
    FUZZ_CHECK(SameBook(book, again.book));
    // Saving over the original keeps the file loadable as the same book too.
    FUZZ_CHECK(WriteBookFile(book, path).status == BookWriteStatus::Ok);
    const BookReadResult over = ReadBookFile(path);
    FUZZ_CHECK(over.status == BookReadStatus::Ok && SameBook(book, over.book));
    return 0;
}
