#include "ledger/income_statement.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "book/date_text.h"
#include "ledger/amount_places.h"
#include "ledger/balance_sheet.h"
#include "ledger/journal_date_range.h"
#include "ledger/ledger_test_support.h"
#include "ledger/report_request.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

BookBuilder Accounts() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 5000)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"仕入"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"休眠"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"給料"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"受取利息"_qs, u"収益"_qs, u"営業外収益"_qs)
        .account(u"支払利息"_qs, u"費用"_qs, u"営業外費用"_qs)
        .account(u"雑益"_qs, u"収益"_qs, u"特別利益"_qs)
        .account(u"法人税"_qs, u"法人税等"_qs, u"法人税等"_qs);
    return b;
}

TEST(IncomeStatement, SectionsSubtotalsAndMissingZeroSubtotals) {
    BookBuilder b = Accounts();
    b.entry(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上"_qs)
        .entry(u"2004/04/02"_qs, u"仕入"_qs, u"1,000"_qs, u"現金"_qs)
        .entry(u"2004/04/03"_qs, u"給料"_qs, u"300"_qs, u"現金"_qs)
        .entry(u"2004/04/04"_qs, u"現金"_qs, u"50"_qs, u"受取利息"_qs)
        .entry(u"2004/04/05"_qs, u"支払利息"_qs, u"20"_qs, u"現金"_qs)
        .entry(u"2004/04/06"_qs, u"現金"_qs, u"10"_qs, u"雑益"_qs)
        .entry(u"2004/04/07"_qs, u"雑益"_qs, u"10"_qs, u"現金"_qs)
        .entry(u"2004/04/08"_qs, u"法人税"_qs, u"30"_qs, u"現金"_qs)
        .entry(u"2004/05/01"_qs, u"現金"_qs, u"9,999"_qs, u"売上"_qs);
    ReportTable table;
    LedgerError error;
    ASSERT_TRUE(BuildIncomeStatement(b.book, ReportRequest::Range, QDate(2004, 4, 1),
                                     QDate(2004, 4, 30), &table, &error));
    EXPECT_EQ(table.caption(), u"自2004/04/01至2004/04/30"_qs);
    EXPECT_EQ(ledger_test::Headers(table), (Lines{"項目", "科目", "金額", "合計"}));
    EXPECT_EQ(table.columns()[0].widthTwips, 3000);
    EXPECT_EQ(table.columns()[3].align, ReportTable::Align::Right);
    EXPECT_EQ(Rows(table), (Lines{
                               "売上高|||",
                               "|売上|1,000|1,000",
                               "売上原価|||",
                               "|仕入|1,000|1,000",  // 売上総利益 is 0: no row, no spacer
                               "販売費および一般管理費|||",
                               "|給料|300|300",
                               "営業利益|||-300",
                               "|||",
                               "営業外収益|||",
                               "|受取利息|50|50",
                               "営業外費用|||",
                               "|支払利息|20|20",
                               "経常利益|||-270",
                               "|||",
                               "特別利益|||",
                               "|雑益|0|0",  // rows in the period, balance 0
                               "特別損失|||0",
                               "税引前当期純利益|||-270",
                               "法人税等|||",
                               "|法人税|30|30",
                               "当期純利益|||-300",
                           }));
}

TEST(IncomeStatement, CaptionByPeriodKind) {
    BookBuilder b = Accounts();
    b.entry(u"2004/04/05"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs)
        .entry(u"2004/06/30"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs);
    struct Case {
        PeriodKind kind;
        const char16_t* caption;
    };
    const Case cases[] = {
        {ReportRequest::UpToDate, u"自2004/04/05至2004/05/31"},
        {ReportRequest::Range, u"自2004/05/01至2004/05/31"},
        {ReportRequest::All, u"自2004/04/05至2004/06/30"},
        {PeriodKind{7}, u"表示内容"},
    };
    for (const Case& c : cases) {
        ReportTable table;
        LedgerError error;
        ASSERT_TRUE(BuildIncomeStatement(b.book, c.kind, QDate(2004, 5, 1), QDate(2004, 5, 31),
                                         &table, &error));
        EXPECT_EQ(table.caption(), QString::fromUtf16(c.caption)) << int(c.kind);
    }
}

TEST(IncomeStatement, EmptyJournalListsEveryHeaderWithZero) {
    const Book book = Accounts().book;
    ReportTable table;
    LedgerError error;
    ASSERT_TRUE(BuildIncomeStatement(book, ReportRequest::All, OpenStartDate(), OpenEndDate(),
                                     &table, &error));
    EXPECT_EQ(table.caption(), u"自9999/12/31至1899/12/30"_qs);
    EXPECT_EQ(Rows(table),
              (Lines{"売上高|||0", "売上原価|||0", "販売費および一般管理費|||0", "営業外収益|||0",
                     "営業外費用|||0", "特別利益|||0", "特別損失|||0", "法人税等|||0"}));
    EXPECT_EQ(JournalDateRange(book), std::make_pair(OpenEndDate(), ZeroDate()));
}

}  // namespace

namespace {

// An account stored with a class pair the table does not have (収益／流動資産,
// from an older or damaged book) cannot be listed: the statements name it in
// their caption and to the caller, instead of a profit that is silently less.
TEST(IncomeStatement, AccountOfAClassPairNotInTheTableIsNamed) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1000)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 1000)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"前受"_qs, u"収益"_qs, u"流動資産"_qs)
        .account(u"古い"_qs, u"資産"_qs, u"流動負債"_qs);
    b.entry(u"2024/04/01"_qs, u"現金"_qs, u"350"_qs, u"売上"_qs)
        .entry(u"2024/04/02"_qs, u"現金"_qs, u"100"_qs, u"前受"_qs)
        .entry(u"2024/04/03"_qs, u"古い"_qs, u"40"_qs, u"現金"_qs);
    const QString message =
        u"次の勘定科目は所属の組み合わせが勘定科目表にないため、集計から除きました"
        u"（勘定科目設定で所属を直してください）: "_qs;

    ReportTable statement;
    LedgerError error;
    QStringList told;
    ASSERT_TRUE(BuildIncomeStatement(b.book, ReportRequest::Range, QDate(2024, 4, 1),
                                     QDate(2024, 4, 30), &statement, &error,
                                     [&told](const QString& m) { told << m; }));
    EXPECT_EQ(statement.caption(),
              u"自2024/04/01至2024/04/30　※分類が勘定科目表にないため除いた科目: "
              u"前受（収益／流動資産）"_qs);
    EXPECT_EQ(told, QStringList{message + u"前受（収益／流動資産）"_qs});
    EXPECT_EQ(Rows(statement).back(), "当期純利益|||350");

    ReportTable sheet;
    told.clear();
    ASSERT_TRUE(BuildBalanceSheet(b.book, ReportRequest::Range, QDate(2024, 4, 1),
                                  QDate(2024, 4, 30), &sheet, {}, &error,
                                  [&told](const QString& m) { told << m; }));
    EXPECT_EQ(sheet.caption(),
              u"2024/04/30現在　※分類が勘定科目表にないため除いた科目: 古い（資産／流動負債）"_qs);
    EXPECT_EQ(told, QStringList{message + u"古い（資産／流動負債）"_qs});

    // A book without such accounts: nothing said.
    b.book.accounts[3].class2 = u"売上高"_qs;
    b.book.accounts[4].class2 = u"流動資産"_qs;
    told.clear();
    ReportTable fixed;
    ASSERT_TRUE(BuildIncomeStatement(b.book, ReportRequest::Range, QDate(2024, 4, 1),
                                     QDate(2024, 4, 30), &fixed, &error,
                                     [&told](const QString& m) { told << m; }));
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(fixed.caption(), u"自2024/04/01至2024/04/30"_qs);
    EXPECT_EQ(Rows(fixed).back(), "当期純利益|||450");
}

// Amounts with a fraction (a book from elsewhere): every amount of the report
// shows the places, so that the column adds up as it reads.
TEST(IncomeStatement, FractionsAreShownSoTheColumnsAddUp) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"雑収入"_qs, u"収益"_qs, u"売上高"_qs);
    b.entry(u"2024/04/01"_qs, u"現金"_qs, u"1,000.5"_qs, u"売上"_qs)
        .entry(u"2024/04/02"_qs, u"現金"_qs, u"0.25"_qs, u"雑収入"_qs);
    ReportTable table;
    LedgerError error;
    ASSERT_TRUE(BuildIncomeStatement(b.book, ReportRequest::Range, QDate(2024, 4, 1),
                                     QDate(2024, 4, 30), &table, &error));
    const Lines rows = Rows(table);
    EXPECT_EQ(rows[0], "売上高|||");
    EXPECT_EQ(rows[1], "|売上|1,000.50|");
    EXPECT_EQ(rows[2], "|雑収入|0.25|1,000.75");
    EXPECT_EQ(rows[3], "売上原価|||0.00");
    EXPECT_EQ(rows.back(), "当期純利益|||1,000.75");
}

TEST(AmountPlaces, FormatWithPlaces) {
    const struct {
        std::int64_t raw;
        int places;
        const char* text;
    } cases[] = {
        {12345678, 0, "1,235"},
        {12345678, 4, "1,234.5678"},
        {12345000, 2, "1,234.50"},
        {-5000, 1, "-0.5"},
        {-12340000, 2, "-1,234.00"},
        {0, 3, "0.000"},
        {INT64_MIN, 4, "-922,337,203,685,477.5808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAmountPlaces(Currency::FromRaw(c.raw), c.places).toStdString(), c.text)
            << c.raw;
    }
    ReportAmounts amounts;
    amounts.see(*Currency::FromUnits(12));
    EXPECT_EQ(amounts.places(), 0);
    amounts.see(Currency::FromRaw(1200));  // 0.12
    amounts.see(Currency::FromRaw(5000));  // 0.5
    EXPECT_EQ(amounts.places(), 2);
    EXPECT_EQ(amounts.format(*Currency::FromUnits(3)).toStdString(), "3.00");
}

}  // namespace
