// The workbook filled from a template's flat text, without the office: what
// the office would be handed must read back as written, keep the template's
// own cells, rows and styles, and carry every format as the office's own
// workbook would.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <map>
#include <set>

#include "reports/spreadsheet/flat_workbook.h"
#include "support/scoped_environment.h"
#include "xlsx_test_reader.h"

namespace {

QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A template as the office writes one: header rows, a merged title, column
// default styles, rows repeated to the end, a name that refers to the sheet.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:css3t="http://www.w3.org/TR/css3-text/" office:version="1.3"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="ce1" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:padding="0.028in"/></style:style>
  <style:style style:name="ce2" style:family="table-cell" style:parent-style-name="Default"><style:table-cell-properties fo:border="0.26pt solid #000000" fo:padding="0.028in"/></style:style>
  <style:style style:name="ta1" style:family="table" style:master-page-name="Page"><style:table-properties table:display="true"/></style:style>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Page" style:page-layout-name="pm1"/>
 </office:master-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="目次" table:style-name="ta1">
    <table:table-column table:number-columns-repeated="3" table:default-cell-style-name="ce1"/>
    <table:table-row><table:table-cell office:value-type="string"><text:p>目次</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2"/></table:table-row>
    <table:table-row table:number-rows-repeated="999"><table:table-cell table:number-columns-repeated="3"/></table:table-row>
   </table:table>
   <table:table table:name="元帳" table:style-name="ta1">
    <table:table-column table:number-columns-repeated="2" table:default-cell-style-name="ce2"/>
    <table:table-column table:number-columns-repeated="250" table:default-cell-style-name="ce1"/>
    <table:table-header-rows>
     <table:table-row><table:table-cell office:value-type="string" table:number-columns-spanned="2" table:number-rows-spanned="1"><text:p>元帳</text:p></table:table-cell><table:covered-table-cell/><table:table-cell table:number-columns-repeated="250"/></table:table-row>
    </table:table-header-rows>
    <table:table-row table:number-rows-repeated="999"><table:table-cell table:number-columns-repeated="252"/></table:table-row>
    <table:named-expressions><table:named-range table:name="Excel_BuiltIn_Print_Titles" table:base-cell-address="$元帳.$A$1" table:cell-range-address="$元帳.$1:.$1"/></table:named-expressions>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>)";

struct FakeOffice final : FlatDocumentOffice {
    QByteArray saved, printed;
    int savedActive = 0, printedActive = 0;
    QByteArray exportTemplate(const QString&) override { return kTemplate; }
    void save(const QByteArray& d, int active, const QString&, const QString& temporary) override {
        saved = d;
        savedActive = active;
        QFile f(temporary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void print(const QByteArray& d, int active) override {
        printed = d;
        printedActive = active;
    }
    void setPrintTarget(const SpreadsheetPrintTarget&) override {}
    void quit() override {}
    QString identity() const override { return S("fake office 1"); }
};

// An office that counts what it is asked, for the template cache.
struct CountingOffice final : FlatDocumentOffice {
    int* exports;
    int* prepares;
    CountingOffice(int* e, int* p) : exports(e), prepares(p) {}
    QByteArray exportTemplate(const QString&) override {
        ++*exports;
        return kTemplate;
    }
    void save(const QByteArray&, int, const QString&, const QString&) override {}
    void print(const QByteArray&, int) override {}
    void setPrintTarget(const SpreadsheetPrintTarget&) override {}
    void quit() override {}
    QString identity() const override { return S("fake office 1"); }
    void prepare() override { ++*prepares; }
};

FlatTemplate Parsed(const QByteArray& text) {
    FlatTemplate t;
    QString error;
    EXPECT_TRUE(FlatTemplate::Parse(text, &t, &error)) << error.toStdString();
    return t;
}

// What the document says of a sheet: each row's element count by repeats,
// each cell's style, and the styles' properties.
struct Shape {
    std::map<QString, int> rows;                                        // sheet -> rows
    std::map<QString, std::map<std::pair<int, int>, QString>> styleAt;  // sheet -> cell -> style
    std::map<QString, std::map<QString, QString>> styles;  // style -> "attr=value" properties
    std::map<QString, QString> tableStyle;                 // sheet -> its table style
    std::map<QString, QString> masterPage;                 // table style -> page style
    std::map<QString, QString> display;                    // table style -> table:display
    std::map<QString, int> covered;                        // sheet -> covered cells
};

Shape ShapeOf(const QByteArray& text) {
    Shape shape;
    QXmlStreamReader r(text);
    QString sheet, style;
    int row = 0, column = 0, rowRepeat = 1;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = r.qualifiedName().toString();
        const auto a = r.attributes();
        if (name == S("style:style")) {
            style = a.value(S("style:name")).toString();
            if (a.hasAttribute(S("style:master-page-name"))) {
                shape.masterPage[style] = a.value(S("style:master-page-name")).toString();
            }
        } else if (name.startsWith(S("style:")) && name.endsWith(S("-properties"))) {
            for (const auto& attr : a) {
                shape.styles[style][attr.qualifiedName().toString()] = attr.value().toString();
                if (attr.qualifiedName() == S("table:display")) {
                    shape.display[style] = attr.value().toString();
                }
            }
        } else if (name == S("table:table")) {
            sheet = a.value(S("table:name")).toString();
            shape.tableStyle[sheet] = a.value(S("table:style-name")).toString();
            row = 0;
        } else if (name == S("table:table-row")) {
            rowRepeat = a.hasAttribute(S("table:number-rows-repeated"))
                            ? a.value(S("table:number-rows-repeated")).toInt()
                            : 1;
            row += rowRepeat;
            shape.rows[sheet] = row;
            column = 0;
        } else if (name == S("table:table-cell") || name == S("table:covered-table-cell")) {
            const int n = a.hasAttribute(S("table:number-columns-repeated"))
                              ? a.value(S("table:number-columns-repeated")).toInt()
                              : 1;
            for (int k = 1; k <= n; ++k) {
                if (a.hasAttribute(S("table:style-name")) && rowRepeat == 1) {
                    shape.styleAt[sheet][{row, column + k}] =
                        a.value(S("table:style-name")).toString();
                }
            }
            if (name == S("table:covered-table-cell")) {
                shape.covered[sheet] += n;
            }
            column += n;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return shape;
}

TEST(FlatWorkbook, SheetsReadBackAsWrittenWithTheTemplateKept) {
    FakeOffice office;
    FlatWorkbook workbook(Parsed(kTemplate), office);
    ASSERT_EQ(workbook.sheetNames(), (QStringList{S("目次"), S("元帳")}));
    EXPECT_EQ(workbook.sheet(2)->value(1, 1), CellValue::Text(S("元帳")));

    // Texts the format must carry exactly: runs of blanks, line ends, tabs,
    // markup characters, what looks like a formula; a character XML cannot
    // hold is left out.
    const std::vector<std::pair<QString, QString>> texts = {
        {S("  前に空白"), S("  前に空白")},
        {S("後に空白 "), S("後に空白 ")},
        {S("間に   三つ"), S("間に   三つ")},
        {S("一行目\n二行目"), S("一行目\n二行目")},
        {S("タブ\tの後"), S("タブ\tの後")},
        {S("<a href=\"x\">&amp;</a>"), S("<a href=\"x\">&amp;</a>")},
        {S("=1+1"), S("=1+1")},
        {S("制御\x01文字"), S("制御文字")},
    };
    for (int k = 0; k < 2; ++k) {
        const std::unique_ptr<Worksheet> blank = workbook.sheet(2 + k);
        workbook.copySheetAfter(*blank, *blank);
        const std::unique_ptr<Worksheet> sheet = workbook.sheet(2 + k);
        int row = 3;
        for (const auto& [written, _] : texts) {
            sheet->setValues(row++, 1,
                             {{CellValue::Text(written), CellValue::Number(-1234.5 - k)}});
        }
        sheet->setBorderEdge(CellRange::Row(3, 1, 2), BorderEdge::Bottom,
                             {LineStyle::Double, LineWeight::Default});
        sheet->setDistributedIndented(CellRange::Cell(4, 1));
        sheet->setShrinkToFit(CellRange::Cell(300, 260));  // beyond the template's columns
        sheet->merge(CellRange::Row(20, 1, 2));
        sheet->setName(k == 0 ? S("現金") : S("売上 高"));
    }
    workbook.deleteSheet(*workbook.sheet(4));  // the blank one
    const std::unique_ptr<Worksheet> contents = workbook.sheet(1);
    contents->activate();
    contents->selectCell(3, 1);
    workbook.addHyperlinkAtSelection(S("売上 高!A1"), S("売上 高"));
    contents->setValue(1, 1, CellValue::Keep());
    workbook.saveAs(QDir::tempPath() + S("/torivo-flat-test.xls"));
    QFile::remove(QDir::tempPath() + S("/torivo-flat-test.xls"));

    const FlatTemplate out = Parsed(office.saved);
    ASSERT_EQ(out.sheets().size(), 3u);
    EXPECT_EQ(out.sheets()[1].name, S("現金"));
    EXPECT_EQ(out.sheets()[2].name, S("売上 高"));
    for (int k = 1; k <= 2; ++k) {
        const auto& values = out.sheets()[size_t(k)].values;
        EXPECT_EQ(values.at({1, 1}), CellValue::Text(S("元帳")));  // the template's title
        int row = 3;
        for (const auto& [_, expected] : texts) {
            EXPECT_EQ(values.at({row, 1}), CellValue::Text(expected)) << row;
            EXPECT_EQ(values.at({row, 2}), CellValue::Number(-1234.5 - (k - 1)));
            ++row;
        }
    }
    EXPECT_EQ(out.sheets()[0].values.at({1, 1}), CellValue::Text(S("目次")));  // kept
    EXPECT_EQ(out.sheets()[0].values.at({3, 1}), CellValue::Text(S("売上 高")));
    EXPECT_TRUE(office.saved.contains("xlink:href=\"#'売上 高'.A1\""));
    EXPECT_EQ(office.savedActive, 1);

    const Shape shape = ShapeOf(office.saved);
    for (const QString& name : {S("目次"), S("現金"), S("売上 高")}) {
        EXPECT_EQ(shape.rows.at(name), 1000) << name.toStdString();  // no row lost or added
    }
    // Each sheet its own page style.
    std::set<QString> pages;
    for (const auto& [sheet, style] : shape.tableStyle) {
        pages.insert(shape.masterPage.at(style));
    }
    EXPECT_EQ(pages.size(), 3u);
    // Formats on top of the cell's own style: the column's bordered one.
    const auto& cash = shape.styleAt.at(S("現金"));
    const auto& doubled = shape.styles.at(cash.at({3, 2}));
    EXPECT_EQ(doubled.at(S("fo:border-bottom")), S("1.5pt double-thin #000000"));
    EXPECT_EQ(doubled.at(S("fo:border-top")), S("0.26pt solid #000000"));
    const auto& distributed = shape.styles.at(cash.at({4, 1}));
    EXPECT_EQ(distributed.at(S("fo:text-align")), S("justify"));
    EXPECT_EQ(distributed.at(S("css3t:text-justify")), S("distribute"));
    EXPECT_EQ(distributed.at(S("style:vertical-align")), S("middle"));
    EXPECT_EQ(distributed.at(S("fo:margin-left")), S("0.139in"));
    EXPECT_EQ(shape.styles.at(cash.at({300, 260})).at(S("style:shrink-to-fit")), S("true"));
    // The template's merge and the written one: one covered cell each.
    EXPECT_EQ(shape.covered.at(S("現金")), 2);
    // The sheet's name in its print titles follows the copy.
    EXPECT_TRUE(office.saved.contains("$'売上 高'.$A$1"));
    EXPECT_FALSE(office.saved.contains("$元帳."));
}

TEST(FlatWorkbook, PrintingSomeSheetsHidesTheOthers) {
    FakeOffice office;
    FlatWorkbook workbook(Parsed(kTemplate), office);
    workbook.sheet(2)->setValue(5, 1, CellValue::Number(1));
    workbook.printSheets({2});
    EXPECT_EQ(office.printedActive, 2);
    const Shape shape = ShapeOf(office.printed);
    EXPECT_EQ(shape.display.at(shape.tableStyle.at(S("目次"))), S("false"));
    EXPECT_EQ(shape.display.at(shape.tableStyle.at(S("元帳"))), S("true"));
    EXPECT_THROW(workbook.printSheets({3}), SpreadsheetError);
}

TEST(FlatWorkbook, SheetsEndAtTheLastRowTheFormatHas) {
    FakeOffice office;
    FlatWorkbook workbook(Parsed(kTemplate), office);
    workbook.sheet(2)->setValue(400, 1, CellValue::Number(7));
    const QByteArray cut = workbook.document({}, 500);
    const Shape shape = ShapeOf(cut);
    EXPECT_EQ(shape.rows.at(S("目次")), 500);
    EXPECT_EQ(shape.rows.at(S("元帳")), 500);
    EXPECT_EQ(Parsed(cut).sheets()[1].values.at({400, 1}), CellValue::Number(7));
    EXPECT_EQ(SaveFormatRows(S("a.xls")), 65536);
    EXPECT_EQ(SaveFormatRows(S("a.ods")), 0);
}

// The office writes an empty form layer into an .xls template's first sheet;
// it is left out (it doubled the time to open an all-accounts workbook), and a
// form that holds anything is kept.
TEST(FlatWorkbook, OnlyEmptyFormLayersAreLeftOut) {
    QByteArray text(kTemplate);
    text.replace(" xmlns:xlink=",
                 " xmlns:form=\"urn:oasis:names:tc:opendocument:xmlns:form:1.0\""
                 " xmlns:xlink=");
    text.replace("<table:table table:name=\"目次\" table:style-name=\"ta1\">",
                 "<table:table table:name=\"目次\" table:style-name=\"ta1\"><office:forms "
                 "form:automatic-focus=\"false\" form:apply-design-mode=\"false\"/>");
    text.replace("<table:table table:name=\"元帳\" table:style-name=\"ta1\">",
                 "<table:table table:name=\"元帳\" table:style-name=\"ta1\"><office:forms>"
                 "<form:form form:name=\"入力\"/></office:forms>");
    FakeOffice office;
    FlatWorkbook workbook(Parsed(text), office);
    workbook.sheet(1)->setValue(2, 1, CellValue::Number(1));
    const QByteArray out = workbook.document({}, 0);
    EXPECT_EQ(out.count("<office:forms"), 1);
    EXPECT_TRUE(out.contains("<form:form form:name=\"入力\"/>"));
    EXPECT_EQ(Parsed(out).sheets()[0].values.at({2, 1}), CellValue::Number(1));
}

// A left or first page's header or footer that is not displayed means the
// main one, as none does, and is left out of the sheets' page styles; one
// that is displayed, and the main ones, are kept.
TEST(FlatWorkbook, PageStylesKeepEveryHeaderAndFooterShown) {
    QByteArray text(kTemplate);
    text.replace(
        "<style:master-page style:name=\"Page\" style:page-layout-name=\"pm1\"/>",
        "<style:master-page style:name=\"Page\" style:page-layout-name=\"pm1\">"
        "<style:header style:display=\"false\"/>"
        "<style:header-left style:display=\"false\"/>"
        "<style:footer><text:p>右</text:p></style:footer>"
        "<style:footer-left><text:p>左</text:p></style:footer-left>"
        "<style:footer-first style:display=\"false\"><text:p>右</text:p></style:footer-first>"
        "</style:master-page>");
    FakeOffice office;
    FlatWorkbook workbook(Parsed(text), office);
    const QByteArray out = workbook.document({}, 0);
    const int start = out.indexOf("<style:master-page style:name=\"Page_tv1\"");
    ASSERT_GE(start, 0);
    const QByteArray page = out.mid(start, out.indexOf("</style:master-page>", start) - start);
    EXPECT_TRUE(page.contains("<style:header style:display=\"false\"/>"));
    EXPECT_TRUE(page.contains("<style:footer><text:p>右</text:p></style:footer>"));
    EXPECT_TRUE(page.contains("<style:footer-left><text:p>左</text:p></style:footer-left>"));
    EXPECT_FALSE(page.contains("header-left"));
    EXPECT_FALSE(page.contains("footer-first"));
}

// The office stretches an .xls template's last row to its own last one. The
// office is handed those rows as far as an .xls has them, whatever it saves
// or prints, and every row written to beyond: nothing written is cut off.
TEST(FlatWorkbook, TheOfficeGetsTheTemplatesOwnRowsAndThoseWritten) {
    QByteArray text(kTemplate);
    text.replace(
        "<table:table-row table:number-rows-repeated=\"999\"><table:table-cell "
        "table:number-columns-repeated=\"252\"/>",
        "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
        "table:number-columns-repeated=\"252\"/>");
    const QString path = QDir::tempPath() + S("/torivo-flat-rows-test");
    struct Case {
        const char* extension;
        int written;  // the last row written to on the ledger sheet, 0: none
        int rows;     // the ledger sheet's rows as handed to the office
    };
    // An .xls has the rows its format has; an .ods or .xlsx the template's own
    // (the heading row: the stretched run is the office's) and those written.
    for (const Case& c :
         {Case{".xls", 0, 65536}, Case{".xls", 300, 65536}, Case{".ods", 0, 1}, Case{".xlsx", 0, 1},
          Case{".xlsx", 990, 990}, Case{".ods", 70000, 70000}, Case{".xlsx", 1048576, 1048576}}) {
        FakeOffice office;
        FlatWorkbook workbook(Parsed(text), office);
        if (c.written > 0) {
            workbook.sheet(2)->setValue(c.written, 1, CellValue::Number(7));
        }
        workbook.saveAs(path + S(c.extension));
        QFile saved(path + S(c.extension));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        saved.remove();
        // An .xlsx is written here, without the office: its rows are counted
        // in the file itself.
        if (QByteArray(c.extension) == ".xlsx") {
            EXPECT_TRUE(office.saved.isEmpty());
            const xlsx_test::Workbook book = xlsx_test::ReadXlsx(bytes);
            ASSERT_TRUE(book.problem.isEmpty()) << book.problem.toStdString();
            EXPECT_EQ(std::max(book.sheet(S("元帳")).rows, 1), c.rows) << c.written;
            if (c.written > 0) {
                EXPECT_EQ(book.sheet(S("元帳")).cells.at({c.written, 1}).number, 7);
            }
            continue;
        }
        const Shape shape = ShapeOf(office.saved);
        EXPECT_EQ(shape.rows.at(S("元帳")), c.rows) << c.extension << " " << c.written;
        EXPECT_EQ(shape.rows.at(S("目次")), 1000);  // its own, all kept
        if (c.written > 0) {
            EXPECT_EQ(Parsed(office.saved).sheets()[1].values.at({c.written, 1}),
                      CellValue::Number(7));
        }
    }
    FakeOffice office;
    FlatWorkbook workbook(Parsed(text), office);
    workbook.sheet(2)->setValue(40, 1, CellValue::Number(7));
    workbook.printSheets({2});
    EXPECT_EQ(ShapeOf(office.printed).rows.at(S("元帳")), 40);
}

TEST(FlatWorkbook, AnythingButAFlatSpreadsheetIsRefused) {
    const std::vector<QByteArray> refused = {
        "not xml at all",
        QByteArray(kTemplate).left(900),  // cut short
        "<?xml version=\"1.0\"?><office:document "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>",
    };
    for (const QByteArray& text : refused) {
        FlatTemplate t;
        QString error;
        EXPECT_FALSE(FlatTemplate::Parse(text, &t, &error)) << text.left(40).toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(FlatWorkbook, TemplatesTheOfficeWroteOutAreReusedUntilTheyChange) {
    QTemporaryDir dir;
    ScopedEnvironment cache("XDG_CACHE_HOME", dir.filePath(S("cache")).toUtf8());
    const QString path = dir.filePath(S("template.xls"));
    const auto writeTemplate = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    const auto open = [&](int* exports, int* prepares) {
        FlatSpreadsheetApp app(std::make_unique<CountingOffice>(exports, prepares));
        Workbook& workbook = app.openTemplate(path);
        EXPECT_EQ(workbook.sheetNames(), (QStringList{S("目次"), S("元帳")}));
    };
    writeTemplate("version 1");
    int exports = 0, prepares = 0;
    open(&exports, &prepares);
    open(&exports, &prepares);
    EXPECT_EQ(exports, 1);       // the second time from the cache
    EXPECT_EQ(prepares, 1);      // and the office started meanwhile
    writeTemplate("version 2");  // an edited template is written out again
    open(&exports, &prepares);
    EXPECT_EQ(exports, 2);
    // A damaged cache entry is passed over.
    for (const QFileInfo& cached :
         QDir(dir.filePath(S("cache/torivo/templates"))).entryInfoList(QDir::Files)) {
        QFile f(cached.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<office:document");
    }
    open(&exports, &prepares);
    EXPECT_EQ(exports, 3);
    // A cache that cannot be written costs only the time.
    cache.set(path.toUtf8());  // a file, not a folder
    open(&exports, &prepares);
    open(&exports, &prepares);
    EXPECT_EQ(exports, 5);
}

TEST(FlatWorkbook, AnEmptyTemplateFileIsDamagedAndTheOfficeIsNotAsked) {
    QTemporaryDir dir;
    const QString path = dir.filePath(S("trvoprintfile.xls"));
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    int exports = 0, prepares = 0;
    FlatSpreadsheetApp app(std::make_unique<CountingOffice>(&exports, &prepares));
    try {
        app.openTemplate(path);
        ADD_FAILURE() << "an empty template was opened";
    } catch (const SpreadsheetError& e) {
        EXPECT_EQ(e.message(), TemplateDamagedMessage(path));
    }
    EXPECT_EQ(exports, 0);
}

// An office that writes `bytes` where it is told, and notes what the target's
// folder held meanwhile.
struct WritingOffice final : FlatDocumentOffice {
    QString folder;
    QByteArray bytes = "workbook";
    QStringList seen;
    QString wrote;
    QByteArray exportTemplate(const QString&) override { return kTemplate; }
    void save(const QByteArray&, int, const QString&, const QString& file) override {
        seen = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
        wrote = file;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void print(const QByteArray&, int) override {}
    void setPrintTarget(const SpreadsheetPrintTarget&) override {}
    void quit() override {}
    QString identity() const override { return S("writing office 1"); }
};

TEST(FlatWorkbook, TheOfficeWritesInAWorkFolderAndTheTargetsFolderGetsOnlyTheWorkbook) {
    QTemporaryDir dir;
    WritingOffice office;
    office.folder = dir.path();
    FlatWorkbook workbook(Parsed(kTemplate), office);
    workbook.saveAs(dir.filePath(S("a.ods")));
    // Killed while the office works, the program would leave nothing there.
    EXPECT_TRUE(office.seen.isEmpty()) << office.seen.join(u' ').toStdString();
    EXPECT_FALSE(office.wrote.startsWith(dir.path()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(office.wrote).absolutePath()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{S("a.ods")});
    QFile saved(dir.filePath(S("a.ods")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("workbook"));
}

TEST(FlatWorkbook, AFullDiskIsNamedAsTheCause) {
    if (::getuid() != 0) {
        GTEST_SKIP() << "a small disk of its own needs root to be mounted";
    }
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    if (::mount("torivo-test", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted here";
    }
    // The office's .xls, and an .xlsx of our own writing: texts that do
    // not compress, more than the disk holds.
    for (const char* name : {"a.xls", "a.xlsx"}) {
        WritingOffice office;
        office.folder = dir.path();
        office.bytes = QByteArray(1 << 20, 'x');  // more than the disk holds
        FlatWorkbook workbook(Parsed(kTemplate), office);
        for (int row = 2; row < 4000; ++row) {
            workbook.sheet(2)->setValue(
                row, 1,
                CellValue::Text(QString::fromLatin1(
                    QCryptographicHash::hash(QByteArray::number(row), QCryptographicHash::Sha256)
                        .toHex())));
        }
        const QString path = dir.filePath(S(name));
        QString error;
        try {
            workbook.saveAs(path);
        } catch (const SpreadsheetError& e) {
            error = e.message();
        }
        EXPECT_EQ(error, DiskFullMessage(path)) << name;
        EXPECT_TRUE(QDir(dir.path())
                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                        .isEmpty());
    }
    ::umount2(mountPoint.constData(), MNT_DETACH);
}

}  // namespace
