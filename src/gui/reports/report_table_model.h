#pragma once

#include <QAbstractTableModel>

#include "ledger/report_table.h"

// The report list's model: the rows of a ReportTable, read in place. While a
// report is being computed it shows nothing, so a repaint in the middle of a
// long run never reads a table that is still growing.
class ReportTableModel : public QAbstractTableModel {
  public:
    explicit ReportTableModel(const ReportTable& table, QObject* parent = nullptr);

    // Brackets every change of the table.
    void BeginChange();
    void EndChange();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    const ReportTable& table_;
    bool changing_ = false;
};
