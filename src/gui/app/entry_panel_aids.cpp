// The entry panel's aids to quick entry on Form1: shorthand dates, account
// codes, the credit amount following the debit, the 摘要 dictionary, Enter
// from field to field, and 複写.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "book/typed_input.h"
#include "gui/accounts/account_list_window.h"
#include "gui/app/main_window.h"
#include "gui/journal/entry_copy.h"
#include "gui/journal/template_window.h"
#include "gui/widgets/account_code_completion.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/description_completer.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/tax_category_box.h"
#include "ledger/entry_date_completion.h"

namespace {
// At most this many past entries are offered under 適用.
constexpr size_t kSuggestions = 10;
}  // namespace

void Form1::SetUpFastEntry() {
    // Reading order, whatever order the fields were made in.
    QWidget* order[] = {Text1, Combo1, Text2, Combo2, Text3, Text4, Combo4, Check1, Command5};
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        setTabOrder(order[i], order[i + 1]);
    }

    // The credit amount is the debit amount until the user types another.
    connect(Text2, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!creditTyped_) {
            Text3->setText(text);
        }
    });
    connect(Text3, &QLineEdit::textEdited, this, [this](const QString& text) {
        creditTyped_ = !text.isEmpty() && text != Text2->text();
    });

    // Leaving a field shows what it was read as: a shorthand date written
    // out, a code replaced by its account's name.
    focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        if (old == nullptr) {
            return;
        }
        if (old == Text1) {
            RewriteTypedDate();
        }
        for (QComboBox* box : {Combo1, Combo2}) {
            if (old == box || old == box->lineEdit()) {
                TakeAccountByCode(box, ctx_.book.accounts);
            }
        }
    });

    DescriptionSuggestions = new DescriptionCompleter(Text4);
    DescriptionSuggestions->find = [this](const QString& typed) {
        return DescriptionSuggestionLines(typed);
    };
    DescriptionSuggestions->take = [this](int row) { TakeDescriptionSuggestion(row); };

    // The dictionary follows the journal: new and corrected rows are its
    // newest knowledge; another book is read afresh when next needed.
    connect(journalModel_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) {
                if (!dictionaryBuilt_) {
                    return;
                }
                for (int r = first; r <= last; ++r) {
                    dictionary_.add(ctx_.book.journal[size_t(r)]);
                }
            });
    connect(journalModel_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (!dictionaryBuilt_) {
                    return;
                }
                for (int r = from.row(); r <= to.row(); ++r) {
                    if (size_t(r) < ctx_.book.journal.size()) {
                        dictionary_.add(ctx_.book.journal[size_t(r)]);
                    }
                }
            });
    connect(journalModel_, &QAbstractItemModel::modelReset, this,
            [this] { dictionaryBuilt_ = false; });

    // Windows record their changes once the journal has taken them.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(journalModel_, signal, this,
                [this] { QTimer::singleShot(0, this, &Form1::RefreshUndoActions); });
    }
    connect(journalModel_, &QAbstractItemModel::dataChanged, this,
            [this] { QTimer::singleShot(0, this, &Form1::RefreshUndoActions); });
    RefreshUndoActions();
}

void Form1::RewriteTypedDate() {
    const QString text = Text1->text();
    if (text.isEmpty() || ParseDateText(text)) {
        return;  // empty, or already a date the journal reads as it stands
    }
    const std::optional<QDate> date =
        ParseTypedDate(text, EntryDateCompletion(ctx_.book, QDate::currentDate()));
    if (date) {
        Text1->setText(FormatDate(*date));
    }
}

bool Form1::EntryFieldComplete(QWidget* field) {
    if (field == Text1) {
        RewriteTypedDate();
        return ParseDateText(Text1->text()).has_value();
    }
    if (field == Combo1 || field == Combo2) {
        auto* box = static_cast<QComboBox*>(field);
        TakeAccountByCode(box, ctx_.book.accounts);
        return !box->currentText().isEmpty() && ctx_.book.findAccount(box->currentText()) >= 0;
    }
    if (field == Text2 || field == Text3) {
        return ParseTypedAmount(static_cast<QLineEdit*>(field)->text()).has_value();
    }
    if (field == Text4) {
        return !Text4->text().isEmpty();
    }
    return false;
}

void Form1::EnterInEntryField(QWidget* field) {
    for (QComboBox* box : {Combo1, Combo2}) {
        if (field == box->lineEdit()) {
            field = box;
        }
    }
    QWidget* order[] = {Text1, Combo1, Text2, Combo2, Text3, Text4};
    const auto at = std::find(std::begin(order), std::end(order), field);
    if (at != std::end(order) && EntryFieldComplete(field)) {
        for (auto next = at + 1; next != std::end(order); ++next) {
            if (!EntryFieldComplete(*next)) {
                (*next)->setFocus(Qt::TabFocusReason);
                if (auto* edit = qobject_cast<QLineEdit*>(*next)) {
                    edit->selectAll();
                }
                return;
            }
        }
    }
    // Every field after this one is filled (or this one is not): the entry as
    // it stands goes to the check, which names whatever is wrong.
    OnAddEntry();
}

QStringList Form1::DescriptionSuggestionLines(const QString& typed) {
    if (!dictionaryBuilt_) {
        // Built at the first keystroke that needs it, not when the book opens.
        dictionary_.rebuild(ctx_.book.journal);
        dictionaryBuilt_ = true;
    }
    suggestions_ = dictionary_.find(typed, kSuggestions);
    QStringList lines;
    // Templates by their name come first: typing 「家賃」 calls up 「家賃」.
    templateSuggestions_.clear();
    const QString folded = FoldForMatching(typed);
    for (size_t i = 0; i < templates_.size(); ++i) {
        if (FoldForMatching(templates_[i].name).startsWith(folded)) {
            templateSuggestions_.push_back(int(i));
            lines.push_back(QStringLiteral("定型：") + DescribeTemplate(templates_[i]));
        }
    }
    for (const DescriptionSuggestion& s : suggestions_) {
        lines.push_back(s.description + QStringLiteral("　（") + s.debitAccount +
                        QStringLiteral("／") + s.creditAccount + QStringLiteral("　") + s.amount +
                        QStringLiteral("）"));
    }
    return lines;
}

void Form1::TakeDescriptionSuggestion(int row) {
    if (row >= 0 && size_t(row) < templateSuggestions_.size()) {
        ApplyTemplate(templateSuggestions_[size_t(row)]);
        return;
    }
    row -= int(templateSuggestions_.size());
    if (row < 0 || size_t(row) >= suggestions_.size()) {
        return;
    }
    const DescriptionSuggestion s = suggestions_[size_t(row)];
    FillEntryPanel(s.debitAccount, s.amount, s.creditAccount, s.description, s.taxCategory);
    Text4->setFocus();
    Text4->end(false);
}

void Form1::FillEntryPanel(const QString& debit, const QString& amount, const QString& credit,
                           const QString& description, std::uint8_t taxCategory) {
    Combo1->setEditText(debit);
    creditTyped_ = false;
    Text2->setText(amount);
    Text3->setText(amount);
    Combo2->setEditText(credit);
    Text4->setText(description);
    // An unknown code stays with the entry it is recorded for.
    Combo4->setMark(taxCategory == kUnknownTaxMark ? kNoTaxMark : taxCategory);
    Combo4->followAccounts(debit, credit);
    Check1->setChecked(false);
}

void Form1::OnCopyEntry() {
    const int position = SelectedJournalRow();
    if (position == 0) {
        ctx_.prompts.inform(QStringLiteral("複写する仕訳を選択してください。"));
        return;
    }
    if (const std::optional<Voucher> voucher = VoucherOfRow(*this, position)) {
        OpenVoucherFilledWith(*this, *voucher);
        return;
    }
    const JournalEntry row = ctx_.book.journal[size_t(position - 1)];
    FillEntryPanel(row.debitAccount, row.debitAmount, row.creditAccount, row.description,
                   row.taxCategory);
    if (row.creditAmount != row.debitAmount) {
        Text3->setText(row.creditAmount);
        creditTyped_ = true;
    }
    // The date is the user's to give.
    Text1->setFocus();
    Text1->selectAll();
}

void Form1::RefreshUndoActions() {
    const JournalUndoStack& u = ctx_.undo;
    modosuAction->setEnabled(u.canUndo());
    modosuAction->setText(u.canUndo() ? QStringLiteral("元に戻す: ") + u.undoText()
                                      : QStringLiteral("元に戻す"));
    yarinaoshiAction->setEnabled(u.canRedo());
    yarinaoshiAction->setText(u.canRedo() ? QStringLiteral("やり直し: ") + u.redoText()
                                          : QStringLiteral("やり直し"));
}

void Form1::OnUndo() {
    StepThroughChanges(true);
}

void Form1::OnRedo() {
    StepThroughChanges(false);
}

void Form1::StepThroughChanges(bool back) {
    JournalUndoStack& u = ctx_.undo;
    if (back ? !u.canUndo() : !u.canRedo()) {
        return;
    }
    const bool accounts = back ? u.undoChangesAccounts() : u.redoChangesAccounts();
    journalModel_->ResetWith([&] {
        if (back) {
            u.undo(ctx_.book, ctx_.vouchers.registry);
        } else {
            u.redo(ctx_.book, ctx_.vouchers.registry);
        }
    });
    if (accounts) {
        // The accounts' default 税区分 go back with the table they were set with.
        const std::optional<AccountTableState>& applied = u.lastAppliedAccounts();
        if (applied && applied->taxDefaults) {
            RestoreAccountTaxStates(ctx_.tax, *applied->taxDefaults);
        }
        QStringList names;
        for (const Account& a : ctx_.book.accounts) {
            if (!a.isPlaceholder()) {
                names.push_back(a.name);
            }
        }
        SetAccountBoxNames(names);
    }
    // Undone after a save, the book has changes to save again.
    ctx_.state.markChanged();
    RefreshUndoActions();
}

void Form1::TemplatesAtPath(const QString& path) {
    if (loadingBook_) {
        loadingBook_ = false;
        TemplateReadResult read = ReadEntryTemplates(path);
        // A companion whose templates cannot be read is told by the book's
        // own checks; it keeps them until they are written anew.
        templates_ = std::move(read.templates);
        templatesPath_ = path;
        templatesPending_ = false;
        return;
    }
    if (path.isEmpty()) {
        // No file (a restored backup): what is held goes with the first save.
        templatesPending_ = templatesPending_ || !templates_.empty();
        return;
    }
    // Saved: under another name the templates go along.
    if (path != templatesPath_ || templatesPending_) {
        templatesPath_ = path;
        if (templatesPending_ || !templates_.empty()) {
            PersistTemplates();
        }
    }
}

void Form1::PersistTemplates() {
    const QString path = ctx_.state.FilePath;
    if (path.isEmpty()) {
        templatesPending_ = true;
        return;
    }
    QString message;
    if (!WriteEntryTemplates(path, templates_, &message)) {
        templatesPending_ = true;
        ctx_.prompts.inform(message, Prompts::Icon::Error);
        return;
    }
    templatesPath_ = path;
    templatesPending_ = false;
}

void Form1::OnSaveTemplate() {
    CommitPendingComposition();
    for (QComboBox* box : {Combo1, Combo2}) {
        TakeAccountByCode(box, ctx_.book.accounts);
    }
    const VoucherLine line{Combo1->currentText(), Text2->text(), Combo2->currentText(),
                           Text3->text(), Text4->text()};
    if (line.debitAccount.isEmpty() && line.creditAccount.isEmpty() && line.description.isEmpty()) {
        ctx_.prompts.inform(QStringLiteral("定型仕訳にする借方・貸方・適用を入力してください。"));
        return;
    }
    KeepAsTemplate({line}, this);
}

void Form1::KeepAsTemplate(const std::vector<VoucherLine>& lines, QWidget* parent) {
    int replaces = -1;
    const QString name = AskTemplateName(ctx_, templates_, QStringLiteral("定型仕訳として登録"),
                                         lines.empty() ? QString() : lines.front().description, -1,
                                         parent, &replaces);
    if (name.isEmpty()) {
        return;
    }
    EntryTemplate t{name, lines};
    if (replaces >= 0) {
        templates_[size_t(replaces)] = std::move(t);
    } else {
        templates_.push_back(std::move(t));
    }
    PersistTemplates();
}

void Form1::OnTemplates() {
    CommitPendingComposition();
    if (templates_.empty()) {
        ctx_.prompts.inform(QStringLiteral(
            "定型仕訳はまだありません。仕訳入力の内容を「定型仕訳として登録」で登録できます。"));
        return;
    }
    TemplateWindow window(ctx_, templates_, this);
    window.changed = [this] { PersistTemplates(); };
    ctx_.prompts.exec(window);
    if (window.chosen() >= 0) {
        ApplyTemplate(window.chosen());
    }
}

void Form1::ApplyTemplate(int index) {
    if (index < 0 || size_t(index) >= templates_.size()) {
        return;
    }
    const EntryTemplate t = templates_[size_t(index)];
    if (t.lines.size() != 1) {
        OpenVoucherFilledWith(*this, Voucher{QString(), t.lines});
        return;
    }
    const VoucherLine& l = t.lines.front();
    FillEntryPanel(l.debitAccount, l.debitAmount, l.creditAccount, l.description);
    if (l.creditAmount != l.debitAmount) {
        Text3->setText(l.creditAmount);
        creditTyped_ = !l.creditAmount.isEmpty();
    }
    // An amount left open is the next thing to type.
    QLineEdit* next = l.debitAmount.isEmpty() ? Text2 : Text1;
    next->setFocus();
    next->selectAll();
}
