/*
 * Prints a 40-row table on pages 100 mm high and reads the recorder back to check that headings
 * repeat, rows keep their order and columns fill the width.
 */
#include <gtest/gtest.h>

#include "book/book.h"
#include "ledger/report_table.h"
#include "print_recording_device.h"
#include "reports/print/printed_table.h"

namespace {
using Kind = RecordingPageDevice::Kind;

TEST(PrintTable, BreaksPagesWithHeadingsAndFillsTheWidth) {
    Book book;
    book.company.companyName = QStringLiteral("株式会社見本");
    ReportTable table;
    table.addColumn(QStringLiteral("連番"), ReportTable::Align::Right, 1000);
    table.addColumn(QStringLiteral("内容"), ReportTable::Align::Left, 2000);
    table.addColumn(QStringLiteral("備考"), ReportTable::Align::Left, 1000);
    const int rows = 40;
    for (int r = 0; r < rows; ++r) {
        table.appendRow({QString::number(r + 1), QStringLiteral("行%1").arg(r + 1), QString()});
    }
    RecordingPageDevice device(100);
    ASSERT_TRUE(PrintTable(device, book, table, QStringLiteral("訂正・削除履歴")).ok);

    // Makes sure that the loops below really cross page breaks.
    ASSERT_GT(device.pageCount(), 2);
    for (int page = 0; page < device.pageCount(); ++page) {
        EXPECT_NE(device.findText(QStringLiteral("内容"), page), nullptr) << page;
        EXPECT_NE(device.findText(QStringLiteral("株式会社見本"), page), nullptr) << page;
    }
    // Every row once, in order, and nothing below the printable height.
    float lastY = -1;
    int lastPage = 0;
    for (int r = 0; r < rows; ++r) {
        // The whole text must match, so 行1 does not find 行10.
        const auto* op = device.findText(QStringLiteral("行%1").arg(r + 1));
        ASSERT_NE(op, nullptr) << r;
        // y starts over on a new page, so a row must be on a later page or lower than the one
        // before.
        EXPECT_TRUE(op->page > lastPage || op->y1 > lastY) << r;
        EXPECT_LT(op->y1, 100.0f);
        lastY = op->y1;
        lastPage = op->page;
    }
    // Columns share 190 mm by their widths: edges at 10, 57.5, 152.5, 200.
    std::vector<float> vertical;
    for (const auto& line : device.lines()) {
        if (line.page == 0 && line.x1 == line.x2) {
            vertical.push_back(line.x1);
        }
    }
    // Widths 1000, 2000 and 1000 take 47.5, 95 and 47.5 of the 190. These edges are exact in a
    // float, so plain equality works; it also requires one unbroken rule per edge.
    EXPECT_EQ(vertical, (std::vector<float>{10, 57.5f, 152.5f, 200}));
    EXPECT_EQ(device.ops().back().kind, Kind::EndDocument);
}
}  // namespace
