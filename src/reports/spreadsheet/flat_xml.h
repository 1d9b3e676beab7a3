#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamReader>

#include "reports/spreadsheet/flat_document.h"

// The flat document's XML: its element tree read from the office's text and
// written back as text, and the names of the table parts that the template
// reader and the renderer walk.
namespace flat {

inline const QString kTable = QStringLiteral("table:table");
inline const QString kRow = QStringLiteral("table:table-row");
inline const QString kCell = QStringLiteral("table:table-cell");
inline const QString kCovered = QStringLiteral("table:covered-table-cell");
inline const QString kColumn = QStringLiteral("table:table-column");
inline const QString kStyleName = QStringLiteral("table:style-name");
inline const QString kRowsRepeated = QStringLiteral("table:number-rows-repeated");
inline const QString kColumnsRepeated = QStringLiteral("table:number-columns-repeated");
inline const QString kColumnsSpanned = QStringLiteral("table:number-columns-spanned");
inline const QString kRowsSpanned = QStringLiteral("table:number-rows-spanned");
inline const QString kDefaultCellStyle = QStringLiteral("table:default-cell-style-name");

// Containers whose rows count as the table's rows, in order.
bool IsRowGroup(const QString& name);
bool IsColumnGroup(const QString& name);
// A repeat count attribute: 1 when absent or not a positive number.
int Repeat(const FlatNode& node, const QString& attribute);

// The element at the reader's start tag, whole; the reader is left at its end.
FlatNode ReadElement(QXmlStreamReader& reader);
// The whole document under `root`; false when the text is not well formed.
bool ReadTree(QXmlStreamReader& reader, FlatNode* root);
// The text a cell shows: its paragraphs, one a line. The target of the first
// link in it goes to `link` when one is asked for.
QString CellText(const FlatNode& cell, QString* link = nullptr);

void AppendEscaped(QString* out, QStringView text, bool attribute);
void OpenTag(QString* out, const QString& name,
             const std::vector<std::pair<QString, QString>>& attributes);
void Write(QString* out, const FlatNode& node);
void WriteChildren(QString* out, const FlatNode& node);
// A text as paragraphs: runs of spaces, tabs and line ends the way the
// format keeps them (plain runs of spaces would shrink to one).
void AppendParagraphs(QString* out, const QString& text, const QString& linkTarget = {});
QString NumberText(double value);
// The attributes that hold a cell's value.
const QStringList& ValueAttributes();
// "$'name'." — how references inside the text name a sheet.
QString QuotedSheet(const QString& name);
// References to the template sheet `from` made to name `to` instead.
QString RenameReferences(const QString& text, const QString& from, const QString& to);
void RenameReferencesIn(FlatNode& node, const QString& from, const QString& to);

}  // namespace flat
