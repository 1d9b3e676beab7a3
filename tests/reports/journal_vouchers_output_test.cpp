// The 仕訳帳 of vouchers on paper and in the workbook: each voucher one block
// under its 伝票番号, and the note under a voucher listed as its rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "journal_vouchers_fixture.h"
#include "print_recording_device.h"
#include "reports/print/printed_reports.h"
#include "reports/spreadsheet/memory_workbook.h"
#include "reports/spreadsheet/report_sheets.h"
#include "reports/spreadsheet_test_support.h"

namespace {

using recorded::k5;
using recorded::kA;
using recorded::kRow;
using Op = RecordingPageDevice::Op;

const QString kNote = QStringLiteral("※") + UnmatchedVoucherListingNote();

Book SampleBook() {
    return test_support::BookBuilder()
        .company(QStringLiteral("株式会社見本"), QString(), QStringLiteral("令和6年度"))
        .placeholder()
        .book;
}

bool Near(float a, float b) {
    return std::abs(a - b) < 1e-3f;
}

TEST(PrintJournalOfVouchers, EachVoucherIsOneBlockUnderItsNumber) {
    const ReportTable table = journal_vouchers::Listing();
    ASSERT_EQ(table.rowCount(), 7);
    RecordingPageDevice device;
    ASSERT_TRUE(PrintJournal(device, SampleBook(), table).ok);

    // The number's column after the date; the table as wide as without it.
    std::vector<float> x{10};
    for (const float w :
         {4 * k5, 4 * k5, 6 * k5, 8 * kA, 15 * k5, 8 * kA, 15 * k5, 16 * kA - 6 * k5}) {
        x.push_back(x.back() + w);
    }
    EXPECT_NEAR(x.back(), 10 + 38 * k5 + 32 * kA, 1e-3);
    // Rows from 22, 4.5 apart; the note of voucher 3 takes a line (49) of its
    // own. Rules above the heading, above each voucher, and the closing one.
    std::vector<float> rules;
    for (const Op& op : device.lines()) {
        if (Near(op.y1, op.y2) && Near(op.x1, x.front()) && Near(op.x2, x.back())) {
            rules.push_back(op.y1);
        }
    }
    EXPECT_THAT(rules, testing::Pointwise(testing::FloatNear(1e-3f),
                                          std::vector<float>{17.5f, 22, 26.5f, 40, 53.5f, 58}));
    // What is drawn in each column, by row top: month and number once a voucher.
    const auto drawnIn = [&](float left, float right) {
        std::vector<std::pair<float, QString>> out;
        for (const Op& op : device.textsOnPage(0)) {
            if (op.y1 > 22 && left <= op.x1 && op.x1 < right) {
                out.emplace_back(op.y1 - (kRow - 4.18f) / 2, op.text);
            }
        }
        return out;
    };
    using Cells = std::vector<std::pair<float, QString>>;
    EXPECT_EQ(drawnIn(x[0], x[1]),
              (Cells{{22, u"4"_qs}, {26.5f, u"4"_qs}, {40, u"4"_qs}, {53.5f, u"4"_qs}}));
    EXPECT_EQ(drawnIn(x[2], x[3]),
              (Cells{{22, u"1"_qs}, {26.5f, u"2"_qs}, {40, u"3"_qs}, {53.5f, u"4"_qs}}));
    const Cells descriptions = drawnIn(x[7], x[8]);
    ASSERT_EQ(descriptions.size(), 8u);
    EXPECT_EQ(descriptions[1].second, u"4月分給与"_qs);
    EXPECT_EQ(descriptions[3].second, u"立替分の精算"_qs);
    // Drawn smaller to fit, so a little lower: on the line from 49.
    EXPECT_EQ(descriptions[6].second, kNote);
    EXPECT_TRUE(49 < descriptions[6].first && descriptions[6].first < 49 + kRow / 2);
    // The credit lines of the voucher of three lines stand under its first.
    EXPECT_NE(device.findText(u"45,000"_qs), nullptr);
    EXPECT_NEAR(device.findText(u"45,000"_qs)->y1, 31 + (kRow - 4.18f) / 2, 1e-3);
}

TEST(PrintJournalOfVouchers, AVoucherAcrossAPageBreakShowsItsDateAndNumberAgain) {
    ReportTable table = journal_vouchers::Listing();
    ReportTable many;
    for (const ReportTable::Column& c : table.columns()) {
        many.addColumn(c.header, c.align, c.widthTwips);
    }
    // 56 entries of one row, then the voucher of three lines: 57 rows fill
    // the first page, its second and third lines go on the second.
    for (int i = 0; i < 56; ++i) {
        many.appendRow({u"2024/04/01"_qs, u"現金"_qs, u"1"_qs, u"売上高"_qs, u"1"_qs, u"a"_qs,
                        QString::number(100 + i), QString(), QString()});
    }
    for (int r = 1; r <= 3; ++r) {
        many.appendRow(table.row(r));
    }
    RecordingPageDevice device;
    ASSERT_TRUE(PrintJournal(device, SampleBook(), many).ok);
    ASSERT_EQ(device.pageCount(), 2);
    std::vector<QString> second;
    for (const Op& op : device.textsOnPage(1)) {
        if (op.y1 > 22 && op.y1 < 26.5f) {
            second.push_back(op.text);
        }
    }
    EXPECT_THAT(second, testing::IsSupersetOf({u"4"_qs, u"10"_qs, u"2"_qs, u"源泉所得税"_qs}));
}

TEST(WriteJournalSheetOfVouchers, NumbersInColumnHAndTheNoteOnALineOfItsOwn) {
    MemorySpreadsheetApp app;
    Workbook& workbook = app.openTemplate(QStringLiteral("/t/siwake.xls"));
    std::unique_ptr<Worksheet> sheet = workbook.sheet(1);
    RecordingProgress progress;
    WriteJournalSheet(*sheet, SampleBook(), journal_vouchers::Listing(), progress);
    const MemorySheet& s = app.workbook()->sheetData(1);
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 1; c <= 9; ++c) {
            const CellValue v = s.value(r, c);
            cells << (v.kind == CellValue::Kind::Number ? QString::number(v.number) : v.text);
        }
        return cells.join(u'|');
    };
    EXPECT_EQ(row(6), u"4|1|現金|1000|売上高|1000|店頭売上|1|"_qs);
    EXPECT_EQ(row(7), u"4|10|給料手当|300000|普通預金|250000|4月分給与|2|"_qs);
    EXPECT_EQ(row(8), u"4|10|||預り金|45000|源泉所得税|2|"_qs);
    EXPECT_EQ(row(10), u"4|11|普通預金|1000|売上高|1000|入金|3|"_qs);
    EXPECT_EQ(row(11), u"4|11|現金|300|売上高|300|現金入金|3|"_qs);
    EXPECT_EQ(row(12), u"||||||"_qs + kNote + u"||"_qs);
    EXPECT_EQ(row(13), u"4|30|現金|1000|売上高|1000|月末売上|4|"_qs);
    EXPECT_EQ(s.lastUsedRow(), 13);
    EXPECT_EQ(progress.maximum, 8);
}

}  // namespace
