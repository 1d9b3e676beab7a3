#include "gui/accounts/account_fields.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <utility>

#include "accounts/class_table.h"
#include "accounts/tax_categories.h"
#include "book/amount_text.h"
#include "book/book.h"
#include "gui/widgets/amount_field.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/text_limits.h"

bool IsAccountCodeText(const QString& code) {
    if (code.isEmpty()) {
        return false;
    }
    for (QChar c : code) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

namespace {
// Half- and full-width blanks alike (QChar::isSpace covers U+3000).
bool HasOuterBlanks(const QString& name) {
    return !name.isEmpty() && (name.front().isSpace() || name.back().isSpace());
}

QComboBox* MakeClassBox(QWidget* parent, const char* name) {
    QComboBox* box = Make<QComboBox>(parent, name);
    box->setEditable(false);  // a choice from the list only
    box->setMinimumContentsLength(12);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}
}  // namespace

QGridLayout* AccountFields::BuildAccountFields(QGroupBox* frame) {
    Label1 = MakeLabel(frame, "Label1", QStringLiteral("コード（4桁まで、英字不可）"));
    Text3 = Make<QLineEdit>(frame, "Text3");
    Text3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Text3->setMaxLength(limits::kAccountCode);
    LimitNumberField(Text3, 2 * limits::kAccountCode);
    Label2 = MakeLabel(frame, "Label2", QStringLiteral("勘定科目"));
    Text4 = Make<QLineEdit>(frame, "Text4");
    LimitField(Text4, limits::kAccountName);
    Label3 = MakeLabel(frame, "Label3", QStringLiteral("所属1"));
    Combo1 = MakeClassBox(frame, "Combo1");
    Label4 = MakeLabel(frame, "Label4", QStringLiteral("所属2"));
    Combo2 = MakeClassBox(frame, "Combo2");
    Label5 = MakeLabel(frame, "Label5", QStringLiteral("所属3"));
    Combo3 = MakeClassBox(frame, "Combo3");
    Label6 = MakeLabel(frame, "Label6", QStringLiteral("期首残高"));
    Text1 = Make<QLineEdit>(frame, "Text1");
    Text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LimitNumberField(Text1, limits::kAmount);
    ReformatOnFocusOut(Text1);
    Label7 = MakeLabel(frame, "Label7", QStringLiteral("税区分"));
    Combo4 = MakeClassBox(frame, "Combo4");
    Combo4->addItem(QStringLiteral("（既定）"), QString());
    for (const TaxCategory& c : TaxCategories()) {
        Combo4->addItem(QString::fromUtf16(c.name), QString::fromUtf16(c.code));
    }
    Combo4->setToolTip(
        QStringLiteral("（既定）は科目名と所属から決まる税区分です（多くは対象外）。"));
    Label8 = MakeLabel(frame, "Label8", QStringLiteral("事業区分"));
    Combo5 = MakeClassBox(frame, "Combo5");
    Combo5->addItem(QStringLiteral("指定なし"), 0);
    for (int kind = 1; kind <= 6; ++kind) {
        Combo5->addItem(QStringLiteral("第%1種").arg(kind), kind);
    }
    Combo5->setToolTip(QStringLiteral("簡易課税で、この科目の売上の事業区分"));

    auto* fields = new QGridLayout(frame);
    const std::pair<QLabel*, QWidget*> rows[] = {
        {Label1, Text3},  {Label2, Text4}, {Label3, Combo1}, {Label4, Combo2},
        {Label5, Combo3}, {Label6, Text1}, {Label7, Combo4}, {Label8, Combo5}};
    int r = 0;
    for (const auto& [label, field] : rows) {
        fields->addWidget(label, r, 0);
        fields->addWidget(field, r, 1);
        ++r;
    }
    return fields;
}

void AccountFields::ChainAccountFieldTabs(QWidget* next) {
    QWidget::setTabOrder(Text3, Text4);
    QWidget::setTabOrder(Text4, Combo1);
    QWidget::setTabOrder(Combo1, Combo2);
    QWidget::setTabOrder(Combo2, Combo3);
    QWidget::setTabOrder(Combo3, Text1);
    QWidget::setTabOrder(Text1, Combo4);
    QWidget::setTabOrder(Combo4, Combo5);
    QWidget::setTabOrder(Combo5, next);
}

void AccountFields::ShowTaxDefault(const QString& code, int businessKind) {
    int at = Combo4->findData(code);
    if (at < 0) {
        Combo4->addItem(code, code);  // a newer program's code, shown as stored
        at = Combo4->count() - 1;
    }
    Combo4->setCurrentIndex(at);
    Combo5->setCurrentIndex(std::max(0, Combo5->findData(businessKind)));
}

QString AccountFields::ChosenTaxCode() const {
    return Combo4->currentData().toString();
}

int AccountFields::ChosenBusinessKind() const {
    return Combo5->currentData().toInt();
}

QStringList AccountFields::ChosenClasses() const {
    return {Combo1->currentText(), Combo2->currentText(), Combo3->currentText()};
}

bool AccountFields::CheckAccountFields(Prompts& prompts, const QString& codeMessage,
                                       const QStringList& keptClasses) const {
    const QString code = Text3->text();
    const QString name = Text4->text();
    const QString balanceText = Text1->text();
    const bool classesKept = !keptClasses.isEmpty() && ChosenClasses() == keptClasses;
    // The journal finds an account by its exact name and the book file drops
    // trailing blanks, so a name made of blanks counts as none and a name
    // with blanks at either end is no name to keep.
    if (balanceText.isEmpty() || code.isEmpty() || name.trimmed().isEmpty() ||
        (!classesKept && (Combo1->currentText().isEmpty() || Combo2->currentText().isEmpty()))) {
        prompts.inform(QStringLiteral("未入力があります。すべて入力してください。"));
        return false;
    }
    AmountStatus status = AmountStatus::Ok;
    const bool amountOk = ParseAmount(balanceText, &status).has_value();
    if (!IsAccountCodeText(code) || status == AmountStatus::NotNumeric) {
        prompts.inform(codeMessage);
        return false;
    }
    if (!amountOk) {
        prompts.inform(QStringLiteral("期首残高の金額が大きすぎます。"));
        return false;
    }
    if (HasOuterBlanks(name)) {
        prompts.inform(QStringLiteral("勘定科目名の先頭と末尾に空白は使えません。"));
        return false;
    }
    // The reports find accounts by these three texts in the class table.
    if (!classesKept && !ClassTable::Instance().IsClassRow(
                            Combo1->currentText(), Combo2->currentText(), Combo3->currentText())) {
        prompts.inform(QStringLiteral("所属1・所属2・所属3の組み合わせが正しくありません。"));
        return false;
    }
    return true;
}
