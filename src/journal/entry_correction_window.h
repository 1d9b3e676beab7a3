#pragma once

#include <QDialog>

#include "app/entry_fields.h"

struct AppContext;
class Form1;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class UpDown;

// The entry correction window: one journal row, changed through the same
// check and insertion as a new entry, or deleted.
class Form7 : public QDialog, public EntryFields {
    Q_OBJECT
  public:
    // `position` is the row's 1-based place in the journal.
    Form7(Form1& main, int position, QWidget* parent = nullptr);

    int position() const { return position_; }

    void OnChange();  // 変更
    void OnDelete();  // 削除

    QGroupBox* Frame1 = nullptr;
    QPushButton* Command1 = nullptr;  // 変更
    QPushButton* Command2 = nullptr;  // 削除
    QPushButton* Command3 = nullptr;  // キャンセル

  private:
    Form1& main_;
    AppContext& ctx_;
    int position_;
};

// Command6 and a double-click on the journal list: the correction window on
// the selected row, or the message when no row is selected.
void OpenEntryCorrection(Form1& main);
