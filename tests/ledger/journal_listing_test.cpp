#include "ledger/journal_listing.h"

#include <gtest/gtest.h>

#include "ledger/find_account.h"
#include "ledger/ledger_test_support.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

TEST(JournalListing, CopiesRowsOfTheInclusivePeriodAsStored) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs).account(u"売上"_qs, u"収益"_qs, u"売上高"_qs);
    b.entry(u"2004/03/31"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs, u"前日"_qs)
        .entry(u"2004/04/01"_qs, u"現金"_qs, u"1000"_qs, u"売上"_qs, u"初日"_qs)
        .entry(u"2004/04/30"_qs, u"売上"_qs, u"1,000.5"_qs, u"現金"_qs, u"末日"_qs)
        .entry(u"2004/05/01"_qs, u"現金"_qs, u"3"_qs, u"売上"_qs, u"翌日"_qs)
        .entry(u"2004/04/15"_qs, u"現金"_qs, u"7"_qs, u"売上"_qs, u"順不同"_qs);
    ReportTable table;
    LedgerError error;
    ASSERT_TRUE(BuildJournalListing(b.book, QDate(2004, 4, 1), QDate(2004, 4, 30), &table, &error));
    EXPECT_EQ(ledger_test::Headers(table),
              (Lines{"日付", "借方", "借方金額", "貸方", "貸方金額", "適用"}));
    EXPECT_EQ(table.columns()[5].widthTwips, 3000);
    EXPECT_EQ(table.columns()[2].align, ReportTable::Align::Right);
    // The walk does not stop at the first row past the end.
    EXPECT_EQ(Rows(table), (Lines{"2004/04/01|現金|1000|売上|1000|初日",
                                  "2004/04/30|売上|1,000.5|現金|1,000.5|末日",
                                  "2004/04/15|現金|7|売上|7|順不同"}));
    EXPECT_EQ(table.caption(), u"表示内容"_qs);

    ReportTable none;
    ASSERT_TRUE(BuildJournalListing(b.book, QDate(2005, 1, 1), QDate(2005, 12, 31), &none, &error));
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.columnCount(), 6);

    b.book.journal.edit(3, [&](JournalEntry& e) { e.date = u"2004-05-01"_qs; });
    ReportTable damaged;
    EXPECT_FALSE(
        BuildJournalListing(b.book, QDate(2004, 4, 1), QDate(2004, 4, 30), &damaged, &error));
    EXPECT_EQ(error.message(), u"仕訳帳の4行目の日付「2004-05-01」が読み取れません。"_qs);
}

TEST(FindAccount, FirstExactMatchOrMinusOne) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"Cash"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs);
    EXPECT_EQ(FindAccount(b.book, u"現金"_qs), 0);
    EXPECT_EQ(FindAccount(b.book, u"Cash"_qs), 1);
    for (const QString& miss : {u"cash"_qs, u"Ｃａｓｈ"_qs, u"現金 "_qs, QString()}) {
        EXPECT_EQ(FindAccount(b.book, miss), -1) << miss.toStdString();
    }
    // The placeholder of a book without accounts has the empty name.
    Book empty;
    EXPECT_EQ(FindAccount(empty, u"現金"_qs), -1);
    EXPECT_EQ(FindAccount(empty, QString()), 0);
}

}  // namespace
