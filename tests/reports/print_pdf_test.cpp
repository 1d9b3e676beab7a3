#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageRanges>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "book/book.h"
#include "ledger/report_table.h"
#include "reports/print/page_layout.h"
#include "reports/print/pdf_page_output.h"
#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"
#include "reports/print/qt_page_device.h"
#include "support/book_builder.h"

namespace {

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PageCount(const QString& pdf) {
    const QString info = Run(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PdfText(const QString& pdf) {
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

Book SampleBook() {
    return test_support::BookBuilder()
        .company(QStringLiteral("株式会社見本商事"), QString(), QStringLiteral("2024年度"))
        .account(QStringLiteral("現金"), QStringLiteral("資産"), QStringLiteral("流動資産"), {}, 0,
                 QStringLiteral("101"))
        .book;
}

ReportTable Table(const QStringList& headers) {
    ReportTable table;
    for (const QString& header : headers) {
        table.addColumn(header, ReportTable::Align::Left);
    }
    return table;
}

class PrintPdf : public ::testing::Test {
  protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

TEST_F(PrintPdf, DeviceMeasuresTheIpaGothicFaceInMillimetres) {
    PdfPageOutput pdf(path("metrics.pdf"));
    QtPageDevice& device = pdf.device();
    SetUpPage(device, 11, 5);
    const PageLayout l = MeasurePageLayout(device);
    EXPECT_EQ(QtPageDevice::FaceName(), QStringLiteral("IPAGothic"));
    EXPECT_NEAR(l.wA, 3.881, 0.005);
    EXPECT_NEAR(l.w5, 1.940, 0.005);
    EXPECT_NEAR(device.textHeight(QStringLiteral("あ")), 4.174, 0.005);
    EXPECT_FLOAT_EQ(l.rowH, 4.5f);
    EXPECT_NEAR(device.printableHeight(), 287, 0.2);  // A4 is 842 points tall
    // Nothing drawn, nothing written.
    device.endDocument();
    EXPECT_FALSE(device.failed());
    EXPECT_FALSE(QFile::exists(path("metrics.pdf")));
}

TEST_F(PrintPdf, IncomeStatementAndBalanceSheet) {
    ReportTable pl = Table({QStringLiteral("項目"), QStringLiteral("科目"), QStringLiteral("金額"),
                            QStringLiteral("合計")});
    pl.setCaption(QStringLiteral("自 2024/04/01 至 2025/03/31"));
    pl.appendRow({QStringLiteral("売上高"), QString(), QString(), QStringLiteral("12,345,678")});
    pl.appendRow({QString(), QStringLiteral("商品売上"), QStringLiteral("12,345,678")});
    {
        PdfPageOutput pdf(path("pl.pdf"));
        ASSERT_TRUE(PrintIncomeStatement(pdf.device(), SampleBook(), pl).ok);
    }
    EXPECT_EQ(PageCount(path("pl.pdf")), 1);
    const QString plText = PdfText(path("pl.pdf"));
    for (const QString& text :
         {QStringLiteral("株式会社見本商事"), pl.caption(), QStringLiteral("商品売上"),
          QStringLiteral("12,345,678"), QStringLiteral("1頁")}) {
        EXPECT_TRUE(plText.contains(text)) << text.toStdString() << "\n" << plText.toStdString();
    }

    ReportTable bs =
        Table({QStringLiteral("項目1"), QStringLiteral("項目2"), QStringLiteral("項目3"),
               QStringLiteral("科目"), QStringLiteral("金額"), QStringLiteral("合計")});
    bs.appendRow({QStringLiteral("資産の部")});
    for (int i = 0; i < 120; ++i) {
        bs.appendRow({QString(), QStringLiteral("流動資産"), QString(), QStringLiteral("現金"),
                      QString::number(1000 + i)});
    }
    {
        PdfPageOutput pdf(path("bs.pdf"));
        ASSERT_TRUE(PrintBalanceSheet(pdf.device(), SampleBook(), bs).ok);
    }
    // 287 mm: body rows from y 22 while y + 9 + 1 ≤ 287, 59 rows a page.
    EXPECT_EQ(PageCount(path("bs.pdf")), 3);
    const QString bsText = PdfText(path("bs.pdf"));
    EXPECT_TRUE(bsText.contains(QStringLiteral("資産の部")));
    EXPECT_TRUE(bsText.contains(QStringLiteral("1119")));
    EXPECT_TRUE(bsText.contains(QStringLiteral("3頁")));
}

TEST_F(PrintPdf, JournalAndLedgerOverSeveralPages) {
    ReportTable journal =
        Table({QStringLiteral("日付"), QStringLiteral("借方"), QStringLiteral("借方金額"),
               QStringLiteral("貸方"), QStringLiteral("貸方金額"), QStringLiteral("適用")});
    ReportTable ledger =
        Table({QStringLiteral("日付"), QStringLiteral("相手科目"), QStringLiteral("適用"),
               QStringLiteral("借方"), QStringLiteral("貸方"), QStringLiteral("残高")});
    for (int i = 0; i < 130; ++i) {
        const QString date = QStringLiteral("2024/%1/%2")
                                 .arg(4 + i / 30, 2, 10, QLatin1Char('0'))
                                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        journal.appendRow({date, QStringLiteral("現金"), QStringLiteral("1,000"),
                           QStringLiteral("売上高"), QStringLiteral("1,000"),
                           QStringLiteral("店頭売上第%1号").arg(i + 1)});
        ledger.appendRow({date, QStringLiteral("売上高"), QStringLiteral("入金%1").arg(i + 1),
                          QStringLiteral("1,000"), QString(), QString::number(1000 * (i + 1))});
    }
    ledger.appendRow(
        {QString(), QString(), QString(), QStringLiteral("130,000"), QStringLiteral("130,000")});
    {
        PdfPageOutput pdf(path("journal.pdf"));
        ASSERT_TRUE(PrintJournal(pdf.device(), SampleBook(), journal).ok);
    }
    {
        PdfPageOutput pdf(path("ledger.pdf"));
        ASSERT_TRUE(
            PrintLedger(pdf.device(), SampleBook(), ledger, QStringLiteral("現金"), false, {}).ok);
    }
    // Journal body from y 22, ledger from 22.5: 59 rows a page for both.
    EXPECT_EQ(PageCount(path("journal.pdf")), 3);
    EXPECT_EQ(PageCount(path("ledger.pdf")), 3);
    const QString journalText = PdfText(path("journal.pdf"));
    EXPECT_TRUE(journalText.contains(QStringLiteral("店頭売上第130号")));
    EXPECT_TRUE(journalText.contains(QStringLiteral("3頁")));
    const QString ledgerText = PdfText(path("ledger.pdf"));
    EXPECT_TRUE(ledgerText.contains(QStringLiteral("株式会社見本商事")));
    EXPECT_TRUE(ledgerText.contains(QStringLiteral("101")));
    EXPECT_TRUE(ledgerText.contains(QStringLiteral("130,000")));
    EXPECT_TRUE(ledgerText.contains(QStringLiteral("入金130")));
}

TEST_F(PrintPdf, UnwritableFileFailsWithItsName) {
    const QString bad = path("missing/folder/out.pdf");
    PdfPageOutput pdf(bad);
    ReportTable journal = Table({QStringLiteral("日付")});
    journal.appendRow({QStringLiteral("2024/04/01")});
    const PrintResult result = PrintJournal(pdf.device(), SampleBook(), journal);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, QStringLiteral("PDFファイル「%1」に書き込めませんでした。").arg(bad));
}

TEST_F(PrintPdf, AbortedDocumentLeavesNoFileAndAnOlderPdfAsItWas) {
    // The PDF is written beside its name and moved there only when complete.
    {
        QFile older(path("older.pdf"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("an older good PDF");
    }
    for (const char* name : {"aborted.pdf", "older.pdf"}) {
        SCOPED_TRACE(name);
        const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        {
            PdfPageOutput pdf(path(name));
            pdf.device().drawLine(0, 0, 10, 10);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                      before.size() + 1);
            pdf.device().abortDocument();
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
    }
    QFile older(path("older.pdf"));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), QByteArray("an older good PDF"));
}

// Pages of journal rows, wide enough to reach the table's right edge.
ReportTable LongJournal(int rows) {
    ReportTable journal =
        Table({QStringLiteral("日付"), QStringLiteral("借方"), QStringLiteral("借方金額"),
               QStringLiteral("貸方"), QStringLiteral("貸方金額"), QStringLiteral("適用")});
    for (int i = 0; i < rows; ++i) {
        journal.appendRow({QStringLiteral("2024/04/%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                           QStringLiteral("現金"), QStringLiteral("1,000"),
                           QStringLiteral("売上高"), QStringLiteral("1,000"),
                           QStringLiteral("店頭売上第%1号").arg(i + 1)});
    }
    return journal;
}

// Page `page` of a PDF as a grey image at 72 dpi (1 pixel ≈ 0.35 mm).
QImage Rendered(const QString& pdf, int page, const QString& stem) {
    Run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
         QStringLiteral("-singlefile"), pdf, stem});
    return QImage(stem + QStringLiteral(".pgm"));
}

// The columns (or rows) of `image` that hold any ink, as [first, last].
std::pair<int, int> InkSpan(const QImage& image, bool horizontal) {
    int first = -1;
    int last = -1;
    const int outer = horizontal ? image.width() : image.height();
    const int inner = horizontal ? image.height() : image.width();
    for (int a = 0; a < outer; ++a) {
        for (int b = 0; b < inner; ++b) {
            const int x = horizontal ? a : b;
            const int y = horizontal ? b : a;
            if (qGray(image.pixel(x, y)) < 200) {
                first = first < 0 ? a : first;
                last = a;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(PrintPdf, APrintableAreaSmallerThanThePageShrinksThePageIntoIt) {
    // A printer that cannot reach the outer 4.23 mm, laid out from the paper's
    // edge as the program's printer is.
    const QMarginsF hardware(4.23, 4.23, 4.23, 4.23);
    struct Case {
        const char* name;
        QMarginsF minimum;
    };
    const Case cases[] = {{"no margins", QMarginsF()}, {"hardware margins", hardware}};
    std::pair<int, int> unshrunk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name) + QStringLiteral(".pdf");
        {
            QPdfWriter writer(file);
            writer.setResolution(PdfPageOutput::kResolution);
            QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, c.minimum,
                               QPageLayout::Millimeter, c.minimum);
            layout.setMode(QPageLayout::FullPageMode);
            ASSERT_TRUE(writer.setPageLayout(layout));
            QtPageDevice device(writer, QString());
            ASSERT_TRUE(PrintJournal(device, SampleBook(), LongJournal(80)).ok);
            EXPECT_FLOAT_EQ(device.printableHeight(), 287);  // layout units stay
        }
        ASSERT_EQ(PageCount(file), 2);
        EXPECT_TRUE(PdfText(file).contains(QStringLiteral("2頁")));
        const QImage page = Rendered(file, 1, path(c.name));
        ASSERT_FALSE(page.isNull());
        const double pxPerMm = page.width() / 210.0;
        const auto [left, right] = InkSpan(page, true);
        const auto [top, bottom] = InkSpan(page, false);
        if (c.minimum.isNull()) {
            // From the paper's edge: the table's left rule 10 mm in.
            EXPECT_NEAR(left / pxPerMm, 10, 1);
            unshrunk = {left, right};
            continue;
        }
        // Nothing outside what the printer reaches, and nothing cut: the
        // table still spans nearly the same width, only a little smaller.
        const double reach = 4.23 * pxPerMm;
        EXPECT_GE(left, reach);
        EXPECT_LE(right, page.width() - 1 - reach);
        EXPECT_GE(top, reach);
        EXPECT_LE(bottom, page.height() - 1 - reach);
        EXPECT_GT(right - left, (unshrunk.second - unshrunk.first) * 0.9);
        EXPECT_LT(right - left, unshrunk.second - unshrunk.first);
    }
}

TEST_F(PrintPdf, OnlyThePagesOfTheChosenRangeArePrinted) {
    struct Case {
        const char* name;
        int from, to;  // 0, 0: every page
        int pages;
        QStringList shown, left;
    };
    const Case cases[] = {
        {"all", 0, 0, 3, {u"1頁"_qs, u"2頁"_qs, u"3頁"_qs}, {}},
        {"second", 2, 2, 1, {u"2頁"_qs, u"第60号"_qs}, {u"1頁"_qs, u"3頁"_qs, u"第1号"_qs}},
        {"from the second", 2, 9, 2, {u"2頁"_qs, u"3頁"_qs}, {u"1頁"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name) + QStringLiteral(".pdf");
        {
            QPdfWriter writer(file);
            writer.setResolution(PdfPageOutput::kResolution);
            writer.setPageMargins(PdfPageOutput::Margins(), QPageLayout::Millimeter);
            if (c.from > 0) {
                QPageRanges ranges;
                ranges.addRange(c.from, c.to);
                writer.setPageRanges(ranges);
            }
            QtPageDevice device(writer, QString());
            ASSERT_TRUE(PrintJournal(device, SampleBook(), LongJournal(130)).ok);
        }
        EXPECT_EQ(PageCount(file), c.pages);
        const QString text = PdfText(file);
        for (const QString& t : c.shown) {
            EXPECT_TRUE(text.contains(t)) << t.toStdString();
        }
        for (const QString& t : c.left) {
            EXPECT_FALSE(text.contains(t)) << t.toStdString();
        }
    }
}

}  // namespace
