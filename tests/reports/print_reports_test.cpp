#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "book/book.h"
#include "ledger/report_table.h"
#include "print_recording_device.h"
#include "reports/print/printed_reports.h"
#include "support/book_builder.h"

namespace {

using Kind = RecordingPageDevice::Kind;
using Op = RecordingPageDevice::Op;

using recorded::k5;
using recorded::kA;
using recorded::kRow;

Book SampleBook() {
    return test_support::BookBuilder()
        .company(QStringLiteral("株式会社見本"), QString(), QStringLiteral("令和6年度"))
        .placeholder()
        .book;
}

ReportTable Table(int columns, const std::vector<QStringList>& rows) {
    ReportTable table;
    for (int c = 0; c < columns; ++c) {
        table.addColumn(QString::number(c), ReportTable::Align::Left);
    }
    for (const QStringList& row : rows) {
        table.appendRow(row);
    }
    return table;
}

ReportTable Rows(int columns, int count, const QStringList& row) {
    return Table(columns, std::vector<QStringList>(size_t(count), row));
}

bool Near(float a, float b) {
    return std::abs(a - b) < 1e-3f;
}

// x positions of the vertical lines on `page` that run from y1 to y2.
std::vector<float> VerticalsBetween(const RecordingPageDevice& device, int page, float y1,
                                    float y2) {
    std::vector<float> xs;
    for (const Op& op : device.lines()) {
        if (op.page == page && Near(op.x1, op.x2) && Near(op.y1, y1) && Near(op.y2, y2)) {
            xs.push_back(op.x1);
        }
    }
    return xs;
}

// y positions of the horizontal lines from x0 to xlast on `page`.
std::vector<float> HorizontalsAcross(const RecordingPageDevice& device, int page, float x0,
                                     float xlast) {
    std::vector<float> ys;
    for (const Op& op : device.lines()) {
        if (op.page == page && Near(op.y1, op.y2) && Near(op.x1, x0) && Near(op.x2, xlast)) {
            ys.push_back(op.y1);
        }
    }
    return ys;
}

MATCHER_P(FloatsNear, expected, "") {
    if (arg.size() != expected.size()) {
        return false;
    }
    for (size_t i = 0; i < arg.size(); ++i) {
        if (!Near(arg[i], expected[i])) {
            return false;
        }
    }
    return true;
}

std::vector<float> Edges(std::initializer_list<float> widths) {
    std::vector<float> edges{10};
    for (float w : widths) {
        edges.push_back(edges.back() + w);
    }
    return edges;
}

int NewPageCount(const RecordingPageDevice& device) {
    return int(std::count_if(device.ops().begin(), device.ops().end(),
                             [](const Op& op) { return op.kind == Kind::NewPage; }));
}

TEST(PrintIncomeStatement, HeadEdgesBreaksAndClosingRules) {
    const Book book = SampleBook();
    ReportTable table = Rows(
        4, 9,
        {QStringLiteral("売上高"), QString(), QStringLiteral("1,000"), QStringLiteral("2,000")});
    table.setCaption(QStringLiteral("自 2024/04/01 至 2025/03/31"));
    // Rows at 22, 26.5, … 44.5 fit (44.5 + 4.5 + 1 = 50); the seventh row breaks.
    RecordingPageDevice device(50);
    ASSERT_TRUE(PrintIncomeStatement(device, book, table).ok);
    EXPECT_EQ(device.setupCalls(), 1);
    EXPECT_EQ(device.pageCount(), 2);
    EXPECT_EQ(NewPageCount(device), 1);
    EXPECT_EQ(device.ops().back().kind, Kind::EndDocument);

    const auto x = Edges({12 * kA, 11 * kA, 21 * k5, 21 * k5});
    // Head: title on the first row line, page number right-aligned, company
    // line after the rounded height, caption centred over 金額 .. 合計.
    const Op* title = device.findText(QStringLiteral("損"), 0);
    ASSERT_NE(title, nullptr);
    EXPECT_FLOAT_EQ(title->size, 16);
    const Op* pageNo = device.findText(QStringLiteral("1頁"), 0);
    ASSERT_NE(pageNo, nullptr);
    EXPECT_NEAR(pageNo->x1, x[4] - RecordingPageDevice::Width(QStringLiteral("1頁"), 11) - 0.99f,
                1e-3);
    const Op* company = device.findText(QStringLiteral("株式会社見本"), 0);
    ASSERT_NE(company, nullptr);
    EXPECT_NEAR(company->x1, 10.99f, 1e-3);
    EXPECT_NEAR(company->y1, 13 + (kRow - 4.18f) / 2, 1e-3);
    const Op* caption = device.findText(table.caption(), 0);
    ASSERT_NE(caption, nullptr);
    EXPECT_NEAR(caption->x1,
                x[2] + (x[4] - x[2]) / 2 - RecordingPageDevice::Width(table.caption(), 11) / 2,
                1e-3);
    EXPECT_NE(device.findText(QStringLiteral("2頁"), 1), nullptr);

    // Body: 項目 left with inset, 金額 and 合計 right with inset.
    const auto firstPage = device.textsOnPage(0);
    const auto item = std::find_if(firstPage.begin(), firstPage.end(), [](const Op& op) {
        return op.text == QStringLiteral("売上高");
    });
    ASSERT_NE(item, firstPage.end());
    EXPECT_NEAR(item->x1, 10.99f, 1e-3);
    EXPECT_NEAR(item->y1, 22 + (kRow - 4.18f) / 2, 1e-3);
    const Op* total = device.findText(QStringLiteral("2,000"), 0);
    ASSERT_NE(total, nullptr);
    EXPECT_NEAR(total->x1, x[4] - 0.99f - RecordingPageDevice::Width(QStringLiteral("2,000"), 11),
                1e-3);

    // A rule on top of every row and one closing the page; vertical rules at
    // every edge from the body top (22) down.
    EXPECT_THAT(HorizontalsAcross(device, 0, x[0], x[4]),
                FloatsNear(std::vector<float>{22, 26.5f, 31, 35.5f, 40, 44.5f, 49}));
    EXPECT_THAT(VerticalsBetween(device, 0, 22, 49), FloatsNear(x));
    EXPECT_THAT(HorizontalsAcross(device, 1, x[0], x[4]),
                FloatsNear(std::vector<float>{22, 26.5f, 31, 35.5f}));
    EXPECT_THAT(VerticalsBetween(device, 1, 22, 35.5f), FloatsNear(x));
    for (const Op& line : device.lines()) {
        EXPECT_EQ(line.style, 3);
        EXPECT_EQ(line.width, 5);
    }
}

TEST(PrintBalanceSheet, BreaksOneRowEarlierAndFramesHeadingsAtTheOuterEdges) {
    const Book book = SampleBook();
    std::vector<QStringList> rows{{QStringLiteral("資産の部")}};
    for (int i = 0; i < 8; ++i) {
        rows.push_back({QString(), QStringLiteral("流動資産"), QString(), QStringLiteral("現金"),
                        QStringLiteral("100"), QString()});
    }
    const ReportTable table = Table(6, rows);
    RecordingPageDevice device(50);
    ASSERT_TRUE(PrintBalanceSheet(device, book, table).ok);
    EXPECT_EQ(device.pageCount(), 2);

    const auto x = Edges({10 * kA, 10 * kA, 10 * kA, 18 * k5, 18 * k5});
    // Same height as the income statement, but the sixth row (y 44.5) breaks:
    // 44.5 + 2·4.5 + 1 > 50.
    EXPECT_THAT(HorizontalsAcross(device, 0, x[0], x[5]),
                FloatsNear(std::vector<float>{22, 26.5f, 31, 35.5f, 40, 44.5f}));
    // The heading: one centred text, rules only at x0 and x5.
    const Op* heading = device.findText(QStringLiteral("資産の部"), 0);
    ASSERT_NE(heading, nullptr);
    EXPECT_NEAR(heading->x1,
                x[0] + (x[5] - x[0]) / 2 - RecordingPageDevice::Width(heading->text, 11) / 2, 1e-3);
    EXPECT_THAT(VerticalsBetween(device, 0, 22, 26.5f), FloatsNear(std::vector<float>{x[0], x[5]}));
    // Items: a rule at every edge, row by row; none spanning the page.
    EXPECT_THAT(VerticalsBetween(device, 0, 26.5f, 31), FloatsNear(x));
    EXPECT_TRUE(VerticalsBetween(device, 0, 22, 44.5f).empty());
    const Op* item = device.findText(QStringLiteral("流動資産"), 0);
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->x1, 10.99f, 1e-3);
    const Op* amount = device.findText(QStringLiteral("100"), 0);
    ASSERT_NE(amount, nullptr);
    EXPECT_NEAR(amount->x1, x[4] - 0.99f - RecordingPageDevice::Width(QStringLiteral("100"), 11),
                1e-3);
    // The second page: four rows and its closing rule.
    EXPECT_THAT(HorizontalsAcross(device, 1, x[0], x[5]),
                FloatsNear(std::vector<float>{22, 26.5f, 31, 35.5f, 40}));
}

TEST(PrintJournal, HeadingRowBodyAndDates) {
    const Book book = SampleBook();
    const ReportTable table = Table(
        6, {{QStringLiteral("2024/04/01"), QStringLiteral("現金"), QStringLiteral("1,000"),
             QStringLiteral("売上高"), QStringLiteral("1,000"), QStringLiteral("店頭売上")},
            {QStringLiteral("2024/12/25"), QStringLiteral("旅費交通費"), QStringLiteral("500"),
             QStringLiteral("現金"), QStringLiteral("500"), QString()}});
    RecordingPageDevice device;
    ASSERT_TRUE(PrintJournal(device, book, table).ok);
    EXPECT_EQ(device.pageCount(), 1);

    const auto x = Edges({4 * k5, 4 * k5, 8 * kA, 15 * k5, 8 * kA, 15 * k5, 16 * kA});
    // Heading row at 17.5: no rule between month and day.
    std::vector<float> headingEdges{x[0]};
    headingEdges.insert(headingEdges.end(), x.begin() + 2, x.end());
    EXPECT_THAT(VerticalsBetween(device, 0, 17.5f, 22), FloatsNear(headingEdges));
    EXPECT_THAT(HorizontalsAcross(device, 0, x[0], x[7]),
                FloatsNear(std::vector<float>{17.5f, 22, 26.5f, 31}));
    EXPECT_THAT(VerticalsBetween(device, 0, 22, 31), FloatsNear(x));
    const Op* year = device.findText(QStringLiteral("令"), 0);
    ASSERT_NE(year, nullptr);
    // Too wide for month and day at 11 pt: one point smaller, centred at 10 pt.
    EXPECT_FLOAT_EQ(year->size, 10);
    EXPECT_NEAR(year->y1, 17.5f + (kRow - 3.8f) / 2, 1e-3);

    // Month and day without leading zeros, right-aligned in their columns.
    const auto texts = device.textsOnPage(0);
    auto at = [&](const QString& text, float y) {
        return std::find_if(texts.begin(), texts.end(), [&](const Op& op) {
            return op.text == text && Near(op.y1, y + (kRow - 4.18f) / 2);
        });
    };
    const auto month = at(QStringLiteral("4"), 22);
    ASSERT_NE(month, texts.end());
    EXPECT_NEAR(month->x1, x[1] - 0.99f - 1.98f, 1e-3);
    const auto day = at(QStringLiteral("1"), 22);
    ASSERT_NE(day, texts.end());
    EXPECT_NEAR(day->x1, x[2] - 0.99f - 1.98f, 1e-3);
    EXPECT_NE(at(QStringLiteral("12"), 26.5f), texts.end());
    EXPECT_NE(at(QStringLiteral("25"), 26.5f), texts.end());
    // Account names are spread over their cell; the description starts at the inset.
    const auto debit = at(QStringLiteral("現"), 22);
    ASSERT_NE(debit, texts.end());
    EXPECT_NEAR(debit->x1, x[2] + (8 * kA - 7.7f) / 3, 1e-3);
    const auto memo = at(QStringLiteral("店頭売上"), 22);
    ASSERT_NE(memo, texts.end());
    EXPECT_NEAR(memo->x1, x[6] + 0.99f, 1e-3);
}

TEST(PrintJournal, EmptyTableDrawsOnlyTheClosingRule) {
    RecordingPageDevice device;
    ASSERT_TRUE(PrintJournal(device, SampleBook(), Table(6, {})).ok);
    ASSERT_EQ(device.ops().size(), 2u);
    EXPECT_EQ(device.ops()[0].kind, Kind::Line);
    EXPECT_FLOAT_EQ(device.ops()[0].y1, 0);
    EXPECT_FLOAT_EQ(device.ops()[0].y2, 0);
    EXPECT_EQ(device.ops()[1].kind, Kind::EndDocument);
}

TEST(PrintJournal, UnreadableDateOrFailingDevicePrintsNothing) {
    const ReportTable table =
        Table(6, {{QStringLiteral("2024/04/01")}, {QStringLiteral("2024/13/01")}});
    RecordingPageDevice device;
    const PrintResult result = PrintJournal(device, SampleBook(), table);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(
        result.message,
        QStringLiteral("2行目の日付「2024/13/01」が読み取れないため、印刷できませんでした。"));
    EXPECT_TRUE(device.ops().empty());

    RecordingPageDevice broken;
    broken.failOnFirstDrawing();
    const PrintResult failed =
        PrintJournal(broken, SampleBook(), Table(6, {{QStringLiteral("2024/04/01")}}));
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QStringLiteral("device failed"));
}

TEST(PrintReports, TablesOfAnotherShapeDoNotCrash) {
    // The 印刷 button prints by the last request's kind whatever the table holds.
    const ReportTable narrow = Table(1, {{QStringLiteral("2024/04/01")}});
    RecordingPageDevice a, b, c;
    EXPECT_TRUE(PrintIncomeStatement(a, SampleBook(), narrow).ok);
    EXPECT_TRUE(PrintBalanceSheet(b, SampleBook(), narrow).ok);
    EXPECT_TRUE(PrintJournal(c, SampleBook(), narrow).ok);
}

}  // namespace
