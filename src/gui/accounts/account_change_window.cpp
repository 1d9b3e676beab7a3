#include "gui/accounts/account_change_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "book/amount_text.h"
#include "gui/accounts/class_check.h"
#include "gui/widgets/amount_field.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/discard_question.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/text_limits.h"

namespace {
// Selects the item with this text, adding it when the table's list lacks it
// (a class written by an older program): the box then shows what the row
// holds, and 変更 refuses it until a class of the table is chosen.
void SelectOrAdd(QComboBox* box, const QString& text) {
    if (text.isEmpty()) {
        box->setCurrentIndex(-1);
        return;
    }
    int at = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at < 0) {
        box->addItem(text);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}
}  // namespace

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
    // The boxes hold the class table's lists from the start, the row's own
    // classes chosen, so each list matches the class shown above it.
    ConnectClassBoxes(editor_, Combo1, Combo2, Combo3, Text1);
    editor_.SnToSm(0, Combo1, Combo2, Combo3, Text1);
    SelectOrAdd(Combo1, original_.class1);
    SelectOrAdd(Combo2, original_.class2);
    SelectOrAdd(Combo3, original_.class3);

    // setText bypasses the validators: the row's texts came through them.
    Text3->setText(original_.code);
    Text4->setText(original_.name);
    Text1->setText(original_.balanceText);
    const QString top = original_.class1;
    if (top == u"収益" || top == u"費用" || top == u"法人税等" || top == u"税金") {
        Text1->setText(QStringLiteral("0"));
        Text1->setEnabled(false);
    }

    ShowTaxDefault(original_.taxCode, original_.taxKind);
    Label7->setEnabled(editor_.Combo4->isEnabled());
    Combo4->setEnabled(editor_.Combo4->isEnabled());
    Label8->setEnabled(editor_.Combo5->isEnabled());
    Combo5->setEnabled(editor_.Combo5->isEnabled());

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
    Text3->setFocus();
    opened_ = FieldTexts();
}

void Form8::OnChange() {
    CommitPendingComposition();
    if (!CheckAccountFields(ctx_.prompts,
                            QStringLiteral("コードは半角数字のみを使って入力してください。"),
                            {original_.class1, original_.class2, original_.class3})) {
        return;
    }
    // The name is the account's key in the journal: no other row may bear it.
    // A code another row bears is accepted, as the journal does not refer to it.
    const QString name = Text4->text();
    if (editor_.FindName(name, position_ - 1) >= 0) {
        ctx_.prompts.inform(QStringLiteral("同じ勘定科目名は利用できません"));
        return;
    }
    if (name != original_.name) {
        const int used = editor_.JournalRowsUsing(original_.name);
        if (used > 0 && ctx_.prompts.message(u"「"_qs + original_.name + u"」を使っている仕訳"_qs +
                                                 QString::number(used) + u"件の勘定科目名も「"_qs +
                                                 name + u"」に変更します。よろしいですか？"_qs,
                                             Prompts::Icon::Question, Prompts::Buttons::YesNo,
                                             Prompts::Answer::Yes) != Prompts::Answer::Yes) {
            return;
        }
        // Rows that name the new name already belong to no account; they
        // would count for this one from now on.
        const int orphans = editor_.JournalRowsUsing(name);
        if (orphans > 0 && ctx_.prompts.message(OrphanRowsQuestion(name, orphans),
                                                Prompts::Icon::Question, Prompts::Buttons::YesNo,
                                                Prompts::Answer::No) != Prompts::Answer::Yes) {
            return;
        }
        if (used > 0) {
            editor_.AddRename(original_.name, name);
        }
    }
    AccountListRow row{Text3->text(),          Text4->text(),          Combo1->currentText(),
                       Combo2->currentText(),  Combo3->currentText(),  Text1->text(),
                       original_.exactBalance, original_.exactShownAs, ChosenTaxCode(),
                       ChosenBusinessKind()};
    editor_.RemoveRow(position_ - 1);
    editor_.SelectRow(editor_.AddRow(row));
    editor_.markListChanged();
    accept();
}

QStringList Form8::FieldTexts() const {
    return {Text3->text(),         Text4->text(),         Text1->text(),
            Combo1->currentText(), Combo2->currentText(), Combo3->currentText(),
            Combo4->currentText(), Combo5->currentText()};
}

bool Form8::Edited() const {
    return FieldTexts() != opened_;
}

void Form8::reject() {
    CommitPendingComposition();
    if (!Edited() || MayDiscardEdits(ctx_.prompts)) {
        QDialog::reject();
    }
}
