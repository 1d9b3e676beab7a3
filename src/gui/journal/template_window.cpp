#include "gui/journal/template_window.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "book/book.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/text_limits.h"

QString DescribeTemplate(const EntryTemplate& t) {
    QString text = t.name;
    if (t.lines.size() == 1) {
        const VoucherLine& l = t.lines.front();
        text += QStringLiteral("　") + l.debitAccount + QStringLiteral("／") + l.creditAccount;
        if (!l.debitAmount.isEmpty()) {
            text += QStringLiteral("　") + l.debitAmount;
        }
    } else {
        text += QStringLiteral("　（振替伝票 %1行）").arg(t.lines.size());
    }
    return text;
}

TemplateNameWindow::TemplateNameWindow(const QString& title, const QString& name, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TemplateNameWindow"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("定型仕訳の名前"), this));
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    LimitField(Text1, limits::kDescription);
    Text1->setText(name);
    Text1->selectAll();
    layout->addWidget(Text1);
    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

QString TemplateNameWindow::name() const {
    return Text1->text().trimmed();
}

QString AskTemplateName(AppContext& context, const std::vector<EntryTemplate>& templates,
                        const QString& title, const QString& proposed, int except, QWidget* parent,
                        int* replaces) {
    TemplateNameWindow window(title, proposed, parent);
    if (context.prompts.exec(window) != QDialog::Accepted) {
        return QString();
    }
    const QString name = window.name();
    if (name.isEmpty()) {
        context.prompts.inform(QStringLiteral("名前を入力してください。"));
        return QString();
    }
    for (size_t i = 0; i < templates.size(); ++i) {
        if (int(i) == except || templates[i].name != name) {
            continue;
        }
        if (replaces == nullptr) {
            context.prompts.inform(
                QStringLiteral("「%1」という定型仕訳はすでにあります。").arg(name));
            return QString();
        }
        if (context.prompts.message(
                QStringLiteral("「%1」という定型仕訳はすでにあります。置き換えてよろしいですか？")
                    .arg(name),
                Prompts::Icon::Question, Prompts::Buttons::YesNo,
                Prompts::Answer::No) != Prompts::Answer::Yes) {
            return QString();
        }
        *replaces = int(i);
    }
    return name;
}

TemplateWindow::TemplateWindow(AppContext& context, std::vector<EntryTemplate>& templates,
                               QWidget* parent)
    : QDialog(parent), ctx_(context), templates_(templates) {
    setObjectName(QStringLiteral("TemplateWindow"));
    setWindowTitle(QStringLiteral("定型仕訳"));
    auto* layout = new QHBoxLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setMinimumWidth(360);
    layout->addWidget(List1, 1);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    Command1 = button("Command1", QStringLiteral("呼出(&S)"));
    Command1->setDefault(true);
    Command2 = button("Command2", QStringLiteral("名前の変更(&R)"));
    Command3 = button("Command3", QStringLiteral("削除(&D)"));
    buttons->addStretch();
    Command4 = button("Command4", QStringLiteral("閉じる"));
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &TemplateWindow::OnCall);
    connect(Command2, &QPushButton::clicked, this, &TemplateWindow::OnRename);
    connect(Command3, &QPushButton::clicked, this, &TemplateWindow::OnDelete);
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    connect(List1, &QListWidget::itemActivated, this, &TemplateWindow::OnCall);
    Fill(0);
    List1->setFocus();
}

void TemplateWindow::Fill(int current) {
    List1->clear();
    for (const EntryTemplate& t : templates_) {
        List1->addItem(DescribeTemplate(t));
    }
    if (!templates_.empty()) {
        List1->setCurrentRow(std::clamp(current, 0, int(templates_.size()) - 1));
    }
    for (QPushButton* b : {Command1, Command2, Command3}) {
        b->setEnabled(!templates_.empty());
    }
}

int TemplateWindow::Current() const {
    const int row = List1->currentRow();
    return row >= 0 && size_t(row) < templates_.size() ? row : -1;
}

void TemplateWindow::OnCall() {
    const int row = Current();
    if (row < 0) {
        return;
    }
    chosen_ = row;
    accept();
}

void TemplateWindow::OnRename() {
    const int row = Current();
    if (row < 0) {
        return;
    }
    const QString name = AskTemplateName(ctx_, templates_, QStringLiteral("定型仕訳の名前の変更"),
                                         templates_[size_t(row)].name, row, this);
    if (name.isEmpty() || name == templates_[size_t(row)].name) {
        return;
    }
    templates_[size_t(row)].name = name;
    Fill(row);
    if (changed) {
        changed();
    }
}

void TemplateWindow::OnDelete() {
    const int row = Current();
    if (row < 0) {
        return;
    }
    if (ctx_.prompts.message(QStringLiteral("定型仕訳「%1」を削除してもよろしいですか？")
                                 .arg(templates_[size_t(row)].name),
                             Prompts::Icon::Question, Prompts::Buttons::YesNo,
                             Prompts::Answer::No) != Prompts::Answer::Yes) {
        return;
    }
    templates_.erase(templates_.begin() + row);
    Fill(row);
    if (changed) {
        changed();
    }
}
