#include "gui/book/basic_info_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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
    auto* buttons = ButtonRow({Command4, Command3, Command1, Command2});
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    connect(Command1, &QPushButton::clicked, this, &Form3::OnChange);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command3, &QPushButton::clicked, this, &Form3::OnNext);
    connect(Command4, &QPushButton::clicked, this, &Form3::OnBack);

    LoadFields();
    FixDialogSize(this, QSize(TwipsToPixels(4680), TwipsToPixels(2340)));
}

void Form3::LoadFields() {
    // setText bypasses the validators; a loaded book's texts stand as read.
    Text1->setText(ctx_.book.company.companyName);
    Text2->setText(ctx_.book.company.closingPeriod);
    Text3->setText(ctx_.book.company.fiscalYear);
    loaded_ = FieldTexts();
}

QStringList Form3::FieldTexts() const {
    return {Text1->text(), Text2->text(), Text3->text()};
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
    if (!CompanyNameGiven()) {
        return;
    }
    StoreFields();
    accept();
}

void Form3::OnNext() {
    CommitPendingComposition();
    if (!CompanyNameGiven()) {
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
