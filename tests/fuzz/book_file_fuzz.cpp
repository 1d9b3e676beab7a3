// The book-file reader over any bytes. A file either loads as a sound book (a
// non-empty account table of at most 990 accounts, a journal in priorityKey
// order) that saves and loads back unchanged, or is refused with an empty book;
// no file handle stays open either way.
//
// Input: first byte even = the remaining bytes are the file. Odd = a compact
// form that reaches deep into the layout with small inputs: byte 1 is the number
// of account records k, then the header record, k account records and journal
// records, laid at records 1, 11 and 1001 (the gaps zero-filled); wherever the
// input runs out, so does the file.
#include <algorithm>

#include "book/book_file.h"
#include "fuzz_files.h"
#include "fuzz_support.h"

namespace {

constexpr qsizetype kRecord = book_file::kRecordSize;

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
        file.append(in.mid(at));
    }
    return file;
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
