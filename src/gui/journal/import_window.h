#pragma once

#include <QDialog>
#include <optional>

#include "journal/statement_match.h"
#include "journal/statement_profile.h"
#include "ledger/import_balance.h"

class MainWindowLink;
struct AppContext;
class ImportPreviewModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

// 明細の取込 (Form17): a bank's or card company's statement into the journal.
// First the columns: the file's first rows, and which column is the date, the
// text, the amount (one signed column, or 出金 and 入金) and the 残高, and the
// account the statement is of; kept as an import profile of the book, which
// a file with the same header finds again by itself. Then the lines: each
// with its proposed counter account, its 税区分 and its state, to be changed
// and unticked; 取込 writes the ticked lines as one step of 元に戻す, and
// キャンセル writes nothing.
class Form17 : public QDialog {
    Q_OBJECT
  public:
    Form17(MainWindowLink& main, QWidget* parent);
    ~Form17() override;

    // Reads the statement at `path`; false, with the reason told, when it is
    // none this window can read. A file whose header a profile of the book
    // names goes straight to its lines.
    bool Load(const QString& path);

    // Buttons of the columns page.
    void OnNext();
    // The stored profile chosen in Combo9 (0: a new one), its columns shown.
    void OnChooseProfile(int index);
    void OnRenameProfile();
    void OnDeleteProfile();
    // Buttons of the lines page.
    void OnImport();
    void OnColumns();
    void OnRules();
    void OnRuleFromLine();
    // Every line that can be written and is not in the book yet ticked; every line unticked.
    void OnTickAll();
    void OnUntickAll();

    QStackedWidget* Pages = nullptr;
    // The columns page.
    QLabel* Label1 = nullptr;         // the file
    QLabel* Label2 = nullptr;         // 文字コード: Shift_JIS
    QComboBox* Combo9 = nullptr;      // 取込設定: the profiles kept with the book
    QPushButton* Command7 = nullptr;  // 名前の変更 (to the name in Text1)
    QPushButton* Command8 = nullptr;  // 削除
    QTableWidget* Grid1 = nullptr;    // the file's first rows
    QComboBox* Combo1 = nullptr;      // 日付
    QComboBox* Combo2 = nullptr;      // 適用
    QComboBox* Combo3 = nullptr;      // 金額 (signed)
    QComboBox* Combo4 = nullptr;      // 出金
    QComboBox* Combo5 = nullptr;      // 入金
    QComboBox* Combo6 = nullptr;      // 残高
    QComboBox* Combo7 = nullptr;      // 金額の正: 入金 / 出金
    QComboBox* Combo8 = nullptr;      // 取り込む勘定科目
    QLineEdit* Text1 = nullptr;       // the profile's name
    QPushButton* Command1 = nullptr;  // 次へ
    // The lines page.
    QLabel* Label3 = nullptr;          // the profile and the file's encoding
    QTableView* Grid2 = nullptr;       // the lines
    QLabel* Label4 = nullptr;          // counts of the lines
    QLabel* Label5 = nullptr;          // the balance after the import against the file's
    QPushButton* Command2 = nullptr;   // 取込
    QPushButton* Command3 = nullptr;   // キャンセル
    QPushButton* Command4 = nullptr;   // この内容で規則を作る
    QPushButton* Command5 = nullptr;   // 規則...
    QPushButton* Command6 = nullptr;   // 列の指定
    QPushButton* Command9 = nullptr;   // 全て選択
    QPushButton* Command10 = nullptr;  // 全て解除

    ImportPreviewModel& model() { return *model_; }
    const StatementProfile& profile() const { return profile_; }

  private:
    void BuildColumnsPage();
    void BuildLinesPage();
    void FillColumns(const StatementColumns& columns, const QString& account, const QString& name);
    // The profile the columns page says, or nullopt with the reason told.
    std::optional<StatementProfile> ProfileFromColumns();
    // The lines read by profile_ set against the book; false (told) when the
    // file cannot be read by it.
    bool ShowLines();
    void KeepProfile();
    void UpdateSummary();
    void FillProfileChoice();
    bool eventFilter(QObject* watched, QEvent* event) override;

    MainWindowLink& main_;
    AppContext& ctx_;
    QString path_;
    StatementTable table_;
    int headerRow_ = -1;
    StatementProfile profile_;
    // The profiles kept with the book, as Combo9 lists them after its first item.
    std::vector<StatementProfile> stored_;
    ImportPreviewModel* model_ = nullptr;
    // The book's balance against the file's before anything is written:
    // worked out once per list, the ticked lines added to it as they change.
    ImportBalanceCheck balance_;
};

// 仕訳 → 明細の取込: asks for the file and opens Form17 on it.
void OpenImportWindow(MainWindowLink& main);
