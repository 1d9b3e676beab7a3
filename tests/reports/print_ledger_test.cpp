/*
 * Prints ledgers onto the recording device and checks the lines and texts that come out by
 * position, page, pen style and width. LedgerBook supplies the company and the account codes,
 * LedgerTable turns string rows into a six-column table, and X gives the column edges expected on
 * the page. Heights grow by kRow from the start of the body, so a row's place follows from its
 * index. The device counts pages from 0, while the printed page numbers start at 1.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "book/book.h"
#include "ledger/report_table.h"
#include "print_recording_device.h"
#include "reports/print/printed_ledger.h"

namespace {

using Kind = RecordingPageDevice::Kind;
using Op = RecordingPageDevice::Op;

using recorded::k5;
using recorded::kA;
using recorded::kRow;
constexpr float kBody = 22.5f;  // top of the first body row

// The left edges of the seven printed columns plus the right edge of the last. There is one column
// more than in the table because the date is split into month and day. The list is built on first
// use and then shared.
const std::vector<float>& X() {
    static const std::vector<float> x = [] {
        std::vector<float> e{10};
        for (float w : {4 * k5, 4 * k5, 8 * kA, 16 * kA, 12 * k5, 12 * k5, 12 * k5}) {
            e.push_back(e.back() + w);
        }
        return e;
    }();
    return x;
}

Book LedgerBook() {
    Book book;
    book.company.companyName = QStringLiteral("株式会社見本");
    book.company.fiscalYear = QStringLiteral("2024年度");
    book.accounts = {
        Account{QStringLiteral("現金"), QStringLiteral("資産"), {}, {}, QStringLiteral("101"), {}},
        Account{
            QStringLiteral("売上高"), QStringLiteral("収益"), {}, {}, QStringLiteral("801"), {}}};
    return book;
}

ReportTable LedgerTable(const std::vector<QStringList>& rows) {
    ReportTable table;
    for (const char* header : {"日付", "相手科目", "適用", "借方", "貸方", "残高"}) {
        table.addColumn(QString::fromUtf8(header), ReportTable::Align::Left);
    }
    for (const QStringList& row : rows) {
        table.appendRow(row);
    }
    return table;
}

// A ledger crossing from April to May: opening balance, one entry, carry-over, total line and
// balance brought forward. Row 3 is the total line, with its first three cells empty.
const std::vector<QStringList> kMonthChange{
    {QString(), QString(), QStringLiteral("期首繰越"), QStringLiteral("1,000"), QString(),
     QStringLiteral("1,000")},
    {QStringLiteral("2024/04/10"), QStringLiteral("売上高"), QStringLiteral("入金"),
     QStringLiteral("500"), QString(), QStringLiteral("1,500")},
    {QStringLiteral("2024/04/30"), QString(), QStringLiteral("次月繰越"), QString(),
     QStringLiteral("1,500"), QString()},
    {QString(), QString(), QString(), QStringLiteral("1,500"), QStringLiteral("1,500"), QString()},
    {QStringLiteral("2024/05/01"), QString(), QStringLiteral("前月繰越"), QStringLiteral("1,500"),
     QString(), QStringLiteral("1,500")},
};

// Edges are running sums of floats, so positions are compared within a thousandth of a millimetre.
bool Near(float a, float b) {
    return std::abs(a - b) < 1e-3f;
}

// Looks for a recorded line with these end points and this pen. The ends are not swapped, so a
// line drawn the other way round does not match.
bool HasLine(const RecordingPageDevice& d, float x1, float y1, float x2, float y2, int style,
             int width, int page = 0) {
    const auto lines = d.lines();
    return std::any_of(lines.begin(), lines.end(), [&](const Op& op) {
        return op.page == page && Near(op.x1, x1) && Near(op.y1, y1) && Near(op.x2, x2) &&
               Near(op.y2, y2) && op.style == style && op.width == width;
    });
}

TEST(PrintLedger, HeadAccountLineAndColumnHeadings) {
    const Book book = LedgerBook();
    RecordingPageDevice device;
    ASSERT_TRUE(
        PrintLedger(device, book, LedgerTable(kMonthChange), QStringLiteral("現金"), false, {}).ok);
    const auto& x = X();
    EXPECT_EQ(device.pageCount(), 1);
    EXPECT_EQ(device.ops().back().kind, Kind::EndDocument);
    // Text is centred in its row: 11 pt is 4.18 mm high, which leaves (4.5 − 4.18) / 2 = 0.16 mm
    // above it.
    const float textDy = (kRow - 4.18f) / 2;

    const Op* title = device.findText(QStringLiteral("総"));
    ASSERT_NE(title, nullptr);
    // At 16 pt the title is 6.08 mm high, more than a row, so it starts 0.79 mm above its row.
    EXPECT_NEAR(title->y1, 4.5f + (kRow - 0.38f * 16) / 2, 1e-3);
    // Account line two rows under the title: company, code right-aligned, name spread.
    const Op* company = device.findText(QStringLiteral("株式会社見本"));
    ASSERT_NE(company, nullptr);
    EXPECT_NEAR(company->y1, 13.5f + textDy, 1e-3);
    const Op* code = device.findText(QStringLiteral("101"));
    ASSERT_NE(code, nullptr);
    EXPECT_NEAR(code->x1, x[4] - 0.99f - 3 * k5, 1e-3);
    const Op* name = device.findText(QStringLiteral("現"));
    ASSERT_NE(name, nullptr);
    // The name is spread over the debit and credit columns together: two characters leave three
    // gaps, and the first starts one gap in.
    EXPECT_NEAR(name->x1, x[4] + (x[6] - x[4] - 2 * kA) / 3, 1e-3);
    EXPECT_NEAR(name->y1, 13.5f + textDy, 1e-3);

    // Headings at 18, framed above and below, no rule between month and day.
    EXPECT_TRUE(HasLine(device, x[0], 18, x[7], 18, 3, 5));
    EXPECT_TRUE(HasLine(device, x[0], kBody, x[7], kBody, 3, 5));
    EXPECT_TRUE(HasLine(device, x[0], 18, x[0], kBody, 3, 5));
    EXPECT_FALSE(HasLine(device, x[1], 18, x[1], kBody, 3, 5));
    for (size_t i = 2; i < 8; ++i) {
        EXPECT_TRUE(HasLine(device, x[i], 18, x[i], kBody, 3, 5)) << i;
    }
    const Op* balance = device.findText(QStringLiteral("残"));
    ASSERT_NE(balance, nullptr);
    EXPECT_NEAR(balance->y1, 18 + textDy, 1e-3);

    // Body: month and day only where there is a date; amounts right with inset.
    const auto texts = device.texts();
    // More than one row prints a 4 for April, so the search also fixes the height of the second
    // body row. The first row has no date, and the leading zero of 04 is not printed.
    const auto month = std::find_if(texts.begin(), texts.end(), [&](const Op& op) {
        return op.text == QStringLiteral("4") && Near(op.y1, kBody + kRow + textDy);
    });
    ASSERT_NE(month, texts.end());
    EXPECT_NEAR(month->x1, x[1] - 0.99f - k5, 1e-3);
    const Op* opening = device.findText(QStringLiteral("期首繰越"));
    ASSERT_NE(opening, nullptr);
    EXPECT_NEAR(opening->x1, x[3] + 0.99f, 1e-3);
    EXPECT_NEAR(opening->y1, kBody + textDy, 1e-3);
    // The last page's vertical rules end under the last row.
    const float end = kBody + 5 * kRow;
    for (float edge : x) {
        EXPECT_TRUE(HasLine(device, edge, kBody, edge, end, 3, 5)) << edge;
    }
}

TEST(PrintLedger, TotalLinesGetAHeavyRuleOnTopAndDoubleRulesBelow) {
    // Row 0 has empty cells 0–2 too, but is never a total line.
    std::vector<QStringList> rows = kMonthChange;
    // Without its label this row has the three empty cells of a total line; the count of one heavy
    // rule below shows that it is still not treated as one.
    rows[0] = {QString(), QString(),
               QString(), QStringLiteral("1,000"),
               QString(), QStringLiteral("1,000")};
    RecordingPageDevice device;
    ASSERT_TRUE(
        PrintLedger(device, LedgerBook(), LedgerTable(rows), QStringLiteral("現金"), false, {}).ok);
    const auto& x = X();
    const auto heavy = [&](const Op& op) { return op.width == 20; };
    const auto lines = device.lines();
    ASSERT_EQ(std::count_if(lines.begin(), lines.end(), heavy), 1);

    // Row 3 starts at 22.5 + 13.5 = 36. The upper line of its double rule lies half a millimetre
    // above the row's bottom, at 40 against 40.5.
    const float top = kBody + 3 * kRow;  // the total line, row 3
    const float doubleY = top + kRow - 0.5f;
    EXPECT_TRUE(HasLine(device, x[4], top, x[6], top, 0, 20));
    EXPECT_TRUE(HasLine(device, x[4], doubleY, x[7], doubleY, 3, 5));
    EXPECT_TRUE(HasLine(device, x[0], doubleY, x[2], doubleY, 3, 5));
    EXPECT_TRUE(HasLine(device, x[0], top + kRow, x[7], top + kRow, 3, 5));
    // Drawn after the previous row's bottom rule, and later rules are thin again.
    const auto heavyAt = std::find_if(lines.begin(), lines.end(), heavy);
    // The heavy rule lies at the same height but starts at x[4], so the start at x[0] picks out
    // the thin one.
    const auto previousBottom = std::find_if(lines.begin(), lines.end(), [&](const Op& op) {
        return Near(op.y1, top) && Near(op.y2, top) && Near(op.x1, x[0]);
    });
    // Later lines paint over earlier ones, so the heavy rule has to come second to lie on top.
    EXPECT_LT(previousBottom - lines.begin(), heavyAt - lines.begin());
    EXPECT_TRUE(std::all_of(heavyAt + 1, lines.end(),
                            [](const Op& op) { return op.style == 3 && op.width == 5; }));
}

TEST(PrintLedger, PageBreakDrawsTheBodyRulesAndRestartsTheHead) {
    std::vector<QStringList> rows;
    for (int i = 0; i < 7; ++i) {
        rows.push_back({QStringLiteral("2024/04/%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                        QStringLiteral("売上高"), QString(), QStringLiteral("1")});
    }
    // Rows at 22.5 … 40.5 fit a 50 mm page (40.5 + 4.5 + 1 = 46); 45 does not.
    RecordingPageDevice device(50);
    ASSERT_TRUE(
        PrintLedger(device, LedgerBook(), LedgerTable(rows), QStringLiteral("現金"), false, {}).ok);
    const auto& x = X();
    EXPECT_EQ(device.pageCount(), 2);
    for (float edge : x) {
        // Page 0 is ruled down to 45, the bottom of its fifth row, and page 1 down to 31.5, the
        // bottom of the two rows left over.
        EXPECT_TRUE(HasLine(device, edge, kBody, edge, 45, 3, 5, 0)) << edge;
        EXPECT_TRUE(HasLine(device, edge, kBody, edge, kBody + 2 * kRow, 3, 5, 1)) << edge;
    }
    // No closing horizontal rule beyond the last row's bottom rule.
    EXPECT_FALSE(HasLine(device, x[0], 49.5f, x[7], 49.5f, 3, 5, 0));
    EXPECT_NE(device.findText(QStringLiteral("2頁"), 1), nullptr);
    EXPECT_NE(device.findText(QStringLiteral("6"), 1), nullptr);  // 2024/04/06
}

TEST(PrintLedger, UnknownAccountOnlyTellsTheUser) {
    RecordingPageDevice device;
    QStringList notices;
    // The space inside the name makes it differ from 現金, so no account matches. The notice goes
    // through the callback alone, and the result fails with an empty message.
    const PrintResult result =
        PrintLedger(device, LedgerBook(), LedgerTable(kMonthChange), QStringLiteral("現 金"), false,
                    [&](const QString& text) { notices.append(text); });
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(notices, QStringList{QStringLiteral("勘定科目がありませんでした。")});
    EXPECT_TRUE(device.ops().empty());
}

TEST(PrintLedger, WithinBatchLeavesTheDocumentOpen) {
    RecordingPageDevice device;
    // With true the ledger is one of a batch, and ending the document is left to the caller.
    // Finding 801 shows that the code is looked up in the book by the name passed in, as the table
    // rows hold no code.
    ASSERT_TRUE(PrintLedger(device, LedgerBook(), LedgerTable(kMonthChange),
                            QStringLiteral("売上高"), true, {})
                    .ok);
    EXPECT_TRUE(std::none_of(device.ops().begin(), device.ops().end(),
                             [](const Op& op) { return op.kind == Kind::EndDocument; }));
    EXPECT_NE(device.findText(QStringLiteral("801")), nullptr);
}

}  // namespace
