#include "gui/accounts/account_change_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/widgets/amount_field.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/text_limits.h"
#include "book/amount_text.h"

namespace {}  // namespace

Form8::Form8(AppContext& context, Form2& editor, int row, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly),
      ctx_(context),
      editor_(editor),
      position_(row + 1),
      original_(editor.RowAt(row)) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("勘定科目変更"));

    Frame1 = MakeFrame(this, "Frame1", QStringLiteral("勘定科目追加・変更"));
    BuildAccountFields(Frame1);
    // Until the user moves into them, each box holds the row's own class only.
    const std::pair<QComboBox*, const QString&> classes[] = {
        {Combo1, original_.class1}, {Combo2, original_.class2}, {Combo3, original_.class3}};
    for (const auto& [box, only] : classes) {
        box->addItem(only);
        box->setCurrentIndex(0);
    }

    // setText bypasses the validators: the row's texts came through them.
    Text3->setText(original_.code);
    Text4->setText(original_.name);
    Text1->setText(original_.balanceText);
    const QString top = original_.class1;
    if (top == u"収益" || top == u"費用" || top == u"法人税等" || top == u"税金") {
        Text1->setText(QStringLiteral("0"));
        Text1->setEnabled(false);
    }

    Command1 = Make<QPushButton>(this, "Command1", QStringLiteral("変更(&H)"));
    Command1->setDefault(true);
    Command2 = Make<QPushButton>(this, "Command2", QStringLiteral("キャンセル(&C)"));
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &Form8::OnChange);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = ButtonRow({Command1, Command2});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    ChainAccountFieldTabs(Command1);
    ConnectClassBoxes(editor_, Combo1, Combo2, Combo3, Text1);
    Text3->setFocus();
}

void Form8::OnChange() {
    if (!CheckAccountFields(ctx_.prompts,
                            QStringLiteral("コードは半角数字のみを使って入力してください。"))) {
        return;
    }
    // Unlike 追加, a change is not checked against the other rows: a code or a
    // name another row already bears is accepted.
    AccountListRow row{Text3->text(),          Text4->text(),         Combo1->currentText(),
                       Combo2->currentText(),  Combo3->currentText(), Text1->text(),
                       original_.exactBalance, original_.exactShownAs};
    editor_.RemoveRow(position_ - 1);
    editor_.AddRow(row);
    accept();
}
