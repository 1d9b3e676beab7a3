#pragma once

#include <QDialog>
#include <vector>

#include "journal/statement_match.h"
#include "journal/statement_profile.h"

struct AppContext;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// 取込の規則 (Form18): the rules of one import profile, in the order they are
// tried (the first that fits a line decides it). A rule is added, changed,
// deleted and moved up or down here; OK hands the list back, キャンセル
// forgets every change.
class Form18 : public QDialog {
    Q_OBJECT
  public:
    Form18(AppContext& context, const StatementProfile& profile, QWidget* parent);

    std::vector<StatementRule> rules() const { return rules_; }

    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnUp();
    void OnDown();

    QListWidget* List1 = nullptr;
    QComboBox* Combo1 = nullptr;      // 含む / 始まる / 正規表現
    QLineEdit* Text1 = nullptr;       // the text
    QLineEdit* Text2 = nullptr;       // 金額 from
    QLineEdit* Text3 = nullptr;       // 金額 to
    QComboBox* Combo2 = nullptr;      // 向き: どちらでも / 入金 / 出金
    QComboBox* Combo3 = nullptr;      // 相手科目
    QLineEdit* Text4 = nullptr;       // 適用の書き換え
    QComboBox* Combo4 = nullptr;      // 税区分
    QLineEdit* Text5 = nullptr;       // 手数料 inside the amount
    QComboBox* Combo5 = nullptr;      // 手数料科目
    QPushButton* Command1 = nullptr;  // 追加
    QPushButton* Command2 = nullptr;  // 変更
    QPushButton* Command3 = nullptr;  // 削除
    QPushButton* Command4 = nullptr;  // 上へ
    QPushButton* Command5 = nullptr;  // 下へ
    QPushButton* Command6 = nullptr;  // OK
    QPushButton* Command7 = nullptr;  // キャンセル

  private:
    // The rule the fields say, or nullopt with the reason told.
    std::optional<StatementRule> FieldsRule();
    void ShowRule(int row);
    void Fill(int current);

    AppContext& ctx_;
    QString account_;
    std::vector<StatementRule> rules_;
};

// A rule as its line in the list says it:
// 「ﾃﾞﾝｷ」を含む・出金・1,000～50,000 → 水道光熱費（適用: 電気代、税区分: 課対仕入10%、
// 手数料 440: 支払手数料）
QString DescribeStatementRule(const StatementRule& rule);

// The rule "この内容で規則を作る" makes of a line: its text (as the list
// shows it) to contain, its direction, and the account, 適用 and 税区分 it
// has; the reason when the line cannot make one (no account yet).
struct RuleFromLine {
    std::optional<StatementRule> rule;
    QString why;
};
RuleFromLine MakeRuleFromLine(const ImportLine& line, const QString& account);
