#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "reports/spreadsheet/memory_workbook.h"

// A workbook as one flat OpenDocument spreadsheet text: the template as the
// office wrote it, and the filled workbook made from it without the office.
// The office then opens the finished text once to save or print it, instead
// of being asked to copy and fill every sheet: its own sheet copies grow
// slower with each sheet there already.

// One element of the text, or a run of character data (empty name).
struct FlatNode {
    QString name;  // qualified, as written ("table:table-cell")
    QString text;  // character data, when name is empty
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<FlatNode> children;

    bool isText() const { return name.isEmpty(); }
    QString attribute(const QString& qualifiedName) const;
    bool hasAttribute(const QString& qualifiedName) const;
    void setAttribute(const QString& qualifiedName, const QString& value);
    void removeAttribute(const QString& qualifiedName);
    FlatNode* child(const QString& qualifiedName);
};

// A template's sheet: its name and the cell values the template holds.
struct FlatTemplateSheet {
    QString name;
    std::map<std::pair<int, int>, CellValue> values;  // (row, column), 1-based
    // The last column whose cells hold anything or a style of their own.
    int lastUsedColumn = 0;
    // The rows the template has of its own: all of them but a last run of
    // rows that the office stretched to the end of its sheet.
    int ownRows = 0;
};

class FlatTemplate {
  public:
    // Reads the text the office wrote for a template; false, with `error`
    // set, when it is not a flat spreadsheet document.
    static bool Parse(const QByteArray& text, FlatTemplate* out, QString* error);

    const std::vector<FlatTemplateSheet>& sheets() const { return sheets_; }

    // The finished workbook: each sheet of `workbook` is the template sheet it
    // began as (MemorySheet::templateSheet) with everything written to it
    // since. Sheets whose index is not in `shown` are hidden in the text (all
    // are shown when it is empty), for printing some only. With `lastRow`
    // set, every sheet ends there: the rows a format has. Without it, each
    // sheet has the template's own rows and every row written to, no more:
    // the office walks every row it is given on every sheet it saves, and
    // the template's stretched last row reaches its last.
    QByteArray render(const MemoryWorkbook& workbook, const std::vector<int>& shown = {},
                      int lastRow = 0) const;

  private:
    std::unique_ptr<FlatNode> root_;  // held apart, so the pointers below survive a move
    FlatNode* automaticStyles_ = nullptr;
    FlatNode* masterStyles_ = nullptr;
    FlatNode* spreadsheet_ = nullptr;
    std::vector<const FlatNode*> tables_;
    std::vector<FlatTemplateSheet> sheets_;
};

// "Name!A1" as a link inside a flat document: "#'Name'.A1".
QString FlatDocumentLink(const QString& subAddress);
