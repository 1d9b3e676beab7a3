#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "book/currency.h"
#include "companion/tax_records.h"
#include "gui/accounts/account_fields.h"
#include "journal/journal_undo.h"

struct AppContext;
class MainWindowLink;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One row of the account list editor's own list: the six texts shown, and the
// exact opening balance the 残高 text stands for while it is the text the
// editor showed for it (a stored fraction is kept, not rounded to the shown units).
struct AccountListRow {
    QString code, name, class1, class2, class3, balanceText;
    std::optional<Currency> exactBalance;
    QString exactShownAs;
    // The account's default 税区分 as recorded (its stored code; empty: no
    // record, the preset of its name and class) and 事業区分.
    QString taxCode;
    int taxKind = 0;

    // The opening balance this row stands for; nullopt when the text is not an
    // amount in range.
    std::optional<Currency> balance() const;
};

// The account list editor: edits a list of its own and writes the account
// table back only when the user finishes.
class Form2 : public QDialog, public AccountFields {
    Q_OBJECT
  public:
    enum class Kind { Menu, NewBook };

    Form2(AppContext& context, MainWindowLink& main, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    // Refills one class box from the classification table, by the classes
    // chosen in the boxes above it, and the boxes below it after it: syori 0
    // the top class, 1 the second level, 2 the third level. A box keeps its
    // choice when the new list holds it. Used with this window's boxes and
    // with Form8's.
    void SnToSm(std::uint8_t syori, QComboBox* S1cb, QComboBox* S2cb, QComboBox* S3cb,
                QLineEdit* Ztb);
    // The opening balance is open only for the balance-sheet classes.
    void jZNyuryoku(QComboBox* S1cb, QLineEdit* Ztb);

    // The list, in code-text order.
    int RowCount() const;
    AccountListRow RowAt(int index) const;
    // The row 変更 and 削除 act on: the current row, or the first when the
    // user has chosen none; -1 when the list is empty.
    int SelectedRow() const;
    // Puts a row at its place in code order (after rows with the same code);
    // returns its index.
    int AddRow(const AccountListRow& row);
    void RemoveRow(int index);
    // Makes a row the current and selected one.
    void SelectRow(int index);
    // Index of a row with this code or this name, or -1.
    int FindClash(const QString& code, const QString& name) const;
    // Index of a row other than `except` bearing this name, or -1.
    int FindName(const QString& name, int except) const;

    // Journal rows follow a rename of their account when the editor
    // finishes. How many rows name `name` as debit or credit account, the
    // renames taken so far applied.
    int JournalRowsUsing(const QString& name) const;
    void AddRename(const QString& from, const QString& to);

    // Buttons.
    void OnAdd();     // 追加
    void OnChange();  // 変更, a double-click on the list
    void OnDelete();  // 削除
    void OnFinish();  // 編集完了, 完了
    void OnBack();    // 戻る
    // キャンセル, Esc and the close box: asks first once the list was changed.
    void reject() override;
    // Whether the list differs from the book's (an account added, changed or
    // deleted since the window opened).
    bool listChanged() const { return listChanged_; }
    void markListChanged() { listChanged_ = true; }

    QGroupBox* Frame1 = nullptr;  // "仕訳帳" around the list
    QTreeWidget* ListView1 = nullptr;
    QGroupBox* Frame2 = nullptr;      // "勘定科目追加・変更"
    QPushButton* Command4 = nullptr;  // 追加
    QPushButton* Command3 = nullptr;  // 変更
    QPushButton* Command6 = nullptr;  // 削除
    QPushButton* Command1 = nullptr;  // 編集完了
    QPushButton* Command5 = nullptr;  // 完了
    QPushButton* Command7 = nullptr;  // 戻る
    QPushButton* Command2 = nullptr;  // キャンセル

  Q_SIGNALS:
    // 戻る in the new-book form: the sequence shows the basic information again.
    void backRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void LoadList();
    QTreeWidgetItem* MakeItem(const AccountListRow& row) const;
    // An account name as the journal will name it once the renames are made.
    QString RenamedInJournal(QString name) const;
    void FitBalanceColumn();

    AppContext& ctx_;
    MainWindowLink& main_;
    Kind kind_;
    std::vector<std::pair<QString, QString>> renames_;  // in the order taken
    bool listChanged_ = false;
    int widestBalance_ = 0;  // pixels of the widest 残高 text listed
};

// The three class boxes of an account editor: a change of the top class
// refills the boxes below it and sets the opening balance's state, a change of
// the second level refills the third.
void ConnectClassBoxes(Form2& editor, QComboBox* S1cb, QComboBox* S2cb, QComboBox* S3cb,
                       QLineEdit* Ztb);

// The accounts' default 税区分 of the book's records, as an undo step keeps
// them, and put back from one.
std::vector<AccountTaxState> AccountTaxStatesOf(const BookTaxRecords& records);
void RestoreAccountTaxStates(BookTaxRecords& records, const std::vector<AccountTaxState>& states);

// Menu item `kamoku`: the editor in its menu form, modal over the main window.
void OpenAccountList(MainWindowLink& main);
