#include <gtest/gtest.h>

#include "book/date_text.h"

#include "reports/spreadsheet/memory_workbook.h"
#include "reports/spreadsheet/report_sheets.h"
#include "reports/spreadsheet/sheet_cells.h"
#include "reports/spreadsheet_test_support.h"
#include "support/book_builder.h"

void PrintTo(const CellValue& v, std::ostream* os) {
    switch (v.kind) {
        case CellValue::Kind::Empty:
            *os << "(empty)";
            break;
        case CellValue::Kind::Number:
            *os << "number " << v.number;
            break;
        case CellValue::Kind::Text:
            *os << "text \"" << v.text.toStdString() << "\"";
            break;
        case CellValue::Kind::Keep:
            *os << "(keep)";
            break;
    }
}

namespace {

const BorderLine kHair{LineStyle::Continuous, LineWeight::Hairline};
const BorderLine kThin{LineStyle::Continuous, LineWeight::Thin};
const BorderLine kDouble{LineStyle::Double, LineWeight::Default};
const BorderLine kNone{};

CellValue T(const char* text) {
    return CellValue::Text(QString::fromUtf8(text));
}
CellValue N(double v) {
    return CellValue::Number(v);
}
QString S(const char* text) {
    return QString::fromUtf8(text);
}

Book SampleBook() {
    return test_support::BookBuilder()
        .company(S("株式会社テスト"), S("3月"), S("令和6年度"))
        .account(S("現金"), S("資産"), S("流動資産"), {}, 0, S("0101"))
        .account(S("売上"), S("収益"), S("売上高"), {}, 0, S("0801"))
        .book;
}

ReportTable Table(int columns, const std::vector<QStringList>& rows) {
    ReportTable table;
    for (int c = 0; c < columns; ++c) {
        table.addColumn(QString::number(c), ReportTable::Align::Left);
    }
    for (const QStringList& r : rows) {
        table.appendRow(r);
    }
    return table;
}

QStringList Row(std::initializer_list<const char*> cells) {
    QStringList row;
    for (const char* c : cells) {
        row.append(S(c));
    }
    return row;
}

struct Fixture {
    MemorySpreadsheetApp app;
    Workbook& workbook = app.openTemplate(QStringLiteral("/t/plfile.xls"));
    std::unique_ptr<Worksheet> sheet = workbook.sheet(1);
    const MemorySheet& data() { return app.workbook()->sheetData(1); }
    RecordingProgress progress;
};

void ExpectRowBorders(const MemorySheet& s, int row, int lastColumn) {
    for (int c = 1; c <= lastColumn; ++c) {
        const MemoryCellFormat f = s.format(row, c);
        EXPECT_EQ(f.left, kHair) << "row " << row << " col " << c;
        EXPECT_EQ(f.right, kHair) << "row " << row << " col " << c;
    }
    EXPECT_EQ(s.format(row, lastColumn + 1).left, kNone) << "row " << row;
}

}  // namespace

TEST(SheetCells, AmountsBecomeNumbersAndEverythingElseLiteralText) {
    struct Case {
        const char* text;
        CellValue expected;
    } cases[] = {
        {"1,234", N(1234)}, {"-300", N(-300)},    {"0", N(0)},
        {"12.5", N(12.5)},  {"=1+1", T("=1+1")},  {"abc", T("abc")},
        {"", CellValue{}},  {"1,2,3,4", N(1234)}, {"△100", T("△100")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountCell(S(c.text)), c.expected) << c.text;
    }
    EXPECT_EQ(TextCell(S("=SUM(A1:A3)")), T("=SUM(A1:A3)"));
    EXPECT_EQ(TextCell(S("1,000")), T("1,000"));
    EXPECT_TRUE(TextCell(QString()).isEmpty());
    EXPECT_EQ(MonthAndDay(S("2004/01/10")), std::make_pair(1, 10));
    EXPECT_EQ(MonthAndDay(S("2004/1/9")), std::make_pair(1, 9));
    EXPECT_THROW(MonthAndDay(S("2004/13/01")), SpreadsheetError);
}

TEST(SheetNames, RefusedAsTheSpreadsheetApplicationWould) {
    const QStringList others{S("目次"), S("Cash")};
    EXPECT_TRUE(SheetNameProblem(S("現金"), others).isEmpty());
    for (const char* bad : {"", "a:b", "a\\b", "a/b", "a?b", "a*b", "a[b", "a]b", "'a", "cash",
                            "12345678901234567890123456789012"}) {
        EXPECT_FALSE(SheetNameProblem(S(bad), others).isEmpty()) << bad;
    }
    EXPECT_TRUE(SheetNameProblem(S("1234567890123456789012345678901"), others).isEmpty());
}

TEST(WriteIncomeSheet, HeaderCellsRowsBordersAndProgress) {
    Fixture f;
    ReportTable table = Table(4, {Row({"売上高", "", "", ""}), Row({"", "売上", "1,200,000", ""}),
                                  Row({"", "", "", "1,200,000"}), Row({"=cmd", "", "-5", ""})});
    table.setCaption(S("自 2024/04/01 至 2025/03/31"));
    WriteIncomeSheet(*f.sheet, SampleBook(), table, f.progress);
    const MemorySheet& s = f.data();

    EXPECT_EQ(s.value(4, 1), T("株式会社テスト"));
    EXPECT_TRUE(s.format(4, 1).shrinkToFit);
    EXPECT_EQ(s.value(4, 3), T("自 2024/04/01 至 2025/03/31"));
    EXPECT_EQ(s.value(6, 1), T("売上高"));
    EXPECT_TRUE(s.value(6, 2).isEmpty());
    EXPECT_EQ(s.value(7, 2), T("売上"));
    EXPECT_EQ(s.value(7, 3), N(1200000));
    EXPECT_EQ(s.value(8, 4), N(1200000));
    EXPECT_EQ(s.value(9, 1), T("=cmd"));
    EXPECT_EQ(s.value(9, 3), N(-5));
    EXPECT_EQ(s.lastUsedRow(), 9);
    for (int row = 6; row <= 9; ++row) {
        ExpectRowBorders(s, row, 4);
    }
    EXPECT_EQ(s.format(6, 1).top, kHair);
    EXPECT_EQ(s.format(9, 4).bottom, kHair);
    EXPECT_EQ(s.format(10, 1).top, kNone);

    EXPECT_EQ(f.progress.maximum, 4);
    EXPECT_EQ(f.progress.details, QStringList{S("Excelファイルに書き込み中")});
    EXPECT_EQ(f.progress.values, (QList<int>{1, 2, 3, 4}));
}

// The trial balance and the monthly trend: labels as text, amounts as numbers
// from column C on; the trend's month captions over the template's row 5.
TEST(WriteAmountTableSheets, LabelsThenAmountsAndTheTrendsMonths) {
    {
        Fixture f;
        ReportTable table = Table(6, {Row({"流動資産", "現金", "1,000", "0", "1,150", "-150"}),
                                      Row({"合計", "", "", "2,250", "2,250", ""})});
        table.setCaption(S("自2024/04/01至2024/04/30"));
        WriteTrialBalanceSheet(*f.sheet, SampleBook(), table, f.progress);
        const MemorySheet& s = f.data();
        EXPECT_EQ(s.value(4, 1), T("株式会社テスト"));
        EXPECT_EQ(s.value(4, 3), T("自2024/04/01至2024/04/30"));
        EXPECT_TRUE(s.value(5, 1).isEmpty());  // the template's own captions stay
        EXPECT_EQ(s.value(6, 2), T("現金"));
        EXPECT_EQ(s.value(6, 3), N(1000));
        EXPECT_EQ(s.value(6, 6), N(-150));
        EXPECT_TRUE(s.value(7, 3).isEmpty());
        EXPECT_EQ(s.value(7, 5), N(2250));
        ExpectRowBorders(s, 7, 6);
    }
    {
        Fixture f;
        ReportTable table;
        table.addColumn(S("項目"), ReportTable::Align::Left);
        table.addColumn(S("科目"), ReportTable::Align::Left);
        for (int m : {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3}) {
            table.addColumn(QString::number(m) + S("月"), ReportTable::Align::Right);
        }
        table.addColumn(S("合計"), ReportTable::Align::Right);
        QStringList sales = Row({"売上高", ""});
        for (int m = 1; m <= 12; ++m) {
            sales << QString::number(m * 100);
        }
        sales << S("7,800");
        table.appendRow(sales);
        WriteMonthlyTrendSheet(*f.sheet, SampleBook(), table, f.progress);
        const MemorySheet& s = f.data();
        EXPECT_EQ(s.value(5, 3), T("4月"));
        EXPECT_EQ(s.value(5, 14), T("3月"));
        EXPECT_EQ(s.value(5, 15), T("合計"));
        EXPECT_EQ(s.value(6, 1), T("売上高"));
        EXPECT_EQ(s.value(6, 3), N(100));
        EXPECT_EQ(s.value(6, 15), N(7800));
        ExpectRowBorders(s, 6, 15);
    }
}

TEST(WriteBalanceSheet, HeadingRowsAreOneMergedCentredCell) {
    Fixture f;
    ReportTable table =
        Table(6, {Row({"資産の部", "", "", "", "", ""}),
                  Row({"", "流動資産", "", "現金", "500", ""}), Row({"", "", "", "", "", "500"})});
    table.setCaption(S("2025/03/31 現在"));
    WriteBalanceSheet(*f.sheet, SampleBook(), table, f.progress);
    const MemorySheet& s = f.data();

    EXPECT_EQ(s.value(4, 1), T("株式会社テスト"));
    EXPECT_EQ(s.value(4, 4), T("2025/03/31 現在"));
    ASSERT_EQ(s.merges.size(), 1u);
    EXPECT_EQ(s.merges[0], CellRange::Row(6, 1, 5));
    EXPECT_EQ(s.value(6, 1), T("資産の部"));
    EXPECT_EQ(s.format(6, 1).horizontal, HorizontalAlignment::Center);
    EXPECT_FALSE(s.format(7, 1).horizontal.has_value());
    EXPECT_EQ(s.value(7, 1), T("流動資産"));
    EXPECT_EQ(s.value(7, 3), T("現金"));
    EXPECT_EQ(s.value(7, 4), N(500));
    EXPECT_EQ(s.value(8, 5), N(500));
    EXPECT_TRUE(s.value(8, 6).isEmpty());
    for (int row = 6; row <= 8; ++row) {
        ExpectRowBorders(s, row, 5);
    }
    EXPECT_EQ(f.progress.values, (QList<int>{1, 2, 3}));
}

TEST(WriteJournalSheet, DatesAsMonthAndDayAndDescriptionsAsText) {
    Fixture f;
    ReportTable table = Table(6, {Row({"2004/01/10", "現金", "1,000", "売上", "1,000", "=1+1"}),
                                  Row({"2004/12/31", "売上", "20", "現金", "20", "12月分"})});
    WriteJournalSheet(*f.sheet, SampleBook(), table, f.progress);
    const MemorySheet& s = f.data();

    EXPECT_EQ(s.value(4, 1), T("株式会社テスト"));
    EXPECT_TRUE(s.value(4, 3).isEmpty());  // no caption on the journal
    const std::vector<CellValue> first{N(1),      N(10),   T("現金"), N(1000),
                                       T("売上"), N(1000), T("=1+1")};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(s.value(6, c), first[size_t(c - 1)]) << "column " << c;
    }
    EXPECT_EQ(s.value(7, 1), N(12));
    EXPECT_EQ(s.value(7, 2), N(31));
    ExpectRowBorders(s, 6, 7);
    ExpectRowBorders(s, 7, 7);
    EXPECT_EQ(f.progress.maximum, 2);
    EXPECT_EQ(f.progress.values, (QList<int>{0, 1}));  // the journal counts from 0
}

TEST(WriteJournalSheet, ShowsItsPeriodWithOpenEndsFromTheJournal) {
    Book book = SampleBook();
    for (const char* date : {"2024/04/03", "2025/03/28"}) {
        book.journal.push_back(
            {S(date), S("現金"), S("1"), S("売上"), S("1"), QString(), QString()});
    }
    const QDate open0 = OpenStartDate();
    const QDate open1 = OpenEndDate();
    struct Case {
        QDate start, end;
        const char* expected;
    } cases[] = {
        {open0, open1, "自2024/04/03至2025/03/28"},
        {open0, QDate(2024, 12, 31), "自2024/04/03至2024/12/31"},
        {QDate(2024, 6, 1), QDate(2024, 6, 30), "自2024/06/01至2024/06/30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JournalPeriodText(book, c.start, c.end), S(c.expected));
    }
    EXPECT_TRUE(JournalPeriodText(SampleBook(), open0, open1).isEmpty());

    Fixture f;
    WriteJournalSheet(*f.sheet, book, Table(6, {}), f.progress, S("自2024/04/03至2025/03/28"));
    EXPECT_EQ(f.data().value(4, 5), T("自2024/04/03至2025/03/28"));
    EXPECT_TRUE(f.data().format(4, 5).shrinkToFit);
}

TEST(WriteJournalSheet, EmptyTableWritesHeaderOnlyWithFullBar) {
    Fixture f;
    f.progress.setDetail(S("Excel起動中"));
    WriteJournalSheet(*f.sheet, SampleBook(), Table(6, {}), f.progress);
    EXPECT_EQ(f.data().lastUsedRow(), 4);
    EXPECT_EQ(f.progress.maximum, 1);
    EXPECT_EQ(f.progress.value, 1);
    EXPECT_EQ(f.progress.details, QStringList{S("Excel起動中")});
}

TEST(WriteJournalSheet, UnreadableDateEndsTheOutput) {
    Fixture f;
    ReportTable table = Table(6, {Row({"2004/02/30", "現金", "1", "売上", "1", ""})});
    try {
        WriteJournalSheet(*f.sheet, SampleBook(), table, f.progress);
        FAIL() << "no error";
    } catch (const SpreadsheetError& e) {
        EXPECT_TRUE(e.message().contains(S("2004/02/30")));
    }
}

TEST(WriteLedgerSheet, HeaderCellsAndTotalLineRules) {
    MemorySpreadsheetApp app;
    Workbook& workbook = app.openTemplate(QStringLiteral("/t/trvoprintfile.xls"));
    // What the template holds in a date cell stays where a row writes no date.
    app.workbook()->addSheet(S("x"));
    auto sheet = workbook.sheet(2);
    sheet->setValue(8, 1, T("tmpl"));
    RecordingProgress progress;
    ReportTable table = Table(
        6, {Row({"", "", "", "100", "", "100"}),  // first row a total line
            Row({"2004/01/10", "売上", "=HYPERLINK(1)", "1,000", "", "1,100"}),
            Row({"", "", "", "1,000", "0", "1,100"}), Row({"", "次期繰越", "", "", "1,100", ""})});
    WriteLedgerSheet(*sheet, SampleBook(), table, S("現金"), false, progress);
    const MemorySheet& s = app.workbook()->sheetData(2);

    EXPECT_EQ(s.value(4, 4), T("0101"));
    EXPECT_TRUE(s.format(4, 4).shrinkToFit);
    EXPECT_EQ(s.value(4, 1), T("株式会社テスト"));
    EXPECT_TRUE(s.format(4, 1).shrinkToFit);
    EXPECT_EQ(s.value(5, 1), T("令和6年度"));
    EXPECT_TRUE(s.format(5, 1).shrinkToFit);
    EXPECT_EQ(s.value(4, 5), T("現金"));
    EXPECT_EQ(s.format(4, 5).horizontal, HorizontalAlignment::Distributed);
    EXPECT_EQ(s.format(4, 5).vertical, VerticalAlignment::Center);
    EXPECT_TRUE(s.format(4, 5).indent);

    EXPECT_TRUE(s.value(6, 1).isEmpty());
    EXPECT_EQ(s.value(6, 5), N(100));
    EXPECT_EQ(s.value(6, 7), N(100));
    const std::vector<CellValue> dated{N(1),    N(10), T("売上"), T("=HYPERLINK(1)"),
                                       N(1000), {},    N(1100)};
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(s.value(7, c), dated[size_t(c - 1)]) << "column " << c;
    }
    EXPECT_EQ(s.value(8, 1), T("tmpl"));
    EXPECT_EQ(s.value(8, 6), N(0));
    EXPECT_EQ(s.value(9, 3), T("次期繰越"));
    for (int row = 6; row <= 9; ++row) {
        EXPECT_EQ(s.format(row, 3).horizontal, HorizontalAlignment::Distributed) << row;
        EXPECT_EQ(s.format(row, 3).vertical, VerticalAlignment::Center) << row;
        EXPECT_TRUE(s.format(row, 3).indent) << row;
        ExpectRowBorders(s, row, 7);
    }
    EXPECT_FALSE(s.format(10, 3).indent);

    // Rows 6 and 8 are total lines; rows 7 and 9 are not.
    for (const int row : {6, 8}) {
        EXPECT_EQ(s.format(row, 4).top, kHair) << row;
        EXPECT_EQ(s.format(row, 5).top, kThin) << row;
        EXPECT_EQ(s.format(row, 6).top, kThin) << row;
        EXPECT_EQ(s.format(row, 7).top, kHair) << row;
        for (const int c : {1, 2, 5, 6, 7}) {
            EXPECT_EQ(s.format(row, c).bottom, kDouble) << row << "," << c;
        }
        for (const int c : {3, 4}) {
            EXPECT_EQ(s.format(row, c).bottom, kHair) << row << "," << c;
        }
    }
    for (const int row : {7, 9}) {
        for (int c = 1; c <= 7; ++c) {
            EXPECT_EQ(s.format(row, c).bottom, kHair) << row << "," << c;
        }
        EXPECT_EQ(s.format(row, 5).top, kHair);
    }
    EXPECT_EQ(progress.maximum, 4);
    EXPECT_EQ(progress.values, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(progress.details, QStringList{S("Excelファイルに書き込み中")});
}

TEST(WriteLedgerSheet, ProgressOutsideAndWithinBatch) {
    {  // empty table outside a batch: header cells only, full bar
        Fixture f;
        WriteLedgerSheet(*f.sheet, SampleBook(), Table(6, {}), S("売上"), false, f.progress);
        EXPECT_EQ(f.data().value(4, 4), T("0801"));
        EXPECT_EQ(f.data().lastUsedRow(), 5);
        EXPECT_EQ(f.progress.maximum, 1);
        EXPECT_EQ(f.progress.value, 1);
        EXPECT_TRUE(f.progress.details.isEmpty());
    }
    {  // within a batch the progress window is left alone
        Fixture f;
        ReportTable table = Table(6, {Row({"2004/01/10", "売上", "", "1", "", "1"})});
        WriteLedgerSheet(*f.sheet, SampleBook(), table, S("現金"), true, f.progress);
        EXPECT_EQ(f.data().value(6, 7), N(1));
        EXPECT_TRUE(f.progress.events.isEmpty());
        EXPECT_TRUE(f.progress.values.isEmpty());
        EXPECT_EQ(f.progress.maximum, -1);
    }
}

TEST(WriteLedgerSheet, LongTableGoesOutInBlocks) {
    Fixture f;
    int valueCalls = 0;
    int formatCalls = 0;
    f.app.setHook([&](const QString& op) {
        if (op == QStringLiteral("setValues")) {
            ++valueCalls;
        } else if (op.startsWith(QStringLiteral("set"))) {
            ++formatCalls;
        }
    });
    std::vector<QStringList> rows;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back(Row({"2004/03/01", "売上", "", "1,000", "", "9"}));
    }
    rows.push_back(Row({"", "", "", "3,000,000", "", "9"}));
    WriteLedgerSheet(*f.sheet, SampleBook(), Table(6, rows), S("現金"), false, f.progress);
    EXPECT_EQ(f.data().value(3005, 5), N(1000));
    EXPECT_EQ(f.data().value(3006, 5), N(3000000));
    EXPECT_EQ(f.data().format(3006, 1).bottom, kDouble);
    EXPECT_EQ(f.progress.values.size(), 3001);
    EXPECT_LT(valueCalls, 20);
    EXPECT_LT(formatCalls, 40);
}
