/*
 * Checks generated books in two ways. The first test goes through accounts and journal for the
 * rules a consistent book keeps, then compares files to show that the seed decides the content.
 * The second writes large books, reads them back, saves them again and compares rows, bytes and
 * computed balances.
 */
#include "book_generator.h"

#include <gtest/gtest.h>
#include <QSet>
#include <QTemporaryDir>

#include "book/amount_text.h"
#include "book/book_file.h"
#include "book/cp932.h"
#include "book/date_text.h"
#include "ledger/period_balances.h"

namespace {

TEST(BookGenerator, MakesAConsistentBookTheSameForTheSameSeed) {
    // Two accounts is the tightest case: debit and credit must differ, so each entry has to use
    // both.
    for (const int accounts : {2, 5, 30, 120}) {
        SCOPED_TRACE(accounts);
        BookGeneratorOptions options;
        options.seed = 11;
        options.entries = 500;
        options.accounts = accounts;
        const Book book = GenerateBook(options);
        ASSERT_EQ(book.accounts.size(), size_t(accounts));

        QSet<QString> names;
        QSet<QString> codes;
        Currency debitSide;
        Currency creditSide;
        for (const Account& a : book.accounts) {
            EXPECT_FALSE(a.isPlaceholder());
            // The limit counts CP932 bytes, not characters: a kanji is one QChar but two bytes.
            EXPECT_LE(cp932::ByteLength(a.name), limits::kAccountName);
            EXPECT_EQ(a.code.size(), limits::kAccountCode);
            names.insert(a.name);
            codes.insert(a.code);
            // Opening balances of assets add up on the debit side, those of liabilities and
            // capital on the credit side. The two sums must agree, and accounts of other classes
            // must open at zero.
            if (a.class1 == u"資産") {
                debitSide += a.openingBalance;
            } else if (a.class1 == u"負債" || a.class1 == u"資本") {
                creditSide += a.openingBalance;
            } else {
                EXPECT_TRUE(a.openingBalance.isZero()) << a.name.toStdString();
            }
        }
        // A set drops duplicates, so its size matches the account count only when all names, and
        // likewise all codes, are distinct.
        EXPECT_EQ(names.size(), accounts);
        EXPECT_EQ(codes.size(), accounts);
        EXPECT_EQ(debitSide, creditSide);

        ASSERT_EQ(book.journal.size(), 500u);
        for (size_t i = 0; i < book.journal.size(); ++i) {
            const JournalEntry& e = book.journal[i];
            const std::optional<QDate> date = ParseDateText(e.date);
            ASSERT_TRUE(date.has_value()) << e.date.toStdString();
            const qsizetype debit = book.findAccount(e.debitAccount);
            // An assertion rather than an expectation, since the position is used below as an
            // index into the accounts.
            ASSERT_GE(debit, 0);
            ASSERT_GE(book.findAccount(e.creditAccount), 0);
            EXPECT_NE(e.debitAccount, e.creditAccount);
            EXPECT_TRUE(IsNumericText(e.debitAmount));
            EXPECT_EQ(e.debitAmount, e.creditAmount);
            // The key is the date key followed by the first three characters of the debit
            // account's code, so entries sort by date and then by that code.
            EXPECT_EQ(e.priorityKey,
                      FormatDateKey(*date) + book.accounts[size_t(debit)].code.left(3));
            // Equal neighbours are allowed: two entries of one day with the same debit account
            // share a key.
            if (i > 0) {
                EXPECT_LE(book.journal[i - 1].priorityKey, e.priorityKey);
            }
        }
    }
    // Two books from the default options must match and one with seed 2 must differ, which
    // requires a default seed other than 2.
    BookGeneratorOptions options;
    const Book a = GenerateBook(options);
    const Book b = GenerateBook(options);
    options.seed = 2;
    const Book c = GenerateBook(options);
    QTemporaryDir dir;
    const QString pa = dir.filePath(u"a"_qs), pb = dir.filePath(u"b"_qs),
                  pc = dir.filePath(u"c"_qs);
    ASSERT_EQ(WriteBookFile(a, pa).status, BookWriteStatus::Ok);
    ASSERT_EQ(WriteBookFile(b, pb).status, BookWriteStatus::Ok);
    ASSERT_EQ(WriteBookFile(c, pc).status, BookWriteStatus::Ok);
    QFile fa(pa), fb(pb), fc(pc);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly) &&
                fc.open(QIODevice::ReadOnly));
    // Kept in a variable because it is compared twice; a second readAll on the same file would
    // start at its end and return nothing.
    const QByteArray bytesA = fa.readAll();
    EXPECT_EQ(bytesA, fb.readAll());
    EXPECT_NE(bytesA, fc.readAll());
}

// Generated books of either amount style, read and saved again, over the file
// or as a new one, give the same bytes, the same rows and the same balances
// (large ones are read in several runs side by side and merged).
TEST(BookGenerator, GeneratedBooksSaveBackByteForByte) {
    QTemporaryDir dir;
    for (const AmountStyle style : {AmountStyle::Realistic, AmountStyle::Round}) {
        for (const int accounts : {100, 990}) {
            SCOPED_TRACE(accounts);
            // The entry count differs by style and is part of the file names, so the four rounds
            // do not overwrite each other's files.
            const int entries = style == AmountStyle::Realistic ? 100000 : 20000;
            BookGeneratorOptions options;
            options.entries = entries;
            options.accounts = accounts;
            options.amounts = style;
            const Book book = GenerateBook(options);
            const QString first =
                dir.filePath(QStringLiteral("first-%1-%2.trvo").arg(entries).arg(accounts));
            const QString again =
                dir.filePath(QStringLiteral("again-%1-%2.trvo").arg(entries).arg(accounts));
            ASSERT_EQ(WriteBookFile(book, first).status, BookWriteStatus::Ok);
            const BookReadResult r = ReadBookFile(first);
            ASSERT_EQ(r.status, BookReadStatus::Ok) << r.detail.toStdString();
            EXPECT_TRUE(std::vector<JournalEntry>(r.book.journal) ==
                        std::vector<JournalEntry>(book.journal));
            ASSERT_EQ(WriteBookFile(r.book, again).status, BookWriteStatus::Ok);
            ASSERT_EQ(WriteBookFile(r.book, first).status, BookWriteStatus::Ok);
            // `first` has been saved over by now, so the byte comparison below sets a save over
            // the existing file against a save to a new one.
            QFile a(first), b(again);
            ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            const QByteArray bytes = a.readAll();
            // The size depends on the entries alone: 100000 entries give 101000 * 252 = 25452000
            // bytes, with 100 accounts as with 990.
            EXPECT_EQ(bytes.size(), (1000 + entries) * 252);
            PeriodBalanceTable generated, loaded;
            LedgerError error;
            ASSERT_TRUE(ComputePeriodBalances(book, OpenStartDate(), QDate(2024, 12, 31),
                                              &generated, &error));
            ASSERT_TRUE(ComputePeriodBalances(r.book, OpenStartDate(), QDate(2024, 12, 31), &loaded,
                                              &error));
            for (size_t i = 0; i < generated.size(); ++i) {
                EXPECT_EQ(generated[i].balance, loaded[i].balance) << i;
                // Counted as well, because lost or doubled entries that cancel out would leave the
                // balance unchanged.
                EXPECT_EQ(generated[i].entryCount, loaded[i].entryCount) << i;
            }
            // EXPECT_TRUE on the comparison keeps a failure from printing megabytes of file
            // content, as EXPECT_EQ would try to.
            EXPECT_TRUE(bytes == b.readAll());
        }
    }
}

}  // namespace
