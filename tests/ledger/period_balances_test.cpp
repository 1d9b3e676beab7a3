#include "ledger/period_balances.h"

#include <gtest/gtest.h>

#include "book/date_text.h"
#include "ledger/journal_reading.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Units;

TEST(SignedAmount, SignRuleByTopClass) {
    struct Case {
        const char16_t* topClass;
        int debitSign;  // sign of a debit; a credit is always the opposite
    };
    const Case cases[] = {
        {u"資産", 1},  {u"費用", 1},  {u"法人税等", 1}, {u"税金", 1},  {u"負債", -1},
        {u"資本", -1}, {u"収益", -1}, {u"", 0},         {u"資産 ", 0}, {u"流動資産", 0},
    };
    const Currency amount = Units(100);
    for (const Case& c : cases) {
        const QString topClass = QString::fromUtf16(c.topClass);
        const Currency expected = Units(100 * c.debitSign);
        EXPECT_EQ(SignedAmount(EntrySide::Debit, topClass, amount), expected)
            << topClass.toStdString();
        EXPECT_EQ(SignedAmount(EntrySide::Credit, topClass, amount), Currency() - expected)
            << topClass.toStdString();
    }
    EXPECT_THROW(SignedAmount(EntrySide::Credit, u"資産"_qs, Currency::Min()), CurrencyOverflow);
}

// Accounts of every kind of top class, with one row per edge the computation has.
Book SampleBook() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1000)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"消耗品"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"雑"_qs, QString(), QString())
        .account(u"租税"_qs, u"税金"_qs, u"法人税等"_qs)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 7);  // same name, second
    b.entry(u"2004/03/31"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs)
        .entry(u"2004/04/01"_qs, u"現金"_qs, u"100"_qs, u"売上"_qs)
        .entry(u"2004/04/15"_qs, u"消耗品"_qs, u"1,050"_qs, u"現金"_qs)
        .entry(u"2004/04/16"_qs, u"雑"_qs, u"30"_qs, u"消耗品"_qs)
        .entry(u"2004/04/17"_qs, u"現金"_qs, u"20"_qs, u"現金"_qs)
        .entry(u"2004/04/18"_qs, u"租税"_qs, u"5"_qs, u"不明"_qs)
        .entry(u"2004/04/30"_qs, u"現金"_qs, u"2.5"_qs, u"売上"_qs)
        .entry(u"2004/05/01"_qs, u"現金"_qs, u"1000"_qs, u"売上"_qs);
    return b.book;
}

struct Expected {
    std::int64_t balanceRaw;
    int count;
};

void ExpectTable(const PeriodBalanceTable& table, const std::vector<Expected>& expected) {
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table[i].balance.raw(), expected[i].balanceRaw) << "row " << i;
        EXPECT_EQ(table[i].entryCount, expected[i].count) << "row " << i;
    }
}

TEST(ComputePeriodBalances, AppliesRowsInsideTheInclusivePeriod) {
    const Book book = SampleBook();
    PeriodBalanceTable table;
    LedgerError error;
    ASSERT_TRUE(ComputePeriodBalances(book, QDate(2004, 4, 1), QDate(2004, 4, 30), &table, &error));
    EXPECT_FALSE(error);
    // 現金: 1000 + 100 - 1050 + 20 - 20 + 2.5; the second 現金 gets nothing.
    ExpectTable(table, {{525000, 5},    // 現金
                        {1025000, 2},   // 売上
                        {10200000, 2},  // 消耗品: +1050 -30
                        {0, 1},         // 雑: neither set, still counted
                        {50000, 1},     // 租税 as 法人税等
                        {70000, 0}});   // second 現金
    EXPECT_EQ(table[0].name, u"現金"_qs);
    EXPECT_EQ(table[2].class2, u"販売費および一般管理費"_qs);
}

TEST(ComputePeriodBalances, EmptyAndReversedPeriodsKeepOpeningBalances) {
    const Book book = SampleBook();
    PeriodBalanceTable table;
    LedgerError error;
    const std::vector<Expected> openings = {{10000000, 0}, {0, 0}, {0, 0},
                                            {0, 0},        {0, 0}, {70000, 0}};
    ASSERT_TRUE(ComputePeriodBalances(book, QDate(2004, 5, 1), QDate(2004, 4, 1), &table, &error));
    ExpectTable(table, openings);
    ASSERT_TRUE(ComputePeriodBalances(book, OpenStartDate(), QDate(1999, 12, 31), &table, &error));
    ExpectTable(table, openings);

    Book empty;
    ASSERT_TRUE(ComputePeriodBalances(empty, OpenStartDate(), OpenEndDate(), &table, &error));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_TRUE(table[0].name.isEmpty());
    EXPECT_TRUE(table[0].balance.isZero());
}

TEST(ComputePeriodBalances, DamagedRowsStopWithTheRowNamed) {
    struct Case {
        const char16_t* date;
        const char16_t* amount;
        const char16_t* message;
    };
    const Case cases[] = {
        {u"2004/13/01", u"100", u"仕訳帳の2行目の日付「2004/13/01」が読み取れません。"},
        {u"", u"100", u"仕訳帳の2行目の日付「」が読み取れません。"},
        {u"2004/04/02", u"abc", u"仕訳帳の2行目の金額「abc」が読み取れません。"},
        {u"2004/04/02", u"99999999999999999999",
         u"仕訳帳の2行目の金額「99999999999999999999」が読み取れません。"},
    };
    for (const Case& c : cases) {
        BookBuilder b;
        b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
            .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs);
        b.entry(u"2004/04/01"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs)
            .entry(QString::fromUtf16(c.date), u"現金"_qs, QString::fromUtf16(c.amount),
                   u"売上"_qs);
        PeriodBalanceTable table;
        LedgerError error;
        EXPECT_FALSE(ComputePeriodBalances(b.book, OpenStartDate(), OpenEndDate(), &table, &error));
        EXPECT_EQ(error.message(), QString::fromUtf16(c.message));
    }
}

// The computations read stored dates by a short path; it must accept exactly
// what the date rule accepts and give the same day.
TEST(ComputePeriodBalances, JournalDatesReadAsTheDateRuleReadsThem) {
    const char16_t* texts[] = {u"2004/04/01",  u"2004/1/5",   u"2004/02/29",     u"2005/02/29",
                               u"0000/01/01",  u"0001/01/01", u"9999/12/31",     u"2004/00/10",
                               u"2004/04/31",  u"2004/0a/01", u"２００４/01/01", u"2004-04-01",
                               u"2004/04/01 ", u"",           u"2004/13/01",     u"1899/12/31"};
    for (const char16_t* t : texts) {
        JournalEntry row;
        row.date = QString::fromUtf16(t);
        const std::optional<QDate> expected = ParseDateText(row.date);
        int key = -1;
        LedgerError error;
        EXPECT_EQ(ledger_detail::ReadEntryDateKey(row, 0, &key, &error), expected.has_value())
            << row.date.toStdString();
        if (expected) {
            EXPECT_EQ(ledger_detail::DateOfKey(key), *expected) << row.date.toStdString();
        }
    }
}

// Texts are remembered by their character data; texts over one buffer with
// different lengths are still told apart.
TEST(ComputePeriodBalances, TextsSharingCharacterDataAreToldApartByLength) {
    static const QChar buffer[] = {u'売', u'上', u'高', u'2', u'0', u'0', u'4',
                                   u'/',  u'0',  u'4',  u'/', u'0', u'1', u'0'};
    BookBuilder b;
    b.account(u"売上"_qs, u"収益"_qs, u"売上高"_qs).account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs);
    for (int n : {2, 3, 2, 3, 3}) {
        b.entry(u"2004/04/01"_qs, u"x"_qs, u"10"_qs, QString::fromRawData(buffer, n));
    }
    // One date text over the buffer, then a longer one that is no date.
    b.book.journal.edit(0, [&](JournalEntry& e) { e.date = QString::fromRawData(buffer + 3, 10); });
    PeriodBalanceTable table;
    LedgerError error;
    ASSERT_TRUE(ComputePeriodBalances(b.book, OpenStartDate(), OpenEndDate(), &table, &error));
    ExpectTable(table, {{200000, 2}, {300000, 3}});
    b.book.journal.edit(1, [&](JournalEntry& e) { e.date = QString::fromRawData(buffer + 3, 11); });
    EXPECT_FALSE(ComputePeriodBalances(b.book, OpenStartDate(), OpenEndDate(), &table, &error));
    EXPECT_EQ(error.message(), u"仕訳帳の2行目の日付「2004/04/010」が読み取れません。"_qs);
}

TEST(ComputePeriodBalances, BalanceOutOfRangeIsReportedNotWrapped) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs).account(u"売上"_qs, u"収益"_qs, u"売上高"_qs);
    b.entry(u"2004/04/01"_qs, u"現金"_qs, u"900,000,000,000,000"_qs, u"売上"_qs)
        .entry(u"2004/04/02"_qs, u"現金"_qs, u"900,000,000,000,000"_qs, u"売上"_qs);
    PeriodBalanceTable table;
    LedgerError error;
    EXPECT_FALSE(ComputePeriodBalances(b.book, OpenStartDate(), OpenEndDate(), &table, &error));
    EXPECT_EQ(error.kind, LedgerError::Kind::Overflow);
    EXPECT_EQ(error.message(), u"「現金」の残高が計算できる範囲を超えました。"_qs);
}

// One account alone gives the row the whole table gives it, for every account
// (the second of two same-named accounts included) and every period.
TEST(ComputeAccountBalance, GivesTheRowOfTheWholeTable) {
    const Book book = SampleBook();
    const std::pair<QDate, QDate> periods[] = {
        {QDate(2004, 4, 1), QDate(2004, 4, 30)},
        {OpenStartDate(), QDate(2004, 4, 16)},
        {OpenStartDate(), OpenEndDate()},
        {QDate(2004, 5, 1), QDate(2004, 4, 1)},
    };
    for (const auto& [start, end] : periods) {
        PeriodBalanceTable table;
        LedgerError error;
        ASSERT_TRUE(ComputePeriodBalances(book, start, end, &table, &error));
        for (qsizetype a = 0; a < qsizetype(book.accounts.size()); ++a) {
            PeriodBalanceRow row;
            ASSERT_TRUE(ComputeAccountBalance(book, a, start, end, &row, &error));
            const PeriodBalanceRow& expected = table[size_t(a)];
            EXPECT_EQ(row.name, expected.name);
            EXPECT_EQ(row.balance, expected.balance) << a << " " << end.toString().toStdString();
            EXPECT_EQ(row.entryCount, expected.entryCount) << a;
        }
    }
}

// What stops the whole table in another account's rows does not stop one
// account's balance; the account's own rows and any unreadable date still do.
TEST(ComputeAccountBalance, OnlyItsOwnFiguresCanStopIt) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 10)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"預金"_qs, u"資産"_qs, u"流動資産"_qs);
    b.entry(u"2004/04/01"_qs, u"預金"_qs, u"900,000,000,000,000"_qs, u"売上"_qs)
        .entry(u"2004/04/02"_qs, u"預金"_qs, u"900,000,000,000,000"_qs, u"売上"_qs)
        .entry(u"2004/04/03"_qs, u"現金"_qs, u"5"_qs, u"売上"_qs)
        .entry(u"2004/04/04"_qs, u"預金"_qs, u"abc"_qs, u"売上"_qs);
    PeriodBalanceTable table;
    LedgerError error;
    ASSERT_FALSE(ComputePeriodBalances(b.book, OpenStartDate(), OpenEndDate(), &table, &error));
    EXPECT_EQ(error.message(), u"「預金」の残高が計算できる範囲を超えました。"_qs);

    PeriodBalanceRow row;
    ASSERT_TRUE(ComputeAccountBalance(b.book, 0, OpenStartDate(), OpenEndDate(), &row, &error));
    EXPECT_FALSE(error);
    EXPECT_EQ(row.balance, Units(15));
    EXPECT_EQ(row.entryCount, 1);

    EXPECT_FALSE(ComputeAccountBalance(b.book, 2, OpenStartDate(), OpenEndDate(), &row, &error));
    EXPECT_EQ(error.message(), u"「預金」の残高が計算できる範囲を超えました。"_qs);

    b.book.journal.edit(3, [](JournalEntry& e) { e.date = u"2004/04/31"_qs; });  // other accounts
    EXPECT_FALSE(ComputeAccountBalance(b.book, 0, OpenStartDate(), OpenEndDate(), &row, &error));
    EXPECT_EQ(error.message(), u"仕訳帳の4行目の日付「2004/04/31」が読み取れません。"_qs);
}

}  // namespace
