#include "ledger/report_table.h"

void ReportTable::clear() {
    rows_.clear();
    columns_.clear();
}

void ReportTable::addColumn(const QString& header, Align align, int widthTwips) {
    columns_.push_back(Column{header, align, widthTwips});
}

void ReportTable::appendRow(QStringList cells) {
    const qsizetype n = qsizetype(columns_.size());
    while (cells.size() < n) {
        cells.append(QString());
    }
    if (cells.size() > n) {
        cells.resize(n);
    }
    rows_.push_back(std::move(cells));
}

void ReportTable::setLastRowCell(int k, const QString& text) {
    if (rows_.empty() || k < 0 || k >= rows_.back().size()) {
        return;
    }
    rows_.back()[k] = text;
}
