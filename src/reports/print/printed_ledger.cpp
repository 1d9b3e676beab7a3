/*
 * Draws one account's ledger table row by row onto the device. The account lookup and the date
 * check come before any page set-up, so either can end the call with nothing drawn. After that a
 * single y position runs down the page: a row that no longer fits closes the page with its column
 * rules, and the heads are drawn again on a new one. The document is finished here unless the
 * ledger is part of a batch.
 */
#include "reports/print/printed_ledger.h"

#include "book/book.h"
#include "ledger/report_table.h"
#include "reports/print/page_device.h"
#include "reports/print/page_layout.h"

using printing::CheckDateColumn;
using printing::MonthAndDay;
using printing::MonthDay;
using printing::TableCell;

namespace {

// Month and period totals: no date, no counter account, no description.
bool IsTotalLine(const ReportTable& table, int r) {
    // Row 0 never counts as a total line, even when its first three cells are blank.
    return r != 0 && TableCell(table, r, 0).isEmpty() && TableCell(table, r, 1).isEmpty() &&
           TableCell(table, r, 2).isEmpty();
}

}  // namespace

PrintResult PrintLedger(PageDevice& device, const Book& book, const ReportTable& table,
                        const QString& accountName, bool withinBatch, const PrintNotice& notice) {
    const qsizetype accountIndex = book.findAccount(accountName);
    if (accountIndex < 0) {
        if (notice) {
            notice(QStringLiteral("勘定科目がありませんでした。"));
        }
        // The reason has already gone out through notice, so the result fails with an empty text.
        return PrintResult{false, QString()};
    }
    if (const std::optional<QString> bad = CheckDateColumn(table, true)) {
        return PrintResult::Failure(*bad);
    }
    const Account& account = book.accounts[size_t(accountIndex)];

    SetUpPage(device, 11, 5);
    const PageLayout l = MeasurePageLayout(device);
    const float printableHeight = device.printableHeight();
    float y = 0;
    float top = 0;
    // Local to the call, so the page count starts again with each ledger of a batch.
    int pageCounter = 0;
    const ColumnEdges x = MakeColumnEdges(
        l.x0, {4 * l.w5, 4 * l.w5, 8 * l.wA, 16 * l.wA, 12 * l.w5, 12 * l.w5, 12 * l.w5});
    const auto cell = [&](int c, const QString& text, CellAlign align) {
        DrawColumnText(device, l, x, c, y, text, align);
    };

    for (int r = 0; r < table.rowCount() && !device.failed(); ++r) {
        // A row needs its height plus 1 to spare. With rowH 5 and a printable height of 287, a row
        // at y 281 still fits (287), while one at 282 starts a new page.
        if (r == 0 || y + l.rowH + 1 > printableHeight) {
            if (r != 0) {
                // Every row has its bottom rule already.
                DrawVerticalRules(device, x, top, y);
                y = 0;
                device.newPage();
            }
            DrawPageHead(device, l, QStringLiteral("総勘定元帳"), x[7], &pageCounter, &y);
            y += 2 * l.rowH;
            DrawCellText(device, x[0], y, x[3] - x[0], l.rowH, book.company.companyName, 11,
                         CellAlign::Left, l.inset);
            cell(3, account.code, CellAlign::Right);
            DrawCellText(device, x[4], y, x[6] - x[4], l.rowH, account.name, 11, CellAlign::Spread,
                         0);
            y += l.rowH;
            DrawDatedHeadingRow(
                device, l, x, y, book.company.fiscalYear,
                {QStringLiteral("相手科目"), QStringLiteral("適用"), QStringLiteral("借方"),
                 QStringLiteral("貸方"), QStringLiteral("残高")});
            y += l.rowH;
            DrawHorizontalRule(device, x[0], x[7], y);
            // Column rules start below the heading row and are drawn only when the page closes.
            top = y;
        }
        const QString& date = TableCell(table, r, 0);
        if (!date.isEmpty()) {
            const MonthDay parts = MonthAndDay(date);
            cell(0, parts.month, CellAlign::Right);
            cell(1, parts.day, CellAlign::Right);
        }
        cell(2, TableCell(table, r, 1), CellAlign::Spread);
        cell(3, TableCell(table, r, 2), CellAlign::Left);
        cell(4, TableCell(table, r, 3), CellAlign::Right);
        cell(5, TableCell(table, r, 4), CellAlign::Right);
        cell(6, TableCell(table, r, 5), CellAlign::Right);
        DrawHorizontalRule(device, x[0], x[7], y + l.rowH);
        if (IsTotalLine(table, r)) {
            // A heavy rule over the debit and credit cells, and a second thin
            // rule above the bottom one: double rules under the totals.
            device.setLineStyle(PageDevice::Solid);
            device.setLineWidth(20);
            device.drawLine(x[4], y, x[6], y);
            // QtPageDevice dashes a line only at a width of one dot, so at width 5 this style
            // still gives a solid line there.
            device.setLineStyle(PageDevice::DashDot);
            device.setLineWidth(5);
            // With y 100 and rowH 5 the extra rule lies at 104.5, just above the bottom rule at
            // 105.
            const float yDouble = y + l.rowH - 0.5f;
            device.drawLine(x[4], yDouble, x[7], yDouble);
            device.drawLine(x[0], yDouble, x[2], yDouble);
        }
        y += l.rowH;
    }
    if (device.failed()) {
        return DeviceFailure(device);
    }
    DrawVerticalRules(device, x, top, y);
    // The document stays open and this function starts no page for row 0, so the batch's caller
    // must do both the page change and the finish.
    if (withinBatch) {
        return PrintResult{};
    }
    return FinishDocument(device);
}
