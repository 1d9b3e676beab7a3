// Workbooks written as .xlsx by our own code: read back strictly (the ZIP
// container, every part, the cells and styles) they must say what the flat
// document said, and the office must never be needed for them.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "ledger/report_catalogue.h"
#include "reports/spreadsheet/flat_workbook.h"
#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/spreadsheet_output.h"
#include "reports/spreadsheet/xlsx_writer.h"
#include "reports/spreadsheet/zip_writer.h"
#include "support/book_builder.h"
#include "support/scoped_environment.h"
#include "xlsx_test_reader.h"

namespace {

// The literals hold Japanese text, so they are decoded as UTF-8.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A small template with what the writer must carry: a common style
// inherited by automatic ones, a font, fill, border and number format,
// column default styles, widths, row heights, a merged title, header rows
// and an A4 landscape page with a numbered footer.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:css3t="http://www.w3.org/TR/css3-text/"
 office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:font-face-decls><style:font-face style:name="Gothic" svg:font-family="'IPAPGothic'"/></office:font-face-decls>
 <office:styles>
  <number:number-style style:name="Amount"><number:number number:decimal-places="0" number:min-integer-digits="1" number:grouping="true"/></number:number-style>
  <style:style style:name="Default" style:family="table-cell"><style:text-properties style:font-name="Gothic" fo:font-size="10pt"/></style:style>
  <style:style style:name="title" style:family="table-cell" style:parent-style-name="Default">
   <style:table-cell-properties style:text-align-source="fix" style:vertical-align="middle"/>
   <style:paragraph-properties fo:text-align="center"/>
   <style:text-properties fo:font-size="16pt" fo:font-weight="bold"/>
  </style:style>
  <style:style style:name="heading" style:family="table-cell" style:parent-style-name="Default">
   <style:table-cell-properties fo:background-color="#e8e8e8" fo:border="0.99pt solid #000000"/>
  </style:style>
  <style:style style:name="amount" style:family="table-cell" style:parent-style-name="Default" style:data-style-name="Amount"/>
 </office:styles>
 <office:automatic-styles>
  <style:style style:name="wide" style:family="table-column"><style:table-column-properties style:column-width="63mm"/></style:style>
  <style:style style:name="narrow" style:family="table-column"><style:table-column-properties style:column-width="21mm"/></style:style>
  <style:style style:name="tall" style:family="table-row"><style:table-row-properties style:row-height="9mm" style:use-optimal-row-height="false"/></style:style>
  <style:style style:name="sheet" style:family="table" style:master-page-name="Wide"><style:table-properties table:display="true"/></style:style>
  <style:page-layout style:name="landscape">
   <style:page-layout-properties fo:page-width="297mm" fo:page-height="210mm" style:print-orientation="landscape"
     fo:margin-top="10mm" fo:margin-bottom="12mm" fo:margin-left="15mm" fo:margin-right="15mm"/>
   <style:footer-style><style:header-footer-properties fo:min-height="6mm"/></style:footer-style>
  </style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Wide" style:page-layout-name="landscape">
   <style:footer><text:p><text:page-number>1</text:page-number></text:p></style:footer>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="目次" table:style-name="sheet">
    <table:table-column table:style-name="wide"/>
    <table:table-row><table:table-cell office:value-type="string"><text:p>目次</text:p></table:table-cell></table:table-row>
   </table:table>
   <table:table table:name="元帳" table:style-name="sheet">
    <table:table-column table:style-name="wide" table:default-cell-style-name="Default"/>
    <table:table-column table:style-name="narrow" table:default-cell-style-name="amount" table:number-columns-repeated="2"/>
    <table:table-header-rows>
     <table:table-row table:style-name="tall"><table:table-cell table:style-name="title" table:number-columns-spanned="3" table:number-rows-spanned="1" office:value-type="string"><text:p>元帳</text:p></table:table-cell><table:covered-table-cell table:number-columns-repeated="2"/></table:table-row>
     <table:table-row><table:table-cell table:style-name="heading" office:value-type="string"><text:p>摘要</text:p></table:table-cell><table:table-cell table:style-name="heading" office:value-type="string"><text:p>金額</text:p></table:table-cell><table:table-cell table:style-name="heading"/></table:table-row>
    </table:table-header-rows>
    <table:table-row table:number-rows-repeated="65534"><table:table-cell table:number-columns-repeated="3"/></table:table-row>
   </table:table>
  </office:spreadsheet>
 </office:body>
</office:document>)";

// An office that must not be asked: an .xlsx is ours to write.
struct UnwantedOffice final : FlatDocumentOffice {
    // Counts the requests for a template, a save or a print. Setting a print target, quitting and
    // asking for the identity are harmless and not counted.
    int calls = 0;
    QByteArray templateText = kTemplate;
    QByteArray exportTemplate(const QString&) override {
        ++calls;
        return templateText;
    }
    void save(const QByteArray&, int, const QString&, const QString&) override { ++calls; }
    void print(const QByteArray&, int) override { ++calls; }
    void setPrintTarget(const SpreadsheetPrintTarget&) override {}
    void quit() override {}
    QString identity() const override { return S("unwanted office"); }
};

// Uses EXPECT because googletest's ASSERT macros cannot leave a function that returns a value.
// After a failure the caller goes on with whatever Parse left in t.
FlatTemplate Parsed(const QByteArray& text) {
    FlatTemplate t;
    QString error;
    EXPECT_TRUE(FlatTemplate::Parse(text, &t, &error)) << error.toStdString();
    return t;
}

// If the file cannot be opened the result is empty, and ReadXlsx then reports a missing end
// record, so the test fails twice but does not crash.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Every cell of every sheet of the workbook is the flat document's, and the
// workbook has no value the document lacks.
void ExpectCellsOfDocument(const xlsx_test::Workbook& book, const QByteArray& document) {
    // Checks both directions without a second lookup: each value in the workbook must be found in
    // the document, and the numbers of values must agree. As positions are unique in both maps,
    // nothing can then be missing. An ASSERT in here ends only this helper, not the test that
    // called it.
    const FlatTemplate flat = Parsed(document);
    // Has to hold before the loop, which uses one index for both lists.
    ASSERT_EQ(book.sheets.size(), flat.sheets().size());
    for (size_t k = 0; k < book.sheets.size(); ++k) {
        const xlsx_test::Sheet& sheet = book.sheets[k];
        const FlatTemplateSheet& expected = flat.sheets()[k];
        SCOPED_TRACE(sheet.name.toStdString());
        EXPECT_EQ(sheet.name, expected.name);
        EXPECT_FALSE(sheet.formula);
        size_t values = 0;
        for (const auto& [at, cell] : sheet.cells) {
            // Cells that carry only a style are no values and are left out of the count.
            if (cell.type == 0) {
                continue;
            }
            ++values;
            const auto found = expected.values.find(at);
            // ASSERT, because found is dereferenced right below.
            ASSERT_NE(found, expected.values.end()) << at.first << "," << at.second;
            if (cell.type == 's') {
                EXPECT_EQ(found->second, CellValue::Text(cell.text))
                    << at.first << "," << at.second;
            } else {
                EXPECT_EQ(found->second, CellValue::Number(cell.number))
                    << at.first << "," << at.second;
            }
        }
        size_t nonEmpty = 0;
        for (const auto& [at, value] : expected.values) {
            // The document may keep entries of kind Empty; leaving them out makes this count
            // comparable with the one above.
            nonEmpty += value.kind != CellValue::Kind::Empty ? 1 : 0;
        }
        EXPECT_EQ(values, nonEmpty);
    }
}

}  // namespace

// Edits a template the way a report does, with values, borders, a merge, a link and a deleted
// sheet, saves it and reads the file back. The expectations come from two sources: the cells from
// the document itself, the look and page from numbers in kTemplate.
TEST(XlsxWriter, WorkbookReadsBackAsTheFlatDocumentWithItsLookAndPage) {
    QTemporaryDir dir;
    UnwantedOffice office;
    FlatWorkbook workbook(Parsed(kTemplate), office);
    // The second sheet, the ledger, is copied behind itself. The copy is deleted again before
    // saving and must leave no trace, which is why two sheets are expected below.
    const std::unique_ptr<Worksheet> blank = workbook.sheet(2);
    workbook.copySheetAfter(*blank, *blank);
    const std::unique_ptr<Worksheet> ledger = workbook.sheet(2);
    // The space in the name is on purpose: references to this sheet must then be put in quotes, as
    // the link and the print titles below expect.
    ledger->setName(S("売上 高"));
    // Row 3 is the first below the two header rows. The leading blanks must survive the way
    // through XML.
    ledger->setValues(3, 1, {{CellValue::Text(S("  前に空白")), CellValue::Number(1234567)}});
    ledger->setValues(4, 1, {{CellValue::Text(S("一行目\n二行目")), CellValue::Number(-0.5)}});
    // Amounts of a book from elsewhere keep every digit: 1/10,000 and the most there are.
    ledger->setValues(5, 1, {{CellValue::Text(S("端数")), CellValue::Number(-123456789012.3456)}});
    // Below 2 to the 53rd, about 9.007e15, a double holds every whole number exactly, so this one
    // can come back digit for digit.
    ledger->setValues(6, 1, {{CellValue::Text(S("極大")), CellValue::Number(922337203685477.0)}});
    ledger->setBorderEdge(CellRange::Row(4, 1, 3), BorderEdge::Bottom,
                          {LineStyle::Double, LineWeight::Default});
    // Row 2 has a thin border at its bottom from the heading style, and row 3 now gets a hairline
    // at its top. Each cell must keep its own edge, which the checks of (2, 3) and (3, 2) show.
    ledger->setBorderEdge(CellRange::Row(3, 1, 3), BorderEdge::Top,
                          {LineStyle::Continuous, LineWeight::Hairline});
    ledger->setDistributedIndented(CellRange::Cell(3, 1));
    // Row 7 holds no values. The merge alone must make the writer list it, hence the seven rows
    // expected below.
    ledger->merge(CellRange::Row(7, 2, 3));
    // The temporary that owns the worksheet lives until the end of the statement, long enough for
    // the call.
    workbook.deleteSheet(*workbook.sheet(3));
    const std::unique_ptr<Worksheet> contents = workbook.sheet(1);
    // The link goes to whatever is selected, so this must come before addHyperlinkAtSelection. Row
    // 2, column 1 is the A2 looked up below.
    contents->selectCell(2, 1);
    workbook.addHyperlinkAtSelection(S("売上 高!A1"), S("売上 高"));
    // Makes the second sheet the one shown on opening; activeTab counts from 0, so 1 is expected.
    ledger->activate();
    const QString path = dir.filePath(S("帳簿.xlsx"));
    workbook.saveAs(path);
    // Read after saveAs, so it covers the edits and the saving.
    EXPECT_EQ(office.calls, 0);

    const xlsx_test::Workbook book = xlsx_test::ReadXlsx(ReadAll(path));
    // Stops here on a bad file, as the lookups below would throw on a half-read workbook.
    ASSERT_TRUE(book.problem.isEmpty()) << book.problem.toStdString();
    ExpectCellsOfDocument(book, workbook.document());
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.activeTab, 1);
    EXPECT_TRUE(book.sheets[1].selected);
    EXPECT_FALSE(book.sheets[0].selected);

    const xlsx_test::Sheet& s = book.sheet(S("売上 高"));
    // Goes from a cell to its number and from there to the format. A cell that is missing or names
    // no style (-1) makes at() throw, so the test fails instead of comparing defaults.
    const auto style = [&](int row, int column) {
        return book.styles.at(size_t(s.cells.at({row, column}).style));
    };
    EXPECT_TRUE(style(1, 1).bold);
    EXPECT_EQ(style(1, 1).size, 16);
    EXPECT_EQ(style(1, 1).horizontal, S("center"));
    EXPECT_EQ(style(1, 1).vertical, S("center"));
    // Two steps are behind this: the title style inherits the font name "Gothic" from Default, and
    // the font face declaration turns that into the family IPAPGothic.
    EXPECT_EQ(style(1, 1).font, S("IPAPGothic"));
    // The template's #e8e8e8 with full opacity put in front.
    EXPECT_EQ(style(2, 2).fill, S("FFE8E8E8"));
    // From the 0.99pt solid border of the heading style.
    EXPECT_EQ(style(2, 2).left, S("thin"));
    EXPECT_EQ(style(2, 3).bottom, S("thin"));  // the template's empty heading cell
    // The row written here had no style of its own in the template, so the format can only come
    // from the column's default style "amount": grouped digits, no decimals.
    EXPECT_EQ(style(3, 2).numberFormat, S("#,##0"));
    EXPECT_EQ(style(3, 2).top, S("hair"));
    EXPECT_EQ(style(4, 3).bottom, S("double"));
    // The border was set on the bottom edge of row 4 alone; the others must stay without a line.
    EXPECT_EQ(style(4, 3).top, QString());
    EXPECT_EQ(style(3, 1).horizontal, S("distributed"));
    EXPECT_EQ(style(3, 1).indent, 1);
    // An empty cell of its column's style says nothing; the column does.
    EXPECT_EQ(s.cells.count({8, 2}), 0u);
    // Column 2 is the first of the two narrow columns that the template gives with a single
    // repeated element.
    EXPECT_EQ(book.styles.at(size_t(s.columnStyles.at(2))).numberFormat, S("#,##0"));

    // The first comes from the title cell spanning three columns in the template, the second from
    // the merge above.
    EXPECT_EQ(s.merges, (QStringList{S("A1:C1"), S("B7:C7")}));
    // The target was given without quotes; the writer has to add them.
    EXPECT_EQ(book.sheets[0].links.at(S("A2")), S("'売上 高'!A1"));
    // Widths keep their proportions; heights are the template's points.
    EXPECT_NEAR(s.widths.at(1) / s.widths.at(2), 3.0, 0.01);
    // 9 mm are 9 * 72 / 25.4, about 25.51 points. The width ratio above is 63 mm to 21 mm.
    EXPECT_NEAR(s.heights.at(1), 9 * 72 / 25.4, 0.01);
    // The template ends with one blank row repeated 65534 times, and that must not be written out.
    EXPECT_EQ(s.rows, 7);  // the template's own and those written
    // The template's page of 297 by 210 mm is expected as paper size 9, landscape.
    EXPECT_EQ(s.pageSetup.at(S("paperSize")), S("9"));
    EXPECT_EQ(s.pageSetup.at(S("orientation")), S("landscape"));
    // The workbook gives margins in inches: 15 mm are about 0.591.
    EXPECT_NEAR(s.margins.at(S("left")).toDouble(), 15 / 25.4, 1e-3);
    EXPECT_NEAR(s.margins.at(S("top")).toDouble(), 10 / 25.4, 1e-3);
    // The template's bottom margin of 12 mm reaches to the footer, so it becomes the footer
    // margin. The cells end above the footer, whose height is 6 mm, and that gives 12 + 6 = 18 mm
    // for the bottom margin.
    EXPECT_NEAR(s.margins.at(S("footer")).toDouble(), 12 / 25.4, 1e-3);
    EXPECT_NEAR(s.margins.at(S("bottom")).toDouble(), 18 / 25.4, 1e-3);
    // &C starts the centred part of the footer and &P is the page number.
    EXPECT_EQ(s.footer, S("&C&P"));
    // The two rows inside table-header-rows repeat on each printed page. The 1 after the @ is the
    // sheet's index counted from 0, so the second sheet.
    EXPECT_EQ(book.names.at(S("_xlnm.Print_Titles@1")), S("'売上 高'!$1:$2"));
}

// What a book holds is text, whatever it begins with: nothing becomes a
// formula, and what XML cannot hold is written the way the format spells it.
TEST(XlsxWriter, EveryBookTextStaysText) {
    // Beginnings that a spreadsheet could take for a formula, a number or a quote mark, then texts
    // that clash with the file's own spelling. "_x0041_" must be escaped by the writer, or
    // DecodeCodes would read it back as "A", and the markup has to return as the characters typed.
    const QStringList texts = {S("=1+1"),     S("=HYPERLINK(\"http://x\")"),
                               S("+A1"),      S("-1"),
                               S("@SUM(A1)"), S("'quoted"),
                               S("_x0041_"),  S("<b>&amp;</b>"),
                               S("a\tb")};
    QTemporaryDir dir;
    UnwantedOffice office;
    FlatWorkbook workbook(Parsed(kTemplate), office);
    int row = 3;
    for (const QString& text : texts) {
        // The nine texts fill rows 3 to 11, and the loop after reading counts through the same
        // rows.
        workbook.sheet(2)->setValue(row++, 1, CellValue::Text(text));
    }
    const QString path = dir.filePath(S("t.xlsx"));
    workbook.saveAs(path);
    const QByteArray bytes = ReadAll(path);
    const xlsx_test::Workbook book = xlsx_test::ReadXlsx(bytes);
    ASSERT_TRUE(book.problem.isEmpty()) << book.problem.toStdString();
    row = 3;
    for (const QString& text : texts) {
        const xlsx_test::Cell& cell = book.sheets[1].cells.at({row++, 1});
        // The type matters as much as the text: "-1" written as a number would look right in a
        // cell but would no longer be text.
        EXPECT_EQ(cell.type, 's') << text.toStdString();
        EXPECT_EQ(cell.text, text) << text.toStdString();
    }
    // Looks through the raw bytes of each part, not just the sheets. The two spellings searched
    // for cannot match elements such as font or fill, and a "<" inside a text is escaped in XML,
    // so book texts cannot set this off.
    for (const auto& [name, part] : xlsx_test::ReadZip(bytes).parts) {
        EXPECT_FALSE(part.contains("<f>") || part.contains("<f ")) << name.toStdString();
    }
}

// Names the format refuses get a substitute after the names that need none
// have theirs; links to a renamed sheet follow it.
TEST(XlsxWriter, SheetNamesTheFormatRefusesAreSubstituted) {
    // Both lists go by position: the n-th name in the document must come out as the n-th name in
    // the workbook.
    struct Case {
        QStringList document;
        QStringList workbook;
    };
    // Nine characters over the limit of 31 that the expected name shows.
    const QString longName = QString(40, u'長');
    // "A/B" would become "A_B", but the second sheet bears that name already and keeps it, so the
    // first gets " (2)" although it comes earlier. "SHEET" differs from "Sheet" only in case,
    // which counts as the same name. An apostrophe is refused at either end, and an empty name
    // gets a fixed substitute.
    const Case cases[] = {
        {{S("現金"), S("普通 預金")}, {S("現金"), S("普通 預金")}},
        {{S("A/B"), S("A_B")}, {S("A_B (2)"), S("A_B")}},
        {{S("[x]*?:\\")}, {S("_x_____")}},
        {{S("'引用'")}, {S("_引用_")}},
        {{longName}, {QString(31, u'長')}},
        {{S("Sheet"), S("SHEET")}, {S("Sheet"), S("SHEET (2)")}},
        {{QString()}, {S("科目")}},
    };
    for (const Case& c : cases) {
        // A document of the barest kind, with no styles, columns or page layout, so the writer
        // must also manage without them.
        QByteArray text =
            "<?xml version=\"1.0\"?><office:document "
            "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:spreadsheet>";
        for (const QString& name : c.document) {
            QString escaped = name.toHtmlEscaped();
            QString link = name;
            // Inside a quoted sheet name an apostrophe is doubled, so '引用' is linked as '''引用'''.
            // This comes before the escaping for XML, which is a separate layer around it.
            link.replace(u'\'', S("''"));
            text += "<table:table table:name=\"" + escaped.toUtf8() +
                    "\"><table:table-row><table:table-cell office:value-type=\"string\">"
                    "<text:p><text:a xlink:href=\"#'" +
                    link.toHtmlEscaped().toUtf8() + "'.B2\">" + escaped.toUtf8() +
                    "</text:a></text:p></table:table-cell></table:table-row></table:table>";
        }
        text += "</office:spreadsheet></office:body></office:document>";
        QByteArray bytes;
        QString error;
        ASSERT_TRUE(WriteXlsxWorkbook(text, 1, &bytes, &error)) << error.toStdString();
        const xlsx_test::Workbook book = xlsx_test::ReadXlsx(bytes);
        ASSERT_TRUE(book.problem.isEmpty()) << book.problem.toStdString();
        QStringList names;
        for (size_t k = 0; k < book.sheets.size(); ++k) {
            // Collected for one comparison after the loop, so that a failure shows all names side
            // by side.
            names.append(book.sheets[k].name);
            // Each sheet links to itself, under the name it has now.
            EXPECT_EQ(
                book.sheets[k].links.at(S("A1")),
                u'\'' + QString(c.workbook[qsizetype(k)]).replace(u'\'', S("''")) + S("'!B2"));
        }
        EXPECT_EQ(names, c.workbook) << c.document.join(u'|').toStdString();
    }
}

// Three ways to be wrong: no XML at all, a document cut off in the middle, and well-formed XML
// with the right root but no spreadsheet in it. Each must give a message and leave no bytes that a
// caller could save by mistake.
TEST(XlsxWriter, WhatIsNoFlatSpreadsheetIsRefusedWithAMessage) {
    for (const QByteArray& text :
         {QByteArray("not xml"), QByteArray(kTemplate).left(1500),
          QByteArray("<?xml version=\"1.0\"?><office:document "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\"/>")}) {
        QByteArray bytes;
        QString error;
        EXPECT_FALSE(WriteXlsxWorkbook(text, 1, &bytes, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(bytes.isEmpty());
    }
}

TEST(ZipWriter, EntriesReadBackWithTheirSizesAndChecksums) {
    // Covers an empty entry, a name outside ASCII, a stored entry and one large enough to be worth
    // deflating. The binary data gives its length because it starts with a zero byte, at which a
    // plain C string would end.
    const std::vector<std::tuple<QString, QByteArray, bool>> entries = {
        {S("[Content_Types].xml"), QByteArray("<Types/>"), true},
        {S("xl/空の.xml"), QByteArray(), true},
        {S("stored.bin"), QByteArray("\x00\x01\xff binary", 10), false},
        {S("xl/worksheets/sheet1.xml"), QByteArray(1 << 20, 'a') + "end", true},
    };
    ZipWriter zip;
    for (const auto& [name, data, deflate] : entries) {
        ASSERT_TRUE(zip.add(name, data, deflate));
    }
    const QByteArray archive = zip.finish();
    // The last entry alone has 1,048,579 bytes, so an archive below 65,536 is possible only if the
    // deflate flag was obeyed.
    EXPECT_LT(archive.size(), 1 << 16);  // the repeated part was deflated
    const xlsx_test::Zip read = xlsx_test::ReadZip(archive);
    ASSERT_TRUE(read.problem.isEmpty()) << read.problem.toStdString();
    QStringList names;
    for (const auto& [name, data, deflate] : entries) {
        names.append(name);
        // ReadZip has already compared sizes and checksums; this shows that the content also
        // landed under the right name.
        EXPECT_EQ(read.parts.at(name), data) << name.toStdString();
    }
    // Compares the directory's sequence with the order of the add calls, which the sorted map of
    // parts could not show.
    EXPECT_EQ(read.order, names);
    // A reader of its own, where there is one, agrees.
    const QString python = QStandardPaths::findExecutable(S("python3"));
    // Without Python the test ends here as passed, on the strength of the checks above.
    if (python.isEmpty()) {
        return;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(S("a.zip")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive);
    // Closed before the other process starts, so all the bytes are in the file when it reads them.
    file.close();
    QProcess check;
    // testzip gives the name of the first bad entry or None, so the exit code is 0 only if all
    // entries hold. An archive that cannot be opened raises an exception, which also ends in a
    // code other than 0.
    check.start(python, {S("-c"),
                         S("import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
                           "sys.exit(1 if z.testzip() else 0)"),
                         file.fileName()});
    // Also false when the program could not be started, so exitCode is read only after a real run.
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
}

// The real templates, the whole output, no office anywhere: a workbook of
// every account and one ledger of an account without entries.
TEST(XlsxOutput, ReportsAreSavedWithoutTheOffice) {
    // An office that cannot be there, so any use of one fails.
    ScopedEnvironment noOffice("TORIVO_OFFICE_PROGRAM", "/nonexistent/office");
    QTemporaryDir dir;
    test_support::BookBuilder b;
    // Both entries run between 現金 and 売上高, so 繰越利益剰余金 is left without any and serves as the empty
    // ledger. One description starts with "=" to show that book text stays text through the whole
    // output.
    b.company(S("株式会社テスト"), S("3月"), S("2024年度"))
        .account(S("現金"), S("資産"), S("流動資産"), QString(), 5000, S("1111"))
        .account(S("繰越利益剰余金"), S("純資産"), S("利益剰余金"), QString(), 0, S("3111"))
        .account(S("売上高"), S("収益"), S("売上高"), QString(), 0, S("4111"))
        .entry(S("2024/04/05"), S("現金"), S("1200"), S("売上高"), S("=SUM(A1) 店頭"))
        .entry(S("2024/05/06"), S("現金"), S("800"), S("売上高"), S("店頭"));
    // A reference into the builder, which therefore has to live until the last run.
    const Book& book = b.book;
    SpreadsheetOutputOptions options;
    options.templateFolders = {S(TORIVO_FLAT_TEMPLATE_DIR)};

    struct Run {
        ReportKind kind;
        const char* target;
        const char* file;
    };
    // All accounts in one workbook, one account without entries, and a report that is no ledger.
    for (const Run& run : {Run{ReportKind::AllLedgers, "", "all.xlsx"},
                           Run{ReportKind::Ledger, "繰越利益剰余金", "empty.xlsx"},
                           Run{ReportKind::IncomeStatement, "", "pl.xlsx"}}) {
        SCOPED_TRACE(run.file);
        ReportRequest request;
        request.kind = run.kind;
        request.target = S(run.target);
        request.periodKind = PeriodKind::Range;
        // The twelve months from April 2024 hold both entries, those of 5 April and 6 May.
        request.startDate = QDate(2024, 4, 1);
        request.endDate = QDate(2025, 3, 31);
        ReportTable table;
        // For all ledgers the table is passed on as constructed; the output is given the book and
        // the request as well.
        if (run.kind != ReportKind::AllLedgers) {
            LedgerError error;
            ASSERT_TRUE(ComputeReport(book, request, &table, {}, &error));
        }
        NoProgress progress;
        QStringList errors;
        const QString path = dir.filePath(S(run.file));
        // Messages are collected along the way so that a failure prints the reasons, not just a
        // false result.
        ASSERT_TRUE(RunSpreadsheetOutput(
            book, table, request, OutputMode::SpreadsheetSave, path, progress,
            SpreadsheetFactoryFor(path), [&](const QString& m) { errors.append(m); }, options))
            << errors.join(u'\n').toStdString();
        const xlsx_test::Workbook out = xlsx_test::ReadXlsx(ReadAll(path));
        ASSERT_TRUE(out.problem.isEmpty()) << out.problem.toStdString();
        // This report has no account sheet, so the checks of ledger cells below do not apply to
        // it.
        if (run.kind == ReportKind::IncomeStatement) {
            EXPECT_EQ(out.sheets.size(), 1u);
            continue;
        }
        // With all ledgers the sheet bears the account's name, while a single ledger keeps the
        // template's 元帳. A wrong name yields an empty sheet, which the next check catches.
        const xlsx_test::Sheet& sheet =
            out.sheet(run.kind == ReportKind::AllLedgers ? S("現金") : S("元帳"));
        ASSERT_FALSE(sheet.cells.empty());
        // The account's name in E4:F4, its code in D4.
        EXPECT_TRUE(sheet.merges.contains(S("E4:F4")));
        EXPECT_EQ(sheet.cells.at({4, 5}).text,
                  run.kind == ReportKind::AllLedgers ? S("現金") : S("繰越利益剰余金"));
        if (run.kind == ReportKind::AllLedgers) {
            // The first sheet lists the accounts, and its first link, in A4, must lead to the
            // sheet of 現金.
            EXPECT_EQ(out.sheets.front().links.at(S("A4")), S("'現金'!A1"));
            // Searches all cells instead of a fixed one, so the test does not depend on where the
            // template puts descriptions.
            bool description = false;
            for (const auto& [at, cell] : sheet.cells) {
                description = description || cell.text == S("=SUM(A1) 店頭");
            }
            EXPECT_TRUE(description);
        }
    }
}
