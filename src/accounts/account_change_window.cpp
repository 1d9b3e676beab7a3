/*
 * Edits one row of the account list in a dialog and writes it back to the list's editor as a
 * removal followed by an addition. The constructor fills the fields from the row and links the
 * class boxes; OnChange checks the texts and, once they pass, replaces the row and closes.
 * Cancelling leaves the list as it was. The row's position is taken once, on construction, so the
 * list must not be reordered while the dialog is open.
 */
#include "accounts/account_change_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/amount_field.h"
#include "app/app_context.h"
#include "app/design_layout.h"
#include "app/prompts.h"
#include "app/text_limits.h"
#include "book/amount_text.h"

namespace {
// The width is set by a length of 12 characters and not by the items, so the layout holds when the
// list is refilled later. An empty class still gives one blank item, which OnChange sees as empty
// text.
QComboBox* MakeClassBox(QWidget* parent, const char* name, const QString& only) {
    QComboBox* box = Make<QComboBox>(parent, name);
    box->setEditable(false);
    box->setMinimumContentsLength(12);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->addItem(only);
    box->setCurrentIndex(0);
    return box;
}
}  // namespace

// position_ counts from 1: row 4 is kept as 5, and OnChange subtracts the 1 again.
Form8::Form8(AppContext& context, Form2& editor, int row, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ctx_(context),
      editor_(editor),
      position_(row + 1),
      original_(editor.RowAt(row)) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("勘定科目変更"));

    Frame1 = Make<QGroupBox>(this, "Frame1");
    Frame1->setTitle(QStringLiteral("勘定科目追加・変更"));
    Label1 = MakeLabel(Frame1, "Label1", QStringLiteral("コード（4桁まで、英字不可）"));
    Text3 = Make<QLineEdit>(Frame1, "Text3");
    Text3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text3->setMaxLength(limits::kAccountCode);
    LimitField(Text3, 2 * limits::kAccountCode);
    Label2 = MakeLabel(Frame1, "Label2", QStringLiteral("勘定科目"));
    Text4 = Make<QLineEdit>(Frame1, "Text4");
    LimitField(Text4, limits::kAccountName);
    // Until the user moves into them, each box holds the row's own class only.
    Label3 = MakeLabel(Frame1, "Label3", QStringLiteral("所属1"));
    Combo1 = MakeClassBox(Frame1, "Combo1", original_.class1);
    Label4 = MakeLabel(Frame1, "Label4", QStringLiteral("所属2"));
    Combo2 = MakeClassBox(Frame1, "Combo2", original_.class2);
    Label5 = MakeLabel(Frame1, "Label5", QStringLiteral("所属3"));
    Combo3 = MakeClassBox(Frame1, "Combo3", original_.class3);
    Label6 = MakeLabel(Frame1, "Label6", QStringLiteral("期首残高"));
    Text1 = Make<QLineEdit>(Frame1, "Text1");
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LimitField(Text1, limits::kAmount);
    ReformatOnFocusOut(Text1);

    // setText bypasses the validators: the row's texts came through them.
    Text3->setText(original_.code);
    Text4->setText(original_.name);
    Text1->setText(original_.balanceText);
    const QString top = original_.class1;
    // Income, expense and tax accounts start each year at zero, so the row's own balance is
    // overridden and the field locked. The "0" also lets the field pass OnChange's test for empty
    // input.
    if (top == u"収益" || top == u"費用" || top == u"法人税等" || top == u"税金") {
        Text1->setText(QStringLiteral("0"));
        Text1->setEnabled(false);
    }

    auto* fields = new QGridLayout(Frame1);
    const std::pair<QLabel*, QWidget*> rows[] = {{Label1, Text3},  {Label2, Text4},
                                                 {Label3, Combo1}, {Label4, Combo2},
                                                 {Label5, Combo3}, {Label6, Text1}};
    int r = 0;
    for (const auto& [label, field] : rows) {
        fields->addWidget(label, r, 0);
        fields->addWidget(field, r, 1);
        ++r;
    }

    Command1 = Make<QPushButton>(this, "Command1");
    Command1->setText(QStringLiteral("変更(&H)"));
    Command1->setDefault(true);
    Command2 = Make<QPushButton>(this, "Command2");
    Command2->setText(QStringLiteral("キャンセル(&C)"));
    // Keeps this button from becoming the default when it gets the focus, so Enter does not turn
    // into a cancel.
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &Form8::OnChange);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    // Each call places its second widget directly after its first, so the chain has to be built
    // from front to back.
    setTabOrder(Text3, Text4);
    setTabOrder(Text4, Combo1);
    setTabOrder(Combo1, Combo2);
    setTabOrder(Combo2, Combo3);
    setTabOrder(Combo3, Text1);
    setTabOrder(Text1, Command1);
    // Connected after the fields are filled, so the filling above cannot set off these handlers.
    ConnectClassBoxes(editor_, Combo1, Combo2, Combo3, Text1);
    Text3->setFocus();
}

void Form8::OnChange() {
    const QString code = Text3->text();
    const QString name = Text4->text();
    const QString balanceText = Text1->text();
    // Combo3 is left out of the test because many second levels, such as 流動資産, have no third.
    if (balanceText.isEmpty() || code.isEmpty() || name.isEmpty() ||
        Combo1->currentText().isEmpty() || Combo2->currentText().isEmpty()) {
        ctx_.prompts.inform(QStringLiteral("未入力があります。すべて入力してください。"));
        return;
    }
    AmountStatus status = AmountStatus::Ok;
    const bool amountOk = ParseAmount(balanceText, &status).has_value();
    // A balance that is no number shares this message with a bad code. Other parse failures pass
    // on to the next test, which reports the amount as too large.
    if (!IsAccountCodeText(code) || status == AmountStatus::NotNumeric) {
        ctx_.prompts.inform(QStringLiteral("コードは半角数字のみを使って入力してください。"));
        return;
    }
    if (!amountOk) {
        ctx_.prompts.inform(QStringLiteral("期首残高の金額が大きすぎます。"));
        return;
    }
    // Unlike 追加, a change is not checked against the other rows: a code or a
    // name another row already bears is accepted.
    AccountListRow row{code,
                       name,
                       Combo1->currentText(),
                       Combo2->currentText(),
                       Combo3->currentText(),
                       balanceText,
                       original_.exactBalance,
                       original_.exactShownAs};
    // AddRow takes no position, so the old row goes first, while position_ still points at it.
    editor_.RemoveRow(position_ - 1);
    editor_.AddRow(row);
    accept();
}
