#include "gui/accounts/account_list_window.h"

#include <algorithm>
#include <tuple>

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "accounts/class_table.h"
#include "accounts/tax_categories.h"
#include "book/amount_text.h"
#include "gui/accounts/account_change_window.h"
#include "gui/accounts/class_check.h"
#include "gui/widgets/amount_field.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/discard_question.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/text_limits.h"
#include "ledger/period_balances.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

enum Column {
    CodeColumn,
    NameColumn,
    Class1Column,
    Class2Column,
    Class3Column,
    BalanceColumn,
    TaxColumn
};
constexpr int kExactRole = Qt::UserRole;        // raw Currency of the book's opening balance
constexpr int kShownAsRole = Qt::UserRole + 1;  // the text it was shown as
constexpr int kTaxCodeRole = Qt::UserRole;      // on TaxColumn: the recorded code, or empty
constexpr int kTaxKindRole = Qt::UserRole + 1;  // on TaxColumn: the recorded 事業区分

// The 税区分 column's text: the recorded category (a code this program does
// not know as stored), else the preset marked as such.
QString TaxColumnText(const AccountListRow& row) {
    if (row.taxCode.isEmpty()) {
        return TaxCategoryName(PresetTaxCategory(row.name, row.class1).category) +
               QStringLiteral("（既定）");
    }
    const std::optional<TaxCategoryId> id = TaxCategoryByCode(row.taxCode);
    QString text = id ? TaxCategoryName(*id) : row.taxCode;
    if (row.taxKind > 0) {
        text += QStringLiteral("・第%1種").arg(row.taxKind);
    }
    return text;
}
constexpr int kBalanceColumnWidth = 90;
constexpr int kBalanceColumnMargin = 16;  // the cell's padding on both sides

// Puts items into a class box without reporting the change, keeping the text
// it showed when the new list holds it, else selecting the first item.
void Refill(QComboBox* box, const QStringList& items) {
    const QSignalBlocker quiet(box);
    const QString shown = box->currentText();
    box->clear();
    box->addItems(items);
    const qsizetype kept = items.indexOf(shown);
    box->setCurrentIndex(kept >= 0 ? int(kept) : items.isEmpty() ? -1 : 0);
}

QString DifferenceQuestion(Currency d) {
    const QString note =
        u"（新規作成時は前期利益が反映されていないので繰越利益等を確認してください。）"_qs;
    if (d < Currency()) {
        return u"貸方（負債・資本）が借方（資産）より"_qs + FormatAmount(-d) +
               u"円多く貸借が一致していませんが、更新しますか？"_qs + u"\r\n"_qs + u" "_qs + note;
    }
    return u"借方（資産）が貸方（負債・資本）より"_qs + FormatAmount(d) +
           u"円多く貸借が一致していませんが、更新しますか？"_qs + u"\r\n"_qs + note;
}
}  // namespace

std::optional<Currency> AccountListRow::balance() const {
    if (exactBalance && balanceText == exactShownAs) {
        return exactBalance;
    }
    return ParseAmount(balanceText);
}

void ConnectClassBoxes(Form2& editor, QComboBox* S1cb, QComboBox* S2cb, QComboBox* S3cb,
                       QLineEdit* Ztb) {
    // Only a change of the class above refills a list: moving the focus
    // through the boxes, or opening one's drop-down, leaves every choice and
    // the opening balance as they are.
    QObject::connect(S1cb, &QComboBox::currentIndexChanged, S1cb, [&editor, S1cb, S2cb, S3cb, Ztb] {
        editor.SnToSm(1, S1cb, S2cb, S3cb, Ztb);
        editor.jZNyuryoku(S1cb, Ztb);
    });
    QObject::connect(S2cb, &QComboBox::currentIndexChanged, S2cb,
                     [&editor, S1cb, S2cb, S3cb, Ztb] { editor.SnToSm(2, S1cb, S2cb, S3cb, Ztb); });
}

Form2::Form2(AppContext& context, MainWindowLink& main, Kind kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly), ctx_(context), main_(main), kind_(kind) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("勘定科目追加"));

    Frame1 = MakeFrame(this, "Frame1", QStringLiteral("仕訳帳"));
    ListView1 = Make<QTreeWidget>(Frame1, "ListView1");
    ListView1->setColumnCount(7);
    ListView1->setHeaderLabels({QStringLiteral("コード"), QStringLiteral("勘定科目名"),
                                QStringLiteral("所属1"), QStringLiteral("所属2"),
                                QStringLiteral("所属３"), QStringLiteral("残高"),
                                QStringLiteral("税区分")});
    ListView1->headerItem()->setTextAlignment(BalanceColumn, Qt::AlignRight | Qt::AlignVCenter);
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setSortingEnabled(false);  // kept in code-text order by AddRow
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->header()->setSectionsMovable(false);
    ListView1->setMinimumSize(620, 300);
    ListView1->setTextElideMode(Qt::ElideRight);
    ListView1->viewport()->installEventFilter(this);
    const int widths[] = {50, 120, 60, 160, 110, kBalanceColumnWidth, 130};
    for (int c = 0; c < 7; ++c) {
        ListView1->setColumnWidth(c, widths[c]);
    }
    auto* listLayout = new QVBoxLayout(Frame1);
    listLayout->addWidget(ListView1);

    Frame2 = MakeFrame(this, "Frame2", QStringLiteral("勘定科目追加・変更"));
    QGridLayout* fields = BuildAccountFields(Frame2);
    Text1->setText(QStringLiteral("0"));
    Command4 = MakeButton(Frame2, "Command4", QStringLiteral("追加(&A)"));
    Command3 = MakeButton(Frame2, "Command3", QStringLiteral("変更(&H)"));
    Command6 = MakeButton(Frame2, "Command6", QStringLiteral("削除(&D)"));
    Command4->setDefault(true);

    const int r = fields->rowCount();
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(Command4);
    entryButtons->addWidget(Command3);
    entryButtons->addWidget(Command6);
    fields->addLayout(entryButtons, r, 0, 1, 2);
    fields->setRowStretch(r + 1, 1);

    Command1 = MakeButton(this, "Command1", QStringLiteral("編集完了(&S)"));
    Command5 = MakeButton(this, "Command5", QStringLiteral("完了(&E)"));
    Command7 = MakeButton(this, "Command7", QStringLiteral("戻る(&B)"));
    Command2 = MakeButton(this, "Command2", QStringLiteral("キャンセル(&C)"));
    const bool menu = kind_ == Kind::Menu;
    Command1->setVisible(menu);
    Command5->setVisible(!menu);
    Command7->setVisible(!menu);

    auto* windowButtons = ButtonRow({Command7, Command1, Command5, Command2});

    auto* grid = new QGridLayout(this);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame2, 0, 1);
    grid->addLayout(windowButtons, 1, 0, 1, 2);
    grid->setColumnStretch(0, 1);

    ChainAccountFieldTabs(Command4);

    connect(Command4, &QPushButton::clicked, this, &Form2::OnAdd);
    connect(Command3, &QPushButton::clicked, this, &Form2::OnChange);
    connect(Command6, &QPushButton::clicked, this, &Form2::OnDelete);
    connect(Command1, &QPushButton::clicked, this, &Form2::OnFinish);
    connect(Command5, &QPushButton::clicked, this, &Form2::OnFinish);
    connect(Command7, &QPushButton::clicked, this, &Form2::OnBack);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { OnChange(); });

    ConnectClassBoxes(*this, Combo1, Combo2, Combo3, Text1);
    LoadList();
    Text3->setFocus();
}

void Form2::LoadList() {
    SnToSm(0, Combo1, Combo2, Combo3, Text1);
    // Records that could not be read are not saved over: not offered for change.
    Label7->setEnabled(!ctx_.tax.unreadable);
    Combo4->setEnabled(!ctx_.tax.unreadable);
    Label8->setEnabled(!ctx_.tax.unreadable);
    Combo5->setEnabled(!ctx_.tax.unreadable);
    const std::vector<const AccountTaxRecord*> records = AccountRecordsOf(ctx_.book, ctx_.tax);
    std::vector<AccountListRow> rows;
    rows.reserve(ctx_.book.accounts.size());
    for (size_t i = 0; i < ctx_.book.accounts.size(); ++i) {
        const Account& a = ctx_.book.accounts[i];
        if (a.name.isEmpty() || a.code.isEmpty()) {
            continue;
        }
        AccountListRow row{a.code,           a.name,   a.class1,
                           a.class2,         a.class3, FormatAmount(a.openingBalance),
                           a.openingBalance, QString()};
        row.exactShownAs = row.balanceText;
        if (const AccountTaxRecord* r = records[i]) {
            row.taxCode = r->category;
            row.taxKind = r->businessKind;
        }
        rows.push_back(std::move(row));
    }
    // The order AddRow keeps (by code text, rows of one code as they came),
    // and every row measured once: adding them one by one re-measured the
    // whole list at every row (0.6 s at 990 accounts).
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const AccountListRow& x, const AccountListRow& y) { return x.code < y.code; });
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    const QFontMetrics metrics = ListView1->fontMetrics();
    for (const AccountListRow& row : rows) {
        items.push_back(MakeItem(row));
        widestBalance_ = std::max(widestBalance_, metrics.horizontalAdvance(row.balanceText));
    }
    ListView1->addTopLevelItems(items);
    FitBalanceColumn();
}

void Form2::SnToSm(std::uint8_t syori, QComboBox* S1cb, QComboBox* S2cb, QComboBox* S3cb,
                   QLineEdit* Ztb) {
    // Each list is looked up by the text chosen above it, and the lists below
    // are refilled with it, so a box never offers a class of another branch.
    const ClassTable& table = ClassTable::Instance();
    switch (syori) {
        case 0:
            Refill(S1cb, table.TopClasses());
            jZNyuryoku(S1cb, Ztb);
            SnToSm(1, S1cb, S2cb, S3cb, Ztb);
            break;
        case 1:
            Refill(S2cb, table.SecondLevels(table.TopPosition(S1cb->currentText())));
            SnToSm(2, S1cb, S2cb, S3cb, Ztb);
            break;
        case 2: {
            const int t = table.TopPosition(S1cb->currentText());
            Refill(S3cb, table.ThirdLevels(t, table.SecondPosition(t, S2cb->currentText())));
            break;
        }
        default:
            break;
    }
}

void Form2::jZNyuryoku(QComboBox* S1cb, QLineEdit* Ztb) {
    const ClassTable& table = ClassTable::Instance();
    const QString top = S1cb->currentText();
    if (top == table.cell(1, 1, 1) || top == table.cell(2, 1, 1) || top == table.cell(3, 1, 1)) {
        Ztb->setEnabled(true);
        return;
    }
    Ztb->setText(QStringLiteral("0"));
    Ztb->setEnabled(false);
}

int Form2::RowCount() const {
    return ListView1->topLevelItemCount();
}

AccountListRow Form2::RowAt(int index) const {
    const QTreeWidgetItem* item = ListView1->topLevelItem(index);
    AccountListRow row;
    if (item == nullptr) {
        return row;
    }
    row.code = item->text(CodeColumn);
    row.name = item->text(NameColumn);
    row.class1 = item->text(Class1Column);
    row.class2 = item->text(Class2Column);
    row.class3 = item->text(Class3Column);
    row.balanceText = item->text(BalanceColumn);
    const QVariant exact = item->data(BalanceColumn, kExactRole);
    if (exact.isValid()) {
        row.exactBalance = Currency::FromRaw(exact.toLongLong());
        row.exactShownAs = item->data(BalanceColumn, kShownAsRole).toString();
    }
    row.taxCode = item->data(TaxColumn, kTaxCodeRole).toString();
    row.taxKind = item->data(TaxColumn, kTaxKindRole).toInt();
    return row;
}

QTreeWidgetItem* Form2::MakeItem(const AccountListRow& row) const {
    auto* item = new QTreeWidgetItem(QStringList{row.code, row.name, row.class1, row.class2,
                                                 row.class3, row.balanceText, TaxColumnText(row)});
    item->setData(TaxColumn, kTaxCodeRole, row.taxCode);
    item->setData(TaxColumn, kTaxKindRole, row.taxKind);
    item->setTextAlignment(BalanceColumn, Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(BalanceColumn, row.balanceText);
    if (row.exactBalance) {
        item->setData(BalanceColumn, kExactRole, qlonglong(row.exactBalance->raw()));
        item->setData(BalanceColumn, kShownAsRole, row.exactShownAs);
    }
    return item;
}

int Form2::AddRow(const AccountListRow& row) {
    // Ascending by the code text (so "10" comes before "9"); a row goes after
    // the rows with the same code.
    int low = 0;
    int high = RowCount();
    while (low < high) {
        const int mid = low + (high - low) / 2;
        if (row.code < ListView1->topLevelItem(mid)->text(CodeColumn)) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    ListView1->insertTopLevelItem(low, MakeItem(row));
    widestBalance_ =
        std::max(widestBalance_, ListView1->fontMetrics().horizontalAdvance(row.balanceText));
    FitBalanceColumn();
    return low;
}

void Form2::SelectRow(int index) {
    if (QTreeWidgetItem* item = ListView1->topLevelItem(index)) {
        ListView1->setCurrentItem(item);
        ListView1->scrollToItem(item);
    }
}

void Form2::FitBalanceColumn() {
    // Wide enough for the widest amount listed, never narrower than designed,
    // and never wider than the room the list leaves beside the other
    // columns: one giant balance pushed every other balance's last digits
    // out of sight ("3,46" for 3,462,000). The rare amount wider than that
    // is shortened with "…" and shows whole in its tooltip.
    int room = ListView1->viewport()->width();
    for (int c = 0; c < ListView1->columnCount(); ++c) {
        if (c != BalanceColumn) {
            room -= ListView1->columnWidth(c);
        }
    }
    const int width =
        std::max(kBalanceColumnWidth, std::min(widestBalance_ + kBalanceColumnMargin, room));
    if (ListView1->columnWidth(BalanceColumn) != width) {
        ListView1->setColumnWidth(BalanceColumn, width);
    }
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport() && event->type() == QEvent::Resize) {
        FitBalanceColumn();
    }
    return QDialog::eventFilter(watched, event);
}

int Form2::FindName(const QString& name, int except) const {
    for (int i = 0; i < RowCount(); ++i) {
        if (i != except && ListView1->topLevelItem(i)->text(NameColumn) == name) {
            return i;
        }
    }
    return -1;
}

QString Form2::RenamedInJournal(QString name) const {
    for (const auto& [from, to] : renames_) {
        if (name == from) {
            name = to;
        }
    }
    return name;
}

int Form2::JournalRowsUsing(const QString& name) const {
    // Rows name accounts by id: decide once per distinct name, then count ids.
    const Journal& journal = ctx_.book.journal;
    std::vector<char> counted(journal.accountNameCount());
    for (std::uint32_t id = 0; id < counted.size(); ++id) {
        counted[id] = RenamedInJournal(journal.accountName(id)) == name;
    }
    int rows = 0;
    for (const Journal::Row& r : journal.rows()) {
        if (counted[r.debitAccount] || counted[r.creditAccount]) {
            ++rows;
        }
    }
    return rows;
}

void Form2::AddRename(const QString& from, const QString& to) {
    renames_.emplace_back(from, to);
}

void Form2::RemoveRow(int index) {
    delete ListView1->takeTopLevelItem(index);
}

int Form2::FindClash(const QString& code, const QString& name) const {
    for (int i = 0; i < RowCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        if (item->text(CodeColumn) == code || item->text(NameColumn) == name) {
            return i;
        }
    }
    return -1;
}

int Form2::SelectedRow() const {
    if (RowCount() == 0) {
        return -1;
    }
    const QList<QTreeWidgetItem*> chosen = ListView1->selectedItems();
    if (!chosen.isEmpty()) {
        return ListView1->indexOfTopLevelItem(chosen.constFirst());
    }
    if (QTreeWidgetItem* current = ListView1->currentItem()) {
        return ListView1->indexOfTopLevelItem(current);
    }
    return 0;
}

void Form2::OnAdd() {
    CommitPendingComposition();
    if (!CheckAccountFields(
            ctx_.prompts, QStringLiteral("コードと金額は半角数字のみを使って入力してください。"))) {
        return;
    }
    const QString code = Text3->text();
    const QString name = Text4->text();
    const QString balanceText = Text1->text();
    if (FindClash(code, name) >= 0) {
        ctx_.prompts.inform(QStringLiteral("同じコードならびに勘定科目名は利用できません"));
        return;
    }
    // Rows that name it already belong to no account; they would count for
    // this one from now on.
    if (const int orphans = JournalRowsUsing(name);
        orphans > 0 && ctx_.prompts.message(OrphanRowsQuestion(name, orphans), Icon::Question,
                                            Buttons::YesNo, Answer::No) != Answer::Yes) {
        return;
    }
    AddRow(AccountListRow{code, name, Combo1->currentText(), Combo2->currentText(),
                          Combo3->currentText(), balanceText, std::nullopt, QString(),
                          ChosenTaxCode(), ChosenBusinessKind()});
    listChanged_ = true;
    ShowTaxDefault(QString(), 0);
    Text1->setText(QStringLiteral("0"));
    Text3->clear();
    Text4->clear();
    Text3->setFocus();
}

void Form2::OnChange() {
    CommitPendingComposition();
    const int row = SelectedRow();
    if (row < 0) {
        ctx_.prompts.inform(QStringLiteral("リストから変更したいアイテムを選択してください。"));
        return;
    }
    Form8 window(ctx_, *this, row, this);
    ctx_.prompts.exec(window);
}

void Form2::OnDelete() {
    CommitPendingComposition();
    const int row = SelectedRow();
    if (row < 0) {
        ctx_.prompts.inform(QStringLiteral("リストから削除したいアイテムを選択してください。"));
        return;
    }
    const QString name = RowAt(row).name;
    if (ctx_.prompts.message(name + u"を削除してもよろしいでしょうか"_qs, Icon::None,
                             Buttons::YesNo, Answer::Yes) != Answer::Yes) {
        return;
    }
    if (JournalRowsUsing(name) > 0) {
        ctx_.prompts.inform(name + u"は仕訳で使用されているので削除できません"_qs, Icon::Error);
        return;
    }
    RemoveRow(row);
    listChanged_ = true;
}

void Form2::OnFinish() {
    CommitPendingComposition();
    std::vector<Account> accounts;
    std::vector<AccountTaxState> taxDefaults;
    Currency d;
    try {
        for (int i = 0; i < RowCount(); ++i) {
            const AccountListRow row = RowAt(i);
            const std::optional<Currency> balance = row.balance();
            if (!balance) {
                // Rows only come in through the checks of 追加 and 変更.
                ctx_.prompts.inform(
                    QStringLiteral("コードと金額は半角数字のみを使って入力してください。"));
                return;
            }
            d += SignedAmount(EntrySide::Debit, row.class1, *balance);
            accounts.push_back(
                Account{row.name, row.class1, row.class2, row.class3, row.code, *balance});
            if (!row.taxCode.isEmpty()) {
                taxDefaults.push_back({row.name, row.code, row.taxCode, std::uint8_t(row.taxKind)});
            }
        }
    } catch (const CurrencyOverflow&) {
        ctx_.prompts.inform(QStringLiteral("期首残高の合計が計算できる範囲を超えました。"),
                            Icon::Error);
        return;
    }
    if (!d.isZero() && ctx_.prompts.message(DifferenceQuestion(d), Icon::None, Buttons::YesNo,
                                            Answer::Yes) != Answer::Yes) {
        return;
    }
    // Accounts the statements cannot place are not stored without a word.
    if (const QStringList outside = AccountsOutsideTheClassTable(accounts);
        !outside.isEmpty() &&
        ctx_.prompts.message(OutsideTheClassTableQuestion(outside), Icon::Question, Buttons::YesNo,
                             Answer::No) != Answer::Yes) {
        return;
    }
    // 元に戻す takes the table and the renamed rows back as one step.
    UndoStep step;
    step.what = QStringLiteral("勘定科目設定");
    step.accountsBefore = AccountTableState{ctx_.book.accounts, std::nullopt};
    step.renames = renames_;
    ctx_.book.resetAccounts();
    if (!accounts.empty()) {
        ctx_.book.accounts = std::move(accounts);
    }
    step.accountsAfter = AccountTableState{ctx_.book.accounts, std::nullopt};
    // The defaults of the accounts as listed: a record for each row that has
    // one, under the account's present name and code.
    bool taxChanged = false;
    if (!ctx_.tax.unreadable) {
        std::vector<AccountTaxState> listed;  // as the list showed them when it opened
        const std::vector<const AccountTaxRecord*> found =
            AccountRecordsOf(Book{ctx_.book.company, step.accountsBefore->accounts}, ctx_.tax);
        for (size_t i = 0; i < found.size(); ++i) {
            if (const AccountTaxRecord* r = found[i]) {
                const Account& a = step.accountsBefore->accounts[i];
                listed.push_back({a.name, a.code, r->category, r->businessKind});
            }
        }
        const auto byName = [](const AccountTaxState& x, const AccountTaxState& y) {
            return std::tie(x.account, x.accountCode) < std::tie(y.account, y.accountCode);
        };
        std::sort(listed.begin(), listed.end(), byName);
        std::sort(taxDefaults.begin(), taxDefaults.end(), byName);
        std::vector<AccountTaxState> before = AccountTaxStatesOf(ctx_.tax);
        taxChanged = listed != taxDefaults;
        if (taxChanged) {
            step.accountsBefore->taxDefaults = std::move(before);
            step.accountsAfter->taxDefaults = taxDefaults;
            RestoreAccountTaxStates(ctx_.tax, taxDefaults);
        }
    }
    if (!SameAccountTable(step.accountsBefore->accounts, step.accountsAfter->accounts) ||
        !step.renames.empty() || taxChanged) {
        ctx_.undo.push(std::move(step));
    }
    if (!renames_.empty()) {
        main_.journalModel().ResetWith([this] {
            // In the order they were made, as RenamedInJournal follows them.
            for (const auto& [from, to] : renames_) {
                ctx_.book.journal.renameAccount(from, to);
            }
        });
        renames_.clear();
    }
    // Every name of the new table, the placeholder's empty one included.
    QStringList names;
    for (const Account& a : ctx_.book.accounts) {
        names.push_back(a.name);
    }
    main_.SetAccountBoxNames(names);
    ctx_.state.markChanged();
    listChanged_ = false;
    accept();
}

void Form2::OnBack() {
    Q_EMIT backRequested();
    hide();
}

void Form2::reject() {
    CommitPendingComposition();
    if (!listChanged_ || MayDiscardEdits(ctx_.prompts)) {
        QDialog::reject();
    }
}

std::vector<AccountTaxState> AccountTaxStatesOf(const BookTaxRecords& records) {
    std::vector<AccountTaxState> states;
    for (const AccountTaxRecord& r : records.accounts) {
        states.push_back({r.account, r.accountCode, r.category, r.businessKind});
    }
    return states;
}

void RestoreAccountTaxStates(BookTaxRecords& records, const std::vector<AccountTaxState>& states) {
    records.accounts.clear();
    for (const AccountTaxState& s : states) {
        records.accounts.push_back({s.account, s.accountCode, s.category, s.businessKind});
    }
}

void OpenAccountList(MainWindowLink& main) {
    Form2 window(main.context(), main, Form2::Kind::Menu, &main.OwnerWidget());
    main.context().prompts.exec(window);
}
