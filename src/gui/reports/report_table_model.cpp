#include "gui/reports/report_table_model.h"

namespace {

Qt::Alignment AlignmentOf(ReportTable::Align align) {
    switch (align) {
        case ReportTable::Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case ReportTable::Align::Center:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case ReportTable::Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

ReportTableModel::ReportTableModel(const ReportTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {}

void ReportTableModel::BeginChange() {
    beginResetModel();
    changing_ = true;
    endResetModel();
}

void ReportTableModel::EndChange() {
    beginResetModel();
    changing_ = false;
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || changing_ ? 0 : table_.rowCount();
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || changing_ ? 0 : table_.columnCount();
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (changing_ || !index.isValid() || index.row() >= table_.rowCount() ||
        index.column() >= table_.columnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        const QStringList& row = table_.row(index.row());
        return index.column() < row.size() ? row[index.column()] : QString();
    }
    if (role == Qt::TextAlignmentRole) {
        return int(AlignmentOf(table_.columns()[size_t(index.column())].align));
    }
    return {};
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (changing_ || orientation != Qt::Horizontal || section < 0 ||
        section >= table_.columnCount()) {
        return {};
    }
    const ReportTable::Column& column = table_.columns()[size_t(section)];
    if (role == Qt::DisplayRole) {
        return column.header;
    }
    if (role == Qt::TextAlignmentRole) {
        return int(AlignmentOf(column.align));
    }
    return {};
}
