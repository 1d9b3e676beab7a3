/*
 * Turns a flat OpenDocument spreadsheet, given as XML text, into the zipped parts of an Office
 * Open XML workbook. One forward pass of a stream reader gathers styles, page layouts and master
 * pages, and turns a table into sheet XML as soon as it is met, so the style sections have to come
 * before the tables that name them. Cells are reduced to numbers into two pools shared by the
 * sheets, cell formats and texts. Links and print names wait on their sheet, because they need the
 * final sheet names, which are settled after the pass. Then the parts are written, with the
 * relationship ids and sheet numbers agreeing between them.
 */
#include "reports/spreadsheet/xlsx_writer.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "reports/spreadsheet/flat_xml.h"
#include "reports/spreadsheet/spreadsheet.h"
#include "reports/spreadsheet/xlsx_styles.h"
#include "reports/spreadsheet/zip_writer.h"

using namespace flat;
using xlsx::AppendXml;
using xlsx::Points;

namespace {

// The format's grid, counted from 1: 2^20 rows and 2^14 columns, the last column being XFD. Repeat
// counts are cut to what is left of it, because spreadsheets often pad a sheet with one empty row
// or cell repeated out to the edge.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Base 26 without a zero digit, hence the "- 1" before both the remainder and the division. For
// 28: 27 % 26 = 1 gives B, 27 / 26 = 1 goes round again and puts A in front, so "AB". 26 gives "Z"
// and stops, and 0 gives an empty string.
QByteArray ColumnLetters(int column) {
    QByteArray letters;
    for (; column > 0; column = (column - 1) / 26) {
        letters.prepend(char('A' + (column - 1) % 26));
    }
    return letters;
}

// Row first and column second, both from 1, the reverse of how the reference reads: (3, 28) gives
// "AB3".
QByteArray CellRef(int row, int column) {
    return ColumnLetters(column) + QByteArray::number(row);
}

// For sizes and margins. Fifteen significant digits drop the noise of binary fractions, so 0.1 +
// 0.2 comes out as 0.3. Cell values go through ValueText instead, which has to keep them exact.
QByteArray Num(double v) {
    return QByteArray::number(v, 'g', 15);
}

// A cell's number exactly: whole amounts as written, others in the fewest
// digits that read back as the same double.
QByteArray ValueText(double v) {
    // Written out in full without an exponent, so 1500000.0 gives "1500000". Below 1e15 a double
    // holds whole numbers exactly, so no digit printed here is made up.
    if (v == std::trunc(v) && std::abs(v) < 1e15) {
        return QByteArray::number(v, 'f', 0);
    }
    return QString::number(v, 'g', QLocale::FloatingPointShortest).toLatin1();
}

// A sheet name inside a reference: always quoted, quotes doubled.
QString QuotedName(const QString& name) {
    // Q1's becomes 'Q1''s'. The replacement works on a copy because QString::replace changes the
    // string it is called on.
    return u'\'' + QString(name).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// "#'Sheet'.A1" or "#Sheet.A1" as its sheet and cell.
bool SplitDocumentLink(const QString& href, QString* sheet, QString* cell) {
    // Without the "#" it is a link out of the document: the outputs stay untouched and sheetXml
    // writes an external relationship for it.
    if (!href.startsWith(u'#')) {
        return false;
    }
    QString rest = href.mid(1);
    // A quoted name may hold dots and doubled quotes, so it is walked character by character
    // instead of being split at a dot. "#'Q1''s v.2'.B2" gives the sheet "Q1's v.2" and the cell
    // "B2".
    if (rest.startsWith(u'\'')) {
        QString name;
        qsizetype k = 1;
        for (; k < rest.size(); ++k) {
            if (rest.at(k) == u'\'') {
                // Two quotes in a row stand for one inside the name; the extra step keeps the
                // second from being taken for the closing one.
                if (k + 1 < rest.size() && rest.at(k + 1) == u'\'') {
                    name += u'\'';
                    ++k;
                    continue;
                }
                break;
            }
            name += rest.at(k);
        }
        *sheet = name;
        // k stands on the closing quote, or at the end when there is none; in that case nothing is
        // left over and the cell falls back to A1.
        rest = rest.mid(k + 1);
        *cell = rest.startsWith(u'.') ? rest.mid(1) : QStringLiteral("A1");
    } else {
        // The last dot divides sheet from cell, because a cell reference holds none while a sheet
        // name may.
        const qsizetype dot = rest.lastIndexOf(u'.');
        *sheet = dot < 0 ? rest : rest.left(dot);
        *cell = dot < 0 ? QStringLiteral("A1") : rest.mid(dot + 1);
    }
    // "$B$2" becomes "B2", and what is empty after that, as in "#Sheet.", points at the sheet's
    // first cell.
    cell->remove(u'$');
    if (cell->isEmpty()) {
        *cell = QStringLiteral("A1");
    }
    return true;
}

// Days since 1899-12-30, the workbook's dates, with the day's fraction.
bool DateSerial(const QString& text, double* serial) {
    // Nineteen characters are "YYYY-MM-DDTHH:MM:SS", so fractions of a second are cut off before
    // parsing. "2024-03-01T06:00:00" gives 45352 days and 0.25 for six of 24 hours, hence
    // 45352.25. The base day makes 1900-03-01 day 61, as the format counts it.
    QDateTime when = QDateTime::fromString(text.left(19), Qt::ISODate);
    if (!when.isValid()) {
        // When the time part cannot be read the date alone still counts, taken at midnight.
        const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
        if (!day.isValid()) {
            return false;
        }
        when = QDateTime(day, QTime(0, 0));
    }
    *serial = double(QDate(1899, 12, 30).daysTo(when.date())) +
              when.time().msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// "PT12H30M05S" as a fraction of a day.
bool TimeFraction(const QString& text, double* fraction) {
    // Each part is optional and hours may pass 24, so "PT36H" gives 1.5. The pattern is static so
    // that it is compiled once and not for each time cell.
    static const QRegularExpression pattern(
        QStringLiteral("^-?P(?:([0-9]+)D)?T?(?:([0-9]+)H)?(?:([0-9]+)M)?(?:([0-9.]+)S)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return false;
    }
    // A part that is not there is captured as an empty string and reads as 0. "PT12H30M05S" adds
    // up to 43200 + 1800 + 5 = 45005 seconds, about 0.5209 of a day. The sign is not captured, so
    // it is taken from the text itself.
    const double seconds = m.captured(1).toDouble() * 86400 + m.captured(2).toDouble() * 3600 +
                           m.captured(3).toDouble() * 60 + m.captured(4).toDouble();
    *fraction = (text.startsWith(u'-') ? -seconds : seconds) / 86400;
    return true;
}

// A run of neighbouring columns declared together, first and last included and counted from 1. The
// format is the number of defaultStyle in the style sheet, looked up once here because readRow
// compares it with that of the cells.
struct Column {
    int first = 0, last = 0;
    double width = 0;  // points; 0: the sheet's default
    QString defaultStyle;
    int format = 0;
    bool hidden = false;
};

// A cell's link, held from readRow until sheetXml. Its target may be a sheet that comes later in
// the document and is given another name, so the reference cannot be written while the rows are
// read.
struct PendingLink {
    QByteArray ref;
    QString href;
    QString display;
};

// Filled in stages: run() sets name, hidden and printRanges, readTable the head and links,
// pageSetup the tail, and finalName follows once the whole document is read. Head and tail are
// separate because the format wants the hyperlinks between the merged cells and the print options.
struct Sheet {
    QString name;       // as the document has it
    QString finalName;  // as the workbook will
    bool hidden = false;
    QByteArray head;  // sheetFormatPr, cols, sheetData, mergeCells
    QByteArray tail;  // print options to the end
    bool fitToPage = false;
    std::vector<PendingLink> links;
    // Rows and columns repeated on printed pages, counted from 1 with both ends included; 0 means
    // none. workbookXml leaves out a pair whose last comes before its first.
    int titleRowsFirst = 0, titleRowsLast = 0;
    int titleColumnsFirst = 0, titleColumnsLast = 0;
    QString printRanges;
};

// The print titles and area a sheet names the way the office keeps those
// of an .xls: "Excel_BuiltIn_Print_Titles" over "$'元帳'.$1:.$5" (rows) or
// "$'元帳'.$A:.$B" (columns), "Excel_BuiltIn_Print_Area" over cells.
void ReadPrintNames(const FlatNode& names, Sheet* sheet) {
    // Finds the part after each dot, with letters and digits both optional. In "$'元帳'.$1:.$5" it
    // matches twice, with no letters and the digits 1 and 5.
    static const QRegularExpression end(QStringLiteral("\\.\\$?([A-Z]*)\\$?([0-9]*)"));
    for (const FlatNode& range : names.children) {
        const QString name = range.attribute(QStringLiteral("table:name"));
        const QString address = range.attribute(QStringLiteral("table:cell-range-address"));
        if (name == QStringLiteral("Excel_BuiltIn_Print_Area")) {
            // Replaces the ranges run() took from the table's own attribute, since this element is
            // read later.
            sheet->printRanges = address;
            continue;
        }
        if (name != QStringLiteral("Excel_BuiltIn_Print_Titles")) {
            continue;
        }
        // Titles may name rows and columns together, so the address is cut into parts and each
        // sets its own pair of fields.
        for (const QString& part :
             address.split(QRegularExpression(QStringLiteral("[ ;,]")), Qt::SkipEmptyParts)) {
            std::vector<QRegularExpressionMatch> ends;
            QRegularExpressionMatchIterator it = end.globalMatch(part);
            while (it.hasNext()) {
                ends.push_back(it.next());
            }
            // A range needs a start and an end; a part with another number of matches is passed
            // over.
            if (ends.size() != 2) {
                continue;
            }
            // The inverse of ColumnLetters: "AB" is 1 * 26 + 2 = 28.
            const auto column = [](const QString& letters) {
                int n = 0;
                for (const QChar c : letters) {
                    n = n * 26 + (c.unicode() - u'A' + 1);
                }
                return n;
            };
            // No letters at either end means whole rows, no digits at either end whole columns. A
            // range with both, like $A$1:$B$5, is neither and sets nothing.
            if (ends[0].captured(1).isEmpty() && ends[1].captured(1).isEmpty()) {
                sheet->titleRowsFirst = ends[0].captured(2).toInt();
                sheet->titleRowsLast = ends[1].captured(2).toInt();
            } else if (ends[0].captured(2).isEmpty() && ends[1].captured(2).isEmpty()) {
                sheet->titleColumnsFirst = column(ends[0].captured(1));
                sheet->titleColumnsLast = column(ends[1].captured(1));
            }
        }
    }
}

// Holds the state of one conversion. Styles, texts and sheets pile up over the document, while
// columns_ and row_ belong to the table being read and are reset by readTable. An object therefore
// serves for a single run().
class Converter {
  public:
    // Gives false with a message for the user in *error when the document cannot be converted;
    // *xlsx is assigned on success alone. The active sheet is counted from 1.
    bool run(const QByteArray& text, int activeSheet, QByteArray* xlsx, QString* error);

  private:
    void readAutomaticOrCommon(const FlatNode& section);
    void readTable(Sheet* sheet);
    void readRow(const FlatNode& row, Sheet* sheet, QByteArray* data, QByteArray* merges,
                 int* mergeCount);
    int columnFormat(int column) const;
    const QString& columnStyle(int column) const;
    QByteArray pageSetup(const QString& tableStyle, bool* fitToPage) const;
    QByteArray headerFooterText(const FlatNode& part) const;
    int sharedString(const QString& text);
    QByteArray sheetXml(const Sheet& sheet, bool active, QByteArray* rels) const;
    QByteArray workbookXml(int activeTab) const;
    QString renamedTarget(const QString& sheet) const;

    QXmlStreamReader reader_;
    xlsx::StyleSheet styles_;
    // Both in points, keyed by style name, with 0 standing for a length that could not be read.
    // Common and automatic styles share these maps, so the section read later wins for the same
    // name.
    std::map<QString, double> columnWidths_, rowHeights_;
    // Whether a row style leaves its height to the content, in which case the height in
    // rowHeights_ is not written out.
    std::map<QString, bool> rowOptimal_;
    // From a table style's name to its master page's name, the first step of the way pageSetup
    // takes to the page layout.
    std::map<QString, QString> tableMasters_;
    std::map<QString, bool> tableShown_;
    // Copies of the nodes, since the sections they come from are gone once their element has been
    // dealt with.
    std::map<QString, FlatNode> pageLayouts_, masterPages_;
    std::vector<Column> columns_;
    // The last row of the current table that was written or passed over; the next one is row_ + 1.
    int row_ = 0;
    // Goes together with stringOrder_: the map gives a text's index, the vector the text at that
    // index. Both grow in sharedString alone.
    QHash<QString, int> strings_;
    std::vector<QString> stringOrder_;
    // Uses of shared texts, repeats included, as opposed to the number of different ones, which is
    // the size of stringOrder_.
    qint64 stringCount_ = 0;
    std::vector<Sheet> sheets_;
    std::map<QString, QString> renamed_;
    // Set by readRow when content lies past the last row. It stays set over the remaining tables,
    // and run() turns it into an error after reading.
    bool tooBig_ = false;
};

// Hands the section to the style sheet for the cell styles and picks out what concerns columns,
// rows, tables and pages. It runs for the common and for the automatic styles, adding to the same
// maps.
void Converter::readAutomaticOrCommon(const FlatNode& section) {
    styles_.addStyles(section);
    for (const FlatNode& node : section.children) {
        const QString name = node.attribute(QStringLiteral("style:name"));
        if (node.name == QStringLiteral("style:page-layout")) {
            pageLayouts_[name] = node;
            continue;
        }
        if (node.name != QStringLiteral("style:style")) {
            continue;
        }
        const QString family = node.attribute(QStringLiteral("style:family"));
        for (const FlatNode& p : node.children) {
            if (family == QStringLiteral("table-column") &&
                p.name == QStringLiteral("style:table-column-properties")) {
                columnWidths_[name] = Points(p.attribute(QStringLiteral("style:column-width")));
            } else if (family == QStringLiteral("table-row") &&
                       p.name == QStringLiteral("style:table-row-properties")) {
                rowHeights_[name] = Points(p.attribute(QStringLiteral("style:row-height")));
                // Without the attribute this is false, so a height given on its own counts as
                // fixed.
                rowOptimal_[name] = p.attribute(QStringLiteral("style:use-optimal-row-height")) ==
                                    QLatin1String("true");
            } else if (family == QStringLiteral("table") &&
                       p.name == QStringLiteral("style:table-properties")) {
                // Shown unless the style says "false"; a missing attribute hides nothing.
                tableShown_[name] =
                    p.attribute(QStringLiteral("table:display")) != QLatin1String("false");
            }
        }
        // The master page is an attribute of the style itself and not of its properties, so it is
        // noted outside the loop, also for a style that has no properties.
        if (family == QStringLiteral("table")) {
            tableMasters_[name] = node.attribute(QStringLiteral("style:master-page-name"));
        }
    }
}

// Runs do not overlap, because readTable starts each one after the last, so the first hit is the
// one. A column past the declared runs has no style. The reference points into columns_ and lasts
// until the next table clears it.
const QString& Converter::columnStyle(int column) const {
    static const QString none;
    for (const Column& c : columns_) {
        if (column >= c.first && column <= c.last) {
            return c.defaultStyle;
        }
    }
    return none;
}

// The format an empty cell takes on when it is left out of the sheet. Undeclared columns get 0,
// the default format.
int Converter::columnFormat(int column) const {
    for (const Column& c : columns_) {
        if (column >= c.first && column <= c.last) {
            return c.format;
        }
    }
    return 0;
}

// Gives a text its place in the shared list, the same one each time. For "A", "B", "A" it returns
// 0, 1, 0 and leaves a count of 3 with 2 different texts; both numbers go into the shared strings
// part.
int Converter::sharedString(const QString& text) {
    ++stringCount_;
    const auto it = strings_.constFind(text);
    if (it != strings_.constEnd()) {
        return it.value();
    }
    const int index = int(stringOrder_.size());
    strings_.insert(text, index);
    stringOrder_.push_back(text);
    return index;
}

// Starts with the reader on the table's start tag and leaves it on the end tag. The table is taken
// token by token and one row at a time becomes a node tree, so a long sheet is not held as a tree
// in memory. Child elements are read or skipped whole, which means the end tags met here belong to
// groups or to the table.
void Converter::readTable(Sheet* sheet) {
    columns_.clear();
    row_ = 0;
    int column = 0;
    QByteArray data;
    QByteArray merges;
    int mergeCount = 0;
    int depth = 0;  // inside the table's own groups
    while (!reader_.atEnd()) {
        const QXmlStreamReader::TokenType token = reader_.readNext();
        if (token == QXmlStreamReader::EndElement) {
            const QStringView name = reader_.qualifiedName();
            // The group's rows have been read by now, so row_ is its last one. Two header rows at
            // the top give 0 + 1 = 1 as the first, set at the start tag, and 2 as the last.
            if (name == u"table:table-header-rows") {
                sheet->titleRowsLast = row_;
            } else if (name == u"table:table-header-columns") {
                sheet->titleColumnsLast = column;
            }
            if (depth == 0) {
                break;  // the table's end
            }
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) {
            continue;
        }
        const QString name = reader_.qualifiedName().toString();
        if (name == kColumn) {
            const FlatNode node = ReadElement(reader_);
            // Cut to the columns left: with 16380 declared, a repeat of 10 counts as 4. At the
            // edge nothing is left and the declaration is dropped.
            const int n = std::min(Repeat(node, kColumnsRepeated), kMaxColumns - column);
            if (n <= 0) {
                continue;
            }
            Column c;
            c.first = column + 1;
            c.last = column + n;
            const auto width = columnWidths_.find(node.attribute(kStyleName));
            c.width = width == columnWidths_.end() ? 0 : width->second;
            c.defaultStyle = node.attribute(kDefaultCellStyle);
            // Known before the rows are read, as the columns come first in a table; readRow relies
            // on it to tell which empty cells may be left out.
            c.format = styles_.cellFormat(c.defaultStyle);
            c.hidden =
                node.attribute(QStringLiteral("table:visibility")) == QLatin1String("collapse");
            columns_.push_back(c);
            column += n;
        } else if (name == kRow) {
            readRow(ReadElement(reader_), sheet, &data, &merges, &mergeCount);
        } else if (IsRowGroup(name) || IsColumnGroup(name)) {
            // Groups are entered instead of being read whole, so their rows and columns pass
            // through the same branches; depth remembers how many end tags are still to come
            // before the table's own.
            if (name == QStringLiteral("table:table-header-rows")) {
                sheet->titleRowsFirst = row_ + 1;
            } else if (name == QStringLiteral("table:table-header-columns")) {
                sheet->titleColumnsFirst = column + 1;
            }
            ++depth;
        } else if (name == QStringLiteral("table:named-expressions")) {
            ReadPrintNames(ReadElement(reader_), sheet);
        } else {
            reader_.skipCurrentElement();  // shapes, forms
        }
    }

    // The format fixes the order of a worksheet's elements. What is added here comes in that
    // order, and sheetXml puts the links and the page set-up behind it.
    QByteArray& head = sheet->head;
    head += "<sheetFormatPr defaultRowHeight=\"12.8\"/>";
    if (!columns_.empty()) {
        head += "<cols>";
        for (const Column& c : columns_) {
            head += "<col min=\"" + QByteArray::number(c.first) + "\" max=\"" +
                    QByteArray::number(c.last) + '"';
            if (c.width > 0) {
                // Cut down to two decimals, and to 255 characters, the widest column the format
                // allows. 64 points are 10.158 characters and come out as 10.15. Without
                // customWidth the width could be taken as a default one.
                head +=
                    " width=\"" +
                    Num(std::min(255.0, std::floor(XlsxColumnCharacters(c.width) * 100) / 100)) +
                    "\" customWidth=\"1\"";
            }
            if (c.format != 0) {
                head += " style=\"" + QByteArray::number(c.format) + '"';
            }
            if (c.hidden) {
                head += " hidden=\"1\"";
            }
            head += "/>";
        }
        head += "</cols>";
    }
    head += "<sheetData>" + data + "</sheetData>";
    // The format does not accept an empty list of merged cells, so the element is left out when
    // there are none.
    if (mergeCount > 0) {
        head += "<mergeCells count=\"" + QByteArray::number(mergeCount) + "\">" + merges +
                "</mergeCells>";
    }
}

// Works in two steps: the row's cells are read once into a list, with formats and values settled,
// then that list is written for each row the element stands for. Rows go to data and merged areas
// to merges, since the format keeps the two apart. Links are put on the sheet.
void Converter::readRow(const FlatNode& row, Sheet* sheet, QByteArray* data, QByteArray* merges,
                        int* mergeCount) {
    // Cut to the rows left, so a last empty row repeated far down ends at the format's edge.
    const int repeat = std::min(Repeat(row, kRowsRepeated), kMaxRows - row_);
    if (repeat <= 0) {
        // Past the format's last row only empty rows may follow.
        tooBig_ = tooBig_ ||
                  std::any_of(row.children.begin(), row.children.end(), [](const FlatNode& cell) {
                      // Content or a value type makes a cell count. One with nothing but a style
                      // is still empty, so the padding below the data does not raise tooBig_.
                      return !cell.children.empty() ||
                             cell.hasAttribute(QStringLiteral("office:value-type"));
                  });
        return;
    }
    const QString rowStyle = row.attribute(kStyleName);
    const auto height = rowHeights_.find(rowStyle);
    // An optimal height is left out so that the program opening the workbook fits the row itself.
    // rowOptimal_ has an entry wherever rowHeights_ has one, so the lookup adds nothing to the
    // map.
    const bool customHeight =
        height != rowHeights_.end() && height->second > 0 && !rowOptimal_[rowStyle];
    const bool hidden =
        row.attribute(QStringLiteral("table:visibility")) == QLatin1String("collapse") ||
        row.attribute(QStringLiteral("table:visibility")) == QLatin1String("filter");
    const QString rowCellStyle = row.attribute(kDefaultCellStyle);

    // The row's cells once; written again for each row it repeats.
    struct Cell {
        int column;
        int format;
        char type;  // 0 none, 's' text, 'n' number, 'b' truth value
        QByteArray value;
        // Both 1 for a cell that is not merged; above 1 in either direction it is the top left
        // cell of a merged area.
        int spanColumns, spanRows;
        QString link, display;
    };
    std::vector<Cell> cells;
    int column = 1;
    for (const FlatNode& node : row.children) {
        if (node.name != kCell && node.name != kCovered) {
            continue;
        }
        // The current column is still free, hence the "+ 1": at column 16384 one cell fits, and
        // past it the rest of the row is dropped.
        const int n = std::min(Repeat(node, kColumnsRepeated), kMaxColumns + 1 - column);
        if (n <= 0) {
            break;
        }
        // The cell's own style comes first, then the row's default, then the column's, which is
        // looked up further down because it differs from column to column under a repeat.
        QString style = node.attribute(kStyleName);
        if (style.isEmpty()) {
            style = rowCellStyle;
        }
        char type = 0;
        QByteArray value;
        QString link;
        QString display;
        const QString valueType = node.attribute(QStringLiteral("office:value-type"));
        // A covered cell lies under a merged one. It keeps its format, for instance a border at
        // the edge of the area, but no value, text or link is taken from it.
        if (node.name == kCell) {
            if (valueType == QStringLiteral("float") || valueType == QStringLiteral("percentage") ||
                valueType == QStringLiteral("currency")) {
                bool ok = false;
                const double v = node.attribute(QStringLiteral("office:value")).toDouble(&ok);
                // A number that is missing, unreadable or not finite leaves the type at 0, and the
                // cell then falls back to its visible text below. Unreadable dates and times go
                // the same way.
                if (ok && std::isfinite(v)) {
                    type = 'n';
                    value = ValueText(v);
                }
            } else if (valueType == QStringLiteral("date")) {
                double serial = 0;
                if (DateSerial(node.attribute(QStringLiteral("office:date-value")), &serial)) {
                    type = 'n';
                    value = ValueText(serial);
                }
            } else if (valueType == QStringLiteral("time")) {
                double fraction = 0;
                if (TimeFraction(node.attribute(QStringLiteral("office:time-value")), &fraction)) {
                    type = 'n';
                    value = ValueText(fraction);
                }
            } else if (valueType == QStringLiteral("boolean")) {
                type = 'b';
                value =
                    node.attribute(QStringLiteral("office:boolean-value")) == QLatin1String("true")
                        ? "1"
                        : "0";
            }
            // Every text stays a text, also one that begins with "=".
            const QString text = CellText(node, &link);
            // Covers cells typed as text and those whose value could not be read or whose type is
            // unknown. A string-value attribute wins over the visible paragraphs.
            if (type == 0 && (valueType == QStringLiteral("string") || !text.isEmpty())) {
                const QString stringValue = node.attribute(QStringLiteral("office:string-value"));
                display = stringValue.isEmpty() ? text : stringValue;
                // A cell typed as text stays one even when it is empty.
                if (!display.isEmpty() || valueType == QStringLiteral("string")) {
                    type = 's';
                }
            } else {
                // A number, date or truth value keeps its visible text just as the label of its
                // link; the cell itself is written from the value.
                display = text;
            }
        }
        // A missing attribute reads as 0 and is raised to 1, a cell that spans itself alone.
        const int spanColumns = std::max(1, node.attribute(kColumnsSpanned).toInt());
        const int spanRows = std::max(1, node.attribute(kRowsSpanned).toInt());
        // A repeated cell is spread out here, three from column 2 taking columns 2, 3 and 4. The
        // format is worked out inside the loop, since the columns may have different defaults.
        for (int k = 0; k < n; ++k, ++column) {
            const QString& cellStyle = style.isEmpty() ? columnStyle(column) : style;
            const int format =
                cellStyle.isEmpty() ? columnFormat(column) : styles_.cellFormat(cellStyle);
            const bool spans = node.name == kCell && (spanColumns > 1 || spanRows > 1);
            // Leaving it out loses nothing, because the column supplies the same format. It also
            // keeps a row whose last cell repeats to column 16384 from growing by thousands of
            // entries. An empty cell that looks different from its column has to be written.
            if (type == 0 && !spans && link.isEmpty() && format == columnFormat(column)) {
                continue;  // the column's own empty cell
            }
            cells.push_back(Cell{column, format, type, value, spans ? spanColumns : 1,
                                 spans ? spanRows : 1, link, display});
        }
    }
    if (cells.empty() && !customHeight && !hidden) {
        // The rows are still counted, or the ones below would move up: with row_ at 4 and 1000
        // empty rows, the next row written is 1005.
        row_ += repeat;  // nothing to say about these rows
        return;
    }
    QByteArray rowTail;
    if (customHeight) {
        // In points, rounded to two decimals and held to 409, about the tallest row the format
        // takes.
        rowTail += " ht=\"" + Num(std::min(409.0, std::round(height->second * 100) / 100)) +
                   "\" customHeight=\"1\"";
    }
    if (hidden) {
        rowTail += " hidden=\"1\"";
    }
    // A text is interned once, for the first row it is on.
    std::vector<int> stringIndex(cells.size(), -1);
    // The format has no repeat for rows, so each one is written out with its own number and
    // references.
    for (int r = 0; r < repeat; ++r) {
        ++row_;
        *data += "<row r=\"" + QByteArray::number(row_) + '"' + rowTail;
        // Reached for rows that have no cells to write but are hidden or have a fixed height.
        if (cells.empty()) {
            *data += "/>";
            continue;
        }
        *data += '>';
        for (size_t k = 0; k < cells.size(); ++k) {
            const Cell& c = cells[k];
            const QByteArray ref = CellRef(row_, c.column);
            *data += "<c r=\"" + ref + '"';
            // Written also when 0: a cell without one takes its column's
            // format where the office opens it.
            if (c.format != 0 || columnFormat(c.column) != 0) {
                *data += " s=\"" + QByteArray::number(c.format) + '"';
            }
            switch (c.type) {
                case 's':
                    if (stringIndex[k] < 0) {
                        stringIndex[k] = sharedString(c.display);
                    } else {
                        // sharedString counts the first use by itself, and the later rows are
                        // added by hand. A text on a row repeated three times is looked up once
                        // and counted as three uses.
                        ++stringCount_;
                    }
                    *data += " t=\"s\"><v>" + QByteArray::number(stringIndex[k]) + "</v></c>";
                    break;
                case 'n':
                    *data += "><v>" + c.value + "</v></c>";
                    break;
                case 'b':
                    *data += " t=\"b\"><v>" + c.value + "</v></c>";
                    break;
                // An empty cell, written for its format, its link or the merged area it starts.
                default:
                    *data += "/>";
            }
            // From the top left to the bottom right cell, held inside the grid. B2 over 3 columns
            // and 2 rows ends at column 2 + 3 - 1 = 4 and row 2 + 2 - 1 = 3, so "B2:D3".
            if (c.spanColumns > 1 || c.spanRows > 1) {
                *merges += "<mergeCell ref=\"" + ref + ':' +
                           CellRef(std::min(row_ + c.spanRows - 1, kMaxRows),
                                   std::min(c.column + c.spanColumns - 1, kMaxColumns)) +
                           "\"/>";
                ++*mergeCount;
            }
            if (!c.link.isEmpty()) {
                sheet->links.push_back(PendingLink{ref, c.link, c.display});
            }
        }
        *data += "</row>";
    }
}

// Builds the one-line code the workbook uses for a header or footer: &L, &C and &R open the three
// regions, and other codes stand for fields. The result is not yet escaped for XML; pageSetup does
// that.
QByteArray Converter::headerFooterText(const FlatNode& part) const {
    const auto fields = [](const FlatNode& paragraph) {
        QByteArray out;
        // A std::function because the lambda calls itself: text inside spans and links lies deeper
        // down and is picked up in document order.
        std::function<void(const FlatNode&)> walk = [&](const FlatNode& n) {
            for (const FlatNode& c : n.children) {
                if (c.isText()) {
                    // "&" starts a code in this notation, so a literal one is doubled: "R&D"
                    // becomes "R&&D".
                    out += QString(c.text).replace(u'&', QStringLiteral("&&")).toUtf8();
                } else if (c.name == QStringLiteral("text:page-number")) {
                    out += "&P";
                } else if (c.name == QStringLiteral("text:page-count")) {
                    out += "&N";
                } else if (c.name == QStringLiteral("text:sheet-name")) {
                    out += "&A";
                } else if (c.name == QStringLiteral("text:date")) {
                    out += "&D";
                } else if (c.name == QStringLiteral("text:time")) {
                    out += "&T";
                } else if (c.name == QStringLiteral("text:file-name") ||
                           c.name == QStringLiteral("text:title")) {
                    // The format has no code for a document title, so a title field shows the file
                    // name as well.
                    out += "&F";
                } else if (c.name == QStringLiteral("text:s")) {
                    out += ' ';
                } else {
                    walk(c);
                }
            }
        };
        walk(paragraph);
        return out;
    };
    const auto region = [&](const FlatNode& r) {
        QByteArray out;
        for (const FlatNode& p : r.children) {
            if (p.name == QStringLiteral("text:p")) {
                if (!out.isEmpty()) {
                    out += '\n';
                }
                out += fields(p);
            }
        }
        return out;
    };
    QByteArray out;
    bool regions = false;
    for (const FlatNode& c : part.children) {
        const char* code = c.name == QStringLiteral("style:region-left")     ? "&L"
                           : c.name == QStringLiteral("style:region-center") ? "&C"
                           : c.name == QStringLiteral("style:region-right")  ? "&R"
                                                                             : nullptr;
        if (code != nullptr) {
            regions = true;
            if (const QByteArray text = region(c); !text.isEmpty()) {
                out += code + text;
            }
        }
    }
    // Without regions the paragraphs lie directly under the header or footer, and they go to the
    // centre.
    if (!regions) {
        if (const QByteArray text = region(part); !text.isEmpty()) {
            out = "&C" + text;
        }
    }
    return out;
}

// Goes from the table style to its master page and on to the page layout, then writes print
// options, margins, page set-up and header and footer in the order the format demands. Fitting to
// pages is reported through *fitToPage, because that flag belongs at the very start of the sheet's
// XML.
QByteArray Converter::pageSetup(const QString& tableStyle, bool* fitToPage) const {
    *fitToPage = false;
    const auto master = tableMasters_.find(tableStyle);
    const QString masterName = master == tableMasters_.end() || master->second.isEmpty()
                                   ? QStringLiteral("Default")
                                   : master->second;
    const auto page = masterPages_.find(masterName);
    // Nothing is known about the page, so no element is written and the program opening the
    // workbook applies its own settings.
    if (page == masterPages_.end()) {
        return {};
    }
    const auto layoutIt =
        pageLayouts_.find(page->second.attribute(QStringLiteral("style:page-layout-name")));
    // An empty layout stands in for one that is not found. It is a named variable because layout
    // is a reference and needs something that lives as long as the function.
    FlatNode none;
    const FlatNode& layout = layoutIt == pageLayouts_.end() ? none : layoutIt->second;
    FlatNode emptyProps;
    const FlatNode* props = &emptyProps;
    const FlatNode* headerProps = nullptr;
    const FlatNode* footerProps = nullptr;
    for (const FlatNode& c : layout.children) {
        if (c.name == QStringLiteral("style:page-layout-properties")) {
            props = &c;
        }
        for (const FlatNode& h : c.children) {
            if (h.name == QStringLiteral("style:header-footer-properties")) {
                (c.name == QStringLiteral("style:header-style") ? headerProps : footerProps) = &h;
            }
        }
    }
    // Takes a null node as one without attributes, so the missing header, footer or layout needs
    // no test at each use; lengths then come out as 0.
    const auto attr = [](const FlatNode* n, const char* key) {
        return n == nullptr ? QString() : n->attribute(QLatin1String(key));
    };
    const FlatNode* header = nullptr;
    const FlatNode* footer = nullptr;
    // A header or footer switched off counts as absent: its text is not written and its height is
    // not added to the margin.
    for (const FlatNode& c : page->second.children) {
        if (c.name == QStringLiteral("style:header") &&
            attr(&c, "style:display") != QLatin1String("false")) {
            header = &c;
        } else if (c.name == QStringLiteral("style:footer") &&
                   attr(&c, "style:display") != QLatin1String("false")) {
            footer = &c;
        }
    }
    // From points, 72 to the inch, to four decimals: 56.7 points give 0.7875.
    const auto inches = [](double points) { return Num(std::round(points / 72 * 10000) / 10000); };
    const double top = Points(attr(props, "fo:margin-top"));
    const double bottom = Points(attr(props, "fo:margin-bottom"));
    // The flat document's margin reaches to the footer, whose height (the
    // spacing included) lies inside it; the workbook measures the body and
    // the footer each from the page's edge.
    const auto band = [&](const FlatNode* p) {
        return p == nullptr ? 0.0 : Points(attr(p, "fo:min-height"));
    };
    QByteArray out;
    const QString centering = layout.attribute(QStringLiteral("table:centering"));
    const QString printing = attr(props, "style:print");
    QByteArray options;
    // The attribute lists what is to be printed besides the cells, so it is searched for the
    // words.
    if (printing.contains(QStringLiteral("grid"))) {
        options += " gridLines=\"1\"";
    }
    if (printing.contains(QStringLiteral("headers"))) {
        options += " headings=\"1\"";
    }
    const QString center = attr(props, "style:table-centering");
    if (center == QStringLiteral("horizontal") || center == QStringLiteral("both")) {
        options += " horizontalCentered=\"1\"";
    }
    if (center == QStringLiteral("vertical") || center == QStringLiteral("both")) {
        options += " verticalCentered=\"1\"";
    }
    if (!options.isEmpty()) {
        out += "<printOptions" + options + "/>";
    }
    Q_UNUSED(centering);
    // With a header the body starts below it: a top margin of 36 points and a header 18 high give
    // top = 54 / 72 = 0.75 and header = 36 / 72 = 0.5. Without one the body margin stays as it is
    // and header gets 21.6 points, 0.3 inch. The format requires the six attributes together.
    out += "<pageMargins left=\"" + inches(Points(attr(props, "fo:margin-left"))) + "\" right=\"" +
           inches(Points(attr(props, "fo:margin-right"))) + "\" top=\"" +
           inches(top + (header ? band(headerProps) : 0)) + "\" bottom=\"" +
           inches(bottom + (footer ? band(footerProps) : 0)) + "\" header=\"" +
           inches(header ? top : 21.6) + "\" footer=\"" + inches(footer ? bottom : 21.6) + "\"/>";

    const double width = Points(attr(props, "fo:page-width"));
    const double height = Points(attr(props, "fo:page-height"));
    QByteArray setup = "<pageSetup";
    // The paper sizes the workbook numbers, in millimetres.
    static const struct {
        double w, h;
        int id;
    } papers[] = {{210, 297, 9},  {297, 420, 8},     {148, 210, 11},   {182, 257, 13},
                  {257, 364, 12}, {215.9, 279.4, 1}, {215.9, 355.6, 5}};
    // The table has its sizes upright, so the shorter side is taken as the width whichever way the
    // page lies. A page of 842 by 595 points becomes 209.9 by 297.0 mm and matches the first
    // entry.
    const double wmm = std::min(width, height) * 25.4 / 72;
    const double hmm = std::max(width, height) * 25.4 / 72;
    for (const auto& p : papers) {
        // Two millimetres absorb rounding in the document's lengths. The sizes in the table lie
        // further apart than that, so no more than one matches; with no match the paper size is
        // left out.
        if (std::abs(p.w - wmm) < 2 && std::abs(p.h - hmm) < 2) {
            setup += " paperSize=\"" + QByteArray::number(p.id) + '"';
        }
    }
    const QString scale = attr(props, "style:scale-to");
    if (!scale.isEmpty()) {
        // "85%" loses its sign and gives 85. The format accepts 10 to 400, so "5%" is raised to
        // 10.
        const int percent = std::clamp(
            int(std::lround(scale.chopped(scale.endsWith(u'%') ? 1 : 0).toDouble())), 10, 400);
        setup += " scale=\"" + QByteArray::number(percent) + '"';
    }
    const QString x = attr(props, "style:scale-to-X");
    const QString y = attr(props, "style:scale-to-Y");
    const QString pages = attr(props, "style:scale-to-pages");
    // Pages across and down. A direction that is missing reads as 0, which the format takes as no
    // limit in that direction.
    if (!x.isEmpty() || !y.isEmpty()) {
        *fitToPage = true;
        setup += " fitToWidth=\"" + QByteArray::number(x.toInt()) + "\" fitToHeight=\"" +
                 QByteArray::number(y.toInt()) + '"';
    } else if (!pages.isEmpty()) {
        *fitToPage = true;
        // The document gives a total of pages here, the workbook a grid, so 3 pages become one
        // across and three down.
        setup += " fitToWidth=\"1\" fitToHeight=\"" + QByteArray::number(pages.toInt()) + '"';
    }
    if (attr(props, "style:print-page-order") == QStringLiteral("ltr")) {
        setup += " pageOrder=\"overThenDown\"";
    }
    const QString orientation = attr(props, "style:print-orientation");
    // A stated orientation decides; the sides of the page are compared when none is given.
    setup += orientation == QStringLiteral("landscape") || (orientation.isEmpty() && width > height)
                 ? " orientation=\"landscape\""
                 : " orientation=\"portrait\"";
    bool numbered = false;
    const int firstPage = attr(props, "style:first-page-number").toInt(&numbered);
    // The attribute can also hold a word instead of a number; numbering is then left automatic.
    if (numbered && firstPage > 0) {
        setup +=
            " firstPageNumber=\"" + QByteArray::number(firstPage) + "\" useFirstPageNumber=\"1\"";
    }
    out += setup + "/>";
    const QByteArray headerText = header ? headerFooterText(*header) : QByteArray();
    const QByteArray footerText = footer ? headerFooterText(*footer) : QByteArray();
    if (!headerText.isEmpty() || !footerText.isEmpty()) {
        out += "<headerFooter>";
        if (!headerText.isEmpty()) {
            out += "<oddHeader>";
            // Escaped on top of the codes, so "R&&D" is stored as "R&amp;&amp;D" and reads back as
            // the doubled sign.
            AppendXml(&out, QString::fromUtf8(headerText));
            out += "</oddHeader>";
        }
        if (!footerText.isEmpty()) {
            out += "<oddFooter>";
            AppendXml(&out, QString::fromUtf8(footerText));
            out += "</oddFooter>";
        }
        out += "</headerFooter>";
    }
    return out;
}

// Names that were kept are not in the map and pass through as they are, as do names of sheets the
// document does not have.
QString Converter::renamedTarget(const QString& sheet) const {
    const auto it = renamed_.find(sheet);
    return it == renamed_.end() ? sheet : it->second;
}

// Puts a worksheet together from the pieces kept on the sheet and writes its links, which is
// possible once finalName is settled. Links out of the document also add an entry to *rels, which
// run() stores as a part next to the sheet.
QByteArray Converter::sheetXml(const Sheet& sheet, bool active, QByteArray* rels) const {
    QByteArray out = kXmlHead;
    out += QByteArray("<worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRelationships + "\">";
    if (sheet.fitToPage) {
        out += "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    }
    // The selected tab has to be the one workbookXml names as activeTab; run() passes the same
    // index to both.
    out += active ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                  : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
    out += sheet.head;
    if (!sheet.links.empty()) {
        out += "<hyperlinks>";
        // Numbered afresh for each sheet, since the ids need to be unique just within that sheet's
        // own relationships.
        int external = 0;
        for (const PendingLink& link : sheet.links) {
            out += "<hyperlink ref=\"" + link.ref + '"';
            QString target;
            QString cell;
            if (SplitDocumentLink(link.href, &target, &cell)) {
                out += " location=\"";
                // A place in the workbook needs no relationship: "#'Data'.B2" becomes 'Data'!B2,
                // under the new name if the sheet got one.
                AppendXml(&out, QuotedName(renamedTarget(target)) + u'!' + cell);
                out += '"';
            } else {
                const QByteArray id = "rIdLink" + QByteArray::number(++external);
                out += " r:id=\"" + id + '"';
                *rels += "<Relationship Id=\"" + id +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                         "relationships/hyperlink\" Target=\"";
                AppendXml(rels, link.href);
                *rels += "\" TargetMode=\"External\"/>";
            }
            out += " display=\"";
            AppendXml(&out, link.display);
            out += "\"/>";
        }
        out += "</hyperlinks>";
    }
    out += sheet.tail + "</worksheet>";
    return out;
}

// "$'目次'.$A$1:.$C$10 ..." as the workbook's "'目次'!$A$1:$C$10,...".
QString PrintArea(const QString& ranges, const QString& sheetName) {
    // Wants letters and digits after a dot, so the sheet's name in the range is not matched as a
    // cell.
    static const QRegularExpression cell(QStringLiteral("\\.\\$?([A-Z]+)\\$?([0-9]+)"));
    QStringList areas;
    for (const QString& range : ranges.split(u' ', Qt::SkipEmptyParts)) {
        QStringList ends;
        QRegularExpressionMatchIterator it = cell.globalMatch(range);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            ends.append(u'$' + m.captured(1) + u'$' + m.captured(2));
        }
        // A piece without a cell is dropped. This also takes care of names with a space: "$'My
        // Data'.$A$1:.$C$10" is split in two, and the second piece holds both cells. The name is
        // written from sheetName, as the one in the range may have been replaced.
        if (!ends.isEmpty()) {
            areas.append(QuotedName(sheetName) + u'!' + ends.join(u':'));
        }
    }
    return areas.join(u',');
}

// Lists the sheets and the print names. It needs finalName and the final hidden flags, so run()
// calls it after both are settled.
QByteArray Converter::workbookXml(int activeTab) const {
    QByteArray out = kXmlHead;
    out += QByteArray("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRelationships + "\">";
    out += "<workbookPr/><bookViews><workbookView activeTab=\"" + QByteArray::number(activeTab) +
           "\"/></bookViews><sheets>";
    for (size_t k = 0; k < sheets_.size(); ++k) {
        out += "<sheet name=\"";
        AppendXml(&out, sheets_[k].finalName);
        out += "\" sheetId=\"" + QByteArray::number(qsizetype(k + 1)) + '"';
        if (sheets_[k].hidden) {
            out += " state=\"hidden\"";
        }
        // The same number run() gives the sheet in the workbook's relationships; a mismatch would
        // open the wrong part.
        out += " r:id=\"rId" + QByteArray::number(qsizetype(k + 1)) + "\"/>";
    }
    out += "</sheets>";
    QByteArray names;
    for (size_t k = 0; k < sheets_.size(); ++k) {
        const Sheet& s = sheets_[k];
        const QString quoted = QuotedName(s.finalName);
        QStringList titles;
        // Fails for 0, which means none, and for a header group without columns, whose start is
        // one past its end. Columns come before rows in the joined result, as in
        // 'Data'!$A:$B,'Data'!$1:$5.
        if (s.titleColumnsFirst > 0 && s.titleColumnsLast >= s.titleColumnsFirst) {
            titles.append(quoted + QStringLiteral("!$") +
                          QString::fromLatin1(ColumnLetters(s.titleColumnsFirst)) +
                          QStringLiteral(":$") +
                          QString::fromLatin1(ColumnLetters(s.titleColumnsLast)));
        }
        if (s.titleRowsFirst > 0 && s.titleRowsLast >= s.titleRowsFirst) {
            titles.append(quoted +
                          QStringLiteral("!$%1:$%2").arg(s.titleRowsFirst).arg(s.titleRowsLast));
        }
        // Counted from 0 by position in the sheet list, unlike sheetId and the relationship id,
        // which start at 1.
        const QString id = QString::number(k);
        if (const QString area = PrintArea(s.printRanges, s.finalName); !area.isEmpty()) {
            names +=
                "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"" + id.toLatin1() + "\">";
            AppendXml(&names, area);
            names += "</definedName>";
        }
        if (!titles.isEmpty()) {
            names +=
                "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" + id.toLatin1() + "\">";
            AppendXml(&names, titles.join(u','));
            names += "</definedName>";
        }
    }
    if (!names.isEmpty()) {
        out += "<definedNames>" + names + "</definedNames>";
    }
    out += "</workbook>";
    return out;
}

bool Converter::run(const QByteArray& text, int activeSheet, QByteArray* xlsx, QString* error) {
    // Parts are matched by their names as written; a prefix the fill added
    // without declaring it (css3t) is no reason to refuse the document.
    reader_.setNamespaceProcessing(false);
    reader_.addData(text);
    bool sawSpreadsheet = false;
    // Elements not named below, such as the ones wrapped round the body, are entered and not
    // skipped, which is how the tables inside them are reached.
    while (!reader_.atEnd()) {
        if (reader_.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = reader_.qualifiedName();
        if (name == u"office:font-face-decls") {
            styles_.addFontFaces(ReadElement(reader_));
        } else if (name == u"office:styles" || name == u"office:automatic-styles") {
            readAutomaticOrCommon(ReadElement(reader_));
        } else if (name == u"office:master-styles") {
            // Kept whole, because pageSetup reads the headers and footers out of them later.
            const FlatNode section = ReadElement(reader_);
            for (const FlatNode& page : section.children) {
                if (page.name == QStringLiteral("style:master-page")) {
                    masterPages_[page.attribute(QStringLiteral("style:name"))] = page;
                }
            }
        } else if (name == u"office:spreadsheet") {
            sawSpreadsheet = true;
        } else if (name == kTable) {
            // The table's attributes are taken before readTable, which moves the reader on and
            // would leave them out of reach.
            Sheet sheet;
            sheet.name = reader_.attributes().value(QStringLiteral("table:name")).toString();
            const QString style = reader_.attributes().value(kStyleName).toString();
            const auto shown = tableShown_.find(style);
            sheet.hidden = shown != tableShown_.end() && !shown->second;
            sheet.printRanges =
                reader_.attributes().value(QStringLiteral("table:print-ranges")).toString();
            readTable(&sheet);
            // Finds just the layouts and master pages read so far, so their sections must stand
            // before the tables.
            sheet.tail = pageSetup(style, &sheet.fitToPage);
            sheets_.push_back(std::move(sheet));
        } else if (name == u"office:settings" || name == u"office:scripts" ||
                   name == u"table:named-expressions" || name == u"table:database-ranges") {
            reader_.skipCurrentElement();
        }
    }
    // Catches XML that is not well formed as well as a document without a spreadsheet or without a
    // sheet; the parser's own message is preferred when there is one.
    if (reader_.hasError() || !sawSpreadsheet || sheets_.empty()) {
        *error =
            QStringLiteral("ワークブックの内容を読めませんでした（") +
            (reader_.hasError() ? reader_.errorString() : QStringLiteral("シートがありません")) +
            QStringLiteral("）。");
        return false;
    }
    if (tooBig_) {
        *error = QStringLiteral("シートが1,048,576行を超えるため、.xlsx に保存できません。");
        return false;
    }

    // Names the format refuses get a substitute; the rest keep theirs.
    QStringList used;
    // First pass: names that can stay are claimed, and a refused one leaves an empty entry to keep
    // the positions in step with sheets_. Claiming them first means a substitute is not chosen
    // before the names of later sheets are known.
    for (const Sheet& s : sheets_) {
        if (SheetNameProblem(s.name, used).isEmpty()) {
            used.append(s.name);
        } else {
            used.append(QString());
        }
    }
    for (size_t k = 0; k < sheets_.size(); ++k) {
        Sheet& s = sheets_[k];
        if (!used[qsizetype(k)].isEmpty()) {
            s.finalName = s.name;
            continue;
        }
        // The blanks are place holders and not names, so they are taken out before a substitute is
        // looked for.
        QStringList others = used;
        others.removeAll(QString());
        s.finalName = UsableSheetName(s.name, others);
        // Entered at once, so the next sheet that needs a substitute sees this one as taken.
        used[qsizetype(k)] = s.finalName;
        renamed_.emplace(s.name, s.finalName);
    }

    // From a count starting at 1 to an index, held inside the list: with three sheets, 0 gives the
    // first and 5 the last.
    int activeTab = std::clamp(activeSheet - 1, 0, int(sheets_.size()) - 1);
    // A hidden sheet cannot be the active one, so the first visible sheet takes its place. If the
    // whole workbook is hidden, the chosen one is made visible, because the format needs one that
    // shows.
    if (sheets_[size_t(activeTab)].hidden) {
        for (size_t k = 0; k < sheets_.size(); ++k) {
            if (!sheets_[k].hidden) {
                activeTab = int(k);
                break;
            }
        }
        sheets_[size_t(activeTab)].hidden = false;  // one sheet must show
    }

    ZipWriter zip;
    // Turns false at the first part that cannot be added; the && chains then skip the work for the
    // parts after it.
    bool ok = true;
    QByteArray types = kXmlHead;
    types +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    QByteArray workbookRels = kXmlHead;
    workbookRels +=
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t k = 0; k < sheets_.size(); ++k) {
        // The number ties four places together: the content type, the relationship, the part's
        // file name and the id written by workbookXml.
        const QByteArray n = QByteArray::number(qsizetype(k + 1));
        types += "<Override PartName=\"/xl/worksheets/sheet" + n +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
        workbookRels += "<Relationship Id=\"rId" + n +
                        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/worksheet\" Target=\"worksheets/sheet" +
                        n + ".xml\"/>";
    }
    // Styles and shared strings take the ids after the sheets: with three sheets they are rId4 and
    // rId5.
    const QByteArray next = QByteArray::number(qsizetype(sheets_.size() + 1));
    const QByteArray after = QByteArray::number(qsizetype(sheets_.size() + 2));
    workbookRels += "<Relationship Id=\"rId" + next +
                    "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/styles\" Target=\"styles.xml\"/>"
                    "<Relationship Id=\"rId" +
                    after +
                    "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>"
                    "</Relationships>";
    types += "</Types>";
    ok = ok && zip.add(QStringLiteral("[Content_Types].xml"), types);
    ok = ok && zip.add(QStringLiteral("_rels/.rels"),
                       QByteArray(kXmlHead) +
                           "<Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                           "</Relationships>");
    ok = ok && zip.add(QStringLiteral("xl/workbook.xml"), workbookXml(activeTab));
    ok = ok && zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels);
    for (size_t k = 0; k < sheets_.size() && ok; ++k) {
        QByteArray rels;
        const QByteArray xml = sheetXml(sheets_[k], int(k) == activeTab, &rels);
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(k + 1);
        ok = zip.add(part, xml);
        // The file name has to be the sheet's own with ".rels" behind it, as that is how a part's
        // relationships are found. A sheet without external links gets none.
        if (ok && !rels.isEmpty()) {
            ok = zip.add(QStringLiteral("xl/worksheets/_rels/sheet%1.xml.rels").arg(k + 1),
                         QByteArray(kXmlHead) +
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
                             "2006/relationships\">" +
                             rels + "</Relationships>");
        }
        // The rows are in the archive now; dropping them here keeps the memory from holding each
        // sheet twice until the end.
        sheets_[k].head.clear();
    }
    // The tables have been read, so the formats they asked for are registered and the numbers in
    // the sheets have their entries.
    ok = ok && zip.add(QStringLiteral("xl/styles.xml"), styles_.xml());
    QByteArray strings = kXmlHead;
    strings += QByteArray("<sst xmlns=\"") + kMain + "\" count=\"" +
               QByteArray::number(stringCount_) + "\" uniqueCount=\"" +
               QByteArray::number(qsizetype(stringOrder_.size())) + "\">";
    // Written in the order of first use, since a cell refers to its text by position in this list.
    for (const QString& s : stringOrder_) {
        // Without the attribute, spaces at the start and end of a text could be lost on opening.
        strings += "<si><t xml:space=\"preserve\">";
        xlsx::AppendCellText(&strings, s);
        strings += "</t></si>";
    }
    strings += "</sst>";
    ok = ok && zip.add(QStringLiteral("xl/sharedStrings.xml"), strings);
    if (!ok) {
        *error = QStringLiteral("ワークブックが大きすぎるため、.xlsx に保存できません。");
        return false;
    }
    *xlsx = zip.finish();
    return true;
}

}  // namespace

// A plain division without padding: 63 points count as 10 characters. readTable uses it for the
// column widths.
double XlsxColumnCharacters(double points) {
    // A character of the default font, as the office and the workbook's own
    // program count it when they open the file.
    constexpr double kPointsPerCharacter = 6.3;
    return points / kPointsPerCharacter;
}

// Case is ignored, so "Book.XLSX" counts too; the content is not looked at.
bool IsXlsxPath(const QString& path) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive);
}

// Takes a new Converter for each call, so nothing gathered from one document reaches the next.
bool WriteXlsxWorkbook(const QByteArray& flatDocument, int activeSheet, QByteArray* xlsx,
                       QString* error) {
    Converter converter;
    return converter.run(flatDocument, activeSheet, xlsx, error);
}
