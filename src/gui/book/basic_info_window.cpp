#include "gui/book/basic_info_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "book/amount_text.h"
#include "companion/tax_records.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/discard_question.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/text_limits.h"
#include "gui/widgets/window_place.h"

Form3::Form3(AppContext& context, MainWindowLink& main, Kind kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly), ctx_(context), main_(main), kind_(kind) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("基礎情報入力"));

    Label1 = MakeLabel(this, "Label1", QStringLiteral("会社名"));
    Text1 = Make<QLineEdit>(this, "Text1");
    LimitField(Text1, limits::kCompanyName);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("決算期"));
    Text2 = Make<QLineEdit>(this, "Text2");
    LimitField(Text2, limits::kClosingPeriod);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("例：3月期末、2月20日"));
    Label4 = MakeLabel(this, "Label4", QStringLiteral("年度"));
    Text3 = Make<QLineEdit>(this, "Text3");
    LimitField(Text3, limits::kFiscalYear);
    Label5 = MakeLabel(this, "Label5", QStringLiteral("例：平成16年度、2004年度"));

    Command1 = MakeButton(this, "Command1", QStringLiteral("変更(&H)"));
    Command2 = MakeButton(this, "Command2", QStringLiteral("キャンセル(&C)"));
    Command3 = MakeButton(this, "Command3", QStringLiteral("次へ(&N)"));
    Command4 = MakeButton(this, "Command4", QStringLiteral("戻る(&B)"));
    const bool menu = kind_ == Kind::Menu;
    Command1->setVisible(menu);
    Command3->setVisible(!menu);
    Command4->setVisible(!menu);
    (menu ? Command1 : Command3)->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Text1, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Text3, 2, 1);
    grid->addWidget(Label5, 2, 2);
    BuildTaxFields();
    grid->addWidget(Frame1, 3, 0, 1, 3);
    auto* buttons = ButtonRow({Command4, Command3, Command1, Command2});
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(Command1, &QPushButton::clicked, this, &Form3::OnChange);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &Form3::OnNext);
    connect(Command4, &QPushButton::clicked, this, &Form3::OnBack);

    LoadFields();
    FixDialogSize(this, QSize(TwipsToPixels(4680), TwipsToPixels(2340)));
}

void Form3::BuildTaxFields() {
    Frame1 = MakeFrame(this, "Frame1", QStringLiteral("消費税"));
    Label6 = MakeLabel(Frame1, "Label6", QStringLiteral("課税方式"));
    Combo1 = Make<QComboBox>(Frame1, "Combo1");
    for (TaxMethod m : {TaxMethod::Standard, TaxMethod::Simplified, TaxMethod::TwoTenths,
                        TaxMethod::ThreeTenths}) {
        Combo1->addItem(TaxMethodName(m), int(m));
    }
    Label7 = MakeLabel(Frame1, "Label7", QStringLiteral("事業者"));
    Combo2 = Make<QComboBox>(Frame1, "Combo2");
    Combo2->addItem(QStringLiteral("法人"), int(BusinessType::Corporation));
    Combo2->addItem(QStringLiteral("個人事業者"), int(BusinessType::Individual));
    Label8 = MakeLabel(Frame1, "Label8", QStringLiteral("事業区分"));
    Combo3 = Make<QComboBox>(Frame1, "Combo3");
    Combo3->addItem(QStringLiteral("指定なし"), 0);
    for (int kind = 1; kind <= 6; ++kind) {
        Combo3->addItem(QStringLiteral("第%1種").arg(kind), kind);
    }
    Label9 = MakeLabel(Frame1, "Label9", QStringLiteral("経理方式"));
    Combo4 = Make<QComboBox>(Frame1, "Combo4");
    for (TaxAccounting a : {TaxAccounting::Inclusive, TaxAccounting::Exclusive}) {
        Combo4->addItem(TaxAccountingName(a), int(a));
    }
    Label10 = MakeLabel(Frame1, "Label10", QStringLiteral("端数処理"));
    Combo5 = Make<QComboBox>(Frame1, "Combo5");
    for (TaxRounding r : {TaxRounding::Truncate, TaxRounding::HalfUp, TaxRounding::Up}) {
        Combo5->addItem(TaxRoundingName(r), int(r));
    }
    Label11 = MakeLabel(Frame1, "Label11", QStringLiteral("中間納付税額"));
    Text4 = Make<QLineEdit>(Frame1, "Text4");
    LimitField(Text4, limits::kAmount);
    Label12 = MakeLabel(Frame1, "Label12", QStringLiteral("中間納付譲渡割額"));
    Text5 = Make<QLineEdit>(Frame1, "Text5");
    LimitField(Text5, limits::kAmount);
    for (QLineEdit* amount : {Text4, Text5}) {
        amount->setAlignment(Qt::AlignRight);
        connect(amount, &QLineEdit::editingFinished, amount,
                [amount] { amount->setText(ReformatAmount(amount->text())); });
    }

    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(Label6, 0, 0);
    grid->addWidget(Combo1, 0, 1);
    grid->addWidget(Label7, 0, 2);
    grid->addWidget(Combo2, 0, 3);
    grid->addWidget(Label8, 1, 0);
    grid->addWidget(Combo3, 1, 1);
    grid->addWidget(Label9, 2, 0);
    grid->addWidget(Combo4, 2, 1);
    grid->addWidget(Label10, 2, 2);
    grid->addWidget(Combo5, 2, 3);
    grid->addWidget(Label11, 3, 0);
    grid->addWidget(Text4, 3, 1);
    grid->addWidget(Label12, 3, 2);
    grid->addWidget(Text5, 3, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    for (QComboBox* box : {Combo1, Combo4}) {
        connect(box, &QComboBox::currentIndexChanged, this, &Form3::EnableTaxFields);
    }
}

void Form3::LoadTaxFields() {
    const BookTaxRecords& tax = ctx_.tax;
    const TaxReturnSettings s = RecordedTaxReturnSettings(tax);
    Combo1->setCurrentIndex(Combo1->findData(int(s.method)));
    Combo2->setCurrentIndex(Combo2->findData(int(s.businessType)));
    Combo3->setCurrentIndex(std::max(0, Combo3->findData(s.businessKind)));
    Combo4->setCurrentIndex(Combo4->findData(int(tax.accounting)));
    Combo5->setCurrentIndex(Combo5->findData(int(tax.rounding)));
    Text4->setText(FormatAmount(tax.interimNational));
    Text5->setText(FormatAmount(tax.interimLocal));
    // Records that could not be read are not saved over: nothing here would be kept.
    Frame1->setEnabled(!tax.unreadable);
    Frame1->setToolTip(tax.unreadable
                           ? QStringLiteral("消費税の設定を読めなかったため、変更できません。")
                           : QString());
    EnableTaxFields();
}

void Form3::EnableTaxFields() {
    const bool simplified = Combo1->currentData().toInt() == int(TaxMethod::Simplified);
    Label8->setEnabled(simplified);
    Combo3->setEnabled(simplified);
    const bool exclusive = Combo4->currentData().toInt() == int(TaxAccounting::Exclusive);
    Label10->setEnabled(exclusive);
    Combo5->setEnabled(exclusive);
}

bool Form3::InterimPaymentsValid() {
    for (QLineEdit* amount : {Text4, Text5}) {
        if (!amount->text().trimmed().isEmpty() && !InterimAmountOf(amount->text())) {
            ctx_.prompts.inform(QStringLiteral(
                "中間納付の金額は、0以上の円単位の金額を半角数字で入力してください。"));
            amount->setFocus();
            return false;
        }
    }
    return true;
}

void Form3::LoadFields() {
    // setText bypasses the validators; a loaded book's texts stand as read.
    Text1->setText(ctx_.book.company.companyName);
    Text2->setText(ctx_.book.company.closingPeriod);
    Text3->setText(ctx_.book.company.fiscalYear);
    LoadTaxFields();
    loaded_ = FieldTexts();
}

QStringList Form3::FieldTexts() const {
    return {Text1->text(),         Text2->text(),         Text3->text(),
            Combo1->currentText(), Combo2->currentText(), Combo3->currentText(),
            Combo4->currentText(), Combo5->currentText(), Text4->text(),
            Text5->text()};
}

void Form3::reject() {
    CommitPendingComposition();
    if (FieldTexts() == loaded_ || MayDiscardEdits(ctx_.prompts)) {
        QDialog::reject();
    }
}

void Form3::StoreFields() {
    ctx_.book.company.companyName = Text1->text();
    ctx_.book.company.closingPeriod = Text2->text();
    ctx_.book.company.fiscalYear = Text3->text();
    // Only what was changed here is set: a setting this program could not
    // read stays as it was stored until the user chooses one.
    if (!ctx_.tax.unreadable && FieldTexts().mid(3) != loaded_.mid(3)) {
        BookTaxRecords& tax = ctx_.tax;
        const TaxReturnSettings before = RecordedTaxReturnSettings(tax);
        const auto method = TaxMethod(Combo1->currentData().toInt());
        if (method != before.method || tax.method) {
            tax.method = method;
        }
        const auto business = BusinessType(Combo2->currentData().toInt());
        if (business != before.businessType || tax.businessType) {
            tax.businessType = business;
        }
        tax.businessKind = Combo3->currentData().toInt();
        tax.accounting = TaxAccounting(Combo4->currentData().toInt());
        tax.rounding = TaxRounding(Combo5->currentData().toInt());
        tax.interimNational = InterimAmountOf(Text4->text()).value_or(Currency());
        tax.interimLocal = InterimAmountOf(Text5->text()).value_or(Currency());
    }
    main_.ShowBasicInfo();
    ctx_.state.markChanged();
    loaded_ = FieldTexts();
}

bool Form3::CompanyNameGiven() {
    // A book without a company name counts as no book at all: the next open
    // would replace it without asking.
    if (Text1->text().trimmed().isEmpty()) {
        ctx_.prompts.inform(QStringLiteral("会社名を入力してください。"));
        Text1->setFocus();
        return false;
    }
    return true;
}

void Form3::OnChange() {
    CommitPendingComposition();
    if (!CompanyNameGiven() || !InterimPaymentsValid()) {
        return;
    }
    StoreFields();
    accept();
}

void Form3::OnNext() {
    CommitPendingComposition();
    if (!CompanyNameGiven() || !InterimPaymentsValid()) {
        return;
    }
    Q_EMIT nextRequested();
}

void Form3::OnBack() {
    Q_EMIT backRequested();
}

void OpenBasicInfo(MainWindowLink& main) {
    Form3 window(main.context(), main, Form3::Kind::Menu, &main.OwnerWidget());
    main.context().prompts.exec(window);
}
