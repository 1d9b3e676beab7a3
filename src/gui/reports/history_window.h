#pragma once

#include <QDialog>
#include <optional>

#include "companion/history_query.h"
#include "ledger/report_table.h"

struct AppContext;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// 訂正・削除履歴: the recorded changes of the book's history, filtered by time of
// change, entry date, amount, text and serial (any combination), shown as a
// report table and printed on ruled landscape A4 with the filter in its
// heading. The fields a correction changed are marked in the list and on
// paper. Only what was saved is in the history.
class frmHistory : public QDialog {
    Q_OBJECT
  public:
    // `serial`: start filtered to one entry's changes.
    frmHistory(AppContext& context, std::optional<int> serial, QWidget* parent = nullptr);

    // The filter the fields describe; nullopt after a message for a field that
    // cannot be read.
    std::optional<HistoryFilter> ReadFilter();
    // Reads the history with the fields' filter and shows it.
    void OnSearch();
    void OnPrint();

    const ReportTable& table() const { return table_; }

    QLineEdit *Text1 = nullptr, *Text2 = nullptr;  // time of change from, to
    QLineEdit *Text3 = nullptr, *Text4 = nullptr;  // entry date from, to
    QLineEdit *Text5 = nullptr, *Text6 = nullptr;  // amount from, to
    QLineEdit* Text7 = nullptr;                    // account or description text
    QLineEdit* Text8 = nullptr;                    // serial
    QCheckBox* Check1 = nullptr;                   // registrations too
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;
    QLabel* Label9 = nullptr;  // what is shown
    QTableWidget* ListView1 = nullptr;

  private:
    void ShowTable();

    AppContext& ctx_;
    ReportTable table_;
    std::vector<HistoryChange> changes_;  // what the table shows, for printing
    HistoryFilter filter_;                // what it was read with
};
