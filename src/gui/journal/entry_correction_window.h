#pragma once

#include <QDialog>

#include "gui/widgets/entry_fields.h"

struct AppContext;
class MainWindowLink;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TaxCategoryBox;
class UpDown;

// The entry correction window: one journal row, changed through the same
// check and insertion as a new entry, or deleted.
class Form7 : public QDialog, public EntryFields {
    Q_OBJECT
  public:
    // `position` is the row's 1-based place in the journal.
    Form7(MainWindowLink& main, int position, QWidget* parent = nullptr);

    int position() const { return position_; }

    void OnChange();  // 変更
    void OnDelete();  // 削除

    QGroupBox* Frame1 = nullptr;
    QLabel* Label8 = nullptr;          // 税区分
    TaxCategoryBox* Combo3 = nullptr;  // the entry's 税区分
    QCheckBox* Check1 = nullptr;       // 決算整理
    QPushButton* Command1 = nullptr;   // 変更
    QPushButton* Command2 = nullptr;   // 削除
    QPushButton* Command3 = nullptr;   // キャンセル

  private:
    MainWindowLink& main_;
    AppContext& ctx_;
    int position_;
};

// Command6 and a double-click on the journal list: the correction window on
// the selected row, or the message when no row is selected.
void OpenEntryCorrection(MainWindowLink& main);
