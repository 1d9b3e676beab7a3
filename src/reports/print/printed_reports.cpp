#include "reports/print/printed_reports.h"

#include <algorithm>
#include <cmath>

#include "book/book.h"
#include "ledger/journal_listing_as_entered.h"
#include "ledger/report_table.h"
#include "reports/print/page_device.h"
#include "reports/print/page_layout.h"

using printing::CheckDateColumn;
using printing::MonthAndDay;
using printing::MonthDay;
using printing::TableCell;

namespace {

// What one document of a statement keeps while it is drawn.
struct PageState {
    PageLayout layout;
    float printableHeight = 0;
    // Upper edge of the next thing to draw; it goes back to 0 with each new page.
    float y = 0;
    // Where the column rules of the current page begin. It must be set after the heads are drawn,
    // and the balance sheet leaves it unused.
    float top = 0;
    int pageCounter = 0;
};

enum class Paper { Portrait, Landscape };

PageState StartDocument(PageDevice& device, Paper paper = Paper::Portrait) {
    SetUpPage(device, 11, 5);
    if (paper == Paper::Landscape) {
        device.setPaperA4Landscape();
    }
    PageState state;
    state.layout = MeasurePageLayout(device);
    state.printableHeight = device.printableHeight();
    return state;
}

// Before row r: whether it starts a page — the first row, or one after which
// fewer than `rows` rows fit. The full page is closed by closePage first.
template <class ClosePage>
bool StartsPage(PageDevice& device, PageState& s, int r, int rows, const ClosePage& closePage) {
    // With rowH 5, a printable height of 287 and y at 277, one row needs 283 and stays, while two
    // rows need 288 and force a new page. Row 0 skips the test and always starts a page.
    if (r != 0 && s.y + rows * s.layout.rowH + 1 <= s.printableHeight) {
        return false;
    }
    if (r != 0) {
        // Must run before y is reset, since the closing rules are drawn at the y where the last
        // row ended.
        closePage();
        s.y = 0;
        // A cancelled print makes failed() true here on QtPageDevice. The heads and the row that
        // follow are then ignored by the device, and the caller's loop stops at its next test.
        device.newPage();
    }
    return true;
}

// Company line and caption under the page head of the two statements.
void DrawStatementHead(PageDevice& device, PageState& s, const Book& book, const ReportTable& table,
                       float xCompanyEnd, float xlast) {
    const PageLayout& l = s.layout;
    // Adds to the y left by the page head, so DrawPageHead has to come first.
    s.y += RoundedTextHeight(device) + l.rowH;
    DrawCellText(device, l.x0, s.y, xCompanyEnd - l.x0, l.rowH, book.company.companyName, 11,
                 CellAlign::Left, l.inset);
    DrawCellText(device, xCompanyEnd, s.y, xlast - xCompanyEnd, l.rowH, table.caption(), 11,
                 CellAlign::Center, 0);
    // One row for the company line and one left blank beneath it.
    s.y += l.rowH + l.rowH;
}

}  // namespace

PrintResult PrintIncomeStatement(PageDevice& device, const Book& book, const ReportTable& table) {
    PageState s = StartDocument(device);
    const PageLayout& l = s.layout;
    const ColumnEdges x = MakeColumnEdges(l.x0, {12 * l.wA, 11 * l.wA, 21 * l.w5, 21 * l.w5});
    // Captures the state by reference, so the same lambda closes any page at whatever y it has
    // reached.
    const auto closePage = [&] {
        DrawHorizontalRule(device, x[0], x[4], s.y);
        DrawVerticalRules(device, x, s.top, s.y);
    };

    for (int r = 0; r < table.rowCount() && !device.failed(); ++r) {
        if (StartsPage(device, s, r, 1, closePage)) {
            DrawPageHead(device, l, QStringLiteral("損益計算書"), x[4], &s.pageCounter, &s.y);
            // The company name takes the two label columns, and the caption is centred over the
            // two amount columns.
            DrawStatementHead(device, s, book, table, x[2], x[4]);
            s.top = s.y;
        }
        DrawCellText(device, x[0], s.y, x[1] - x[0], l.rowH, TableCell(table, r, 0), 11,
                     CellAlign::Left, l.inset);
        DrawCellText(device, x[1], s.y, x[2] - x[1], l.rowH, TableCell(table, r, 1), 11,
                     CellAlign::Left, l.inset);
        DrawCellText(device, x[2], s.y, x[3] - x[2], l.rowH, TableCell(table, r, 2), 11,
                     CellAlign::Right, l.inset);
        DrawCellText(device, x[3], s.y, x[4] - x[3], l.rowH, TableCell(table, r, 3), 11,
                     CellAlign::Right, l.inset);
        // The rule lies above the row, so the bottom edge of a page's last row comes from
        // closePage.
        DrawHorizontalRule(device, x[0], x[4], s.y);
        s.y += l.rowH;
    }
    if (device.failed()) {
        return DeviceFailure(device);
    }
    closePage();
    return FinishDocument(device);
}

// Table column 0 holds a heading or is blank. A heading takes the full width of its row and hides
// the other cells; a blank one means that columns 1 to 5 are drawn as an item. Since the inner
// column rules must not cross a heading, verticals are drawn per row and closing a page needs only
// the bottom rule.
PrintResult PrintBalanceSheet(PageDevice& device, const Book& book, const ReportTable& table) {
    PageState s = StartDocument(device);
    const PageLayout& l = s.layout;
    const ColumnEdges x =
        MakeColumnEdges(l.x0, {10 * l.wA, 10 * l.wA, 10 * l.wA, 18 * l.w5, 18 * l.w5});

    // Asking for two rows applies to items as well as headings, so even the table's last row moves
    // to a new page when only one row would fit.
    for (int r = 0; r < table.rowCount() && !device.failed(); ++r) {
        // A heading row may be followed by its first item: break a row early.
        if (StartsPage(device, s, r, 2, [&] { DrawHorizontalRule(device, x[0], x[5], s.y); })) {
            DrawPageHead(device, l, QStringLiteral("貸借対照表"), x[5], &s.pageCounter, &s.y);
            DrawStatementHead(device, s, book, table, x[3], x[5]);
        }
        const QString& heading = TableCell(table, r, 0);
        if (!heading.isEmpty()) {
            DrawCellText(device, x[0], s.y, x[5] - x[0], l.rowH, heading, 11, CellAlign::Center, 0);
            DrawVerticalRule(device, x[0], s.y, s.y + l.rowH);
            DrawVerticalRule(device, x[5], s.y, s.y + l.rowH);
        } else {
            static constexpr CellAlign kAligns[] = {CellAlign::Left, CellAlign::Left,
                                                    CellAlign::Left, CellAlign::Right,
                                                    CellAlign::Right};
            for (int c = 0; c < 5; ++c) {
                // Table columns are shifted by one against the drawn ones: drawn column 3, the
                // first right-aligned amount, shows table column 4.
                DrawCellText(device, x[size_t(c)], s.y, x[size_t(c) + 1] - x[size_t(c)], l.rowH,
                             TableCell(table, r, c + 1), 11, kAligns[c], l.inset);
            }
            DrawVerticalRules(device, x, s.y, s.y + l.rowH);
        }
        DrawHorizontalRule(device, x[0], x[5], s.y);
        s.y += l.rowH;
    }
    if (device.failed()) {
        return DeviceFailure(device);
    }
    DrawHorizontalRule(device, x[0], x[5], s.y);
    return FinishDocument(device);
}

PrintResult PrintJournal(PageDevice& device, const Book& book, const ReportTable& table) {
    if (const std::optional<QString> bad = CheckDateColumn(table, false)) {
        return PrintResult::Failure(*bad);
    }
    // A listing with 伝票番号 prints them in a column of their own, after the
    // date; the 適用 gives it the room, so the table keeps its width (a long
    // 適用 is drawn smaller). Rows of one voucher are one block: its date and
    // number on its first line on the page, no rule between its lines, and the
    // note of a voucher shown as its rows on a line under them, in its 適用.
    const int numberColumn = ListingColumnNamed(table, QStringLiteral("伝票番号"));
    const int noteColumn = ListingColumnNamed(table, QStringLiteral("注記"));
    const bool numbered = numberColumn >= 0;
    PageState s = StartDocument(device);
    const PageLayout& l = s.layout;
    const ColumnEdges x =
        numbered ? MakeColumnEdges(l.x0, {4 * l.w5, 4 * l.w5, 6 * l.w5, 8 * l.wA, 15 * l.w5,
                                          8 * l.wA, 15 * l.w5, 16 * l.wA - 6 * l.w5})
                 : MakeColumnEdges(l.x0, {4 * l.w5, 4 * l.w5, 8 * l.wA, 15 * l.w5, 8 * l.wA,
                                          15 * l.w5, 16 * l.wA});
    const size_t last = x.size() - 1;
    const int first = numbered ? 3 : 2;  // the 借方 column on paper
    const auto closePage = [&] {
        DrawHorizontalRule(device, x[0], x[last], s.y);
        DrawVerticalRules(device, x, s.top, s.y);
    };
    const auto cell = [&](int c, const QString& text, CellAlign align) {
        DrawColumnText(device, l, x, c, s.y, text, align);
    };
    const auto numberOf = [&](int r) {
        return numbered ? TableCell(table, r, numberColumn) : QString();
    };
    const auto sameVoucher = [&](int r, int other) {
        return numbered && other >= 0 && other < table.rowCount() && !numberOf(r).isEmpty() &&
               numberOf(r) == numberOf(other);
    };
    const auto noteOf = [&](int r) {
        return noteColumn >= 0 ? TableCell(table, r, noteColumn) : QString();
    };

    bool pageStart = false;
    for (int r = 0; r < table.rowCount() && !device.failed(); ++r) {
        const QString note = sameVoucher(r, r + 1) ? QString() : noteOf(r);
        if (StartsPage(device, s, r, note.isEmpty() ? 1 : 2, closePage)) {
            DrawPageHead(device, l, QStringLiteral("仕訳帳"), x[last], &s.pageCounter, &s.y);
            s.y += RoundedTextHeight(device) + l.rowH;
            DrawCellText(device, x[0], s.y, x[last] - x[0], l.rowH, book.company.companyName, 11,
                         CellAlign::Left, l.inset);
            s.y += l.rowH;
            if (numbered) {
                DrawDatedHeadingRow(
                    device, l, x, s.y, book.company.fiscalYear,
                    {QStringLiteral("伝票番号"), QStringLiteral("借方"), QStringLiteral("借方金額"),
                     QStringLiteral("貸方"), QStringLiteral("貸方金額"), QStringLiteral("適用")});
            } else {
                DrawDatedHeadingRow(
                    device, l, x, s.y, book.company.fiscalYear,
                    {QStringLiteral("借方"), QStringLiteral("借方金額"), QStringLiteral("貸方"),
                     QStringLiteral("貸方金額"), QStringLiteral("適用")});
            }
            s.y += l.rowH;
            s.top = s.y;
            pageStart = true;
        }
        const bool continues = sameVoucher(r, r - 1) && !pageStart;
        pageStart = false;
        if (!continues) {
            const MonthDay date = MonthAndDay(TableCell(table, r, 0));
            cell(0, date.month, CellAlign::Right);
            cell(1, date.day, CellAlign::Right);
            if (numbered) {
                cell(2, numberOf(r), CellAlign::Right);
            }
            DrawHorizontalRule(device, x[0], x[last], s.y);
        }
        cell(first, TableCell(table, r, 1), CellAlign::Spread);
        cell(first + 1, TableCell(table, r, 2), CellAlign::Right);
        cell(first + 2, TableCell(table, r, 3), CellAlign::Spread);
        cell(first + 3, TableCell(table, r, 4), CellAlign::Right);
        cell(first + 4, TableCell(table, r, 5), CellAlign::Left);
        s.y += l.rowH;
        if (!note.isEmpty()) {
            cell(first + 4, QStringLiteral("※") + note, CellAlign::Left);
            s.y += l.rowH;
        }
    }
    if (device.failed()) {
        return DeviceFailure(device);
    }
    closePage();
    return FinishDocument(device);
}

namespace {

// The column captions of a table's heading row at y, spread over their cells,
// framed by the row's top rule and a rule at every edge.
void DrawCaptionRow(PageDevice& device, const PageLayout& l, const ColumnEdges& x, float y,
                    const ReportTable& table, float fontSize) {
    for (size_t c = 0; c + 1 < x.size(); ++c) {
        // There may be more edges than table columns; a cell without a column gets an empty
        // caption.
        const QString caption = c < table.columns().size() ? table.columns()[c].header : QString();
        DrawCellText(device, x[c], y, x[c + 1] - x[c], l.rowH, caption, fontSize, CellAlign::Spread,
                     0);
    }
    DrawHorizontalRule(device, x.front(), x.back(), y);
    DrawVerticalRules(device, x, y, y + l.rowH);
}

// A table of labels then amounts: the first `labels` columns left, the rest
// right, each page with the head, the company line and caption and the
// heading row; rows broken by the remaining height.
PrintResult PrintAmountTable(PageDevice& device, const Book& book, const ReportTable& table,
                             const QString& title, const ColumnEdges& x, PageState& s, int labels,
                             float fontSize) {
    const PageLayout& l = s.layout;
    const auto closePage = [&] {
        DrawHorizontalRule(device, x.front(), x.back(), s.y);
        DrawVerticalRules(device, x, s.top, s.y);
    };
    // The count comes from the edges, not from the table: seven edges mean six columns, so the
    // caller's widths must match the table's columns.
    const int columns = int(x.size()) - 1;
    for (int r = 0; r < table.rowCount() && !device.failed(); ++r) {
        if (StartsPage(device, s, r, 1, closePage)) {
            DrawPageHead(device, l, title, x.back(), &s.pageCounter, &s.y);
            // The edge after the last label column splits the line: company name over the labels,
            // caption centred over the amounts.
            DrawStatementHead(device, s, book, table, x[size_t(labels)], x.back());
            DrawCaptionRow(device, l, x, s.y, table, fontSize);
            s.y += l.rowH;
            // The caption row has drawn its own verticals, so the page's column rules start
            // beneath it.
            s.top = s.y;
        }
        for (int c = 0; c < columns; ++c) {
            DrawCellText(device, x[size_t(c)], s.y, x[size_t(c) + 1] - x[size_t(c)], l.rowH,
                         TableCell(table, r, c), fontSize,
                         c < labels ? CellAlign::Left : CellAlign::Right, l.inset);
        }
        DrawHorizontalRule(device, x.front(), x.back(), s.y);
        s.y += l.rowH;
    }
    if (device.failed()) {
        return DeviceFailure(device);
    }
    // Closes the last page; earlier ones were closed by StartsPage.
    closePage();
    return FinishDocument(device);
}

}  // namespace

// Two label columns and four equal amount columns, printed at 11 points.
PrintResult PrintTrialBalance(PageDevice& device, const Book& book, const ReportTable& table) {
    PageState s = StartDocument(device);
    const PageLayout& l = s.layout;
    const float amount = 15 * l.w5;
    const ColumnEdges x =
        MakeColumnEdges(l.x0, {9 * l.wA, 8 * l.wA, amount, amount, amount, amount});
    return PrintAmountTable(device, book, table, QStringLiteral("合計残高試算表"), x, s, 2, 11);
}

PrintResult PrintMonthlyTrend(PageDevice& device, const Book& book, const ReportTable& table) {
    PageState s = StartDocument(device, Paper::Landscape);
    const PageLayout& l = s.layout;
    // Twelve months, 決算整理 and the year's total beside the labels: the
    // amounts at 8 points keep all fourteen columns on one landscape page.
    const float amount = 8.f * l.w5;
    const ColumnEdges x = MakeColumnEdges(
        l.x0, {6 * l.wA, 5 * l.wA, amount, amount, amount, amount, amount, amount, amount, amount,
               amount, amount, amount, amount, amount, 9.5f * l.w5});
    return PrintAmountTable(device, book, table, QStringLiteral("月次推移表"), x, s, 2, 8);
}

PrintResult PrintTaxTable(PageDevice& device, const Book& book, const ReportTable& table,
                          const QString& title) {
    PageState s = StartDocument(device, Paper::Landscape);
    const PageLayout& l = s.layout;
    // The leading text columns (勘定科目, 区分, 税区分) by their share of the
    // screen's widths; counts and amounts right; a trailing 確認 as wide as a text.
    std::vector<float> widths;
    int labels = 0;
    for (const ReportTable::Column& column : table.columns()) {
        const bool text = column.align == ReportTable::Align::Left;
        if (text && int(widths.size()) == labels) {
            ++labels;
        }
        widths.push_back(text ? float(column.widthTwips) / 360.0f * l.wA : 13 * l.w5);
    }
    ColumnEdges x{l.x0};
    for (const float w : widths) {
        x.push_back(x.back() + w);
    }
    return PrintAmountTable(device, book, table, title, x, s, labels, 9);
}

PrintResult PrintTaxReturn(PageDevice& device, const Book& book, const ReportTable& table,
                           const QString& title) {
    PageState s = StartDocument(device);
    const PageLayout& l = s.layout;
    // 番号, then 項目 wide enough for the longest line's name, then 金額.
    const ColumnEdges x = MakeColumnEdges(l.x0, {3 * l.wA, 28 * l.wA, 15 * l.w5});
    return PrintAmountTable(device, book, table, title, x, s, 2, 10);
}

PrintResult PrintWithAddedColumns(PageDevice& device, const Book& book, const ReportTable& table,
                                  const QString& title) {
    PageState s = StartDocument(device, Paper::Landscape);
    const PageLayout& l = s.layout;
    int labels = 0;
    while (labels < table.columnCount() &&
           table.columns()[size_t(labels)].align == ReportTable::Align::Left) {
        ++labels;
    }
    // Texts by their share of the screen's widths, amounts as the statements
    // print them, percentages narrower.
    std::vector<float> widths;
    float total = 0;
    for (const ReportTable::Column& column : table.columns()) {
        float w = 0;
        if (column.align == ReportTable::Align::Left) {
            w = column.widthTwips > 0 ? float(column.widthTwips) / 360.0f * l.wA : 9 * l.wA;
        } else {
            w = column.header.endsWith(u"比") || column.header.endsWith(u"率") ? 8 * l.w5
                                                                               : 15 * l.w5;
        }
        widths.push_back(w);
        total += w;
    }
    // A4 landscape is 297 mm wide; the table keeps the same margin on the right.
    const float room = 297.0f - 2 * l.x0;
    const float scale = total > room ? room / total : 1.0f;
    ColumnEdges x{l.x0};
    for (const float w : widths) {
        x.push_back(x.back() + w * scale);
    }
    const float fontSize = std::max(6.0f, std::floor(11.0f * scale));
    return PrintAmountTable(device, book, table, title, x, s, labels, fontSize);
}
