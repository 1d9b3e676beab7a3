/*
 * Checks how a report table stores rows and captions, and which parts of a report request are
 * remembered as the last one. Cells go in through columns first, then rows, and are read back as
 * text joined with bars. The same table is then passed through two report builders in turn, with
 * clear() between them, to show what outlives a clear.
 */
#include <gtest/gtest.h>

#include "book/date_text.h"
#include "ledger/income_statement.h"
#include "ledger/journal_listing.h"
#include "ledger/ledger_test_support.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

namespace {

using ledger_test::Rows;
using Lines = std::vector<std::string>;

TEST(ReportTable, RowsCellsAndClearing) {
    ReportTable table;
    EXPECT_EQ(table.caption(), u"表示内容"_qs);
    table.setLastRowCell(0, u"x"_qs);  // no row yet: nothing happens
    table.addColumn(u"a"_qs, ReportTable::Align::Left);
    table.addColumn(u"b"_qs, ReportTable::Align::Right, 3000);
    table.addColumn(u"c"_qs, ReportTable::Align::Center);
    // One value for three columns: the missing cells become empty, giving "1||".
    table.appendRow({u"1"_qs});
    table.appendRow({u"2"_qs, u"3"_qs, u"4"_qs, u"dropped"_qs});
    // This changes only the newest row, so "4" becomes "5". Column 3 does not exist, so the next
    // call leaves the row as it is.
    table.setLastRowCell(2, u"5"_qs);
    table.setLastRowCell(3, u"outside"_qs);
    EXPECT_EQ(Rows(table), (Lines{"1||", "2|3|5"}));
    EXPECT_EQ(table.columns()[1].widthTwips, 3000);
    EXPECT_EQ(table.columns()[0].widthTwips, ReportTable::kDefaultWidth);

    // A caption set by the income statement stays through a later journal run.
    Book book = ledger_test::BookBuilder()
                    .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
                    .entry(u"2004/04/01"_qs, u"現金"_qs, u"1"_qs, u"現金"_qs)
                    .book;
    LedgerError error;
    table.clear();
    ASSERT_TRUE(BuildIncomeStatement(book, ReportRequest::Range, QDate(2004, 4, 1),
                                     QDate(2004, 4, 30), &table, &error));
    table.clear();
    EXPECT_EQ(table.columnCount(), 0);
    EXPECT_EQ(table.rowCount(), 0);
    // The caption checked next is still the April range of the income statement, although this run
    // has open dates: neither clear() nor the listing replaces it.
    ASSERT_TRUE(BuildJournalListing(book, OpenStartDate(), OpenEndDate(), &table, &error));
    EXPECT_EQ(table.caption(), u"自2004/04/01至2004/04/30"_qs);
    EXPECT_EQ(table.rowCount(), 1);
}

TEST(ReportRequest, LastRequestSkipsAllLedgerRunsAndTheOptions) {
    ReportRequest last;
    ReportRequest current;
    current.kind = ReportRequest::BalanceSheet;
    current.outputMode = ReportRequest::SpreadsheetSave;
    current.target = u"貸借対照表"_qs;
    current.periodKind = ReportRequest::Range;
    current.startDate = QDate(2004, 4, 1);
    current.endDate = QDate(2005, 3, 31);
    // Both options are set to nonzero values so that the zeros expected in last prove they were
    // not copied.
    current.carryForward = 1;
    current.printIdle = 1;
    current.rememberAsLast(&last);
    EXPECT_EQ(last.kind, ReportRequest::BalanceSheet);
    EXPECT_EQ(last.outputMode, ReportRequest::SpreadsheetSave);
    EXPECT_EQ(last.target, u"貸借対照表"_qs);
    EXPECT_EQ(last.periodKind, ReportRequest::Range);
    EXPECT_EQ(last.startDate, QDate(2004, 4, 1));
    EXPECT_EQ(last.endDate, QDate(2005, 3, 31));
    EXPECT_EQ(last.carryForward, 0);
    EXPECT_EQ(last.printIdle, 0);

    // Kind and target both differ from what last holds, so a wrongly remembered all-ledgers run
    // would show in either check.
    ReportRequest all = current;
    all.kind = ReportRequest::AllLedgers;
    all.target = u"全勘定科目"_qs;
    all.rememberAsLast(&last);
    EXPECT_EQ(last.kind, ReportRequest::BalanceSheet);
    EXPECT_EQ(last.target, u"貸借対照表"_qs);
}

}  // namespace
