#pragma once

#include <QDialog>
#include <QStringList>

struct AppContext;
class MainWindowLink;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The basic information window: company name, closing period, fiscal year,
// and the book's consumption-tax settings (kept beside the book). The menu
// form stores them with 変更; the new-book form goes on to the account list
// editor with 次へ or back to the new-book window with 戻る.
class Form3 : public QDialog {
    Q_OBJECT
  public:
    enum class Kind { Menu, NewBook };

    Form3(AppContext& context, MainWindowLink& main, Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return kind_; }

    // The fields from the book's basic information.
    void LoadFields();
    // The three texts into the book, shown in the main window at once, and the
    // tax settings into the book's records; Henkou 1.
    void StoreFields();

    void OnChange();  // 変更 (menu form)
    void OnNext();    // 次へ (new-book form)
    void OnBack();    // 戻る (new-book form)
    // キャンセル, Esc and the close box: asks first when a text was changed.
    void reject() override;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr;
    QLineEdit* Text1 = nullptr;       // 会社名
    QLineEdit* Text2 = nullptr;       // 決算期
    QLineEdit* Text3 = nullptr;       // 年度
    QPushButton* Command1 = nullptr;  // 変更
    QPushButton* Command2 = nullptr;  // キャンセル
    QPushButton* Command3 = nullptr;  // 次へ
    QPushButton* Command4 = nullptr;  // 戻る

    // 消費税: the settings the return, the 税抜 split and the year-end entry use.
    QGroupBox* Frame1 = nullptr;
    QLabel *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr,
           *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
    QComboBox* Combo1 = nullptr;  // 課税方式
    QComboBox* Combo2 = nullptr;  // 事業者
    QComboBox* Combo3 = nullptr;  // 簡易課税の事業区分 (open for 簡易課税 only)
    QComboBox* Combo4 = nullptr;  // 経理方式
    QComboBox* Combo5 = nullptr;  // 端数処理 (open for 税抜経理 only)
    QLineEdit* Text4 = nullptr;   // 中間納付税額
    QLineEdit* Text5 = nullptr;   // 中間納付譲渡割額

  Q_SIGNALS:
    void nextRequested();  // after the texts were stored
    void backRequested();

  private:
    // Refuses an empty or blank company name with a message.
    bool CompanyNameGiven();
    // Refuses an interim payment that is not a whole, non-negative yen amount.
    bool InterimPaymentsValid();
    QStringList FieldTexts() const;
    void BuildTaxFields();
    void LoadTaxFields();
    void EnableTaxFields();
    AppContext& ctx_;
    MainWindowLink& main_;
    Kind kind_;
    QStringList loaded_;  // the texts as LoadFields put them
};

// Menu item `kiso`: the window in its menu form, modal over the main window.
void OpenBasicInfo(MainWindowLink& main);
