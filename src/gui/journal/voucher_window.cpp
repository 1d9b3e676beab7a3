#include "gui/journal/voucher_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "book/amount_text.h"
#include "gui/journal/undo_recording.h"
#include "gui/widgets/account_code_completion.h"
#include "gui/widgets/amount_field.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/discard_question.h"
#include "gui/widgets/entry_fields.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/suggestion_list.h"
#include "gui/widgets/tax_category_box.h"
#include "gui/widgets/up_down.h"
#include "journal/voucher_posting.h"
#include "ledger/voucher_tax_marks.h"

namespace {
// Lines a new voucher shows; more are added as the keyboard reaches the end.
constexpr int kShownLines = 6;
constexpr int kColumns = 5;

bool IsPlainEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The sum of the amounts that read as amounts; nullopt past the currency's range.
std::optional<Currency> SumOf(const std::vector<QString>& texts) {
    Currency total;
    try {
        for (const QString& t : texts) {
            if (t.trimmed().isEmpty() || !IsNumericText(t)) {
                continue;
            }
            if (const std::optional<Currency> v = ParseAmount(t)) {
                total += *v;
            } else {
                return std::nullopt;
            }
        }
    } catch (const CurrencyOverflow&) {
        return std::nullopt;
    }
    return total;
}

bool SameLines(const Voucher& a, const Voucher& b) {
    if (a.date != b.date || a.lines.size() != b.lines.size()) {
        return false;
    }
    for (size_t i = 0; i < a.lines.size(); ++i) {
        const VoucherLine& x = a.lines[i];
        const VoucherLine& y = b.lines[i];
        if (x.debitAccount != y.debitAccount || x.debitAmount != y.debitAmount ||
            x.creditAccount != y.creditAccount || x.creditAmount != y.creditAmount ||
            x.description != y.description) {
            return false;
        }
    }
    return true;
}

JournalEdits ModelEdits(JournalModel& model) {
    JournalEdits edits;
    edits.remove = [&model](qsizetype first, qsizetype count) { model.RemoveRows(first, count); };
    edits.insert = [&model](qsizetype index, const std::vector<JournalEntry>& entries) {
        model.InsertRowsAt(index, entries);
    };
    return edits;
}
}  // namespace

VoucherWindow::VoucherWindow(MainWindowLink& main, int voucher, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly),
      main_(main),
      ctx_(main.context()),
      voucher_(voucher) {
    setObjectName(QStringLiteral("VoucherWindow"));
    setWindowTitle(QStringLiteral("振替伝票"));
    for (const Account& a : ctx_.book.accounts) {
        if (!a.isPlaceholder()) {
            accountNames_.push_back(a.name);
        }
    }

    auto* head = new QHBoxLayout;
    head->addWidget(MakeLabel(this, "Label1", QStringLiteral("日付")));
    Text1 = MakeNumberField(this, "Text1", limits::kDate);
    Text1->setFixedWidth(TwipsToPixels(1400));
    UpDown1 = Make<UpDown>(this, "UpDown1");
    UpDown1->setFixedWidth(TwipsToPixels(255));
    ConnectDateStepping(UpDown1, Text1);
    head->setSpacing(0);
    head->addWidget(Text1);
    head->addWidget(UpDown1);
    head->addSpacing(8);
    head->addWidget(MakeLabel(this, "Label2", QStringLiteral("例：2004/01/10")));
    head->addStretch(1);
    Check1 = Make<QCheckBox>(this, "Check1", QStringLiteral("決算整理(&K)"));
    Check1->setToolTip(QStringLiteral("この伝票の行をすべて決算整理仕訳として登録します"));
    head->addWidget(Check1);
    head->addSpacing(16);
    head->addWidget(MakeLabel(this, "Label3", QStringLiteral("伝票番号")));
    head->addSpacing(8);
    const int number = ctx_.vouchers.registry.numberOf(voucher_);
    NumberLabel = MakeLabel(this, "NumberLabel",
                            number > 0 ? QString::number(number) : QStringLiteral("（新規）"));
    head->addWidget(NumberLabel);

    grid_ = new QWidget;
    grid_->setObjectName(QStringLiteral("Lines"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setHorizontalSpacing(4);
    gridLayout_->setVerticalSpacing(2);
    static const char16_t* const headers[kColumns + 1] = {u"借方科目", u"借方金額", u"貸方科目",
                                                          u"貸方金額", u"適用",     u"税区分"};
    gridLayout_->addWidget(MakeLabel(grid_, "LineHeader", QStringLiteral("行")), 0, 0);
    for (int c = 0; c < kColumns + 1; ++c) {
        QLabel* h = MakeLabel(grid_, "Header", QString::fromUtf16(headers[c]));
        h->setAlignment(Qt::AlignCenter);
        gridLayout_->addWidget(h, 0, c + 1);
    }
    gridLayout_->setColumnStretch(5, 1);
    // Lines stay at the top, one under another, however tall the window is.
    gridLayout_->setAlignment(Qt::AlignTop);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("LinesArea"));
    scroll_->setWidget(grid_);
    scroll_->setWidgetResizable(true);
    // A screen too narrow for every column still reaches the 税区分.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* totals = new QHBoxLayout;
    DebitTotal = MakeLabel(this, "DebitTotal", QString());
    CreditTotal = MakeLabel(this, "CreditTotal", QString());
    Difference = MakeLabel(this, "Difference", QString());
    for (QLabel* l : {DebitTotal, CreditTotal, Difference}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(TwipsToPixels(1500));
        l->setFont(DesignFont(11.25));
    }
    totals->addStretch(1);
    totals->addWidget(MakeLabel(this, "Label4", QStringLiteral("借方合計")));
    totals->addWidget(DebitTotal);
    totals->addSpacing(16);
    totals->addWidget(MakeLabel(this, "Label5", QStringLiteral("貸方合計")));
    totals->addWidget(CreditTotal);
    totals->addSpacing(16);
    totals->addWidget(MakeLabel(this, "Label6", QStringLiteral("差額")));
    totals->addWidget(Difference);

    Command1 = MakeButton(this, "Command1", QStringLiteral("登録(&T)"));
    Command2 = MakeButton(this, "Command2", QStringLiteral("削除(&D)"));
    Command2->setEnabled(voucher_ != 0);
    Command3 = MakeButton(this, "Command3", QStringLiteral("行追加(&L)"));
    Command4 = MakeButton(this, "Command4", QStringLiteral("閉じる(&C)"));
    Command5 = MakeButton(this, "Command5", QStringLiteral("定型仕訳として登録(&K)"));
    connect(Command5, &QPushButton::clicked, this, &VoucherWindow::OnKeepAsTemplate);
    connect(Command1, &QPushButton::clicked, this, &VoucherWindow::OnRegister);
    connect(Command2, &QPushButton::clicked, this, &VoucherWindow::OnDelete);
    connect(Command3, &QPushButton::clicked, this, [this] {
        AddLine();
        Cell(lineCount() - 1, 0)->setFocus();
    });
    connect(Command4, &QPushButton::clicked, this, &QDialog::reject);
    // Ctrl+Enter registers from any cell: Enter alone moves on.
    auto* registerKey = new QAction(this);
    registerKey->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    registerKey->setShortcutContext(Qt::WindowShortcut);
    addAction(registerKey);
    connect(registerKey, &QAction::triggered, this, &VoucherWindow::OnRegister);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(scroll_, 1);
    layout->addLayout(totals);
    layout->addLayout(ButtonRow({Command1, Command2, Command3, Command5, Command4}));

    Text1->installEventFilter(this);
    EnsureLines(kShownLines);
    UpdateTotals();
    // Wide enough for every column of a line, the 税区分 included.
    const int linesWidth = grid_->sizeHint().width() + 2 * scroll_->frameWidth() +
                           scroll_->verticalScrollBar()->sizeHint().width() +
                           layout->contentsMargins().left() + layout->contentsMargins().right();
    resize(std::max(TwipsToPixels(10500), linesWidth), TwipsToPixels(5400));
    Text1->setFocus();
}

QWidget* VoucherWindow::Cell(int line, int column) const {
    const LineCells& c = lines_[size_t(line)];
    switch (column) {
        case 0:
            return c.debitAccount;
        case 1:
            return c.debitAmount;
        case 2:
            return c.creditAccount;
        case 3:
            return c.creditAmount;
        default:
            return c.description;
    }
}

void VoucherWindow::AddLine() {
    const int row = lineCount() + 1;  // the grid's row 0 holds the headers
    LineCells c;
    auto account = [this](const char* name) {
        QComboBox* box = MakeAccountBox(grid_, name);
        box->addItems(accountNames_);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
        // Room for a name such as 未払消費税等 beside the arrow.
        box->setMinimumWidth(TwipsToPixels(1900));
        box->setFont(DesignFont(11.25));
        // Suggestions in a list below the box, never completed into the typed
        // text, as in the entry panel.
        QCompleter* completer = box->completer();
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setCaseSensitivity(Qt::CaseSensitive);
        completer->setFilterMode(Qt::MatchStartsWith);
        // Codes where names go, as in the entry panel: the list shows
        // "code　name" and takes either.
        SuggestCodesAndNames(box);
        SetCodeSuggestions(box, ctx_.book.accounts);
        // Leaving the cell shows the account a typed code named.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this,
                [this, box] { TakeAccountByCode(box, ctx_.book.accounts); });
        return box;
    };
    auto amount = [this](const char* name) {
        QLineEdit* field = MakeNumberField(grid_, name, limits::kAmount, true);
        ReformatOnFocusOut(field);
        field->setFixedWidth(TwipsToPixels(1500));
        field->setFont(DesignFont(11.25));
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &VoucherWindow::UpdateTotals);
        return field;
    };
    c.debitAccount = account("DebitAccount");
    c.debitAmount = amount("DebitAmount");
    c.creditAccount = account("CreditAccount");
    c.creditAmount = amount("CreditAmount");
    c.description = MakeField(grid_, "Description", limits::kDescription);
    c.description->setMinimumWidth(TwipsToPixels(2800));
    c.description->setFont(DesignFont(11.25));
    c.description->installEventFilter(this);
    // Not a cell Enter stops at: the account's default stands until chosen.
    c.taxCategory = new TaxCategoryBox(ctx_, grid_);
    c.taxCategory->setObjectName(QStringLiteral("TaxCategory"));
    c.taxCategory->setMinimumWidth(TwipsToPixels(2400));
    c.taxCategory->followAccounts(QString(), QString());
    for (QComboBox* box : {c.debitAccount, c.creditAccount}) {
        connect(box, &QComboBox::editTextChanged, this, [c] {
            c.taxCategory->followAccounts(c.debitAccount->currentText(),
                                          c.creditAccount->currentText());
        });
    }
    gridLayout_->addWidget(MakeLabel(grid_, "LineNumber", QString::number(row)), row, 0);
    gridLayout_->addWidget(c.debitAccount, row, 1);
    gridLayout_->addWidget(c.debitAmount, row, 2);
    gridLayout_->addWidget(c.creditAccount, row, 3);
    gridLayout_->addWidget(c.creditAmount, row, 4);
    gridLayout_->addWidget(c.description, row, 5);
    gridLayout_->addWidget(c.taxCategory, row, 6);
    for (QComboBox* box : {c.debitAccount, c.creditAccount}) {
        connect(box->lineEdit(), &QLineEdit::returnPressed, this,
                [this, box] { FocusNextCell(box); });
        // After the window's own handling: the suggestion list's keys come first.
        ListSuggestions(box);
    }
    // Tab goes through the cells in the order Enter does.
    QWidget* previous = lines_.empty() ? static_cast<QWidget*>(Text1) : lines_.back().taxCategory;
    for (QWidget* w :
         {static_cast<QWidget*>(c.debitAccount), static_cast<QWidget*>(c.debitAmount),
          static_cast<QWidget*>(c.creditAccount), static_cast<QWidget*>(c.creditAmount),
          static_cast<QWidget*>(c.description), static_cast<QWidget*>(c.taxCategory)}) {
        setTabOrder(previous, w);
        previous = w;
    }
    // The voucher's 決算整理 box after every line: never between the date and
    // the first cell, where the Space of an input method's conversion would tick it.
    setTabOrder(previous, Check1);
    lines_.push_back(c);
}

void VoucherWindow::EnsureLines(int count) {
    while (lineCount() < count) {
        AddLine();
    }
}

void VoucherWindow::ClearLines() {
    for (const LineCells& c : lines_) {
        c.debitAccount->setEditText(QString());
        c.debitAmount->clear();
        c.creditAccount->setEditText(QString());
        c.creditAmount->clear();
        c.description->clear();
        c.taxCategory->setMark(kNoTaxMark);
        c.taxCategory->followAccounts(QString(), QString());
    }
}

void VoucherWindow::SetLineTaxMarks(const std::vector<std::uint8_t>& marks) {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const LineCells& c = lines_[i];
        c.taxCategory->setMark(i < marks.size() && marks[i] != kUnknownTaxMark ? marks[i]
                                                                               : kNoTaxMark);
        c.taxCategory->followAccounts(c.debitAccount->currentText(),
                                      c.creditAccount->currentText());
    }
    shownMarks_ = EnteredTaxMarks();
}

std::vector<std::uint8_t> VoucherWindow::EnteredTaxMarks() const {
    std::vector<std::uint8_t> marks;
    for (const LineCells& c : lines_) {
        marks.push_back(c.taxCategory->mark());
    }
    return marks;
}

void VoucherWindow::SetVoucher(const Voucher& voucher) {
    // setText bypasses the validators: the texts are shown as they were typed.
    Text1->setText(voucher.date);
    Check1->setChecked(voucher.closing);
    ClearLines();
    EnsureLines(std::max<int>(kShownLines, int(voucher.lines.size()) + 1));
    for (size_t i = 0; i < voucher.lines.size(); ++i) {
        const VoucherLine& l = voucher.lines[i];
        const LineCells& c = lines_[i];
        c.debitAccount->setEditText(l.debitAccount);
        c.debitAmount->setText(l.debitAmount);
        c.creditAccount->setEditText(l.creditAccount);
        c.creditAmount->setText(l.creditAmount);
        c.description->setText(l.description);
        // Shown from their start, as typed names are: 未払消費税等, not 払消費税等.
        c.debitAccount->lineEdit()->setCursorPosition(0);
        c.creditAccount->lineEdit()->setCursorPosition(0);
        c.description->setCursorPosition(0);
    }
    UpdateTotals();
    shown_ = EnteredVoucher();
    shownMarks_ = EnteredTaxMarks();
}

void VoucherWindow::reject() {
    CommitPendingComposition();
    const Voucher entered = EnteredVoucher();
    const bool same = SameLines(entered, shown_) && entered.closing == shown_.closing &&
                      EnteredTaxMarks() == shownMarks_;
    if (!same && !MayDiscardEdits(ctx_.prompts)) {
        return;
    }
    QDialog::reject();
}

Voucher VoucherWindow::EnteredVoucher() const {
    Voucher v;
    v.date = Text1->text();
    v.closing = Check1->isChecked();
    for (const LineCells& c : lines_) {
        v.lines.push_back({c.debitAccount->currentText(), c.debitAmount->text(),
                           c.creditAccount->currentText(), c.creditAmount->text(),
                           c.description->text()});
    }
    // Empty lines at the end are room to type, not lines.
    while (!v.lines.empty()) {
        const VoucherLine& l = v.lines.back();
        if (!(l.debitAccount.isEmpty() && l.debitAmount.isEmpty() && l.creditAccount.isEmpty() &&
              l.creditAmount.isEmpty() && l.description.isEmpty())) {
            break;
        }
        v.lines.pop_back();
    }
    return v;
}

void VoucherWindow::UpdateTotals() {
    std::vector<QString> debits;
    std::vector<QString> credits;
    for (const LineCells& c : lines_) {
        debits.push_back(c.debitAmount->text());
        credits.push_back(c.creditAmount->text());
    }
    const std::optional<Currency> debit = SumOf(debits);
    const std::optional<Currency> credit = SumOf(credits);
    const QString tooLarge = QStringLiteral("（大きすぎます）");
    DebitTotal->setText(debit ? VoucherAmountText(*debit) : tooLarge);
    CreditTotal->setText(credit ? VoucherAmountText(*credit) : tooLarge);
    if (!debit || !credit) {
        Difference->setText(QString());
        return;
    }
    const Currency difference = *debit > *credit ? *debit - *credit : *credit - *debit;
    Difference->setText(VoucherAmountText(difference));
    // A difference is what keeps 登録 from going through: it stands out.
    Difference->setStyleSheet(difference == Currency() ? QString()
                                                       : QStringLiteral("color: #c00000;"));
}

void VoucherWindow::FocusNextCell(QWidget* cell) {
    if (auto* box = qobject_cast<QComboBox*>(cell)) {
        TakeAccountByCode(box, ctx_.book.accounts);
    }
    if (cell == Text1) {
        Cell(0, 0)->setFocus();
        return;
    }
    for (int line = 0; line < lineCount(); ++line) {
        for (int column = 0; column < kColumns; ++column) {
            if (Cell(line, column) != cell) {
                continue;
            }
            if (column + 1 < kColumns) {
                Cell(line, column + 1)->setFocus();
                return;
            }
            EnsureLines(line + 2);
            QWidget* next = Cell(line + 1, 0);
            next->setFocus();
            scroll_->ensureWidgetVisible(next);
            return;
        }
    }
}

void VoucherWindow::EnteringDescription(int line) {
    if (line <= 0) {
        return;
    }
    const LineCells& c = lines_[size_t(line)];
    const VoucherLine above{QString(), QString(), QString(), QString(),
                            lines_[size_t(line) - 1].description->text()};
    const bool begun =
        !c.debitAccount->currentText().isEmpty() || !c.debitAmount->text().isEmpty() ||
        !c.creditAccount->currentText().isEmpty() || !c.creditAmount->text().isEmpty();
    if (begun && c.description->text().isEmpty() && !above.description.isEmpty()) {
        c.description->setText(above.description);
        c.description->selectAll();
    }
}

bool VoucherWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsPlainEnter(*key)) {
            if (auto* w = qobject_cast<QWidget*>(watched)) {
                FocusNextCell(w);
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        for (int line = 0; line < lineCount(); ++line) {
            if (lines_[size_t(line)].description == watched) {
                EnteringDescription(line);
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void VoucherWindow::OnKeepAsTemplate() {
    CommitPendingComposition();
    Voucher voucher = EnteredVoucher();
    std::vector<VoucherLine> lines;
    for (VoucherLine& line : voucher.lines) {
        for (QString* account : {&line.debitAccount, &line.creditAccount}) {
            // A code is kept as the account it names.
            const QStringList named = AccountNamesWithCode(ctx_.book.accounts, *account);
            if (ctx_.book.findAccount(*account) < 0 && named.size() == 1) {
                *account = named.front();
            }
        }
        if (!line.debitAccount.isEmpty() || !line.creditAccount.isEmpty() ||
            !line.description.isEmpty()) {
            lines.push_back(std::move(line));
        }
    }
    if (lines.empty()) {
        ctx_.prompts.inform(QStringLiteral("定型仕訳にする借方・貸方・適用を入力してください。"));
        return;
    }
    main_.KeepAsTemplate(lines, this);
}

void VoucherWindow::OnRegister() {
    CommitPendingComposition();
    // A code typed and not yet left is the account it names.
    for (int line = 0; line < lineCount(); ++line) {
        for (int column : {0, 2}) {
            TakeAccountByCode(static_cast<QComboBox*>(Cell(line, column)), ctx_.book.accounts);
        }
    }
    const Voucher voucher = EnteredVoucher();
    const VoucherCheck check = ValidateVoucher(ctx_.book, voucher);
    if (!check.ok) {
        ctx_.prompts.inform(check.messages);
        return;
    }
    std::vector<VoucherState> before;
    if (voucher_ != 0) {
        before.push_back(CaptureVoucher(ctx_.book, ctx_.vouchers.registry, voucher_));
    }
    const VoucherPosting posting = PostVoucher(ctx_.book, ctx_.vouchers.registry, voucher_, voucher,
                                               check, ModelEdits(main_.journalModel()));
    if (posting.rowCount == 0) {
        return;
    }
    // The rows carry their lines' 税区分, before the step is recorded.
    main_.journalModel().SetTaxCategories(
        posting.firstRow, RowTaxMarks(SplitVoucher(voucher, check), EnteredTaxMarks()));
    ctx_.state.markChanged();
    RecordEntryStep(ctx_,
                    voucher_ != 0 ? QStringLiteral("振替伝票の訂正") : QStringLiteral("振替伝票"),
                    std::move(before), posting.id);
    main_.SelectJournalRow(int(posting.firstRow) + 1);
    if (voucher_ != 0) {
        accept();
        return;
    }
    // Ready for the next voucher of the day: the date stays, the mark does not,
    // nor a title that named what the window was opened with.
    ClearLines();
    Check1->setChecked(false);
    setWindowTitle(QStringLiteral("振替伝票"));
    UpdateTotals();
    shown_ = EnteredVoucher();
    shownMarks_ = EnteredTaxMarks();
    NumberLabel->setText(QStringLiteral("（新規）"));
    Cell(0, 0)->setFocus();
}

void VoucherWindow::OnDelete() {
    CommitPendingComposition();
    if (voucher_ == 0) {
        return;
    }
    const int number = ctx_.vouchers.registry.numberOf(voucher_);
    if (ctx_.prompts.message(
            QStringLiteral("この振替伝票（伝票番号 %1）の行をすべて削除してもよろしいでしょうか")
                .arg(number),
            Prompts::Icon::Question, Prompts::Buttons::YesNo,
            Prompts::Answer::Yes) != Prompts::Answer::Yes) {
        return;
    }
    std::vector<VoucherState> before{CaptureVoucher(ctx_.book, ctx_.vouchers.registry, voucher_)};
    if (DeleteVoucher(ctx_.book, ctx_.vouchers.registry, voucher_,
                      ModelEdits(main_.journalModel())) > 0) {
        ctx_.state.markChanged();
        RecordEntryStep(ctx_, QStringLiteral("振替伝票の削除"), std::move(before), 0);
    }
    accept();
}

void OpenNewVoucher(MainWindowLink& main) {
    VoucherWindow window(main, 0, &main.OwnerWidget());
    main.context().prompts.exec(window);
}

bool OpenVoucherOfRow(MainWindowLink& main, int position) {
    AppContext& ctx = main.context();
    if (position < 1 || size_t(position) > ctx.book.journal.size()) {
        return false;
    }
    const int id = ctx.book.journal.voucher(position - 1);
    const VoucherRegistry& registry = ctx.vouchers.registry;
    if (registry.find(id) == nullptr || registry.isUnmatched(id)) {
        return false;
    }
    VoucherWindow window(main, id, &main.OwnerWidget());
    Voucher voucher = VoucherForEditing(ctx.book, registry, id);
    // The mark is the rows': the lines kept beside the book do not hold it.
    for (qsizetype row : RowsOfVoucher(ctx.book.journal, id)) {
        voucher.closing = voucher.closing || ctx.book.journal.closing(row);
    }
    window.SetVoucher(voucher);
    // The lines' 税区分 come back from the rows: the companion keeps them by row.
    std::vector<std::uint8_t> rowMarks;
    for (qsizetype row : RowsOfVoucher(ctx.book.journal, id)) {
        rowMarks.push_back(ctx.book.journal.taxCategory(row));
    }
    const VoucherCheck check = ValidateVoucher(ctx.book, voucher);
    if (check.ok) {
        window.SetLineTaxMarks(
            LineTaxMarks(SplitVoucher(voucher, check), rowMarks, voucher.lines.size()));
    }
    ctx.prompts.exec(window);
    return true;
}
