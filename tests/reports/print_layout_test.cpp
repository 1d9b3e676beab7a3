/*
 * Checks the cell-text and page-head helpers against a recording device that keeps each operation
 * with its position and size, so layout is compared as plain numbers. The expected values follow
 * from that device's simple metrics: per point of size, a full-width character is 0.35 mm wide, a
 * digit 0.18 mm, and text is 0.38 mm high. A change to those metrics changes the numbers here too.
 */
#include <gtest/gtest.h>

#include "print_recording_device.h"
#include "reports/print/page_layout.h"

namespace {

using Op = RecordingPageDevice::Op;

struct CellCase {
    const char* name;
    QString text;
    float width;
    float size;
    CellAlign align;
    float inset;
    float finalSize;
    float x;  // first character's x
};

class DrawCellTextTest : public ::testing::TestWithParam<CellCase> {};

// The size drops one point at a time until the text fits the width, with the inset left out of the
// test: at width 11 and inset 1, 10.5 mm at 10 pt is accepted although 10.5 + 1 is more than 11.
TEST_P(DrawCellTextTest, ShrinksPlacesAndCentres) {
    const CellCase& c = GetParam();
    RecordingPageDevice device;
    DrawCellText(device, 20, 30, c.width, 6, c.text, c.size, c.align, c.inset);
    const auto texts = device.texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_FLOAT_EQ(texts[0].size, c.finalSize);
    // The shrunk size stays set on the device after the call.
    EXPECT_FLOAT_EQ(device.fontSize(), c.finalSize);
    EXPECT_NEAR(texts[0].x1, c.x, 1e-4);
    // Centred at the size it ends with, even when that overflows the cell.
    EXPECT_NEAR(texts[0].y1, 30 + (6 - 0.38f * c.finalSize) / 2, 1e-4);
}

// At 11 pt "あいう" is 11.55 mm wide; at 10 pt 10.5; at 9 pt 9.45.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawCellTextTest,
    ::testing::Values(
        CellCase{"FitsLeft", QStringLiteral("あいう"), 20, 11, CellAlign::Left, 1, 11, 21},
        CellCase{"ExactWidthFits", QStringLiteral("あいう"), 11.55f, 11, CellAlign::Left, 0, 11,
                 20},
        CellCase{"OnePointSmaller", QStringLiteral("あいう"), 11, 11, CellAlign::Left, 1, 10, 21},
        CellCase{"TwoPointsSmaller", QStringLiteral("あいう"), 10, 11, CellAlign::Left, 1, 9, 21},
        // Whole sizes go down to 0, fractional ones stop at their fraction.
        CellCase{"WholeSizeToZero", QStringLiteral("あいう"), 0.1f, 11, CellAlign::Left, 0, 0, 20},
        CellCase{"FractionStops", QStringLiteral("あいう"), 0.1f, 11.5f, CellAlign::Left, 0, 0.5f,
                 20},
        // Right: ends `inset` before the right edge.
        CellCase{"Right", QStringLiteral("123"), 30, 10, CellAlign::Right, 0.9f, 10,
                 20 + 30 - 5.4f - 0.9f},
        CellCase{"RightShrunk", QStringLiteral("あいう"), 11, 11, CellAlign::Right, 1, 10,
                 20 + 11 - 10.5f - 1},
        // Centre: the inset shifts the text to the right.
        CellCase{"Center", QStringLiteral("あ"), 30, 10, CellAlign::Center, 0, 10, 20 + 15 - 1.75f},
        CellCase{"CenterInset", QStringLiteral("あ"), 30, 10, CellAlign::Center, 2, 10,
                 20 + 15 - 1.75f + 2},
        CellCase{"OtherCode", QStringLiteral("あ"), 30, 10, static_cast<CellAlign>(7), 2, 10, 20},
        // Spread: first gap = (width − TW) / (n + 1), inset ignored.
        CellCase{"SpreadFirstGap", QStringLiteral("あい"), 10, 10, CellAlign::Spread, 5, 10,
                 20 + (10 - 7.0f) / 3}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DrawCellText, SpreadLeavesEqualGapsAndOverlapsWhenTooWide) {
    RecordingPageDevice device;
    DrawCellText(device, 0, 0, 16, 5, QStringLiteral("損益計"), 10, CellAlign::Spread, 0);
    auto t = device.texts();
    ASSERT_EQ(t.size(), 3u);
    const float gap = (16 - 10.5f) / 4;
    EXPECT_EQ(t[0].text, QStringLiteral("損"));
    EXPECT_NEAR(t[0].x1, gap, 1e-4);
    EXPECT_NEAR(t[1].x1, 2 * gap + 3.5f, 1e-4);
    EXPECT_NEAR(t[2].x1, 3 * gap + 7.0f, 1e-4);
    EXPECT_NEAR(16 - (t[2].x1 + 3.5f), gap, 1e-4);  // the same gap after the last

    // Not even the smallest size fits: the gaps turn negative.
    RecordingPageDevice narrow;
    // 1.5 pt shrinks to 0.5 pt, where two characters take 0.35 mm. The gap is (0.2 − 0.35) / 3 =
    // −0.05, so the first starts left of the cell and the second at 0.075, before the first one
    // ends at 0.125.
    DrawCellText(narrow, 0, 0, 0.2f, 5, QStringLiteral("あい"), 1.5f, CellAlign::Spread, 0);
    t = narrow.texts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_FLOAT_EQ(t[0].size, 0.5f);
    EXPECT_LT(t[0].x1, 0);
    EXPECT_LT(t[1].x1, t[0].x1 + 0.35f * 0.5f);
}

TEST(DrawCellText, EmptyTextDrawsNothing) {
    for (CellAlign align :
         {CellAlign::Left, CellAlign::Right, CellAlign::Center, CellAlign::Spread}) {
        RecordingPageDevice device;
        DrawCellText(device, 0, 0, 10, 5, QString(), 11, align, 1);
        EXPECT_TRUE(device.ops().empty());
        EXPECT_FLOAT_EQ(device.fontSize(), 11);
    }
}

// Ties go to the even neighbour; adding a half and truncating would turn 4.5 into 5.
TEST(PageLayout, RoundsHalvesToEven) {
    const std::pair<float, float> cases[] = {{4.18f, 4}, {4.5f, 4}, {5.5f, 6}, {4.51f, 5},
                                             {3.5f, 4},  {0.5f, 0}, {4.49f, 4}};
    for (auto [in, out] : cases) {
        EXPECT_FLOAT_EQ(RoundHalfEven(in), out) << in;
    }
}

TEST(PageLayout, MeasuresAtElevenPointsAndDrawsTheHead) {
    RecordingPageDevice device;
    SetUpPage(device, 11, 5);
    const PageLayout l = MeasurePageLayout(device);
    EXPECT_FLOAT_EQ(l.wA, 3.85f);
    EXPECT_FLOAT_EQ(l.w5, 1.98f);
    EXPECT_FLOAT_EQ(l.rowH, 4.5f);
    EXPECT_FLOAT_EQ(l.inset, 0.99f);
    EXPECT_FLOAT_EQ(l.x0, 10);

    int page = 6;
    float y = 2;
    // The head raises the page number before printing it and moves y down one row, 2 + 4.5 = 6.5,
    // so the caller keeps both variables from page to page.
    DrawPageHead(device, l, QStringLiteral("仕訳帳"), 100, &page, &y);
    EXPECT_EQ(page, 7);
    EXPECT_FLOAT_EQ(y, 6.5f);
    const auto t = device.texts();
    ASSERT_EQ(t.size(), 4u);  // three spread title characters, then the page number
    EXPECT_EQ(t[0].text, QStringLiteral("仕"));
    EXPECT_FLOAT_EQ(t[0].size, 16);
    EXPECT_EQ(t[3].text, QStringLiteral("7頁"));
    EXPECT_FLOAT_EQ(t[3].size, 11);
    // The page number ends one inset before the right edge at 100: "7頁" is 1.98 + 3.85 = 5.83 mm
    // wide and starts at 93.18.
    EXPECT_NEAR(t[3].x1, 100 - RecordingPageDevice::Width(QStringLiteral("7頁"), 11) - 0.99f, 1e-4);
}

}  // namespace
