#include "ledger/monthly_trend.h"

#include <gtest/gtest.h>

#include <map>

#include "book/amount_text.h"
#include "book_generator.h"
#include "ledger/fiscal_year.h"
#include "ledger/income_statement.h"
#include "ledger/ledger_test_support.h"
#include "ledger/report_request.h"

namespace {

using ledger_test::BookBuilder;
using Lines = std::vector<std::string>;

// The months of the year that holds the end date, for a December, a March and a
// 20th-of-February close; a 決算期 that does not read is said in the caption.
TEST(MonthlyTrend, MonthsOfTheFiscalYear) {
    struct Case {
        QString closingPeriod;
        QDate end;
        QString caption;
        Lines headers;
    };
    const Case cases[] = {
        {u"12月"_qs,
         QDate(2024, 7, 15),
         u"自2024/01/01至2024/12/31"_qs,
         {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"}},
        {u"3月期末"_qs,
         QDate(2024, 3, 31),
         u"自2023/04/01至2024/03/31"_qs,
         {"4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月", "1月", "2月", "3月"}},
        {u"3月期末"_qs,
         QDate(2024, 4, 1),
         u"自2024/04/01至2025/03/31"_qs,
         {"4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月", "1月", "2月", "3月"}},
        {u"2月20日"_qs,
         QDate(2024, 2, 21),
         u"自2024/02/21至2025/02/20"_qs,
         {"2/21～", "3/21～", "4/21～", "5/21～", "6/21～", "7/21～", "8/21～", "9/21～", "10/21～",
          "11/21～", "12/21～", "1/21～"}},
        {u"第5期"_qs,
         QDate(2024, 7, 15),
         u"自2024/01/01至2024/12/31　※決算期「第5期」から決算月を読み取れないため12月期末として作成しました"_qs,
         {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        BookBuilder b;
        b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
            .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs);
        b.book.company.closingPeriod = c.closingPeriod;
        // One sale on the year's first and one on its last day, one a day outside.
        const auto [first, last] = FiscalYearOf(ClosingPeriodOrDecember(c.closingPeriod), c.end);
        for (const QDate& d : {first.addDays(-1), first, last, last.addDays(1)}) {
            b.entry(d.toString(u"yyyy/MM/dd"_qs), u"現金"_qs, u"100"_qs, u"売上"_qs);
        }
        ReportTable table;
        LedgerError error;
        ASSERT_TRUE(BuildMonthlyTrend(b.book, ReportRequest::UpToDate, c.end, &table, &error));
        EXPECT_EQ(table.caption(), c.caption);
        Lines headers = ledger_test::Headers(table);
        ASSERT_EQ(headers.size(), 16u);
        EXPECT_EQ(Lines(headers.begin() + 2, headers.end() - 2), c.headers);
        EXPECT_EQ(headers[14], "決算整理");
        EXPECT_EQ(headers.back(), "合計");
        // The 売上 row: 100 in the first and the last month, 200 for the year.
        const QStringList& sales = table.row(1);
        EXPECT_EQ(sales[1], u"売上"_qs);
        EXPECT_EQ(sales[2], u"100"_qs);
        EXPECT_EQ(sales[13], u"100"_qs);
        EXPECT_EQ(sales[14], u"0"_qs);
        EXPECT_EQ(sales[15], u"200"_qs);
    }
}

// An income account's opening balance is in 合計 and in no month: its row says so.
TEST(MonthlyTrend, OpeningBalanceOfAnIncomeAccountIsLabelled) {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs, QString(), 1000)
        .account(u"雑収入"_qs, u"収益"_qs, u"営業外収益"_qs);
    b.book.company.closingPeriod = u"12月"_qs;
    b.entry(u"2024/03/01"_qs, u"現金"_qs, u"200"_qs, u"売上"_qs)
        .entry(u"2024/03/02"_qs, u"現金"_qs, u"30"_qs, u"雑収入"_qs);
    ReportTable table;
    LedgerError error;
    ASSERT_TRUE(BuildMonthlyTrend(b.book, ReportRequest::All, QDate(9999, 12, 31), &table, &error));
    const QStringList& sales = table.row(1);
    EXPECT_EQ(sales[1], u"売上"_qs);
    EXPECT_EQ(sales[0], u"※期首残高1,000を含む"_qs);
    EXPECT_EQ(sales[4], u"200"_qs);
    EXPECT_EQ(sales[MonthlyTrendLayout::kTotalColumn], u"1,200"_qs);
    bool sawOther = false;
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.row(r)[1] == u"雑収入"_qs) {
            EXPECT_EQ(table.row(r)[0], QString());  // no opening balance, no note
            sawOther = true;
        }
    }
    EXPECT_TRUE(sawOther);
}

// On a generated book the 合計 column holds the income statement's figures, and
// every row's months add up to it.
TEST(MonthlyTrend, TotalColumnIsTheIncomeStatement) {
    BookGeneratorOptions options;
    options.seed = 7;
    options.entries = 3000;
    options.accounts = 60;
    const Book book = GenerateBook(options);  // 3月期末, 2024/04/01 for a year
    ReportTable trend;
    LedgerError error;
    ASSERT_TRUE(BuildMonthlyTrend(book, ReportRequest::All, QDate(9999, 12, 31), &trend, &error));
    ASSERT_EQ(trend.caption(), u"自2024/04/01至2025/03/31"_qs);
    ReportTable statement;
    ASSERT_TRUE(BuildIncomeStatement(book, ReportRequest::Range, QDate(2024, 4, 1),
                                     QDate(2025, 3, 31), &statement, &error));

    const QStringList profitLines = {u"売上総利益"_qs, u"営業利益"_qs, u"経常利益"_qs,
                                     u"税引前当期純利益"_qs, u"当期純利益"_qs};
    std::map<QString, QString> expected;  // account or profit line → its figure
    for (int r = 0; r < statement.rowCount(); ++r) {
        const QStringList& row = statement.row(r);
        if (!row[1].isEmpty()) {
            expected[row[1]] = row[2];
        } else if (profitLines.contains(row[0])) {
            expected[u"#"_qs + row[0]] = row[3];
        }
    }
    std::map<QString, QString> found;
    for (int r = 0; r < trend.rowCount(); ++r) {
        const QStringList& row = trend.row(r);
        Currency sum;
        for (int m = MonthlyTrendLayout::kFirstMonthColumn; m < MonthlyTrendLayout::kTotalColumn;
             ++m) {
            sum += *ParseAmount(row[m]);
        }
        EXPECT_EQ(sum, *ParseAmount(row[MonthlyTrendLayout::kTotalColumn]))
            << row.join(u'|').toStdString();
        const QString key = row[1].isEmpty() ? u"#"_qs + row[0] : row[1];
        // The statement leaves out profit lines of 0; the trend writes them all.
        if (!row[1].isEmpty() || (profitLines.contains(row[0]) && !sum.isZero())) {
            found[key] = row[MonthlyTrendLayout::kTotalColumn];
        }
    }
    EXPECT_GT(expected.size(), 15u);
    EXPECT_EQ(found, expected);
}

}  // namespace
