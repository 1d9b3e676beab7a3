#include <QXmlStreamReader>
#include <algorithm>

#include "reports/spreadsheet/flat_document.h"
#include "reports/spreadsheet/flat_xml.h"

// The template as the office wrote it: the tree, and each sheet's values.
using namespace flat;

namespace {

CellValue ValueOf(const FlatNode& cell) {
    const QString type = cell.attribute(QStringLiteral("office:value-type"));
    if (type.isEmpty()) {
        return CellValue::Empty();
    }
    if (type == QStringLiteral("float") || type == QStringLiteral("percentage") ||
        type == QStringLiteral("currency")) {
        return CellValue::Number(cell.attribute(QStringLiteral("office:value")).toDouble());
    }
    return CellValue::Text(CellText(cell));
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

}  // namespace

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
