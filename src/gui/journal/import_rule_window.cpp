#include "gui/journal/import_rule_window.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/tax_categories.h"
#include "book/amount_text.h"
#include "gui/journal/import_preview_model.h"
#include "gui/widgets/account_code_completion.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/prompts.h"

namespace {

const char16_t* const kMatchNames[] = {u"含む", u"始まる", u"正規表現"};

QString MatchWords(const StatementRule& r) {
    switch (r.match) {
        case RuleMatch::Contains:
            return QStringLiteral("「%1」を含む").arg(r.pattern);
        case RuleMatch::StartsWith:
            return QStringLiteral("「%1」で始まる").arg(r.pattern);
        case RuleMatch::Regex:
            return QStringLiteral("正規表現「%1」に合う").arg(r.pattern);
    }
    return QString();
}

}  // namespace

QString DescribeStatementRule(const StatementRule& r) {
    QStringList condition{MatchWords(r)};
    if (r.direction != RuleDirection::Any) {
        condition.push_back(r.direction == RuleDirection::In ? QStringLiteral("入金")
                                                             : QStringLiteral("出金"));
    }
    if (r.minAmount || r.maxAmount) {
        condition.push_back((r.minAmount ? FormatAmount(*r.minAmount) : QString()) +
                            QStringLiteral("～") +
                            (r.maxAmount ? FormatAmount(*r.maxAmount) : QString()));
    }
    QStringList then;
    if (!r.rewrite.isEmpty()) {
        then.push_back(QStringLiteral("適用: ") + r.rewrite);
    }
    if (!r.taxCategory.isEmpty()) {
        then.push_back(QStringLiteral("税区分: ") + TaxCategoryShownName(r.taxCategory));
    }
    if (r.fee) {
        then.push_back(QStringLiteral("手数料 %1: %2").arg(FormatAmount(*r.fee), r.feeAccount));
    }
    return condition.join(u'・') + QStringLiteral(" → ") + r.counterAccount +
           (then.isEmpty() ? QString() : QStringLiteral("（") + then.join(u'、') + u'）');
}

RuleFromLine MakeRuleFromLine(const ImportLine& line, const QString& account) {
    RuleFromLine made;
    if (line.counterAccount.isEmpty()) {
        made.why = QStringLiteral("相手科目を決めてから規則を作ってください。");
        return made;
    }
    StatementRule r;
    r.match = RuleMatch::Contains;
    r.pattern = line.line.text.simplified().left(kMaxRulePatternLength);
    r.direction = line.line.amount.raw() >= 0 ? RuleDirection::In : RuleDirection::Out;
    r.counterAccount = line.counterAccount;
    if (line.description != line.line.text) {
        r.rewrite = line.description;
    }
    r.taxCategory = line.taxCategory;
    if (const QString why = CheckProfileRule(r, account); !why.isEmpty()) {
        made.why = why;
        return made;
    }
    made.rule = r;
    return made;
}

Form18::Form18(AppContext& context, const StatementProfile& profile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly),
      ctx_(context),
      account_(profile.account),
      rules_(profile.rules) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("取込の規則 - ") + profile.name);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("上から順に、最初に合う規則が使われます。"), this));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    layout->addWidget(List1, 1);

    auto* fields = new QGridLayout;
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    for (const char16_t* name : kMatchNames) {
        Combo1->addItem(QString::fromUtf16(name));
    }
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(kMaxRulePatternLength);
    Text2 = new QLineEdit(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text3 = new QLineEdit(this);
    Text3->setObjectName(QStringLiteral("Text3"));
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    Combo2->addItems(
        {QStringLiteral("どちらでも"), QStringLiteral("入金"), QStringLiteral("出金")});
    Combo3 = new QComboBox(this);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setEditable(true);
    Combo3->setInsertPolicy(QComboBox::NoInsert);
    for (const Account& a : ctx_.book.accounts) {
        if (!a.isPlaceholder()) {
            Combo3->addItem(a.name);
        }
    }
    Combo3->completer()->setCompletionMode(QCompleter::PopupCompletion);
    Combo3->completer()->setFilterMode(Qt::MatchStartsWith);
    SuggestCodesAndNames(Combo3);
    SetCodeSuggestions(Combo3, ctx_.book.accounts);
    Text4 = new QLineEdit(this);
    Text4->setObjectName(QStringLiteral("Text4"));
    Combo4 = new QComboBox(this);
    Combo4->setObjectName(QStringLiteral("Combo4"));
    Combo4->addItem(QString());
    for (const TaxCategory& c : TaxCategories()) {
        Combo4->addItem(TaxCategoryName(c.id));
    }
    Text5 = new QLineEdit(this);
    Text5->setObjectName(QStringLiteral("Text5"));
    Combo5 = new QComboBox(this);
    Combo5->setObjectName(QStringLiteral("Combo5"));
    Combo5->setEditable(true);
    Combo5->setInsertPolicy(QComboBox::NoInsert);
    for (const Account& a : ctx_.book.accounts) {
        if (!a.isPlaceholder()) {
            Combo5->addItem(a.name);
        }
    }
    Combo5->setCurrentIndex(-1);
    SuggestCodesAndNames(Combo5);
    SetCodeSuggestions(Combo5, ctx_.book.accounts);
    auto* fee = new QHBoxLayout;
    fee->addWidget(Text5);
    fee->addWidget(new QLabel(QStringLiteral("手数料科目"), this));
    fee->addWidget(Combo5, 1);
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(Text2);
    amounts->addWidget(new QLabel(QStringLiteral("～"), this));
    amounts->addWidget(Text3);
    auto* condition = new QHBoxLayout;
    condition->addWidget(Combo1);
    condition->addWidget(Text1, 1);
    fields->addWidget(new QLabel(QStringLiteral("適用が"), this), 0, 0);
    fields->addLayout(condition, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("金額（任意）"), this), 1, 0);
    fields->addLayout(amounts, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("向き"), this), 2, 0);
    fields->addWidget(Combo2, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("相手科目"), this), 3, 0);
    fields->addWidget(Combo3, 3, 1);
    fields->addWidget(new QLabel(QStringLiteral("適用の書き換え（任意）"), this), 4, 0);
    fields->addWidget(Text4, 4, 1);
    fields->addWidget(new QLabel(QStringLiteral("税区分（任意）"), this), 5, 0);
    fields->addWidget(Combo4, 5, 1);
    fields->addWidget(new QLabel(QStringLiteral("金額に含まれる手数料（任意）"), this), 6, 0);
    fields->addLayout(fee, 6, 1);
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    const std::pair<QPushButton**, const char16_t*> made[] = {
        {&Command1, u"追加"}, {&Command2, u"変更"}, {&Command3, u"削除"},      {&Command4, u"上へ"},
        {&Command5, u"下へ"}, {&Command6, u"OK"},   {&Command7, u"キャンセル"}};
    int n = 0;
    for (const auto& [button, caption] : made) {
        *button = new QPushButton(QString::fromUtf16(caption), this);
        (*button)->setObjectName(QStringLiteral("Command%1").arg(++n));
        if (n == 6) {
            buttons->addStretch(1);
        }
        buttons->addWidget(*button);
    }
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &Form18::OnAdd);
    connect(Command2, &QPushButton::clicked, this, &Form18::OnChange);
    connect(Command3, &QPushButton::clicked, this, &Form18::OnDelete);
    connect(Command4, &QPushButton::clicked, this, &Form18::OnUp);
    connect(Command5, &QPushButton::clicked, this, &Form18::OnDown);
    connect(Command6, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command7, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::currentRowChanged, this, &Form18::ShowRule);
    Fill(rules_.empty() ? -1 : 0);
    resize(TwipsToPixels(9000), TwipsToPixels(6000));
}

void Form18::Fill(int current) {
    List1->blockSignals(true);
    List1->clear();
    for (const StatementRule& r : rules_) {
        List1->addItem(DescribeStatementRule(r));
    }
    List1->blockSignals(false);
    List1->setCurrentRow(current);
}

void Form18::ShowRule(int row) {
    if (row < 0 || size_t(row) >= rules_.size()) {
        return;
    }
    const StatementRule& r = rules_[size_t(row)];
    Combo1->setCurrentIndex(int(r.match));
    Text1->setText(r.pattern);
    Text2->setText(r.minAmount ? FormatAmount(*r.minAmount) : QString());
    Text3->setText(r.maxAmount ? FormatAmount(*r.maxAmount) : QString());
    Combo2->setCurrentIndex(int(r.direction));
    Combo3->setEditText(r.counterAccount);
    Text4->setText(r.rewrite);
    Combo4->setCurrentIndex(std::max(0, Combo4->findText(TaxCategoryShownName(r.taxCategory))));
    Text5->setText(r.fee ? FormatAmount(*r.fee) : QString());
    Combo5->setEditText(r.feeAccount);
}

std::optional<StatementRule> Form18::FieldsRule() {
    TakeAccountByCode(Combo3, ctx_.book.accounts);
    TakeAccountByCode(Combo5, ctx_.book.accounts);
    StatementRule r;
    r.match = RuleMatch(Combo1->currentIndex());
    r.pattern = Text1->text().trimmed();
    r.direction = RuleDirection(Combo2->currentIndex());
    r.counterAccount = Combo3->currentText().trimmed();
    r.rewrite = Text4->text().trimmed();
    if (Combo4->currentIndex() > 0) {
        r.taxCategory = TaxCategoryCode(TaxCategories()[size_t(Combo4->currentIndex() - 1)].id);
    }
    QString why;
    r.feeAccount = Combo5->currentText().trimmed();
    for (const auto& [field, end] : {std::pair{Text2, &r.minAmount}, std::pair{Text3, &r.maxAmount},
                                     std::pair{Text5, &r.fee}}) {
        const QString text = field->text().trimmed();
        if (text.isEmpty()) {
            continue;
        }
        const std::optional<Currency> amount = ParseAmount(text);
        if (!amount || amount->raw() < 0) {
            why = QStringLiteral("金額「%1」を読めません。").arg(text);
        } else {
            *end = amount;
        }
    }
    if (why.isEmpty() && r.counterAccount.isEmpty()) {
        why = QStringLiteral("規則の相手科目がありません。");
    } else if (why.isEmpty() && ctx_.book.findAccount(r.counterAccount) < 0) {
        why =
            QStringLiteral("相手科目「%1」は勘定科目のリストにありません。").arg(r.counterAccount);
    }
    if (why.isEmpty() && !r.feeAccount.isEmpty() && ctx_.book.findAccount(r.feeAccount) < 0) {
        why = QStringLiteral("手数料科目「%1」は勘定科目のリストにありません。").arg(r.feeAccount);
    }
    if (why.isEmpty()) {
        why = CheckProfileRule(r, account_);
    }
    if (!why.isEmpty()) {
        ctx_.prompts.inform(why);
        return std::nullopt;
    }
    return r;
}

void Form18::OnAdd() {
    if (std::optional<StatementRule> r = FieldsRule()) {
        rules_.push_back(std::move(*r));
        Fill(int(rules_.size()) - 1);
    }
}

void Form18::OnChange() {
    const int row = List1->currentRow();
    if (row < 0) {
        ctx_.prompts.inform(QStringLiteral("変更する規則を選んでください。"));
        return;
    }
    if (std::optional<StatementRule> r = FieldsRule()) {
        rules_[size_t(row)] = std::move(*r);
        Fill(row);
    }
}

void Form18::OnDelete() {
    const int row = List1->currentRow();
    if (row < 0) {
        return;
    }
    rules_.erase(rules_.begin() + row);
    Fill(std::min(row, int(rules_.size()) - 1));
}

void Form18::OnUp() {
    const int row = List1->currentRow();
    if (row <= 0) {
        return;
    }
    std::swap(rules_[size_t(row)], rules_[size_t(row) - 1]);
    Fill(row - 1);
}

void Form18::OnDown() {
    const int row = List1->currentRow();
    if (row < 0 || size_t(row) + 1 >= rules_.size()) {
        return;
    }
    std::swap(rules_[size_t(row)], rules_[size_t(row) + 1]);
    Fill(row + 1);
}
