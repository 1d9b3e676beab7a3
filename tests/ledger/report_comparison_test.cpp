// Last year beside this year and 構成比, over two small books whose charts
// differ: an account renamed (found by its code), one only last year has and
// one only this year has.
#include "ledger/report_comparison.h"

#include <gtest/gtest.h>

#include "book/date_text.h"
#include "ledger/balance_sheet.h"
#include "ledger/income_statement.h"
#include "ledger/ledger_test_support.h"
#include "ledger/monthly_trend.h"

namespace {

using ledger_test::Rows;
using test_support::BookBuilder;
using test_support::Units;

Book OldBook() {
    return BookBuilder()
        .company(u"テスト商事"_qs, u"3月期末"_qs, u"2024年度"_qs)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 100000, u"100"_qs)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 100000, u"300"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"400"_qs)
        .account(u"雑収入"_qs, u"収益"_qs, u"営業外収益"_qs, QString(), 0, u"700"_qs)
        .account(u"旅費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, QString(), 0, u"510"_qs)
        .account(u"会議費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, QString(), 0, u"520"_qs)
        .entry(u"2024/05/01"_qs, u"現金"_qs, u"1000"_qs, u"売上高"_qs)
        .entry(u"2024/06/01"_qs, u"現金"_qs, u"200"_qs, u"雑収入"_qs)
        .entry(u"2024/07/01"_qs, u"旅費"_qs, u"300"_qs, u"現金"_qs)
        .entry(u"2024/08/01"_qs, u"会議費"_qs, u"100"_qs, u"現金"_qs)
        .book;
}

// 雑収入 became 雑益 under its code; 会議費 went, 広告費 came.
Book NewBook() {
    return BookBuilder()
        .company(u"テスト商事"_qs, u"3月期末"_qs, u"2025年度"_qs)
        .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 100800, u"100"_qs)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 100800, u"300"_qs)
        .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"400"_qs)
        .account(u"雑益"_qs, u"収益"_qs, u"営業外収益"_qs, QString(), 0, u"700"_qs)
        .account(u"旅費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, QString(), 0, u"510"_qs)
        .account(u"広告費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, QString(), 0, u"530"_qs)
        .entry(u"2025/05/01"_qs, u"現金"_qs, u"1500"_qs, u"売上高"_qs)
        .entry(u"2025/06/01"_qs, u"現金"_qs, u"100"_qs, u"雑益"_qs)
        .entry(u"2025/07/01"_qs, u"旅費"_qs, u"450"_qs, u"現金"_qs)
        .entry(u"2025/08/01"_qs, u"広告費"_qs, u"50"_qs, u"現金"_qs)
        .book;
}

ReportTable IncomeStatementOf(const Book& book) {
    ReportTable table;
    LedgerError error;
    EXPECT_TRUE(BuildIncomeStatement(book, PeriodKind::All, OpenStartDate(), OpenEndDate(), &table,
                                     &error));
    return table;
}

TEST(ReportComparison, PercentTextRoundsHalvesAwayAndSignsByTheValue) {
    const struct {
        std::int64_t value, base;
        const char* expected;
    } cases[] = {
        {1, 3, "33.3%"},
        {2, 3, "66.7%"},
        {-1, 3, "-33.3%"},
        {1, -4, "25.0%"},
        {-1, -8, "-12.5%"},
        {1, 8, "12.5%"},
        {0, 5, "0.0%"},
        {1, 0, ""},
        {-1, 20001, "0.0%"},
        {3, 1, "300.0%"},
        {1000000000000, 1, "100000000000000.0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + "/" + std::to_string(c.base));
        EXPECT_EQ(PercentText(Units(c.value), Units(c.base)).toStdString(), c.expected);
    }
    // The largest amounts do not wrap: raw × 1000 is taken exactly.
    EXPECT_EQ(PercentText(Currency::Max(), Currency::Max()), u"100.0%");
}

TEST(ReportComparison, AccountsAreMatchedByNameThenByAnUnambiguousCode) {
    Book previous =
        BookBuilder()
            .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 0, u"100"_qs)
            .account(u"雑収入"_qs, u"収益"_qs, u"営業外収益"_qs, {}, 0, u"700"_qs)
            .account(u"旧名"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, 0,
                     u"100"_qs)  // its code is 現金's, who has its own
            .account(u"二重"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, 0, u"800"_qs)
            .account(u"消えた"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, 0, u"900"_qs)
            .book;
    Book current =
        BookBuilder()
            .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 0, u"101"_qs)
            .account(u"雑益"_qs, u"収益"_qs, u"営業外収益"_qs, {}, 0, u"700"_qs)
            .account(u"甲"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, 0, u"800"_qs)
            .account(u"乙"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, 0, u"800"_qs)
            .account(u"仮"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, 0, u"100"_qs)
            .book;
    const AccountMatch match = MatchAccounts(current, previous);
    EXPECT_EQ(match.value(u"現金"_qs), u"現金");  // by name, though the code changed
    EXPECT_EQ(match.value(u"雑収入"_qs), u"雑益");
    EXPECT_EQ(match.value(u"旧名"_qs), u"仮");  // code 100 is 仮's alone this year
    EXPECT_FALSE(match.contains(u"二重"_qs));   // two accounts have 800
    EXPECT_FALSE(match.contains(u"消えた"_qs));
    EXPECT_EQ(match.size(), 3);
}

TEST(ReportComparison, IncomeStatementBesideLastYearsWithSharesOfSales) {
    const Book previous = OldBook();
    const Book current = NewBook();
    ReportTable table = IncomeStatementOf(current);
    const ReportTable last = IncomeStatementOf(previous);
    LedgerError error;
    ASSERT_TRUE(AddReportExtras(ReportKind::IncomeStatement, {true, false, true}, current,
                                &previous, &last, MatchAccounts(current, previous), &table, &error))
        << error.message().toStdString();
    EXPECT_EQ(ledger_test::Headers(table),
              (std::vector<std::string>{"項目", "科目", "金額", "合計", "構成比", "前期",
                                        "前期構成比", "増減", "増減率"}));
    // Hand-checked: 売上高 1,500 against 1,000; 雑収入 found as 雑益; 会議費
    // only last year, 広告費 only this year; groups without accounts keep
    // their total on the heading's row.
    EXPECT_EQ(Rows(table), (std::vector<std::string>{
                               "売上高||||||||",
                               "|売上高|1,500||100.0%|1,000|100.0%|500|50.0%",
                               "|||1,500|100.0%|1,000|100.0%|500|50.0%",
                               "売上原価|||0|0.0%|0|0.0%|0|",
                               "売上総利益|||1,500|100.0%|1,000|100.0%|500|50.0%",
                               "||||||||",
                               "販売費および一般管理費||||||||",
                               "|旅費|450||30.0%|300|30.0%|150|50.0%",
                               "|会議費（前期のみ）||||100|10.0%|-100|-100.0%",
                               "|広告費|50||3.3%|||50|",
                               "|||500|33.3%|400|40.0%|100|25.0%",
                               "営業利益|||1,000|66.7%|600|60.0%|400|66.7%",
                               "||||||||",
                               "営業外収益||||||||",
                               "|雑益|100||6.7%|200|20.0%|-100|-50.0%",
                               "|||100|6.7%|200|20.0%|-100|-50.0%",
                               "営業外費用|||0|0.0%|0|0.0%|0|",
                               "経常利益|||1,100|73.3%|800|80.0%|300|37.5%",
                               "||||||||",
                               "特別利益|||0|0.0%|0|0.0%|0|",
                               "特別損失|||0|0.0%|0|0.0%|0|",
                               "税引前当期純利益|||1,100|73.3%|800|80.0%|300|37.5%",
                               "法人税等|||0|0.0%|0|0.0%|0|",
                               "当期純利益|||1,100|73.3%|800|80.0%|300|37.5%",
                           }));
    EXPECT_TRUE(table.caption().contains(u"（前期 "_qs + last.caption() + u'）'));
}

}  // namespace

namespace {

// The row whose cell `column` is `text`, "" when there is none.
std::string RowWith(const ReportTable& table, int column, const QString& text) {
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.cell(r, column) == text) {
            return table.row(r).join(u'|').toStdString();
        }
    }
    return {};
}

TEST(ReportComparison, BalanceSheetSharesAreOfTotalAssets) {
    const Book current = NewBook();
    ReportTable table;
    LedgerError error;
    ASSERT_TRUE(BuildBalanceSheet(current, PeriodKind::All, OpenStartDate(), OpenEndDate(), &table,
                                  {}, &error));
    ASSERT_TRUE(AddReportExtras(ReportKind::BalanceSheet, {false, false, true}, current, nullptr,
                                nullptr, {}, &table, &error))
        << error.message().toStdString();
    ASSERT_EQ(table.columnCount(), 7);
    // 現金 100,800 + 1,500 + 100 − 450 − 50 = 101,900 is all the assets;
    // 資本金 100,800 / 101,900 = 98.92 %, the profit 1,100 / 101,900 = 1.08 %.
    EXPECT_EQ(RowWith(table, 3, u"現金"_qs), "|||現金|101,900||100.0%");
    EXPECT_EQ(RowWith(table, 2, u"資産合計"_qs), "||資産合計|||101,900|100.0%");
    EXPECT_EQ(RowWith(table, 3, u"資本金"_qs), "|||資本金|100,800||98.9%");
    EXPECT_EQ(RowWith(table, 3, u"当期純利益"_qs), "|||当期純利益|1,100||1.1%");
    EXPECT_EQ(RowWith(table, 2, u"負債および資本合計"_qs), "||負債および資本合計|||101,900|100.0%");
}

TEST(ReportComparison, TrendShowsTheSameMonthOfLastYearUnderEachRow) {
    const Book previous = OldBook();
    const Book current = NewBook();
    const auto trend = [](const Book& book) {
        ReportTable table;
        LedgerError error;
        EXPECT_TRUE(BuildMonthlyTrend(book, PeriodKind::All, OpenEndDate(), &table, &error));
        return table;
    };
    ReportTable table = trend(current);
    const ReportTable last = trend(previous);
    const int columns = table.columnCount();
    LedgerError error;
    ASSERT_TRUE(AddReportExtras(ReportKind::MonthlyTrend, {true, true, false}, current, &previous,
                                &last, MatchAccounts(current, previous), &table, &error));
    ASSERT_EQ(table.columnCount(), columns + 3);
    // 4月 … 3月, 合計, 前期, 増減, 増減率: 旅費 in July, 450 against 300.
    int travel = -1;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.cell(r, 1) == u"旅費") {
            travel = r;
        }
    }
    ASSERT_GE(travel, 0);
    EXPECT_EQ(table.cell(travel, 2 + 3), u"450");
    EXPECT_EQ(table.cell(travel, columns - 1), u"450");
    EXPECT_EQ(table.cell(travel, columns), u"300");
    EXPECT_EQ(table.cell(travel, columns + 1), u"150");
    EXPECT_EQ(table.cell(travel + 1, 0), SameMonthLabel());
    EXPECT_EQ(table.cell(travel + 1, 2 + 3), u"300");
    EXPECT_EQ(table.cell(travel + 1, columns - 1), u"300");
    // 会議費 has no row this year: its own row, marked, with last year's month under it.
    const std::string meeting = RowWith(table, 1, u"会議費（前期のみ）"_qs);
    EXPECT_NE(meeting, "");
}

}  // namespace
