#include "reports/spreadsheet/flat_document.h"

#include <QLocale>
#include <QStringView>
#include <QXmlStreamReader>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

QString FlatNode::attribute(const QString& qualifiedName) const {
    for (const auto& [name, value] : attributes) {
        if (name == qualifiedName) {
            return value;
        }
    }
    return {};
}

bool FlatNode::hasAttribute(const QString& qualifiedName) const {
    return std::any_of(attributes.begin(), attributes.end(),
                       [&](const auto& a) { return a.first == qualifiedName; });
}

void FlatNode::setAttribute(const QString& qualifiedName, const QString& value) {
    for (auto& [name, v] : attributes) {
        if (name == qualifiedName) {
            v = value;
            return;
        }
    }
    attributes.emplace_back(qualifiedName, value);
}

void FlatNode::removeAttribute(const QString& qualifiedName) {
    attributes.erase(std::remove_if(attributes.begin(), attributes.end(),
                                    [&](const auto& a) { return a.first == qualifiedName; }),
                     attributes.end());
}

FlatNode* FlatNode::child(const QString& qualifiedName) {
    for (FlatNode& c : children) {
        if (c.name == qualifiedName) {
            return &c;
        }
    }
    return nullptr;
}

namespace {

const QString kTable = QStringLiteral("table:table");
const QString kRow = QStringLiteral("table:table-row");
const QString kCell = QStringLiteral("table:table-cell");
const QString kCovered = QStringLiteral("table:covered-table-cell");
const QString kColumn = QStringLiteral("table:table-column");
const QString kStyleName = QStringLiteral("table:style-name");
const QString kRowsRepeated = QStringLiteral("table:number-rows-repeated");
const QString kColumnsRepeated = QStringLiteral("table:number-columns-repeated");
const QString kColumnsSpanned = QStringLiteral("table:number-columns-spanned");
const QString kRowsSpanned = QStringLiteral("table:number-rows-spanned");
const QString kDefaultCellStyle = QStringLiteral("table:default-cell-style-name");

// Containers whose rows count as the table's rows, in order.
bool IsRowGroup(const QString& name) {
    return name == QStringLiteral("table:table-header-rows") ||
           name == QStringLiteral("table:table-rows") ||
           name == QStringLiteral("table:table-row-group");
}

bool IsColumnGroup(const QString& name) {
    return name == QStringLiteral("table:table-header-columns") ||
           name == QStringLiteral("table:table-columns") ||
           name == QStringLiteral("table:table-column-group");
}

int Repeat(const FlatNode& node, const QString& attribute) {
    bool ok = false;
    const int n = node.attribute(attribute).toInt(&ok);
    return ok && n > 0 ? n : 1;
}

// ---- reading

bool ReadTree(QXmlStreamReader& reader, FlatNode* root) {
    std::vector<FlatNode*> open;
    bool seenRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                FlatNode node;
                node.name = reader.qualifiedName().toString();
                for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                    node.attributes.emplace_back(
                        ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                              : QStringLiteral("xmlns:") + ns.prefix().toString(),
                        ns.namespaceUri().toString());
                }
                for (const QXmlStreamAttribute& a : reader.attributes()) {
                    node.attributes.emplace_back(a.qualifiedName().toString(),
                                                 a.value().toString());
                }
                if (open.empty()) {
                    if (seenRoot) {
                        return false;
                    }
                    *root = std::move(node);
                    seenRoot = true;
                    open.push_back(root);
                } else {
                    FlatNode* parent = open.back();
                    parent->children.push_back(std::move(node));
                    open.push_back(&parent->children.back());
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                if (!open.empty()) {
                    open.pop_back();
                }
                break;
            case QXmlStreamReader::Characters: {
                if (open.empty()) {
                    break;
                }
                FlatNode* parent = open.back();
                // Layout between elements means nothing; inside text it does.
                if (reader.isWhitespace() && !parent->name.startsWith(QStringLiteral("text:"))) {
                    break;
                }
                if (!parent->children.empty() && parent->children.back().isText()) {
                    parent->children.back().text += reader.text();
                } else {
                    FlatNode text;
                    text.text = reader.text().toString();
                    parent->children.push_back(std::move(text));
                }
                break;
            }
            default:
                break;
        }
    }
    return !reader.hasError() && seenRoot;
}

// The text a cell shows: its paragraphs, one per line.
void CollectText(const FlatNode& node, QString* out) {
    for (const FlatNode& c : node.children) {
        if (c.isText()) {
            *out += c.text;
        } else if (c.name == QStringLiteral("text:s")) {
            *out += QString(Repeat(c, QStringLiteral("text:c")), u' ');
        } else if (c.name == QStringLiteral("text:tab")) {
            *out += u'\t';
        } else if (c.name == QStringLiteral("text:line-break")) {
            *out += u'\n';
        } else if (!c.name.startsWith(QStringLiteral("office:annotation"))) {
            CollectText(c, out);
        }
    }
}

CellValue ValueOf(const FlatNode& cell) {
    const QString type = cell.attribute(QStringLiteral("office:value-type"));
    if (type.isEmpty()) {
        return CellValue::Empty();
    }
    if (type == QStringLiteral("float") || type == QStringLiteral("percentage") ||
        type == QStringLiteral("currency")) {
        return CellValue::Number(cell.attribute(QStringLiteral("office:value")).toDouble());
    }
    QString text;
    bool first = true;
    for (const FlatNode& c : cell.children) {
        if (c.name == QStringLiteral("text:p") || c.name == QStringLiteral("text:h")) {
            if (!first) {
                text += u'\n';
            }
            first = false;
            CollectText(c, &text);
        }
    }
    return CellValue::Text(text);
}

template <typename F>
void ForEachRow(const FlatNode& table, F f) {
    for (const FlatNode& c : table.children) {
        if (c.name == kRow) {
            f(c);
        } else if (IsRowGroup(c.name)) {
            ForEachRow(c, f);
        }
    }
}

FlatTemplateSheet SheetValues(const FlatNode& table) {
    FlatTemplateSheet sheet;
    sheet.name = table.attribute(QStringLiteral("table:name"));
    int row = 1;
    int lastRunStart = 1;
    int lastRunRows = 0;
    int lastValueRow = 0;
    ForEachRow(table, [&](const FlatNode& r) {
        const int rows = Repeat(r, kRowsRepeated);
        lastRunStart = row;
        lastRunRows = rows;
        int column = 1;
        for (const FlatNode& cell : r.children) {
            if (cell.name != kCell && cell.name != kCovered) {
                continue;
            }
            const int columns = Repeat(cell, kColumnsRepeated);
            const CellValue v = ValueOf(cell);
            if (!v.isEmpty() || cell.hasAttribute(kStyleName) ||
                cell.hasAttribute(kColumnsSpanned) || !cell.children.empty()) {
                sheet.lastUsedColumn = std::max(sheet.lastUsedColumn, column + columns - 1);
            }
            if (!v.isEmpty()) {
                lastValueRow = std::max(lastValueRow, row + std::min(rows, 1000) - 1);
                // A repeated row or cell with content is rare: a few hundred do.
                for (int y = 0; y < std::min(rows, 1000); ++y) {
                    for (int x = 0; x < std::min(columns, 1000); ++x) {
                        sheet.values[{row + y, column + x}] = v;
                    }
                }
            }
            column += columns;
        }
        row += rows;
    });
    sheet.ownRows = row - 1;
    if (lastRunRows > 1 && row - 1 >= kXlsRows) {
        sheet.ownRows = std::max(lastRunStart - 1, lastValueRow);
    }
    return sheet;
}

// ---- writing

void AppendEscaped(QString* out, QStringView text, bool attribute) {
    qsizetype run = 0;  // start of the characters that go out as they are
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool plain = u >= 0x20 ? (u != u'&' && u != u'<' && u != u'>' &&
                                        (u != u'"' || !attribute) && u != 0xFFFE && u != 0xFFFF)
                                     : (!attribute && (u == u'\t' || u == u'\n' || u == u'\r'));
        if (plain) {
            continue;
        }
        out->append(text.mid(run, i - run));
        run = i + 1;
        switch (u) {
            case u'&':
                *out += QLatin1String("&amp;");
                break;
            case u'<':
                *out += QLatin1String("&lt;");
                break;
            case u'>':
                *out += QLatin1String("&gt;");
                break;
            case u'"':
                *out += QLatin1String("&quot;");
                break;
            case u'\t':
            case u'\n':
            case u'\r':
                *out += QStringLiteral("&#%1;").arg(int(u));
                break;
            default:
                break;  // characters XML cannot carry at all are left out
        }
    }
    out->append(text.mid(run));
}

void OpenTag(QString* out, const QString& name,
             const std::vector<std::pair<QString, QString>>& attributes) {
    *out += u'<';
    *out += name;
    for (const auto& [n, v] : attributes) {
        *out += u' ';
        *out += n;
        *out += QLatin1String("=\"");
        AppendEscaped(out, v, true);
        *out += u'"';
    }
}

void Write(QString* out, const FlatNode& node) {
    if (node.isText()) {
        AppendEscaped(out, node.text, false);
        return;
    }
    OpenTag(out, node.name, node.attributes);
    if (node.children.empty()) {
        *out += QLatin1String("/>");
        return;
    }
    *out += u'>';
    for (const FlatNode& c : node.children) {
        Write(out, c);
    }
    *out += QLatin1String("</");
    *out += node.name;
    *out += u'>';
}

void WriteChildren(QString* out, const FlatNode& node) {
    for (const FlatNode& c : node.children) {
        Write(out, c);
    }
}

// A text as paragraphs: runs of spaces, tabs and line ends the way the
// format keeps them (plain runs of spaces would shrink to one).
void AppendParagraphs(QString* out, const QString& text, const QString& linkTarget = {}) {
    const QString normalised = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = normalised.split(u'\n');
    for (const QString& line : lines) {
        *out += QLatin1String("<text:p>");
        if (!linkTarget.isEmpty()) {
            *out += QLatin1String("<text:a xlink:type=\"simple\" xlink:href=\"");
            AppendEscaped(out, linkTarget, true);
            *out += QLatin1String("\">");
        }
        qsizetype i = 0;
        while (i < line.size()) {
            const QChar c = line.at(i);
            if (c == u'\t') {
                *out += QLatin1String("<text:tab/>");
                ++i;
                continue;
            }
            if (c == u' ' || c == u'\r') {
                qsizetype j = i;
                while (j < line.size() && (line.at(j) == u' ' || line.at(j) == u'\r')) {
                    ++j;
                }
                qsizetype run = j - i;
                // One space between words stays a space; any other run is counted.
                if (i > 0 && j < line.size() && run == 1) {
                    *out += u' ';
                } else {
                    *out += run == 1 ? QStringLiteral("<text:s/>")
                                     : QStringLiteral("<text:s text:c=\"%1\"/>").arg(run);
                }
                i = j;
                continue;
            }
            qsizetype j = i;
            while (j < line.size() && line.at(j) != u' ' && line.at(j) != u'\t' &&
                   line.at(j) != u'\r') {
                ++j;
            }
            AppendEscaped(out, line.mid(i, j - i), false);
            i = j;
        }
        if (!linkTarget.isEmpty()) {
            *out += QLatin1String("</text:a>");
        }
        *out += QLatin1String("</text:p>");
    }
}

QString NumberText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

const QStringList& ValueAttributes() {
    static const QStringList names = {
        QStringLiteral("office:value-type"),    QStringLiteral("office:value"),
        QStringLiteral("office:date-value"),    QStringLiteral("office:time-value"),
        QStringLiteral("office:boolean-value"), QStringLiteral("office:string-value"),
        QStringLiteral("office:currency"),      QStringLiteral("calcext:value-type"),
        QStringLiteral("table:formula")};
    return names;
}

// "$'name'." — how references inside the text name a sheet.
QString QuotedSheet(const QString& name) {
    return u'\'' + QString(name).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// References to the template sheet `from` made to name `to` instead.
QString RenameReferences(const QString& text, const QString& from, const QString& to) {
    if (from == to) {
        return text;
    }
    QString out = text;
    const QString target = QuotedSheet(to) + u'.';
    for (const QString& old : {QuotedSheet(from) + u'.', from + u'.'}) {
        qsizetype at = 0;
        while ((at = out.indexOf(old, at)) >= 0) {
            // Only where a sheet name can start: after "$", a blank, ":", ";" or "(".
            const QChar before = at > 0 ? out.at(at - 1) : QChar(u' ');
            if (before == u'$' || before == u' ' || before == u':' || before == u';' ||
                before == u'(' || at == 0) {
                out.replace(at, old.size(), target);
                at += target.size();
            } else {
                at += old.size();
            }
        }
    }
    return out;
}

void RenameReferencesIn(FlatNode& node, const QString& from, const QString& to) {
    for (auto& [name, value] : node.attributes) {
        if (name == QStringLiteral("table:cell-range-address") ||
            name == QStringLiteral("table:base-cell-address") ||
            name == QStringLiteral("table:expression") ||
            name == QStringLiteral("table:print-ranges")) {
            value = RenameReferences(value, from, to);
        }
    }
    for (FlatNode& c : node.children) {
        RenameReferencesIn(c, from, to);
    }
}

// ---- cell styles made for the formats written

const char* BorderText(const BorderLine& line) {
    switch (line.style) {
        case LineStyle::None:
            return "none";
        case LineStyle::Continuous:
            // Below 0.73 pt a line is a hairline in .xls, up to 1.7 pt a thin one.
            return line.weight == LineWeight::Hairline ? "0.26pt solid #000000"
                                                       : "0.99pt solid #000000";
        case LineStyle::Double:
            return "1.5pt double-thin #000000";
    }
    return "none";
}

// Every format the writers can set, packed: the key of a made style with
// the cell's own style.
std::uint32_t FormatBits(const MemoryCellFormat& f) {
    const auto line = [](const BorderLine& l) {
        const std::uint32_t style = l.style == LineStyle::None         ? 0u
                                    : l.style == LineStyle::Continuous ? 1u
                                                                       : 2u;
        return style << 2 | std::uint32_t(l.weight);  // weights 0 to 2
    };
    std::uint32_t bits = f.shrinkToFit ? 1u : 0u;
    bits |= (f.horizontal ? (*f.horizontal == HorizontalAlignment::Center ? 1u : 2u) : 0u) << 1;
    bits |= (f.vertical ? 1u : 0u) << 3;
    bits |= (f.indent ? 1u : 0u) << 4;
    bits |= std::uint32_t(f.bordersSet & 0xF) << 5;
    bits |= line(f.top) << 9 | line(f.bottom) << 13 | line(f.left) << 17 | line(f.right) << 21;
    return bits;
}

bool HasFormat(const MemoryCellFormat& f) {
    return f.shrinkToFit || f.horizontal || f.vertical || f.indent || f.bordersSet != 0;
}

FlatNode& PropertiesChild(FlatNode& style, const QString& name) {
    if (FlatNode* found = style.child(name)) {
        return *found;
    }
    // Cell, then paragraph, then text properties: the order the format asks.
    static const QStringList order = {QStringLiteral("style:table-cell-properties"),
                                      QStringLiteral("style:paragraph-properties"),
                                      QStringLiteral("style:text-properties")};
    const qsizetype rank = order.indexOf(name);
    auto at = style.children.begin();
    while (at != style.children.end() && order.indexOf(at->name) >= 0 &&
           order.indexOf(at->name) < rank) {
        ++at;
    }
    FlatNode node;
    node.name = name;
    return *style.children.insert(at, std::move(node));
}

void ApplyFormat(FlatNode& style, const MemoryCellFormat& f) {
    // Both made first: adding one moves the other.
    PropertiesChild(style, QStringLiteral("style:table-cell-properties"));
    if (f.horizontal || f.indent) {
        PropertiesChild(style, QStringLiteral("style:paragraph-properties"));
    }
    FlatNode& cell = *style.child(QStringLiteral("style:table-cell-properties"));
    if (f.shrinkToFit) {
        cell.setAttribute(QStringLiteral("style:shrink-to-fit"), QStringLiteral("true"));
    }
    if (f.vertical) {
        cell.setAttribute(QStringLiteral("style:vertical-align"), QStringLiteral("middle"));
    }
    if (f.bordersSet != 0) {
        static const char* sides[] = {"top", "bottom", "left", "right"};
        static const unsigned bits[] = {MemoryCellFormat::kTop, MemoryCellFormat::kBottom,
                                        MemoryCellFormat::kLeft, MemoryCellFormat::kRight};
        const BorderLine* lines[] = {&f.top, &f.bottom, &f.left, &f.right};
        // One line for all sides becomes four, so each can change alone.
        const QString all = cell.attribute(QStringLiteral("fo:border"));
        const QString allWidths = cell.attribute(QStringLiteral("style:border-line-width"));
        cell.removeAttribute(QStringLiteral("fo:border"));
        cell.removeAttribute(QStringLiteral("style:border-line-width"));
        for (int k = 0; k < 4; ++k) {
            const QString side = QLatin1String(sides[k]);
            const QString border = QStringLiteral("fo:border-") + side;
            const QString widths = QStringLiteral("style:border-line-width-") + side;
            if (!all.isEmpty() && !cell.hasAttribute(border)) {
                cell.setAttribute(border, all);
                if (!allWidths.isEmpty()) {
                    cell.setAttribute(widths, allWidths);
                }
            }
            if ((f.bordersSet & bits[k]) == 0) {
                continue;
            }
            cell.setAttribute(border, QLatin1String(BorderText(*lines[k])));
            if (lines[k]->style == LineStyle::Double) {
                cell.setAttribute(widths, QStringLiteral("0.0071in 0.0071in 0.0071in"));
            } else {
                cell.removeAttribute(widths);
            }
        }
    }
    if (f.horizontal || f.indent) {
        FlatNode& paragraph = *style.child(QStringLiteral("style:paragraph-properties"));
        if (f.horizontal) {
            cell.setAttribute(QStringLiteral("style:text-align-source"), QStringLiteral("fix"));
            if (*f.horizontal == HorizontalAlignment::Center) {
                paragraph.setAttribute(QStringLiteral("fo:text-align"), QStringLiteral("center"));
            } else {
                paragraph.setAttribute(QStringLiteral("fo:text-align"), QStringLiteral("justify"));
                paragraph.setAttribute(QStringLiteral("css3t:text-justify"),
                                       QStringLiteral("distribute"));
            }
        }
        if (f.indent) {
            // One indent level: 10 pt.
            paragraph.setAttribute(QStringLiteral("fo:margin-left"), QStringLiteral("0.139in"));
        }
    }
    if (cell.attributes.empty() && cell.children.empty()) {
        style.children.erase(std::find_if(style.children.begin(), style.children.end(),
                                          [&](const FlatNode& n) { return &n == &cell; }));
    }
}

// What one sheet asks of one cell beyond the template.
struct CellChange {
    const CellValue* value = nullptr;  // set when it differs from the template's
    const MemoryCellFormat* format = nullptr;
    const MemoryHyperlink* link = nullptr;
    int spanColumns = 0;  // top left of a merge: its size
    int spanRows = 0;
    bool covered = false;  // inside a merge, not its top left
};

using RowChanges = std::map<int, CellChange>;    // by column
using SheetChanges = std::map<int, RowChanges>;  // by row

// A run of `count` rows or cells from `first`, as the text repeats them: the
// stretches no change touches go out repeated, each changed one on its own.
// `change` is the first change at or after `first`, and moves on.
template <typename Changes, typename Repeated, typename Changed>
void SplitRun(int first, int count, const Changes& changes,
              typename Changes::const_iterator& change, Repeated repeated, Changed changed) {
    const int end = first + count;
    int at = first;
    while (at < end) {
        if (change == changes.end() || change->first >= end) {
            repeated(end - at);
            at = end;
        } else if (change->first > at) {
            repeated(change->first - at);
            at = change->first;
        } else {
            changed(at, change->second);
            ++at;
            ++change;
        }
    }
}

class Renderer {
  public:
    Renderer(const FlatNode& automaticStyles, const FlatNode& masterStyles, int lastRow)
        : formatLastRow_(std::max(lastRow, 0)) {
        for (const FlatNode& s : automaticStyles.children) {
            if (s.name == QStringLiteral("style:style")) {
                const QString family = s.attribute(QStringLiteral("style:family"));
                const QString name = s.attribute(QStringLiteral("style:name"));
                if (family == QStringLiteral("table-cell")) {
                    cellStyles_[name] = &s;
                } else if (family == QStringLiteral("table")) {
                    tableStyles_[name] = &s;
                }
            }
        }
        for (const FlatNode& m : masterStyles.children) {
            if (m.name == QStringLiteral("style:master-page")) {
                masterPages_[m.attribute(QStringLiteral("style:name"))] = &m;
            }
        }
    }

    void renderSheet(QString* out, const FlatNode& table, const MemorySheet& sheet,
                     const FlatTemplateSheet& original, int number, bool shown) {
        changes_ = ChangesOf(sheet, original);
        from_ = original.name;
        to_ = sheet.name;
        columnStyles_.clear();
        collectColumnStyles(table);

        FlatNode start;
        start.attributes = table.attributes;
        start.setAttribute(QStringLiteral("table:name"), sheet.name);
        start.setAttribute(kStyleName, tableStyle(table.attribute(kStyleName), number, shown));
        RenameReferencesIn(start, from_, to_);
        OpenTag(out, kTable, start.attributes);
        *out += u'>';

        // Rows written beyond the template's last go after its rows.
        const FlatNode* lastRowish = nullptr;
        for (const FlatNode& c : table.children) {
            if (c.name == kRow || IsRowGroup(c.name)) {
                lastRowish = &c;
            }
        }
        lastUsedColumn_ = original.lastUsedColumn;
        for (const auto& [row, cells] : changes_) {
            if (!cells.empty()) {
                lastUsedColumn_ = std::max(lastUsedColumn_, cells.rbegin()->first);
            }
        }
        sheetLastRow_ = formatLastRow_;
        if (sheetLastRow_ == 0) {
            sheetLastRow_ =
                std::max(original.ownRows, changes_.empty() ? 0 : changes_.rbegin()->first);
        }
        row_ = 1;
        column_ = 1;
        for (const FlatNode& c : table.children) {
            if (c.name == kRow || IsRowGroup(c.name)) {
                writeRows(out, c);
            } else if (c.name == kColumn || IsColumnGroup(c.name)) {
                writeColumns(out, c);
            } else if (c.name == QStringLiteral("office:forms") && c.children.empty()) {
                // An empty form layer, which the office writes for an .xls
                // template's first sheet and no .xls keeps: with it the
                // office took twice as long to open an all-accounts workbook.
                continue;
            } else {
                if (c.name == QStringLiteral("table:named-expressions") ||
                    c.name == QStringLiteral("table:shapes")) {
                    FlatNode renamed = c;
                    RenameReferencesIn(renamed, from_, to_);
                    Write(out, renamed);
                } else {
                    Write(out, c);
                }
            }
            if (&c == lastRowish) {
                writeRowsBeyond(out);
            }
        }
        if (lastRowish == nullptr) {
            writeRowsBeyond(out);
        }
        *out += QLatin1String("</table:table>");
    }

    // The styles and page styles made for the sheets, to join the template's.
    QString automaticStylesMade() const { return madeStyles_; }
    QString masterPagesMade() const { return madePages_; }

  private:
    static SheetChanges ChangesOf(const MemorySheet& sheet, const FlatTemplateSheet& original) {
        SheetChanges changes;
        for (const auto& [at, v] : sheet.values) {
            const auto o = original.values.find(at);
            if (o == original.values.end() || !(o->second == v)) {
                changes[at.first][at.second].value = &v;
            }
        }
        // A template value no longer there was emptied.
        static const CellValue empty;
        for (const auto& [at, v] : original.values) {
            if (sheet.values.find(at) == sheet.values.end()) {
                changes[at.first][at.second].value = &empty;
            }
        }
        for (const auto& [at, f] : sheet.formats) {
            if (HasFormat(f)) {
                changes[at.first][at.second].format = &f;
            }
        }
        for (const CellRange& m : sheet.merges) {
            for (int r = m.firstRow; r <= m.lastRow; ++r) {
                for (int c = m.firstColumn; c <= m.lastColumn; ++c) {
                    CellChange& change = changes[r][c];
                    if (r == m.firstRow && c == m.firstColumn) {
                        change.spanColumns = m.columnCount();
                        change.spanRows = m.rowCount();
                    } else {
                        change.covered = true;
                    }
                }
            }
        }
        for (const MemoryHyperlink& link : sheet.links) {
            changes[link.row][link.column].link = &link;
        }
        return changes;
    }

    void collectColumnStyles(const FlatNode& node) {
        for (const FlatNode& c : node.children) {
            if (c.name == kColumn) {
                const int n = std::min(Repeat(c, kColumnsRepeated), 1024);
                for (int k = 0; k < n && columnStyles_.size() < 1024; ++k) {
                    columnStyles_.push_back(c.attribute(kDefaultCellStyle));
                }
            } else if (IsColumnGroup(c.name)) {
                collectColumnStyles(c);
            }
        }
    }

    // A left or first page's header or footer that is not displayed is the
    // main one, as it is when there is none: the office writes all four for
    // an .xls template, and reading them was most of the time it spent on
    // the page styles of an all-accounts workbook.
    static void DropSharedHeaderVariants(FlatNode& masterPage) {
        static const QStringList variants{
            QStringLiteral("style:header-left"), QStringLiteral("style:header-first"),
            QStringLiteral("style:footer-left"), QStringLiteral("style:footer-first")};
        auto& children = masterPage.children;
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](const FlatNode& c) {
                                          return variants.contains(c.name) &&
                                                 c.attribute(QStringLiteral("style:display")) ==
                                                     QStringLiteral("false");
                                      }),
                       children.end());
    }

    QString tableStyle(const QString& name, int number, bool shown) {
        const auto it = tableStyles_.find(name);
        if (it == tableStyles_.end()) {
            if (shown) {
                return name;
            }
            // No style of its own to clone: a plain hidden one.
            const QString made = QStringLiteral("tvta%1").arg(number);
            madeStyles_ += QStringLiteral(
                               "<style:style style:name=\"%1\" style:family=\"table\">"
                               "<style:table-properties table:display=\"false\"/></style:style>")
                               .arg(made);
            return made;
        }
        FlatNode style = *it->second;
        const QString made = QStringLiteral("tvta%1").arg(number);
        style.setAttribute(QStringLiteral("style:name"), made);
        // A page style of its own for every sheet: the office recounts the
        // pages of every sheet sharing a page style whenever one of them gets
        // print titles, so sharing one grows with the square of the sheets.
        const QString page = style.attribute(QStringLiteral("style:master-page-name"));
        const auto master = masterPages_.find(page);
        if (master != masterPages_.end()) {
            FlatNode copy = *master->second;
            const QString pageName = page + QStringLiteral("_tv%1").arg(number);
            copy.setAttribute(QStringLiteral("style:name"), pageName);
            copy.setAttribute(QStringLiteral("style:display-name"),
                              (copy.hasAttribute(QStringLiteral("style:display-name"))
                                   ? copy.attribute(QStringLiteral("style:display-name"))
                                   : page) +
                                  QStringLiteral(" %1").arg(number));
            DropSharedHeaderVariants(copy);
            Write(&madePages_, copy);
            style.setAttribute(QStringLiteral("style:master-page-name"), pageName);
        }
        FlatNode& properties = PropertiesChild(style, QStringLiteral("style:table-properties"));
        properties.setAttribute(QStringLiteral("table:display"),
                                shown ? QStringLiteral("true") : QStringLiteral("false"));
        Write(&madeStyles_, style);
        return made;
    }

    QString derivedStyle(const QString& base, const MemoryCellFormat& format) {
        const std::pair<QString, std::uint32_t> key{base, FormatBits(format)};
        const auto known = derived_.find(key);
        if (known != derived_.end()) {
            return known->second;
        }
        const QString name = QStringLiteral("tvce%1").arg(derived_.size() + 1);
        FlatNode style;
        const auto automatic = cellStyles_.find(base);
        if (automatic != cellStyles_.end()) {
            style = *automatic->second;
        } else {
            style.name = QStringLiteral("style:style");
            style.setAttribute(QStringLiteral("style:family"), QStringLiteral("table-cell"));
            style.setAttribute(QStringLiteral("style:parent-style-name"),
                               base.isEmpty() ? QStringLiteral("Default") : base);
        }
        style.setAttribute(QStringLiteral("style:name"), name);
        ApplyFormat(style, format);
        Write(&madeStyles_, style);
        derived_.emplace(key, name);
        return name;
    }

    // The office gives every column of an .xls a cell style of padding only,
    // which no .xls can show; on the columns no cell uses it is left out: kept
    // there, it makes the office treat every row of every sheet as formatted
    // out to the last column, and the sheets slow to open and to save.
    bool isPaddingOnly(const QString& style) const {
        const auto it = cellStyles_.find(style);
        if (it == cellStyles_.end()) {
            return false;
        }
        const FlatNode& s = *it->second;
        for (const auto& [name, value] : s.attributes) {
            if (name != QStringLiteral("style:name") && name != QStringLiteral("style:family") &&
                !(name == QStringLiteral("style:parent-style-name") &&
                  value == QStringLiteral("Default"))) {
                return false;
            }
        }
        return s.children.size() == 1 &&
               s.children[0].name == QStringLiteral("style:table-cell-properties") &&
               s.children[0].children.empty() && s.children[0].attributes.size() == 1 &&
               s.children[0].attributes[0].first == QStringLiteral("fo:padding");
    }

    void writeColumns(QString* out, const FlatNode& node) {
        if (node.name != kColumn) {
            OpenTag(out, node.name, node.attributes);
            *out += u'>';
            for (const FlatNode& c : node.children) {
                writeColumns(out, c);
            }
            *out += QLatin1String("</");
            *out += node.name;
            *out += u'>';
            return;
        }
        const int count = Repeat(node, kColumnsRepeated);
        const int first = column_;
        column_ += count;
        int last = first + count - 1;
        // The template is an .xls workbook, which has 256 columns: the office
        // gives the columns beyond them the .xls width. Kept, they make it
        // hold every row of every sheet out to the last column when saving
        // an .ods (gigabytes); left out, those columns get the office's
        // width, which nothing in an .xls can show.
        constexpr int kXlsColumns = 256;
        if (last > kXlsColumns && !node.hasAttribute(kDefaultCellStyle)) {
            if (first > kXlsColumns) {
                return;
            }
            FlatNode cut = node;
            cut.setAttribute(kColumnsRepeated, QString::number(kXlsColumns - first + 1));
            if (kXlsColumns == first) {
                cut.removeAttribute(kColumnsRepeated);
            }
            Write(out, cut);
            return;
        }
        if (last <= lastUsedColumn_ || !isPaddingOnly(node.attribute(kDefaultCellStyle))) {
            Write(out, node);
            return;
        }
        const auto run = [&](int n, bool keepStyle) {
            FlatNode copy = node;
            copy.removeAttribute(kColumnsRepeated);
            if (!keepStyle) {
                copy.removeAttribute(kDefaultCellStyle);
            }
            if (n > 1) {
                copy.setAttribute(kColumnsRepeated, QString::number(n));
            }
            Write(out, copy);
        };
        if (first <= lastUsedColumn_) {
            run(lastUsedColumn_ - first + 1, true);
        }
        run(last - std::max(first, lastUsedColumn_ + 1) + 1, false);
    }

    void writeRows(QString* out, const FlatNode& node) {
        if (row_ > sheetLastRow_) {
            return;  // past the sheet's last row
        }
        if (node.name != kRow) {
            OpenTag(out, node.name, node.attributes);
            *out += u'>';
            for (const FlatNode& c : node.children) {
                if (c.name == kRow || IsRowGroup(c.name)) {
                    writeRows(out, c);
                } else {
                    Write(out, c);
                }
            }
            *out += QLatin1String("</");
            *out += node.name;
            *out += u'>';
            return;
        }
        const int count = std::min(Repeat(node, kRowsRepeated), sheetLastRow_ - row_ + 1);
        SheetChanges::const_iterator change = changes_.lower_bound(row_);
        SplitRun(
            row_, count, changes_, change, [&](int n) { writeRepeatedRow(out, node, n); },
            [&](int, const RowChanges& cells) { writeChangedRow(out, node, cells); });
        row_ += count;
    }

    void writeRowsBeyond(QString* out) {
        for (auto it = changes_.lower_bound(row_); it != changes_.end(); ++it) {
            if (it->first > row_) {
                *out += QStringLiteral(
                            "<table:table-row table:number-rows-repeated=\"%1\">"
                            "<table:table-cell/></table:table-row>")
                            .arg(it->first - row_);
            }
            FlatNode empty;
            empty.name = kRow;
            writeChangedRow(out, empty, it->second);
            row_ = it->first + 1;
        }
    }

    // An empty cell of no style at the end of a row says nothing: the office
    // writes them out to its last column, and opens them slowly.
    static bool IsPlainEmptyCell(const FlatNode& cell) {
        return cell.name == kCell && cell.children.empty() &&
               std::all_of(cell.attributes.begin(), cell.attributes.end(),
                           [](const auto& a) { return a.first == kColumnsRepeated; });
    }

    // The cells of `row` up to the last that says anything; at least one.
    static size_t MeaningfulCells(const FlatNode& row) {
        size_t end = row.children.size();
        while (end > 1 && IsPlainEmptyCell(row.children[end - 1])) {
            --end;
        }
        return end;
    }

    static void writeRepeatedRow(QString* out, const FlatNode& row, int count) {
        FlatNode copy;
        copy.attributes = row.attributes;
        copy.removeAttribute(kRowsRepeated);
        if (count > 1) {
            copy.setAttribute(kRowsRepeated, QString::number(count));
        }
        OpenTag(out, kRow, copy.attributes);
        *out += u'>';
        const size_t end = MeaningfulCells(row);
        for (size_t k = 0; k < end; ++k) {
            if (end == 1 && IsPlainEmptyCell(row.children[0])) {
                *out += QLatin1String("<table:table-cell/>");
            } else {
                Write(out, row.children[k]);
            }
        }
        *out += QLatin1String("</table:table-row>");
    }

    void writeChangedRow(QString* out, const FlatNode& row, const RowChanges& changes) {
        FlatNode start;
        start.attributes = row.attributes;
        start.removeAttribute(kRowsRepeated);
        OpenTag(out, kRow, start.attributes);
        *out += u'>';
        const QString rowStyle = row.attribute(kDefaultCellStyle);
        int column = 1;
        bool wrote = false;
        auto change = changes.begin();
        const size_t meaningful = MeaningfulCells(row);
        for (size_t k = 0; k < row.children.size(); ++k) {
            const FlatNode& cell = row.children[k];
            if (k >= meaningful && change == changes.end()) {
                break;
            }
            if (cell.name != kCell && cell.name != kCovered) {
                Write(out, cell);
                continue;
            }
            const int count = Repeat(cell, kColumnsRepeated);
            const bool trailing = k + 1 >= meaningful && IsPlainEmptyCell(cell);
            SplitRun(
                column, count, changes, change,
                [&](int n) {
                    // After the last change the rest of the row says nothing.
                    if (!(trailing && change == changes.end() && wrote)) {
                        writeRepeatedCell(out, cell, n);
                        wrote = true;
                    }
                },
                [&](int at, const CellChange& c) {
                    writeChangedCell(out, &cell, c, rowStyle, at);
                    wrote = true;
                });
            column += count;
        }
        for (; change != changes.end(); ++change) {
            if (change->first > column) {
                *out += QStringLiteral("<table:table-cell table:number-columns-repeated=\"%1\"/>")
                            .arg(change->first - column);
            }
            writeChangedCell(out, nullptr, change->second, rowStyle, change->first);
            column = change->first + 1;
        }
        *out += QLatin1String("</table:table-row>");
    }

    static void writeRepeatedCell(QString* out, const FlatNode& cell, int count) {
        FlatNode copy;
        copy.name = cell.name;
        copy.attributes = cell.attributes;
        copy.removeAttribute(kColumnsRepeated);
        if (count > 1) {
            copy.setAttribute(kColumnsRepeated, QString::number(count));
        }
        copy.children = cell.children;
        Write(out, copy);
    }

    void writeChangedCell(QString* out, const FlatNode* original, const CellChange& change,
                          const QString& rowStyle, int column) {
        const bool spans = change.spanColumns > 0;
        const bool covered =
            change.covered || (!spans && original != nullptr && original->name == kCovered);
        FlatNode cell;
        cell.name = covered ? kCovered : kCell;
        if (original != nullptr) {
            cell.attributes = original->attributes;
            cell.removeAttribute(kColumnsRepeated);
        }
        if (covered) {
            cell.removeAttribute(kColumnsSpanned);
            cell.removeAttribute(kRowsSpanned);
        }
        if (spans) {
            cell.setAttribute(kColumnsSpanned, QString::number(change.spanColumns));
            cell.setAttribute(kRowsSpanned, QString::number(change.spanRows));
        }
        if (change.format != nullptr) {
            QString base = cell.attribute(kStyleName);
            if (base.isEmpty()) {
                base = rowStyle;
            }
            if (base.isEmpty() && column - 1 < int(columnStyles_.size())) {
                base = columnStyles_[size_t(column - 1)];
            }
            cell.setAttribute(kStyleName, derivedStyle(base, *change.format));
        }
        const bool newContent = change.value != nullptr || change.link != nullptr;
        if (!newContent) {
            OpenTag(out, cell.name, cell.attributes);
            if (original == nullptr || original->children.empty()) {
                *out += QLatin1String("/>");
                return;
            }
            *out += u'>';
            WriteChildren(out, *original);
            *out += QLatin1String("</");
            *out += cell.name;
            *out += u'>';
            return;
        }
        for (const QString& name : ValueAttributes()) {
            cell.removeAttribute(name);
        }
        const CellValue value =
            change.link != nullptr ? CellValue::Text(change.link->textToDisplay) : *change.value;
        if (value.kind == CellValue::Kind::Number) {
            cell.setAttribute(QStringLiteral("office:value-type"), QStringLiteral("float"));
            cell.setAttribute(QStringLiteral("office:value"), NumberText(value.number));
        } else if (value.kind == CellValue::Kind::Text) {
            cell.setAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
        }
        OpenTag(out, cell.name, cell.attributes);
        if (value.kind != CellValue::Kind::Text) {
            *out += QLatin1String("/>");
            return;
        }
        *out += u'>';
        // Annotations and shapes anchored in the cell stay; its old text goes.
        if (original != nullptr) {
            for (const FlatNode& c : original->children) {
                if (c.name == QStringLiteral("office:annotation") ||
                    c.name.startsWith(QStringLiteral("draw:"))) {
                    Write(out, c);
                }
            }
        }
        AppendParagraphs(
            out, value.text,
            change.link != nullptr ? FlatDocumentLink(change.link->subAddress) : QString());
        *out += QLatin1String("</");
        *out += cell.name;
        *out += u'>';
    }

    std::map<QString, const FlatNode*> cellStyles_;
    std::map<QString, const FlatNode*> tableStyles_;
    std::map<QString, const FlatNode*> masterPages_;
    std::map<std::pair<QString, std::uint32_t>, QString> derived_;
    QString madeStyles_;
    QString madePages_;
    SheetChanges changes_;
    std::vector<QString> columnStyles_;
    QString from_, to_;
    int row_ = 1;
    int column_ = 1;
    int formatLastRow_;     // the format's last row, 0: none
    int sheetLastRow_ = 0;  // the last row of the sheet being written
    int lastUsedColumn_ = 0;
};

}  // namespace

QString FlatDocumentLink(const QString& subAddress) {
    const qsizetype bang = subAddress.lastIndexOf(u'!');
    const QString sheet = bang < 0 ? subAddress : subAddress.left(bang);
    const QString cell = bang < 0 ? QStringLiteral("A1") : subAddress.mid(bang + 1);
    return u'#' + QuotedSheet(sheet) + u'.' + cell;
}

bool FlatTemplate::Parse(const QByteArray& text, FlatTemplate* out, QString* error) {
    FlatTemplate t;
    t.root_ = std::make_unique<FlatNode>();
    QXmlStreamReader reader(text);
    if (!ReadTree(reader, t.root_.get())) {
        *error = reader.hasError() ? reader.errorString() : QStringLiteral("not an XML document");
        return false;
    }
    if (t.root_->name != QStringLiteral("office:document")) {
        *error = QStringLiteral("not a flat document");
        return false;
    }
    t.automaticStyles_ = t.root_->child(QStringLiteral("office:automatic-styles"));
    t.masterStyles_ = t.root_->child(QStringLiteral("office:master-styles"));
    FlatNode* body = t.root_->child(QStringLiteral("office:body"));
    t.spreadsheet_ = body != nullptr ? body->child(QStringLiteral("office:spreadsheet")) : nullptr;
    if (t.spreadsheet_ == nullptr) {
        *error = QStringLiteral("no spreadsheet in the document");
        return false;
    }
    // The places the made styles and page styles go, there even when empty.
    if (t.automaticStyles_ == nullptr || t.masterStyles_ == nullptr) {
        FlatNode* before = t.root_->child(QStringLiteral("office:body"));
        const auto insertBefore = [&](const QString& name, FlatNode* anchor) {
            FlatNode node;
            node.name = name;
            const auto at = std::find_if(t.root_->children.begin(), t.root_->children.end(),
                                         [&](const FlatNode& n) { return &n == anchor; });
            t.root_->children.insert(at, std::move(node));
        };
        if (t.automaticStyles_ == nullptr) {
            FlatNode* anchor = t.masterStyles_ != nullptr ? t.masterStyles_ : before;
            insertBefore(QStringLiteral("office:automatic-styles"), anchor);
        }
        before = t.root_->child(QStringLiteral("office:body"));
        if (t.root_->child(QStringLiteral("office:master-styles")) == nullptr) {
            insertBefore(QStringLiteral("office:master-styles"), before);
        }
        t.automaticStyles_ = t.root_->child(QStringLiteral("office:automatic-styles"));
        t.masterStyles_ = t.root_->child(QStringLiteral("office:master-styles"));
        body = t.root_->child(QStringLiteral("office:body"));
        t.spreadsheet_ = body->child(QStringLiteral("office:spreadsheet"));
    }
    for (const FlatNode& c : t.spreadsheet_->children) {
        if (c.name == kTable) {
            t.tables_.push_back(&c);
            t.sheets_.push_back(SheetValues(c));
        }
    }
    if (t.tables_.empty()) {
        *error = QStringLiteral("no sheet in the document");
        return false;
    }
    *out = std::move(t);
    return true;
}

QByteArray FlatTemplate::render(const MemoryWorkbook& workbook, const std::vector<int>& shown,
                                int lastRow) const {
    Renderer renderer(*automaticStyles_, *masterStyles_, lastRow);
    QString tables;
    for (int k = 1; k <= int(workbook.sheetNames().size()); ++k) {
        const MemorySheet& sheet = workbook.sheetData(k);
        const int origin = std::clamp(sheet.templateSheet, 1, int(tables_.size()));
        const bool visible =
            shown.empty() || std::find(shown.begin(), shown.end(), k) != shown.end();
        renderer.renderSheet(&tables, *tables_[size_t(origin - 1)], sheet,
                             sheets_[size_t(origin - 1)], k, visible);
    }

    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    OpenTag(&out, root_->name, root_->attributes);
    out += u'>';
    for (const FlatNode& part : root_->children) {
        if (&part == automaticStyles_ || &part == masterStyles_) {
            OpenTag(&out, part.name, part.attributes);
            out += u'>';
            WriteChildren(&out, part);
            out += &part == automaticStyles_ ? renderer.automaticStylesMade()
                                             : renderer.masterPagesMade();
            out += QLatin1String("</");
            out += part.name;
            out += u'>';
        } else if (part.name == QStringLiteral("office:body")) {
            OpenTag(&out, part.name, part.attributes);
            out += u'>';
            for (const FlatNode& b : part.children) {
                if (&b != spreadsheet_) {
                    Write(&out, b);
                    continue;
                }
                OpenTag(&out, b.name, b.attributes);
                out += u'>';
                bool placed = false;
                for (const FlatNode& c : b.children) {
                    if (c.name == kTable) {
                        if (!placed) {
                            out += tables;
                            placed = true;
                        }
                    } else {
                        Write(&out, c);
                    }
                }
                out += QLatin1String("</office:spreadsheet>");
            }
            out += QLatin1String("</office:body>");
        } else {
            Write(&out, part);
        }
    }
    out += QLatin1String("</");
    out += root_->name;
    out += u'>';
    return out.toUtf8();
}
