/*
 * Turns the lines of a statement file, comma or tab separated, into journal entries through a
 * dialog of two pages: page 0 says which column holds what, page 1 lists the lines to tick and
 * correct. OpenImportWindow asks for the file, and Load reads it into table_ and picks a stored
 * profile or the columns the header suggests. ProfileFromColumns turns the boxes into profile_,
 * ShowLines builds the preview from table_ and profile_, and OnImport writes the ticked lines to
 * the book as one undo step. profile_ is a working copy; KeepProfile puts it back into stored_ and
 * saves it beside the book. Load must succeed before the window is shown, since the handlers work
 * on the table it fills.
 */
#include "gui/journal/import_window.h"

#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "accounts/tax_categories.h"
#include "companion/import_profiles.h"
#include "gui/journal/import_preview_model.h"
#include "gui/journal/import_rule_window.h"
#include "gui/widgets/account_code_completion.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "journal/voucher_posting.h"
#include "ledger/import_balance.h"
#include "ledger/import_tax.h"
#include "ledger/tax_summary.h"

namespace {

// The rows the columns page shows of the file: enough to see the header and
// a few lines below it.
constexpr int kShownRows = 8;

// Placeholder accounts are left out, so neither the cells of the lines page nor the account box of
// the columns page offers one. The names keep the order of the book.
QStringList AccountNames(const Book& book) {
    QStringList names;
    for (const Account& a : book.accounts) {
        if (!a.isPlaceholder()) {
            names.push_back(a.name);
        }
    }
    return names;
}

// The counter account typed or chosen in the list, with the entry panel's
// suggestions (codes and names); a code left in the box is the account it names.
class CounterAccountDelegate : public QStyledItemDelegate {
  public:
    CounterAccountDelegate(const Book& book, QObject* parent)
        : QStyledItemDelegate(parent), book_(book) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("CounterAccountBox"));
        box->setEditable(true);
        // Text typed into the box must not become a new choice; what was typed is resolved in
        // setModelData instead.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(AccountNames(book_));
        // QComboBox has a completer only once it is editable, so setEditable has to come before
        // this or the pointer is null. Its settings are changed from completing inline to a popup
        // of names that start with the typed text.
        QCompleter* completer = box->completer();
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setCaseSensitivity(Qt::CaseSensitive);
        completer->setFilterMode(Qt::MatchStartsWith);
        SuggestCodesAndNames(box);
        SetCodeSuggestions(box, book_.accounts);
        // Enter in the cell takes the account, as Enter in the entry panel does.
        auto* self = const_cast<CounterAccountDelegate*>(this);
        // The signals are not const while createEditor is, hence the cast. commitData makes the
        // view call setModelData and has to come first: closeEditor ends the editor, and the typed
        // account would be lost with it.
        connect(box->lineEdit(), &QLineEdit::returnPressed, self, [self, box] {
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box, QAbstractItemDelegate::SubmitModelCache);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // findText gives -1 for an account that is not among the choices, and setCurrentIndex(-1)
        // empties the box. The text is therefore set afterwards, so that the cell's own value is
        // shown in either case.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
        box->setEditText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // Has to run before currentText is read: it replaces a typed code by the account's name,
        // and the model is given names.
        TakeAccountByCode(box, book_.accounts);
        model->setData(index, box->currentText(), Qt::EditRole);
    }

  private:
    // Held by reference, so the book must outlive the delegate; choices and codes are read from it
    // each time an editor opens.
    const Book& book_;
};

// The 税区分 chosen from the table's names; the first choice is none.
class TaxCategoryDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("TaxCategoryBox"));
        // The empty text at index 0 stands for no category; setEditorData falls back to it.
        box->addItem(QString());
        for (const TaxCategory& c : TaxCategories()) {
            box->addItem(TaxCategoryName(c.id));
        }
        // A category picked is taken at once.
        auto* self = const_cast<TaxCategoryDelegate*>(this);
        // activated is sent when the user picks a choice, not when setEditorData sets the index.
        // With currentIndexChanged the editor could close while it is still being filled.
        connect(box, &QComboBox::activated, self, [self, box] {
            Q_EMIT self->commitData(box);
            Q_EMIT self->closeEditor(box, QAbstractItemDelegate::SubmitModelCache);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        // A name that is not in the list gives -1, which becomes 0, the empty choice. Without the
        // max the box would have no current item at all.
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }
};

QComboBox* ColumnBox(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

Form17::Form17(MainWindowLink& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly), main_(main), ctx_(main.context()) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("明細の取込"));
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pages);
    // The order of these two calls fixes the page numbers: the columns page becomes 0 and the
    // lines page 1, and Load, ShowLines and OnColumns switch pages by those numbers.
    BuildColumnsPage();
    BuildLinesPage();
    resize(TwipsToPixels(13500), TwipsToPixels(7800));
}

Form17::~Form17() = default;

// Makes the widgets and connections of page 0. Apart from the two fixed choices of Combo7 the
// boxes stay empty here, because their choices depend on the file and the book; Load fills them.
void Form17::BuildColumnsPage() {
    auto* page = new QWidget(Pages);
    auto* layout = new QVBoxLayout(page);
    Label1 = new QLabel(page);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(page);
    Label2->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    auto* profiles = new QHBoxLayout;
    profiles->addWidget(new QLabel(QStringLiteral("取込設定"), page));
    Combo9 = ColumnBox(page, "Combo9");
    profiles->addWidget(Combo9, 1);
    Command7 = new QPushButton(QStringLiteral("名前の変更"), page);
    Command7->setObjectName(QStringLiteral("Command7"));
    Command7->setToolTip(QStringLiteral("選んだ取込設定を「取込設定の名前」の名前にします"));
    Command8 = new QPushButton(QStringLiteral("削除"), page);
    Command8->setObjectName(QStringLiteral("Command8"));
    profiles->addWidget(Command7);
    profiles->addWidget(Command8);
    layout->addLayout(profiles);
    // activated leaves out changes made by the code. Load, KeepProfile and OnDeleteProfile set the
    // index of Combo9 themselves, and OnChooseProfile must not run then, as it would replace
    // profile_ and the fields.
    connect(Combo9, &QComboBox::activated, this, &Form17::OnChooseProfile);
    connect(Command7, &QPushButton::clicked, this, &Form17::OnRenameProfile);
    connect(Command8, &QPushButton::clicked, this, &Form17::OnDeleteProfile);
    layout->addWidget(new QLabel(QStringLiteral("ファイルの初めの行:"), page));
    Grid1 = new QTableWidget(page);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(Grid1, 1);

    auto* form = new QGridLayout;
    Combo1 = ColumnBox(page, "Combo1");
    Combo2 = ColumnBox(page, "Combo2");
    Combo3 = ColumnBox(page, "Combo3");
    Combo4 = ColumnBox(page, "Combo4");
    Combo5 = ColumnBox(page, "Combo5");
    Combo6 = ColumnBox(page, "Combo6");
    Combo7 = ColumnBox(page, "Combo7");
    // The order matters: index 0 means that a positive amount is money in. FillColumns and
    // ProfileFromColumns both rely on it.
    Combo7->addItems({QStringLiteral("入金"), QStringLiteral("出金")});
    Combo8 = ColumnBox(page, "Combo8");
    Combo8->setEditable(true);
    Combo8->setInsertPolicy(QComboBox::NoInsert);
    SuggestCodesAndNames(Combo8);
    Text1 = new QLineEdit(page);
    Text1->setObjectName(QStringLiteral("Text1"));
    const std::pair<const char16_t*, QWidget*> fields[] = {
        {u"日付の列", Combo1},   {u"適用の列", Combo2},         {u"金額の列（符号付き）", Combo3},
        {u"正の金額は", Combo7}, {u"出金の列", Combo4},         {u"入金の列", Combo5},
        {u"残高の列", Combo6},   {u"取り込む勘定科目", Combo8}, {u"取込設定の名前", Text1},
    };
    // Two fields share a grid row, each a caption followed by its box. For at = 3 (正の金額は) the row
    // is 3 / 2 = 1, the caption goes in column 2 and the box in column 3; the ninth field, at = 8,
    // stands alone in row 4.
    int at = 0;
    for (const auto& [caption, field] : fields) {
        form->addWidget(new QLabel(QString::fromUtf16(caption), page), at / 2, (at % 2) * 2);
        form->addWidget(field, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Command1 = new QPushButton(QStringLiteral("次へ"), page);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), page);
    cancel->setObjectName(QStringLiteral("CancelColumns"));
    buttons->addWidget(Command1);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &Form17::OnNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    Pages->addWidget(page);
}

// Makes page 1: the model, its table, the two summary labels and the buttons. The table stays
// without lines until ShowLines hands a preview to the model.
void Form17::BuildLinesPage() {
    auto* page = new QWidget(Pages);
    auto* layout = new QVBoxLayout(page);
    Label3 = new QLabel(page);
    Label3->setObjectName(QStringLiteral("Label3"));
    layout->addWidget(Label3);
    model_ = new ImportPreviewModel(this);
    Grid2 = new QTableView(page);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    Grid2->setModel(model_);
    // Taken once: the accounts' defaults do not change while this window is open.
    model_->SetDefaultTaxCategory([this, defaults = RecordedAccountTaxDefaults(
                                             ctx_.book, ctx_.tax, nullptr)](const ImportLine& l) {
        // Read from the model at the time of the call, so a default worked out after the profile
        // has changed uses the new account.
        const QString& account = model_->preview().account;
        // The direction decides the order of the two accounts. An amount of 5,000 passes the
        // statement's account first and the counter account second; -5,000 passes them the other
        // way round. Zero is treated like money out.
        const bool moneyIn = l.line.amount > Currency();
        return TaxCategoryName(EntryAccountsTaxDefault(ctx_.book, defaults,
                                                       moneyIn ? account : l.counterAccount,
                                                       moneyIn ? l.counterAccount : account)
                                   .category);
    });
    Grid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid2->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets the user type straight into a cell. It would also let Space open an
    // editor, which is why eventFilter takes that key first.
    Grid2->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    Grid2->verticalHeader()->hide();
    // The view does not take ownership of a column delegate, so both delegates get Grid2 as their
    // parent and are deleted with it.
    Grid2->setItemDelegateForColumn(ImportPreviewModel::Counter,
                                    new CounterAccountDelegate(ctx_.book, Grid2));
    Grid2->setItemDelegateForColumn(ImportPreviewModel::TaxCategory,
                                    new TaxCategoryDelegate(Grid2));
    Grid2->horizontalHeader()->setSectionResizeMode(ImportPreviewModel::Text, QHeaderView::Stretch);
    // Space ticks and unticks the current line, whichever cell is current.
    Grid2->installEventFilter(this);
    layout->addWidget(Grid2, 1);
    Label4 = new QLabel(page);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 = new QLabel(page);
    Label5->setObjectName(QStringLiteral("Label5"));
    layout->addWidget(Label4);
    layout->addWidget(Label5);

    auto* buttons = new QHBoxLayout;
    Command9 = new QPushButton(QStringLiteral("全て選択"), page);
    Command10 = new QPushButton(QStringLiteral("全て解除"), page);
    Command9->setObjectName(QStringLiteral("Command9"));
    Command10->setObjectName(QStringLiteral("Command10"));
    Command9->setToolTip(QStringLiteral("登録済み・要確認でない行をすべて取り込む行にします"));
    buttons->addWidget(Command9);
    buttons->addWidget(Command10);
    connect(Command9, &QPushButton::clicked, this, &Form17::OnTickAll);
    connect(Command10, &QPushButton::clicked, this, &Form17::OnUntickAll);
    Command6 = new QPushButton(QStringLiteral("列の指定"), page);
    Command5 = new QPushButton(QStringLiteral("規則..."), page);
    Command4 = new QPushButton(QStringLiteral("この内容で規則を作る"), page);
    Command2 = new QPushButton(QStringLiteral("取込"), page);
    Command3 = new QPushButton(QStringLiteral("キャンセル"), page);
    Command6->setObjectName(QStringLiteral("Command6"));
    Command5->setObjectName(QStringLiteral("Command5"));
    Command4->setObjectName(QStringLiteral("Command4"));
    Command2->setObjectName(QStringLiteral("Command2"));
    Command3->setObjectName(QStringLiteral("Command3"));
    buttons->addWidget(Command6);
    buttons->addWidget(Command5);
    buttons->addWidget(Command4);
    buttons->addStretch(1);
    buttons->addWidget(Command2);
    buttons->addWidget(Command3);
    layout->addLayout(buttons);
    connect(Command2, &QPushButton::clicked, this, &Form17::OnImport);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Command4, &QPushButton::clicked, this, &Form17::OnRuleFromLine);
    connect(Command5, &QPushButton::clicked, this, &Form17::OnRules);
    connect(Command6, &QPushButton::clicked, this, &Form17::OnColumns);
    // The summary follows the model through this signal, so the handlers that tick lines or change
    // them do not call UpdateSummary themselves.
    connect(model_, &ImportPreviewModel::linesChanged, this, &Form17::UpdateSummary);
    Pages->addWidget(page);
}

// False means the file could not be opened, was too large or could not be read as a table; the
// reason has been told and the window should not be shown. Columns that do not fit the file still
// give true, with the columns page open so that the user can set them.
bool Form17::Load(const QString& path) {
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        ctx_.prompts.inform(QStringLiteral("明細のファイルを読めません。\n") + path,
                            Prompts::Icon::Error);
        return false;
    }
    // Refused by its size before a byte is read: a huge file never reaches memory.
    if (info.size() > kMaxStatementBytes) {
        ctx_.prompts.inform(
            QStringLiteral("ファイルが大きすぎます（明細として読めるのは%1MBまでです）。\n")
                    .arg(kMaxStatementBytes / (1024 * 1024)) +
                path,
            Prompts::Icon::Error);
        return false;
    }
    // One byte more than the limit is asked for. A file that grew after the size check then gives
    // more bytes than allowed and is refused below, instead of being cut off at the limit and
    // imported in part.
    const QByteArray bytes = file.read(kMaxStatementBytes + 1);
    StatementReadResult read = ReadStatementTable(bytes);
    if (!read.table || bytes.size() > kMaxStatementBytes) {
        ctx_.prompts.inform(path + QStringLiteral("\n") + read.problem.text(),
                            Prompts::Icon::Error);
        return false;
    }
    // The members change only from here on, once the file has proved readable.
    path_ = path;
    table_ = std::move(*read.table);
    const std::optional<StatementHeader> header = FindStatementHeader(table_);
    // -1 means that no header was recognised; ProfileFromColumns then looks for the row above the
    // first dated line.
    headerRow_ = header ? header->row : -1;
    Label1->setText(QStringLiteral("ファイル: ") + path);
    Label2->setText(QStringLiteral("文字コード: ") + EncodingName(table_.encoding) +
                    (table_.delimiter == u'\t' ? QStringLiteral("（タブ区切り）")
                                               : QStringLiteral("（カンマ区切り）")));

    // The file's first rows, numbered by column as the boxes name them.
    int columns = 0;
    const int shown = std::min<int>(kShownRows, int(table_.rows.size()));
    for (int r = 0; r < shown; ++r) {
        // Rows can differ in length, so the widest of the shown rows sets the number of columns.
        // Rows of 3, 6 and 5 cells give 6.
        columns = std::max(columns, int(table_.rows[size_t(r)].size()));
    }
    Grid1->setRowCount(shown);
    Grid1->setColumnCount(columns);
    // The leading 「（なし）」 moves every file column up by one in the boxes: column 0 is choice 1.
    // FillColumns adds this one and ProfileFromColumns takes it off again.
    QStringList names{QStringLiteral("（なし）")};
    for (int c = 0; c < columns; ++c) {
        // The header row may be shorter than the widest row, hence the check of its size. A column
        // without a header text is offered by its number alone, such as "3" instead of "3: 残高".
        const QString name = headerRow_ >= 0 && c < table_.rows[size_t(headerRow_)].size()
                                 ? table_.rows[size_t(headerRow_)][c]
                                 : QString();
        Grid1->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::number(c + 1)));
        names.push_back(name.isEmpty() ? QString::number(c + 1)
                                       : QString::number(c + 1) + QStringLiteral(": ") + name);
    }
    for (int r = 0; r < shown; ++r) {
        const QStringList& row = table_.rows[size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            Grid1->setItem(r, c, new QTableWidgetItem(row[c]));
        }
    }
    for (QComboBox* box : {Combo1, Combo2, Combo3, Combo4, Combo5, Combo6}) {
        box->clear();
        box->addItems(names);
    }
    Combo8->clear();
    Combo8->addItems(AccountNames(ctx_.book));
    SetCodeSuggestions(Combo8, ctx_.book.accounts);

    ImportProfilesLoad stored = LoadImportProfiles(ctx_.state.FilePath);
    // A message does not end the load: it is told, and the window goes on with the profiles that
    // were returned.
    if (!stored.message.isEmpty()) {
        ctx_.prompts.inform(stored.message, Prompts::Icon::Error);
    }
    stored_ = std::move(stored.profiles);
    FillProfileChoice();
    // chosen points into stored_, so stored_ must not change while the pointer is used. profile_
    // gets a copy, and edits reach the stored one only through KeepProfile.
    if (const StatementProfile* chosen = ChooseStatementProfile(stored_, table_)) {
        profile_ = *chosen;
        // The pointer's distance from the start is the profile's position, and 「（新しい取込設定）」 before
        // it adds one: the third profile, position 2, is choice 3.
        Combo9->setCurrentIndex(int(chosen - stored_.data()) + 1);
        const StatementLayoutResult located = LocateStatement(table_, profile_);
        // The boxes are filled before ShowLines, so the columns page is ready both when the lines
        // cannot be shown and when the user comes back to it later. A layout that was not found
        // leaves the boxes at none.
        FillColumns(located.layout ? located.layout->columns : StatementColumns{}, profile_.account,
                    profile_.name);
        if (ShowLines()) {
            return true;
        }
    } else {
        FillColumns(header ? header->columns : StatementColumns{}, QString(), QString());
    }
    Pages->setCurrentIndex(0);
    return true;
}

// Choice 0 is a new profile and choice i + 1 is stored_[i]; the handlers count on this. Clearing
// drops the current choice, so a caller that wants a stored profile selected has to set the index
// afterwards.
void Form17::FillProfileChoice() {
    Combo9->clear();
    Combo9->addItem(QStringLiteral("（新しい取込設定）"));
    for (const StatementProfile& p : stored_) {
        Combo9->addItem(p.name);
    }
}

// Changes profile_ and the fields, but not the preview; the lines are built again when 次へ is
// pressed.
void Form17::OnChooseProfile(int index) {
    if (index <= 0 || size_t(index) > stored_.size()) {
        // A new profile starts from what the file's header says, with no rules.
        profile_ = StatementProfile{};
        const std::optional<StatementHeader> header = FindStatementHeader(table_);
        FillColumns(header ? header->columns : StatementColumns{}, QString(), QString());
        return;
    }
    profile_ = stored_[size_t(index - 1)];
    const StatementLayoutResult located = LocateStatement(table_, profile_);
    // When the profile's layout is not found in this file, its saved columns are shown as a start
    // for correcting them, and no columns if it has none saved.
    FillColumns(
        located.layout ? located.layout->columns : profile_.columns.value_or(StatementColumns{}),
        profile_.account, profile_.name);
}

// Gives the chosen stored profile the name in Text1. The other fields on the page are neither read
// nor saved here.
void Form17::OnRenameProfile() {
    const int index = Combo9->currentIndex();
    if (index <= 0 || size_t(index) > stored_.size()) {
        ctx_.prompts.inform(QStringLiteral("名前を変える取込設定を選んでください。"));
        return;
    }
    StatementProfile& chosen = stored_[size_t(index - 1)];
    const QString to = Text1->text().trimmed();
    if (to.isEmpty()) {
        ctx_.prompts.inform(QStringLiteral("新しい名前を「取込設定の名前」に入れてください。"));
        return;
    }
    // Has to come before the search for duplicates, which would otherwise find the chosen profile
    // itself and report its name as taken.
    if (to == chosen.name) {
        return;
    }
    for (const StatementProfile& p : stored_) {
        if (p.name == to) {
            ctx_.prompts.inform(
                QStringLiteral("取込設定「%1」はもうあります。別の名前にしてください。").arg(to));
            return;
        }
    }
    // The saved copy is renamed first. If that fails, the names in memory stay as they were and
    // still agree with it. A book without a file has nothing saved, so only the memory changes.
    if (!ctx_.state.FilePath.isEmpty()) {
        const ImportProfileSave renamed = RenameImportProfile(ctx_.state.FilePath, chosen.name, to);
        if (!renamed.ok) {
            ctx_.prompts.inform(renamed.message, Prompts::Icon::Error);
            return;
        }
    }
    // Compared before chosen.name is overwritten. If profile_ kept the old name, a later
    // KeepProfile from the rules would not find the renamed profile and would add a second one
    // under the old name.
    if (profile_.name == chosen.name) {
        profile_.name = to;
    }
    chosen.name = to;
    Combo9->setItemText(index, to);
}

void Form17::OnDeleteProfile() {
    const int index = Combo9->currentIndex();
    if (index <= 0 || size_t(index) > stored_.size()) {
        ctx_.prompts.inform(QStringLiteral("削除する取込設定を選んでください。"));
        return;
    }
    const QString name = stored_[size_t(index - 1)].name;
    if (ctx_.prompts.message(
            QStringLiteral("取込設定「%1」（列の指定と規則）を削除しますか？").arg(name),
            Prompts::Icon::Question, Prompts::Buttons::YesNo,
            Prompts::Answer::No) != Prompts::Answer::Yes) {
        return;
    }
    // As with renaming, the saved copy goes first; a failure leaves the profile in the list.
    if (!ctx_.state.FilePath.isEmpty()) {
        const ImportProfileSave deleted = DeleteImportProfile(ctx_.state.FilePath, name);
        if (!deleted.ok) {
            ctx_.prompts.inform(deleted.message, Prompts::Icon::Error);
            return;
        }
    }
    stored_.erase(stored_.begin() + (index - 1));
    FillProfileChoice();
    // The columns stay as shown: 次へ keeps them as a profile again.
    profile_.rules.clear();
    Combo9->setCurrentIndex(0);
}

void Form17::FillColumns(const StatementColumns& c, const QString& account, const QString& name) {
    const std::pair<QComboBox*, int> boxes[] = {{Combo1, c.date},   {Combo2, c.text},
                                                {Combo3, c.amount}, {Combo4, c.out},
                                                {Combo5, c.in},     {Combo6, c.balance}};
    for (const auto& [box, column] : boxes) {
        // Moves a file column to its choice and guards against a profile with more columns than
        // this file. With 6 columns there are 7 choices: column 4 selects choice 5, while column 9
        // would need choice 10 and falls back to 0, none. A column of -1 also gives 0.
        box->setCurrentIndex(column >= 0 && column + 1 < box->count() ? column + 1 : 0);
    }
    Combo7->setCurrentIndex(c.positiveIsIn ? 0 : 1);
    // An account missing from the book gives -1 and empties the box; setting the text afterwards
    // still shows the name, so the user can see what has to be replaced.
    Combo8->setCurrentIndex(Combo8->findText(account));
    Combo8->setEditText(account);
    Text1->setText(name);
}

// Reads and checks the fields without touching profile_ itself. On nullopt the first reason found
// has been told and the caller just stops.
std::optional<StatementProfile> Form17::ProfileFromColumns() {
    // A typed code becomes the account's name here, before currentText is read and looked up in
    // the book below.
    TakeAccountByCode(Combo8, ctx_.book.accounts);
    StatementColumns c;
    c.date = Combo1->currentIndex() - 1;
    c.text = Combo2->currentIndex() - 1;
    c.amount = Combo3->currentIndex() - 1;
    c.out = Combo4->currentIndex() - 1;
    c.in = Combo5->currentIndex() - 1;
    c.balance = Combo6->currentIndex() - 1;
    c.positiveIsIn = Combo7->currentIndex() == 0;
    QString why;
    // A date column is required, and the amounts come in one of two forms: one signed column, or
    // separate columns for 出金 and 入金. Either of the separate ones is enough alone, but neither
    // goes with the signed one, as a line would then have two sources for its amount.
    if (c.date < 0) {
        why = QStringLiteral("日付の列を選んでください。");
    } else if (c.amount < 0 && c.out < 0 && c.in < 0) {
        why = QStringLiteral("金額の列（または出金・入金の列）を選んでください。");
    } else if (c.amount >= 0 && (c.out >= 0 || c.in >= 0)) {
        why = QStringLiteral("金額の列と出金・入金の列は一緒に選べません。");
    }
    const QString account = Combo8->currentText().trimmed();
    if (why.isEmpty() && account.isEmpty()) {
        why = QStringLiteral("取り込む勘定科目を選んでください。");
    } else if (why.isEmpty() && ctx_.book.findAccount(account) < 0) {
        why = QStringLiteral("勘定科目「%1」は勘定科目のリストにありません。").arg(account);
    }
    if (!why.isEmpty()) {
        ctx_.prompts.inform(why);
        return std::nullopt;
    }
    // Starting from the current profile carries over what the page does not show, above all the
    // rules.
    StatementProfile p = profile_;
    p.account = account;
    // Without a name the profile takes that of its account. KeepProfile finds profiles by name, so
    // a second unnamed one for the same account replaces the first.
    p.name = Text1->text().trimmed().isEmpty() ? account : Text1->text().trimmed();
    p.columns = c;
    // The header as the file has it: the next file with it finds this profile.
    // Names the reader does not know still make the header: the row just
    // above the first dated line.
    int headerRow = headerRow_;
    // Only the date and amount columns just chosen tell which row is the first dated line, so the
    // lines are read with them, with -1 for no known header.
    if (headerRow < 0) {
        const StatementLinesResult lines = ReadStatementLines(table_, -1, c);
        if (!lines.lines.empty()) {
            const auto first =
                std::find(table_.lines.begin(), table_.lines.end(), lines.lines.front().line);
            // The search turns the line number back into a row index. A first dated line in row 3
            // makes row 2 the header; one in row 0 gives -1, and the header stays empty.
            headerRow = int(first - table_.lines.begin()) - 1;
        }
    }
    p.header = headerRow >= 0 ? table_.rows[size_t(headerRow)] : QStringList();
    // Rules kept from before must still fit the account.
    std::vector<StatementRule> kept;
    // The account may have changed on this page. A rule for which CheckProfileRule gives a reason
    // against the new account is dropped; the others keep their order, which decides which is
    // tried first.
    for (const StatementRule& r : p.rules) {
        if (CheckProfileRule(r, p.account).isEmpty()) {
            kept.push_back(r);
        }
    }
    p.rules = std::move(kept);
    return p;
}

// profile_ takes the fields even when the lines cannot be shown, so that the user can go on
// correcting them. The profile is stored only after ShowLines succeeds, which keeps columns that
// give no lines out of the saved profiles.
void Form17::OnNext() {
    std::optional<StatementProfile> p = ProfileFromColumns();
    if (!p) {
        return;
    }
    profile_ = std::move(*p);
    if (ShowLines()) {
        KeepProfile();
    }
}

// Puts profile_ into stored_, replacing the one of the same name or adding it at the end, selects
// it in Combo9 and saves it if the book has a file.
void Form17::KeepProfile() {
    const auto same = std::find_if(stored_.begin(), stored_.end(), [&](const StatementProfile& p) {
        return p.name == profile_.name;
    });
    if (same == stored_.end()) {
        stored_.push_back(profile_);
    } else {
        *same = profile_;
    }
    FillProfileChoice();
    // The position is searched again because push_back may have moved the elements and left the
    // iterator above invalid. The added one skips the choice for a new profile.
    Combo9->setCurrentIndex(
        int(std::find_if(stored_.begin(), stored_.end(),
                         [&](const StatementProfile& p) { return p.name == profile_.name; }) -
            stored_.begin()) +
        1);
    // A book never saved has no companion yet: its profile lives as long as the window.
    if (ctx_.state.FilePath.isEmpty()) {
        return;
    }
    // A failed save is told but not undone: the profile stays in stored_ and can be used while the
    // window is open.
    const ImportProfileSave saved = SaveImportProfile(ctx_.state.FilePath, profile_);
    if (!saved.ok) {
        ctx_.prompts.inform(saved.message, Prompts::Icon::Error);
    }
}

void Form17::OnTickAll() {
    model_->SetAllTicked(true);
}

void Form17::OnUntickAll() {
    model_->SetAllTicked(false);
}

// Handles Space without modifiers before the table does; other keys, and Space together with Shift
// or Ctrl, pass through.
bool Form17::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid2 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        const QModelIndex current = Grid2->currentIndex();
        if (current.isValid()) {
            const QModelIndex take = model_->index(current.row(), ImportPreviewModel::Take);
            // Goes through setData with the check state role, as a click on the box does, so the
            // model applies its own rules to the change. The tick column is addressed by the row
            // alone, whichever cell is current.
            model_->setData(
                take,
                take.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Unchecked : Qt::Checked,
                Qt::CheckStateRole);
        }
        // Consumed even without a current line, so that the table does not act on the key.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Builds the preview anew from table_ and profile_; the file is not read again. True means the
// lines page is open with at least one line. On a failure the reason is told, the columns page is
// opened and the model keeps its former lines.
bool Form17::ShowLines() {
    const StatementLayoutResult located = LocateStatement(table_, profile_);
    if (!located.layout) {
        ctx_.prompts.inform(located.problem.text());
        Pages->setCurrentIndex(0);
        return false;
    }
    const StatementLinesResult lines =
        ReadStatementLines(table_, located.layout->headerRow, located.layout->columns);
    // One unreadable line stops the whole preview, so that no statement is taken in part. The
    // problems are gathered first and told in one message.
    if (!lines.problems.empty()) {
        QStringList told;
        for (const StatementProblem& p : lines.problems) {
            told.push_back(p.text());
        }
        ctx_.prompts.inform(
            told.join(u'\n') + QStringLiteral("\n明細を読めないので、何も取り込めません。"),
            Prompts::Icon::Error);
        Pages->setCurrentIndex(0);
        return false;
    }
    if (lines.lines.empty()) {
        ctx_.prompts.inform(QStringLiteral("この列の指定では、明細の行が一つもありません。"));
        Pages->setCurrentIndex(0);
        return false;
    }
    ImportPreview preview = BuildImportPreview(ctx_.book, profile_, lines.lines);
    // Set before the model gets the new lines, because UpdateSummary starts from balance_ whenever
    // the lines change.
    balance_ = CheckImportBalance(ctx_.book, preview.account, preview.lastBalance,
                                  preview.lastBalanceDate);
    model_->Refresh(std::move(preview));
    Label3->setText(QStringLiteral("取込設定: %1　勘定科目: %2　文字コード: %3")
                        .arg(profile_.name, profile_.account, EncodingName(table_.encoding)));
    // Measures the cells, so it has to follow Refresh. The widths set below can only widen a
    // column beyond this result.
    Grid2->resizeColumnsToContents();
    // Room for the longest names, chosen or not yet.
    Grid2->setColumnWidth(
        ImportPreviewModel::Counter,
        std::max(Grid2->columnWidth(ImportPreviewModel::Counter), TwipsToPixels(2000)));
    // Room for 「変更」 once the user changes a line, without wrapping it.
    Grid2->setColumnWidth(
        ImportPreviewModel::Source,
        std::max(Grid2->columnWidth(ImportPreviewModel::Source), TwipsToPixels(800)));
    Grid2->setColumnWidth(
        ImportPreviewModel::TaxCategory,
        std::max(Grid2->columnWidth(ImportPreviewModel::TaxCategory), TwipsToPixels(1800)));
    Pages->setCurrentIndex(1);
    // With the focus in the table, Space and typing reach the lines without a click first.
    Grid2->setFocus();
    return true;
}

void Form17::UpdateSummary() {
    int registered = 0;
    int review = 0;
    for (const ImportLine& item : model_->preview().lines) {
        registered += item.state == ImportState::Registered ? 1 : 0;
        review += item.state == ImportState::NeedsReview ? 1 : 0;
    }
    const ImportPreview& preview = model_->preview();
    Label4->setText(QStringLiteral("%1行　取込 %2　登録済み %3　要確認 %4")
                        .arg(preview.lines.size())
                        .arg(model_->tickedCount())
                        .arg(registered)
                        .arg(review));
    // The book's balance as it would stand after writing the ticked lines,
    // against the file's last 残高.
    ImportBalanceCheck check = balance_;
    // check is a copy, so balance_ keeps the balance without the ticked lines and repeated calls
    // do not add them twice. With 100,000 in the book, ticked lines of 20,000 in sum and 118,000
    // in the file, the book comes to 120,000 and the difference to 2,000.
    if (check.available) {
        check.book = check.book + model_->tickedSum();
        check.difference = check.book - check.statement;
        Label5->setText(QStringLiteral("取込後の") + check.message());
    } else {
        Label5->setText(check.problem);
    }
}

// Only turns the page: the preview stays in the model, and the boxes take effect when 次へ is
// pressed.
void Form17::OnColumns() {
    Pages->setCurrentIndex(0);
    Combo1->setFocus();
}

void Form17::OnRules() {
    Form18 window(ctx_, profile_, this);
    if (ctx_.prompts.exec(window) == QDialog::Accepted) {
        // Reached after OK only, so キャンセル leaves the profile as it was. The lines are built again
        // afterwards, because the new rules or their new order may decide them differently.
        profile_.rules = window.rules();
        KeepProfile();
        ShowLines();
    }
}

void Form17::OnRuleFromLine() {
    const QModelIndex current = Grid2->currentIndex();
    if (!current.isValid()) {
        ctx_.prompts.inform(QStringLiteral("規則にする行を選んでください。"));
        return;
    }
    // The table shows the model directly, with no sorting in between, so the row number is also
    // the index into the preview's lines.
    const RuleFromLine made =
        MakeRuleFromLine(model_->preview().lines[size_t(current.row())], profile_.account);
    if (!made.rule) {
        ctx_.prompts.inform(made.why);
        return;
    }
    // First, so that it decides the lines like this one before any broader rule.
    profile_.rules.insert(profile_.rules.begin(), *made.rule);
    KeepProfile();
    ShowLines();
    // ShowLines has given the model new lines, so the row is made current again by its number.
    // This relies on the same file and columns giving the lines in the same order.
    Grid2->setCurrentIndex(model_->index(current.row(), ImportPreviewModel::Counter));
    // Has to come after ShowLines, which writes the profile's name and account into this label.
    Label3->setText(QStringLiteral("規則を作りました: ") + DescribeStatementRule(*made.rule));
}

// Writes the ticked lines to the book in a fixed order: make the entries, stop if one is refused,
// number and insert the plain ones, post those with a fee, then record the undo step. Up to the
// check for refusals the book is unchanged, so the window can stay open for corrections.
void Form17::OnImport() {
    const ImportPreview& preview = model_->preview();
    ImportEntries entries = MakeImportEntries(ctx_.book, preview);
    // The plain entries get their marks before they are inserted, so the marks go into the journal
    // with them. Vouchers are marked after posting, when their rows exist.
    MarkImportedEntries(preview, entries);
    if (!entries.refused.empty()) {
        // Nothing is written until every ticked line can be.
        QStringList told;
        for (const ImportEntries::Refusal& r : entries.refused) {
            told.push_back(QStringLiteral("%1行目: ").arg(preview.lines[r.lineIndex].line.line) +
                           r.messages);
        }
        ctx_.prompts.inform(told.join(u'\n') +
                            QStringLiteral("\n\nこの行を直すか、チェックを外してください。"));
        return;
    }
    // A line with a fee counts once, however many rows its voucher has: 5 plain lines and 2 with a
    // fee make 7, the number the undo step shows.
    const size_t written = entries.entries.size() + entries.vouchers.size();
    if (written == 0) {
        ctx_.prompts.inform(QStringLiteral("取り込む行がありません。"));
        return;
    }
    VoucherRegistry& vouchers = ctx_.vouchers.registry;
    std::vector<int> ids;
    for (JournalEntry& e : entries.entries) {
        // Each line is an entry of its own, numbered as the entry panel numbers one.
        e.voucher = vouchers.addRow(vouchers.takeNumber());
        ids.push_back(e.voucher);
    }
    JournalModel& list = main_.journalModel();
    if (!entries.entries.empty()) {
        // The journal list shows this same data, so the insertion runs inside ResetWith; if the
        // rows changed without the model knowing, its views would go on with outdated ones.
        list.ResetWith([&] { InsertImportedEntries(ctx_.book, entries.entries); });
    }
    // Lines with a fee inside go in as the 振替伝票 window posts a voucher.
    JournalEdits edits;
    // PostVoucher changes the journal through these two callbacks, so its rows also pass through
    // the list's model. They hold list by reference and are used only within this function.
    edits.remove = [&list](qsizetype first, qsizetype count) { list.RemoveRows(first, count); };
    edits.insert = [&list](qsizetype index, const std::vector<JournalEntry>& rows) {
        list.InsertRowsAt(index, rows);
    };
    for (const ImportEntries::Split& split : entries.vouchers) {
        const VoucherPosting posted =
            PostVoucher(ctx_.book, vouchers, 0, split.voucher, split.check, edits);
        // The id is known only from the result of posting; it is needed to mark the voucher's rows
        // and to include them in the undo step.
        if (posted.rowCount > 0) {
            MarkImportedVoucher(ctx_.book, posted.id, preview.lines[split.lineIndex]);
            ids.push_back(posted.id);
        }
    }
    ctx_.state.markChanged();
    // One step of 元に戻す takes the whole import back: each line by its
    // voucher as the book holds it once everything is in.
    UndoStep step;
    step.what = QStringLiteral("明細の取込 %1件").arg(written);
    // ids holds the plain entries first and then the vouchers with a fee. An id left out of it
    // would stay in the book when the import is undone.
    step.after = CaptureVouchers(ctx_.book, vouchers, ids);
    ctx_.undo.push(std::move(step));
    // Looked up after everything is in, since later insertions can move earlier rows. The index
    // counts from 0 and the selection from 1, so index 41 selects row 42.
    const std::vector<qsizetype> first = RowsOfVoucher(ctx_.book.journal, ids.front());
    if (!first.empty()) {
        main_.SelectJournalRow(int(first.front()) + 1);
    }
    accept();
}

// Asks for the file before the window is made, so cancelling the file choice leaves nothing to
// clean up. When Load fails it has already told the reason. The window lives on the stack, and its
// unsaved profiles end with it.
void OpenImportWindow(MainWindowLink& main) {
    AppContext& ctx = main.context();
    Prompts::FileRequest request;
    request.filter = QStringLiteral(
        "明細ファイル(*.csv;*.tsv;*.txt)|*.csv;*.tsv;*.txt|すべてのファイル(*.*)|*.*");
    request.title = QStringLiteral("取り込む明細ファイル");
    const std::optional<QString> path = ctx.prompts.openFile(request);
    if (!path) {
        return;
    }
    Form17 window(main, &main.OwnerWidget());
    if (!window.Load(*path)) {
        return;
    }
    ctx.prompts.exec(window);
}
