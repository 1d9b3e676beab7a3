#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A computed report as columns and rows of text: the computations append to it,
// the report window shows it, printing and spreadsheet output read it back.
class ReportTable {
  public:
    enum class Align { Left, Right, Center };
    static constexpr int kDefaultWidth = -1;  // the list's default column width

    struct Column {
        QString header;
        Align align = Align::Left;
        int widthTwips = kDefaultWidth;
    };

    // Removes all rows, then all columns; the caption stays.
    void clear();
    void clearRows() { rows_.clear(); }
    void clearColumns() { columns_.clear(); }

    void addColumn(const QString& header, Align align, int widthTwips = kDefaultWidth);
    // Appends a row with one cell per column; missing cells are empty, extra
    // cells are dropped.
    void appendRow(QStringList cells);
    // Sets cell k of the last row appended; nothing happens on an empty table.
    void setLastRowCell(int k, const QString& text);

    void setCaption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }

    const std::vector<Column>& columns() const { return columns_; }
    int columnCount() const { return int(columns_.size()); }
    int rowCount() const { return int(rows_.size()); }
    const QStringList& row(int i) const { return rows_[size_t(i)]; }
    const QString& cell(int row, int col) const { return rows_[size_t(row)][col]; }

  private:
    QString caption_ = QStringLiteral("表示内容");
    std::vector<Column> columns_;
    std::vector<QStringList> rows_;
};
