#include "journal/voucher.h"
#include "journal/voucher_registry.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/ledger_test_support.h"
#include "ledger/period_balances.h"

namespace {

using ledger_test::BookBuilder;

Book Chart() {
    BookBuilder b;
    b.account(u"普通預金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"112"_qs)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"113"_qs)
        .account(u"預り金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 0, u"215"_qs)
        .account(u"支払手数料"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"760"_qs)
        .account(u"給料手当"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"741"_qs)
        .account(u"法定福利費"_qs, u"費用"_qs, u"販売費及び一般管理費"_qs, QString(), 0, u"742"_qs)
        .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs, QString(), 0, u"711"_qs);
    return b.book;
}

VoucherLine Line(const QString& debit, const QString& debitAmount, const QString& credit,
                 const QString& creditAmount, const QString& description) {
    return VoucherLine{debit, debitAmount, credit, creditAmount, description};
}

struct Posting {
    const char16_t* debit;
    const char16_t* credit;
    const char16_t* amount;
    const char16_t* description;
};

struct SplitCase {
    const char* what;
    std::vector<VoucherLine> lines;
    std::vector<Posting> rows;
};

// The voucher's rows, and the same postings entered one by one, give every
// account the same balance: the book's figures cannot tell them apart.
void ExpectSameBalances(const Book& chart, const std::vector<VoucherRow>& rows,
                        const Voucher& voucher) {
    Book split = chart;
    for (const VoucherRow& row : rows) {
        split.insertEntry(row.entry);
    }
    Book single = chart;
    for (const VoucherLine& line : voucher.lines) {
        // Each side against a clearing account nets to the same balances.
        if (!line.debitAccount.isEmpty()) {
            single.insertEntry(JournalEntry{voucher.date, line.debitAccount, line.debitAmount,
                                            u"仕入高"_qs, line.debitAmount, line.description,
                                            u"20250410"_qs});
        }
        if (!line.creditAccount.isEmpty()) {
            single.insertEntry(JournalEntry{voucher.date, u"仕入高"_qs, line.creditAmount,
                                            line.creditAccount, line.creditAmount, line.description,
                                            u"20250410"_qs});
        }
    }
    PeriodBalanceTable a;
    PeriodBalanceTable b;
    LedgerError error;
    ASSERT_TRUE(ComputePeriodBalances(split, OpenStartDate(), OpenEndDate(), &a, &error));
    ASSERT_TRUE(ComputePeriodBalances(single, OpenStartDate(), OpenEndDate(), &b, &error));
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].balance, b[i].balance) << a[i].name.toStdString();
    }
}

TEST(SplitVoucher, PairsTheSidesInOrderAndKeepsEveryBalance) {
    const Book chart = Chart();
    const SplitCase cases[] = {
        {"1x1",
         {Line(u"普通預金"_qs, u"1,000"_qs, u"売掛金"_qs, u"1,000"_qs, u"入金"_qs)},
         {{u"普通預金", u"売掛金", u"1,000", u"入金"}}},
        {"receipt net of a fee (2 debits, 1 credit)",
         {Line(u"普通預金"_qs, u"99,560"_qs, u"売掛金"_qs, u"100,000"_qs, u"A社 入金"_qs),
          Line(u"支払手数料"_qs, u"440"_qs, QString(), QString(), u"振込手数料"_qs)},
         {{u"普通預金", u"売掛金", u"99,560", u"A社 入金"},
          {u"支払手数料", u"売掛金", u"440", u"振込手数料"}}},
        {"salary with withholding (1 debit, 3 credits)",
         {Line(u"給料手当"_qs, u"300,000"_qs, u"預り金"_qs, u"30,000"_qs, u"4月分給与"_qs),
          Line(QString(), QString(), u"預り金"_qs, u"15,000"_qs, u"社会保険料"_qs),
          Line(QString(), QString(), u"普通預金"_qs, u"255,000"_qs, u"振込"_qs)},
         {{u"給料手当", u"預り金", u"30,000", u"4月分給与"},
          {u"給料手当", u"預り金", u"15,000", u"社会保険料"},
          {u"給料手当", u"普通預金", u"255,000", u"振込"}}},
        {"m x n with unequal line counts: a split across counterparts",
         {Line(u"給料手当"_qs, u"200"_qs, u"普通預金"_qs, u"150"_qs, u"a"_qs),
          Line(u"法定福利費"_qs, u"100"_qs, u"預り金"_qs, u"120"_qs, u"b"_qs),
          Line(QString(), QString(), u"売掛金"_qs, u"30"_qs, u"c"_qs)},
         {{u"給料手当", u"普通預金", u"150", u"a"},
          {u"給料手当", u"預り金", u"50", u"b"},
          {u"法定福利費", u"預り金", u"70", u"b"},
          {u"法定福利費", u"売掛金", u"30", u"c"}}},
        {"equal counts, matching amounts: one row per line",
         {Line(u"給料手当"_qs, u"10"_qs, u"普通預金"_qs, u"10"_qs, u"a"_qs),
          Line(u"仕入高"_qs, u"20"_qs, u"売掛金"_qs, u"20"_qs, u"b"_qs)},
         {{u"給料手当", u"普通預金", u"10", u"a"}, {u"仕入高", u"売掛金", u"20", u"b"}}},
        {"amounts with decimals keep their fraction",
         {Line(u"仕入高"_qs, u"1000.5"_qs, u"普通預金"_qs, u"600.25"_qs, u"x"_qs),
          Line(QString(), QString(), u"売掛金"_qs, u"400.25"_qs, u"y"_qs)},
         {{u"仕入高", u"普通預金", u"600.25", u"x"}, {u"仕入高", u"売掛金", u"400.25", u"y"}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Voucher voucher{u"2025/4/10"_qs, c.lines};
        const VoucherCheck check = ValidateVoucher(chart, voucher);
        ASSERT_TRUE(check.ok) << check.messages.toStdString();
        const std::vector<VoucherRow> rows = SplitVoucher(voucher, check);
        ASSERT_EQ(rows.size(), c.rows.size());
        size_t debitSides = 0;
        size_t creditSides = 0;
        for (const VoucherLine& line : c.lines) {
            debitSides += !line.debitAccount.isEmpty();
            creditSides += !line.creditAccount.isEmpty();
        }
        EXPECT_LE(rows.size(), debitSides + creditSides - 1);
        for (size_t i = 0; i < rows.size(); ++i) {
            const JournalEntry& e = rows[i].entry;
            EXPECT_EQ(e.date, u"2025/04/10"_qs);
            EXPECT_EQ(e.debitAccount, QString::fromUtf16(c.rows[i].debit)) << i;
            EXPECT_EQ(e.creditAccount, QString::fromUtf16(c.rows[i].credit)) << i;
            EXPECT_EQ(e.debitAmount, QString::fromUtf16(c.rows[i].amount)) << i;
            EXPECT_EQ(e.creditAmount, e.debitAmount);
            EXPECT_EQ(e.description, QString::fromUtf16(c.rows[i].description)) << i;
            // One key for all rows: they sort together, after the voucher's first debit code.
            EXPECT_EQ(e.priorityKey, rows[0].entry.priorityKey);
        }
        ExpectSameBalances(chart, rows, voucher);
    }
}

TEST(ValidateVoucher, NamesEveryFaultWithItsLine) {
    const Book chart = Chart();
    struct Case {
        const char* what;
        Voucher voucher;
        const char16_t* messages;
    };
    const Case cases[] = {
        {"totals differ: by how much",
         {u"2025/04/10"_qs,
          {Line(u"普通預金"_qs, u"99,560"_qs, u"売掛金"_qs, u"100,000"_qs, u"入金"_qs)}},
         u"貸借の合計が一致しません（差額 440）。\r\n"},
        {"a side without an amount, an unknown account",
         {u"2025/04/10"_qs,
          {Line(u"普通預金"_qs, QString(), u"売掛金"_qs, u"100"_qs, u"入金"_qs),
           Line(u"雑費"_qs, u"100"_qs, QString(), QString(), u"x"_qs)}},
         u"1行目: 借方の金額を入力してください。\r\n"
         u"2行目: 「雑費」は勘定科目のリストにありません。\r\n"},
        {"an amount without an account, no 適用, zero",
         {u"2025/04/10"_qs, {Line(QString(), u"100"_qs, u"売掛金"_qs, u"0"_qs, QString())}},
         u"1行目: 借方の勘定科目を入力してください。\r\n"
         u"1行目: 金額は0より大きくしてください。\r\n"
         u"1行目: 適用を入力してください。\r\n"},
        {"bad date, not numeric",
         {u"2025/13/01"_qs, {Line(u"普通預金"_qs, u"１００"_qs, u"売掛金"_qs, u"100"_qs, u"x"_qs)}},
         u"正しい日付が入力されていません。\r\n1行目: 金額は半角数字で入力してください。\r\n"},
        {"nothing but blank lines",
         {u"2025/04/10"_qs, {VoucherLine{}, VoucherLine{}}},
         u"仕訳の行がありません。\r\n"},
        {"a line with only a 適用",
         {u"2025/04/10"_qs,
          {Line(u"普通預金"_qs, u"1"_qs, u"売掛金"_qs, u"1"_qs, u"x"_qs),
           Line(QString(), QString(), QString(), QString(), u"メモ"_qs)}},
         u"2行目: 勘定科目と金額を入力してください。\r\n"},
        {"totals beyond the range",
         {u"2025/04/10"_qs,
          {Line(u"普通預金"_qs, u"900,000,000,000,000"_qs, u"売掛金"_qs, u"1"_qs, u"x"_qs),
           Line(u"普通預金"_qs, u"900,000,000,000,000"_qs, QString(), QString(), u"y"_qs)}},
         u"金額の合計が大きすぎます。\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VoucherCheck check = ValidateVoucher(chart, c.voucher);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.messages, QString::fromUtf16(c.messages));
    }
}

TEST(ValidateVoucher, BlankLinesInBetweenAreIgnoredAndTotalsReported) {
    const Voucher voucher{
        u"2025/04/10"_qs,
        {Line(u"普通預金"_qs, u"99,560"_qs, u"売掛金"_qs, u"100,000"_qs, u"a"_qs), VoucherLine{},
         Line(u"支払手数料"_qs, u"440"_qs, QString(), QString(), u"b"_qs)}};
    const VoucherCheck check = ValidateVoucher(Chart(), voucher);
    ASSERT_TRUE(check.ok) << check.messages.toStdString();
    EXPECT_EQ(check.debitTotal, *Currency::FromUnits(100000));
    EXPECT_EQ(check.creditTotal, *Currency::FromUnits(100000));
    EXPECT_EQ(check.debitCode, u"112"_qs);
    const std::vector<VoucherRow> rows = SplitVoucher(voucher, check);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].debitLine, 2);
    EXPECT_EQ(rows[1].creditLine, 0);
    EXPECT_EQ(rows[0].entry.priorityKey, u"20250410112"_qs);
}

}  // namespace

namespace {

TEST(VoucherRegistry, RowsCarryTheirVoucherAndAreCheckedAgainstItsLines) {
    Book book = Chart();
    VoucherRegistry registry;
    const Voucher voucher{u"2025/04/10"_qs,
                          {Line(u"普通預金"_qs, u"99,560"_qs, u"売掛金"_qs, u"100,000"_qs, u"a"_qs),
                           Line(u"支払手数料"_qs, u"440"_qs, QString(), QString(), u"b"_qs)}};
    const VoucherCheck check = ValidateVoucher(book, voucher);
    ASSERT_TRUE(check.ok);
    const int id = registry.add(VoucherRecord{registry.takeNumber(), voucher});
    // An entry of the same day and key, entered before and after, stays apart.
    book.insertEntry(JournalEntry{u"2025/04/10"_qs, u"普通預金"_qs, u"1"_qs, u"売掛金"_qs, u"1"_qs,
                                  u"before"_qs, u"20250410112"_qs});
    for (VoucherRow& row : SplitVoucher(voucher, check)) {
        row.entry.voucher = id;
        book.insertEntry(row.entry);
    }
    book.insertEntry(JournalEntry{u"2025/04/10"_qs, u"普通預金"_qs, u"1"_qs, u"売掛金"_qs, u"1"_qs,
                                  u"after"_qs, u"20250410112"_qs});
    const std::vector<qsizetype> rows = RowsOfVoucher(book.journal, id);
    EXPECT_EQ(rows, (std::vector<qsizetype>{1, 2}));
    EXPECT_TRUE(VoucherRowsMatch(book, *registry.find(id), rows));

    // A row changed one by one (or by another program): the voucher no longer
    // speaks for its rows.
    book.journal.edit(2, [](JournalEntry& e) { e.debitAmount = e.creditAmount = u"400"_qs; });
    EXPECT_FALSE(VoucherRowsMatch(book, *registry.find(id), RowsOfVoucher(book.journal, id)));
    // A row gone.
    book.journal.erase(book.journal.begin() + 2);
    EXPECT_FALSE(VoucherRowsMatch(book, *registry.find(id), RowsOfVoucher(book.journal, id)));
}

TEST(VoucherRegistry, NumbersAreNeverGivenTwice) {
    VoucherRegistry registry;
    registry.raiseNumbersTo(41);  // what the companion file had given out
    const int first = registry.add(VoucherRecord{registry.takeNumber(), {}});
    EXPECT_EQ(registry.find(first)->number, 42);
    registry.remove(first);
    EXPECT_EQ(registry.takeNumber(), 43);
    registry.raiseNumbersTo(10);
    EXPECT_EQ(registry.takeNumber(), 44);
    EXPECT_EQ(registry.find(first), nullptr);
}

}  // namespace
