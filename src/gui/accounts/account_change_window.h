#pragma once

#include <QDialog>
#include <QStringList>

#include "gui/accounts/account_list_window.h"

struct AppContext;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The account change window: changes one row of the account list editor's
// list. Nothing reaches the book until the editor finishes.
class Form8 : public QDialog, public AccountFields {
    Q_OBJECT
  public:
    // `row` is the editor's row (0-based) the window is opened on.
    Form8(AppContext& context, Form2& editor, int row, QWidget* parent = nullptr);

    // 1-based position of the row in the editor's list.
    int position() const { return position_; }

    void OnChange();  // 変更
    // キャンセル, Esc and the close box: asks first when a field was changed.
    void reject() override;

    QGroupBox* Frame1 = nullptr;
    QPushButton* Command1 = nullptr;  // 変更
    QPushButton* Command2 = nullptr;  // キャンセル

  private:
    QStringList FieldTexts() const;
    bool Edited() const;
    AppContext& ctx_;
    Form2& editor_;
    int position_;
    AccountListRow original_;
    QStringList opened_;  // the fields as the window opened
};
