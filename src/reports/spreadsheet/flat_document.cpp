#include "reports/spreadsheet/flat_document.h"

#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "reports/spreadsheet/flat_styles.h"
#include "reports/spreadsheet/flat_xml.h"

// The renderer: the template's sheets with what the workbook wrote to them.
using namespace flat;

namespace {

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
