#include "ledger/closing_entries.h"

#include <gtest/gtest.h>

#include "ledger/ledger_test_support.h"
#include "ledger/monthly_trend.h"
#include "ledger/report_catalogue.h"

namespace {

using ledger_test::BookBuilder;
using ledger_test::Rows;
using Lines = std::vector<std::string>;

// A shop's year to December: the year-end adjustments (depreciation and the
// closing stock, both on 12/31) are marked, December's own business is not.
Book ShopWithAdjustments() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 50000)
        .account(u"商品"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"備品"_qs, u"資産"_qs, u"固定資産"_qs, u"有形固定資産"_qs, 200000)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 250000)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"仕入"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"減価償却費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    b.book.company.closingPeriod = u"12月"_qs;
    b.entry(u"2024/11/10"_qs, u"現金"_qs, u"100,000"_qs, u"売上"_qs)
        .entry(u"2024/12/05"_qs, u"現金"_qs, u"60,000"_qs, u"売上"_qs)
        .entry(u"2024/12/10"_qs, u"仕入"_qs, u"20,000"_qs, u"現金"_qs)
        .entry(u"2024/12/31"_qs, u"減価償却費"_qs, u"30,000"_qs, u"備品"_qs, u"整理"_qs)
        .entry(u"2024/12/31"_qs, u"商品"_qs, u"8,000"_qs, u"仕入"_qs, u"整理"_qs);
    for (qsizetype i = 0; i < qsizetype(b.book.journal.size()); ++i) {
        b.book.journal.setClosing(i, b.book.journal.description(i) == u"整理"_qs);
    }
    return b.book;
}

// The cells of the first row with `label` among its label cells (the
// balance sheet indents its labels over four columns).
QStringList RowOf(const ReportTable& table, const QString& label) {
    for (int r = 0; r < table.rowCount(); ++r) {
        const QStringList& cells = table.row(r);
        for (int c = 0; c < 4 && c < cells.size(); ++c) {
            if (cells[c] == label) {
                return cells;
            }
        }
    }
    ADD_FAILURE() << "no row " << label.toStdString();
    return {};
}

ReportTable Report(const Book& book, ReportKind kind, bool withoutClosing) {
    ReportRequest request;
    request.kind = kind;
    request.periodKind = ReportRequest::All;
    request.startDate = QDate(1900, 1, 1);
    request.endDate = QDate(9999, 12, 31);
    request.withoutClosing = withoutClosing ? 1 : 0;
    ReportTable table;
    LedgerError error;
    EXPECT_TRUE(ComputeReport(book, request, &table, ReportNotices{}, &error))
        << error.message().toStdString();
    return table;
}

// December shows its own business; the adjustments stand in 決算整理, and
// the year's 合計 is the income statement with them.
TEST(ClosingEntries, TheTrendShowsAdjustmentsApartAndKeepsTheYear) {
    const Book book = ShopWithAdjustments();
    const ReportTable trend = Report(book, ReportKind::MonthlyTrend, false);
    constexpr int kDec = MonthlyTrendLayout::kFirstMonthColumn + 11;
    constexpr int kNov = kDec - 1;
    constexpr int kClosing = MonthlyTrendLayout::kClosingColumn;
    constexpr int kTotal = MonthlyTrendLayout::kTotalColumn;
    EXPECT_EQ(trend.columns()[size_t(kClosing)].header, u"決算整理"_qs);
    struct Case {
        const char16_t* row;
        const char16_t *november, *december, *closing, *total;
    };
    const Case cases[] = {
        {u"売上", u"100,000", u"60,000", u"0", u"160,000"},
        {u"仕入", u"0", u"20,000", u"-8,000", u"12,000"},
        {u"減価償却費", u"0", u"0", u"30,000", u"30,000"},
        {u"売上総利益", u"100,000", u"40,000", u"8,000", u"148,000"},
        {u"当期純利益", u"100,000", u"40,000", u"-22,000", u"118,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.row).toStdString());
        const QStringList cells = RowOf(trend, QString::fromUtf16(c.row));
        ASSERT_EQ(cells.size(), kTotal + 1);
        EXPECT_EQ(cells[kNov], QString::fromUtf16(c.november));
        EXPECT_EQ(cells[kDec], QString::fromUtf16(c.december));
        EXPECT_EQ(cells[kClosing], QString::fromUtf16(c.closing));
        EXPECT_EQ(cells[kTotal], QString::fromUtf16(c.total));
    }
    // The chart's months are the business alone; it says that 決算整理 is apart.
    TrendSeries series;
    ASSERT_TRUE(ReadTrendSeries(trend, &series));
    EXPECT_TRUE(series.closing);
    EXPECT_EQ(series.profit[11], *Currency::FromUnits(40000));
}

// The same book's statements with and without the adjustments, hand-checked:
// without them 仕入 is 20,000 and nothing is depreciated; the balance sheet
// still balances, and the caption says what was left out.
TEST(ClosingEntries, StatementsWithAndWithoutAdjustments) {
    const Book book = ShopWithAdjustments();
    struct Case {
        ReportKind kind;
        const char16_t* row;
        int column;
        const char16_t *with, *without;
    };
    const Case cases[] = {
        {ReportKind::IncomeStatement, u"仕入", 2, u"12,000", u"20,000"},
        {ReportKind::IncomeStatement, u"当期純利益", 3, u"118,000", u"140,000"},
        {ReportKind::BalanceSheet, u"現金", 4, u"190,000", u"190,000"},
        {ReportKind::BalanceSheet, u"備品", 4, u"170,000", u"200,000"},
        {ReportKind::BalanceSheet, u"資産合計", 5, u"368,000", u"390,000"},
        {ReportKind::BalanceSheet, u"当期純利益", 4, u"118,000", u"140,000"},
        {ReportKind::BalanceSheet, u"負債および資本合計", 5, u"368,000", u"390,000"},
        {ReportKind::TrialBalance, u"仕入", 5, u"12,000", u"20,000"},
        {ReportKind::TrialBalance, u"資産合計", 5, u"368,000", u"390,000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.row).toStdString());
        const ReportTable with = Report(book, c.kind, false);
        const ReportTable without = Report(book, c.kind, true);
        EXPECT_EQ(RowOf(with, QString::fromUtf16(c.row)).value(c.column),
                  QString::fromUtf16(c.with))
            << testing::PrintToString(Rows(with));
        EXPECT_EQ(RowOf(without, QString::fromUtf16(c.row)).value(c.column),
                  QString::fromUtf16(c.without))
            << testing::PrintToString(Rows(without));
        EXPECT_FALSE(with.caption().contains(WithoutClosingNote()));
        EXPECT_TRUE(without.caption().endsWith(WithoutClosingNote()))
            << without.caption().toStdString();
    }
    // Reports that show each entry are not changed by the option.
    EXPECT_EQ(Rows(Report(book, ReportKind::Journal, true)),
              Rows(Report(book, ReportKind::Journal, false)));
}

// Left out, the adjustments post nothing but keep their dates: a period
// that reaches to the book's last day (すべて) is the same period without them.
TEST(ClosingEntries, LeftOutTheyPostNothingAndThePeriodStays) {
    Book book = ShopWithAdjustments();
    book.journal.setClosing(0, true);  // the first row too: the start stays as well
    const Book kept = WithoutClosingEntries(book);
    ASSERT_EQ(kept.journal.size(), book.journal.size());
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        const bool marked = book.journal.closing(i);
        EXPECT_EQ(kept.journal.date(i), book.journal.date(i));
        EXPECT_EQ(kept.journal.debitAmount(i), marked ? u"0"_qs : book.journal.debitAmount(i));
        EXPECT_EQ(kept.journal.creditAmount(i), marked ? u"0"_qs : book.journal.creditAmount(i));
    }
    EXPECT_EQ(
        Report(book, ReportKind::IncomeStatement, true).caption(),
        Report(book, ReportKind::IncomeStatement, false).caption() + u'　' + WithoutClosingNote());
}

}  // namespace
