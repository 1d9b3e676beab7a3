#pragma once

#include <QString>
#include <QStringList>

class Prompts;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QWidget;

// A code as both the editor's 追加 and the change window's 変更 take it:
// half-width digits only.
bool IsAccountCodeText(const QString& code);

// The fields of one account as the account list editor and the account change
// window both show them in a frame: code, name, three classes, the opening
// balance and the account's default 税区分 (with 簡易課税's 事業区分), each
// beside its label. Controls keep their design names.
struct AccountFields {
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    QLineEdit* Text3 = nullptr;  // code
    QLineEdit* Text4 = nullptr;  // name
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    QComboBox* Combo3 = nullptr;
    QLineEdit* Text1 = nullptr;  // opening balance
    // The default 税区分: first "（既定）" (no record: the preset of the
    // account's name and class), then every category by name; a stored code
    // this program does not know is added as it is and kept unless changed.
    QComboBox* Combo4 = nullptr;
    QComboBox* Combo5 = nullptr;  // 事業区分: "指定なし", 第1種 … 第6種

  protected:
    // Builds the fields in frame, a row each; the grid's rows below them are
    // the caller's. The class boxes start empty.
    QGridLayout* BuildAccountFields(QGroupBox* frame);
    // Tab goes down the fields, then on to next.
    void ChainAccountFieldTabs(QWidget* next);
    // The checks before a row is taken: every field but the third class
    // filled, the code half-width digits (else codeMessage), the balance an
    // amount in range. Tells the first one failing and answers false.
    // keptClasses: the three classes the row already had; left as they are
    // they pass though the class table lacks them, so an account of an older
    // program can still be renamed or have its code changed.
    bool CheckAccountFields(Prompts& prompts, const QString& codeMessage,
                            const QStringList& keptClasses = {}) const;
    QStringList ChosenClasses() const;
    // The 税区分 boxes showing a row's record (empty code: none), and what they hold now.
    void ShowTaxDefault(const QString& code, int businessKind);
    QString ChosenTaxCode() const;
    int ChosenBusinessKind() const;
};
