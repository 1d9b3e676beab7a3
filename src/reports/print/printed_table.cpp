/*
 * Prints a table of any shape by scaling its own column widths to a fixed page width. The edges
 * are worked out once; startPage and closePage then share y and top with the row loop, one drawing
 * the heads and the other the closing rules. A row that does not fit closes the page, resets y and
 * starts the next.
 */
#include "reports/print/printed_table.h"

#include "book/book.h"
#include "ledger/report_table.h"
#include "reports/print/page_device.h"
#include "reports/print/page_layout.h"

namespace {
constexpr float kTableWidth = 190;  // A4 less 10 mm on either side

// Left is also the result for a value outside the enum.
CellAlign AlignOf(ReportTable::Align a) {
    switch (a) {
        case ReportTable::Align::Right:
            return CellAlign::Right;
        case ReportTable::Align::Center:
            return CellAlign::Center;
        case ReportTable::Align::Left:
            break;
    }
    return CellAlign::Left;
}
}  // namespace

PrintResult PrintTable(PageDevice& device, const Book& book, const ReportTable& table,
                       const QString& title) {
    SetUpPage(device, 11, 5);
    const PageLayout l = MeasurePageLayout(device);
    const float printableHeight = device.printableHeight();
    const int n = table.columnCount();
    // Returns before anything is drawn and before the division by total, which would be 0 without
    // columns.
    if (n == 0) {
        return PrintResult::Failure(QStringLiteral("印刷する内容がありません。"));
    }
    float total = 0;
    for (const ReportTable::Column& c : table.columns()) {
        // A column without a positive width counts as 1000. The loop below must use the same rule
        // for the shares to add up to 190: widths 1000, 0 and 2000 total 4000 and give 47.5, 47.5
        // and 95 mm.
        total += float(c.widthTwips > 0 ? c.widthTwips : 1000);
    }
    ColumnEdges x{l.x0};
    for (const ReportTable::Column& c : table.columns()) {
        x.push_back(x.back() + kTableWidth * float(c.widthTwips > 0 ? c.widthTwips : 1000) / total);
    }
    const float xlast = x.back();
    int pageCounter = 0;
    float y = 0;
    float top = 0;
    const auto closePage = [&] {
        DrawHorizontalRule(device, x.front(), xlast, y);
        DrawVerticalRules(device, x, top, y);
    };
    const auto startPage = [&] {
        DrawPageHead(device, l, title, xlast, &pageCounter, &y);
        y += RoundedTextHeight(device) + l.rowH;
        DrawCellText(device, x.front(), y, xlast - x.front(), l.rowH, book.company.companyName, 11,
                     CellAlign::Left, l.inset);
        y += l.rowH;
        // Taken above the heading row, so the column rules run through the headers too.
        top = y;
        DrawHorizontalRule(device, x.front(), xlast, y);
        for (int c = 0; c < n; ++c) {
            DrawColumnText(device, l, x, c, y, table.columns()[size_t(c)].header,
                           CellAlign::Center);
        }
        y += l.rowH;
    };
    // Drawn outside the loop, so a table without rows still prints its heads.
    startPage();
    for (int r = 0; r < table.rowCount() && !device.failed(); ++r) {
        if (y + l.rowH + 1 > printableHeight) {
            closePage();
            y = 0;
            device.newPage();
            startPage();
        }
        // Rules the top of the row; closePage adds the bottom one.
        DrawHorizontalRule(device, x.front(), xlast, y);
        for (int c = 0; c < n; ++c) {
            DrawColumnText(device, l, x, c, y, table.cell(r, c),
                           AlignOf(table.columns()[size_t(c)].align));
        }
        y += l.rowH;
    }
    if (device.failed()) {
        return DeviceFailure(device);
    }
    closePage();
    return FinishDocument(device);
}
