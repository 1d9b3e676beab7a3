#include "gui/journal/entry_correction_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/journal/insert_entry.h"
#include "gui/journal/undo_recording.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/amount_field.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/tax_category_box.h"
#include "gui/widgets/text_limits.h"
#include "gui/widgets/up_down.h"
#include "journal/entry_check.h"

namespace {
// The row's own account first, then every account of the table.
void FillAccountBox(QComboBox* box, const QString& own, const Book& book) {
    box->addItem(own);
    for (const Account& a : book.accounts) {
        if (!a.isPlaceholder()) {
            box->addItem(a.name);
        }
    }
    box->setCurrentIndex(0);
}
}  // namespace

Form7::Form7(MainWindowLink& main, int position, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly),
      main_(main),
      ctx_(main.context()),
      position_(position) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("仕訳訂正"));
    const JournalEntry& row = ctx_.book.journal.at(size_t(position_ - 1));

    Frame1 = MakeFrame(this, "Frame1", QStringLiteral("仕訳訂正"));
    BuildEntryFields(Frame1);
    UpDown1->setFixedWidth(TwipsToPixels(255));
    FillAccountBox(Combo1, row.debitAccount, ctx_.book);
    FillAccountBox(Combo2, row.creditAccount, ctx_.book);

    // setText bypasses the validators: the row's texts are shown as stored.
    Text1->setText(row.date);
    Text2->setText(row.debitAmount);
    Text3->setText(row.creditAmount);
    Text4->setText(row.description);

    Label8 = MakeLabel(Frame1, "Label8", QStringLiteral("税区分"));
    Combo3 = new TaxCategoryBox(ctx_, Frame1);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->followAccounts(row.debitAccount, row.creditAccount);
    const auto recorded = ctx_.tax.entries.find(row.serial);
    Combo3->setMark(row.taxCategory,
                    recorded != ctx_.tax.entries.end() ? recorded->second.category : QString());
    for (QComboBox* box : {Combo1, Combo2}) {
        connect(box, &QComboBox::editTextChanged, this,
                [this] { Combo3->followAccounts(Combo1->currentText(), Combo2->currentText()); });
    }
    Check1 = Make<QCheckBox>(Frame1, "Check1", QStringLiteral("決算整理(&K)"));
    Check1->setChecked(row.closing);

    auto* fields = new QGridLayout(Frame1);
    auto* dateRow = new QHBoxLayout;
    dateRow->setSpacing(0);
    dateRow->addWidget(Text1);
    dateRow->addWidget(UpDown1);
    dateRow->addSpacing(8);
    dateRow->addWidget(Label2);
    fields->addWidget(Label1, 0, 0);
    fields->addLayout(dateRow, 0, 1);
    const std::pair<QLabel*, QWidget*> rows[] = {{Label3, Combo1}, {Label4, Text2},
                                                 {Label5, Combo2}, {Label6, Text3},
                                                 {Label7, Text4},  {Label8, Combo3}};
    int r = 1;
    for (const auto& [label, field] : rows) {
        fields->addWidget(label, r, 0);
        fields->addWidget(field, r, 1);
        ++r;
    }
    fields->addWidget(Check1, r, 1);

    Command1 = Make<QPushButton>(this, "Command1", QStringLiteral("変更(&H)"));
    Command1->setDefault(true);
    Command2 = Make<QPushButton>(this, "Command2", QStringLiteral("削除(&D)"));
    Command2->setAutoDefault(false);
    Command3 = Make<QPushButton>(this, "Command3", QStringLiteral("キャンセル(&C)"));
    Command3->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &Form7::OnChange);
    connect(Command2, &QPushButton::clicked, this, &Form7::OnDelete);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = ButtonRow({Command1, Command2, Command3});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(TwipsToPixels(5400), 0)));
    Text1->setFocus();
}

void Form7::OnChange() {
    CommitPendingComposition();
    const EntryTexts texts = EnteredTexts();
    const EntryCheck check = ValidateEntry(ctx_.book, texts);
    int placed = 0;
    std::vector<VoucherState> before{VoucherOfRowNow(ctx_, position_)};
    if (InsertEntry(ctx_, main_.journalModel(), position_, texts, check, &placed, Combo3->mark(),
                    Check1->isChecked())) {
        RecordEntryStep(ctx_, QStringLiteral("訂正"), std::move(before),
                        ctx_.book.journal.voucher(placed - 1), placed);
        // The selection follows the changed row wherever it now stands.
        main_.SelectJournalRow(placed);
        accept();
    }
}

void Form7::OnDelete() {
    CommitPendingComposition();
    if (ctx_.prompts.message(QStringLiteral("選択項目を削除してもよろしいでしょうか"),
                             Prompts::Icon::Question, Prompts::Buttons::YesNo,
                             Prompts::Answer::Yes) != Prompts::Answer::Yes) {
        return;
    }
    // DeleteEntry, through the list's model so the list follows.
    std::vector<VoucherState> before{VoucherOfRowNow(ctx_, position_)};
    if (main_.journalModel().RemoveRow(position_)) {
        ctx_.state.markChanged();
        RecordEntryStep(ctx_, QStringLiteral("削除"), std::move(before), 0);
    }
    accept();
}

void OpenEntryCorrection(MainWindowLink& main) {
    const int position = main.SelectedJournalRow();
    if (position < 1 || size_t(position) > main.context().book.journal.size()) {
        main.context().prompts.inform(
            QStringLiteral("リストから変更したいアイテムを選択してください。"));
        return;
    }
    // A row of a voucher entered as such is corrected with its voucher.
    if (OpenVoucherOfRow(main, position)) {
        return;
    }
    Form7 window(main, position, &main.OwnerWidget());
    main.context().prompts.exec(window);
}
