#include "ledger/balance_sheet.h"

#include <gtest/gtest.h>

#include "book/date_text.h"
#include "ledger/ledger_test_support.h"
#include "ledger/report_request.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

const QString kMismatch =
    u"エラー：利益額がPLとBS異なりました。期首残高が間違っている可能性があります。"_qs;

struct Sheet {
    ReportTable table;
    bool ok = false;
    LedgerError error;
    QStringList notices;
    int rowsAtNotice = -1;
    int columnsAtNotice = -1;
};

Sheet RunSheet(const Book& book, PeriodKind kind, QDate start, QDate end) {
    Sheet s;
    const ProfitNotice notice = [&s](const QString& message) {
        s.notices.append(message);
        s.rowsAtNotice = s.table.rowCount();
        s.columnsAtNotice = s.table.columnCount();
    };
    s.ok = BuildBalanceSheet(book, kind, start, end, &s.table, notice, &s.error);
    return s;
}

TEST(BalanceSheet, GroupsThirdLevelsAndTheProfitLine) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1100)
        .account(u"建物"_qs, u"資産"_qs, u"固定資産"_qs, u"有形固定資産"_qs, 500)
        .account(u"特許"_qs, u"資産"_qs, u"固定資産"_qs, u"無形固定資産"_qs)
        .account(u"誤分類"_qs, u"資産"_qs, u"流動資産"_qs, u"有形固定資産"_qs)
        .account(u"未分類"_qs, u"資産"_qs, u"固定資産"_qs)
        .account(u"借入金"_qs, u"負債"_qs, u"流動負債"_qs, QString(), 700)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 800)
        .account(u"繰越"_qs, u"資本"_qs, u"利益剰余金"_qs, u"繰越利益"_qs, 100)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs);
    b.entry(u"2004/04/01"_qs, u"現金"_qs, u"200"_qs, u"売上"_qs)
        .entry(u"2004/04/02"_qs, u"誤分類"_qs, u"5"_qs, u"未分類"_qs);
    const Sheet s = RunSheet(b.book, ReportRequest::UpToDate, OpenStartDate(), QDate(2004, 12, 31));
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.notices.isEmpty());
    // Two accounts whose class row is not in the table: not placed, and named.
    EXPECT_EQ(s.table.caption(),
              u"2004/12/31現在　※分類が勘定科目表にないため除いた科目: "
              u"誤分類（資産／流動資産／有形固定資産）、未分類（資産／固定資産）"_qs);
    EXPECT_EQ(ledger_test::Headers(s.table),
              (Lines{"項目1", "項目2", "項目3", "科目", "金額", "合計"}));
    EXPECT_EQ(Rows(s.table), (Lines{
                                 "資産の部|||||",
                                 "|流動資産||||",
                                 "|||現金|1,300|1,300",
                                 "|固定資産||||",
                                 "||有形固定資産|||",
                                 "|||建物|500|500",
                                 "||無形固定資産|||0",
                                 "||投資等|||0",
                                 "|繰延資産||||0",
                                 "||資産合計|||1,800",
                                 "負債の部|||||",
                                 "|流動負債||||",
                                 "|||借入金|700|700",
                                 "|固定負債||||0",
                                 "||負債合計|||700",
                                 "資本の部|||||",
                                 "|資本金||||",
                                 "|||資本金|800|800",
                                 "|資本剰余金||||",
                                 "||資本準備金|||0",
                                 "||その他資本準備金|||0",
                                 "|利益剰余金||||",
                                 "||利益準備金|||0",
                                 "||任意積立金|||0",
                                 "||当期未処分利益|||",
                                 "|||当期純利益|200|",
                                 "|||繰越|100|300",
                                 "|その他有価証券評価差額金||||0",
                                 "|自己株式||||0",
                                 "||資本合計|||1,100",
                                 "||負債および資本合計|||1,800",
                             }));
}

TEST(BalanceSheet, MismatchIsNoticedBeforeAnyRowAndTheSheetIsStillWritten) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 100)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 60);
    const Sheet s = RunSheet(b.book, ReportRequest::All, OpenStartDate(), OpenEndDate());
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.notices, QStringList{kMismatch});
    EXPECT_EQ(s.rowsAtNotice, 0);
    EXPECT_EQ(s.columnsAtNotice, 6);
    EXPECT_EQ(s.table.caption(), u"1899/12/30現在"_qs);  // empty journal
    const Lines rows = Rows(s.table);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "|||当期純利益|0|0"), rows.end());
    EXPECT_EQ(rows.back(), "||負債および資本合計|||60");

    // Consistent openings, no journal: no notice, profit line "0".
    b.book.accounts[1].openingBalance = ledger_test::Units(100);
    const Sheet fine =
        RunSheet(b.book, ReportRequest::Range, QDate(2004, 1, 1), QDate(2004, 3, 31));
    EXPECT_TRUE(fine.notices.isEmpty());
    EXPECT_EQ(fine.table.caption(), u"2004/03/31現在"_qs);
}

// A balance sheet is a position: 任意の期間 over the second month of a two-month
// book shows what 期首から任意の日まで to the same end shows, the first month's
// postings and its profit included.
TEST(BalanceSheet, RangeShowsThePositionAtItsEnd) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1000)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 1000)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"家賃"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    b.entry(u"2024/09/05"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs)
        .entry(u"2024/09/25"_qs, u"家賃"_qs, u"120"_qs, u"現金"_qs)
        .entry(u"2024/10/10"_qs, u"売掛金"_qs, u"300"_qs, u"売上"_qs)
        .entry(u"2024/10/25"_qs, u"家賃"_qs, u"120"_qs, u"現金"_qs)
        .entry(u"2024/11/02"_qs, u"現金"_qs, u"300"_qs, u"売掛金"_qs);
    const Sheet range =
        RunSheet(b.book, ReportRequest::Range, QDate(2024, 10, 1), QDate(2024, 10, 31));
    const Sheet upTo =
        RunSheet(b.book, ReportRequest::UpToDate, OpenStartDate(), QDate(2024, 10, 31));
    ASSERT_TRUE(range.ok);
    ASSERT_TRUE(upTo.ok);
    EXPECT_TRUE(range.notices.isEmpty());
    EXPECT_EQ(range.table.caption(), u"2024/10/31現在"_qs);
    EXPECT_EQ(Rows(range.table), Rows(upTo.table));
    const Lines rows = Rows(range.table);
    EXPECT_NE(std::find(rows.begin(), rows.end(), "|||現金|1,260|"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "|||売掛金|300|1,560"), rows.end());
    EXPECT_NE(std::find(rows.begin(), rows.end(), "|||当期純利益|560|560"), rows.end());
    EXPECT_EQ(rows.back(), "||負債および資本合計|||1,560");
}

TEST(BalanceSheet, CheckProfitComparesBothSides) {
    // 税金 is no class of the table: it counts on neither side.
    const PeriodBalanceTable balances = {
        {u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), ledger_test::Units(500), 1},
        {u"売上"_qs, u"収益"_qs, u"売上高"_qs, QString(), ledger_test::Units(900), 1},
        {u"仕入"_qs, u"費用"_qs, u"売上原価"_qs, QString(), ledger_test::Units(300), 1},
        {u"法人税"_qs, u"法人税等"_qs, u"法人税等"_qs, QString(), ledger_test::Units(100), 1},
        {u"租税"_qs, u"税金"_qs, u"法人税等"_qs, QString(), ledger_test::Units(40), 1},
    };
    QStringList notices;
    Currency profit;
    LedgerError error;
    ASSERT_TRUE(CheckProfit(
        balances, [&](const QString& m) { notices.append(m); }, &profit, &error));
    EXPECT_EQ(profit, ledger_test::Units(500));
    EXPECT_TRUE(notices.isEmpty());
}

}  // namespace
