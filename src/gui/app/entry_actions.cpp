// The journal-entry panel's add action and the balance inquiry of Form1.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include "accounts/tax_accounts.h"
#include "book/amount_text.h"
#include "book/date_text.h"
#include "book/typed_input.h"
#include "gui/app/main_window.h"
#include "gui/journal/insert_entry.h"
#include "gui/journal/undo_recording.h"
#include "gui/widgets/account_code_completion.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/tax_category_box.h"
#include "journal/entry_check.h"
#include "ledger/period_balances.h"
#include "ledger/tax_exclusive_entry.h"

void Form1::OnAddEntry() {
    CommitPendingComposition();
    // What the fields were read as is what goes to the check: a shorthand
    // date written out, codes as their accounts, and two amounts of one value
    // ("1000" against "1,000") in one form.
    RewriteTypedDate();
    for (QComboBox* box : {Combo1, Combo2}) {
        TakeAccountByCode(box, ctx_.book.accounts);
    }
    const std::optional<Currency> debit = ParseTypedAmount(Text2->text());
    const std::optional<Currency> credit = ParseTypedAmount(Text3->text());
    if (debit && credit && *debit == *credit && Text2->text() != Text3->text()) {
        Text2->setText(ReformatAmount(HalfWidthNumberText(Text2->text())));
        Text3->setText(ReformatAmount(HalfWidthNumberText(Text3->text())));
    }
    const EntryTexts texts = EnteredTexts();
    const EntryCheck check = ValidateEntry(ctx_.book, texts);
    int placed = check.ok ? AddSplitEntry(texts) : 0;
    if (placed < 0) {
        return;
    }
    if (placed == 0) {
        if (!InsertEntry(ctx_, *journalModel_, 0, texts, check, &placed, Combo4->mark(),
                         Check1->isChecked())) {
            return;
        }
        RecordEntryStep(ctx_, QStringLiteral("追加"), {}, ctx_.book.journal.voucher(placed - 1),
                        placed);
    }
    RefreshUndoActions();
    const OptionFlags& o = ctx_.options;
    if (!o.on(OptionFlags::KeepDate)) {
        Text1->clear();
    }
    if (!o.on(OptionFlags::KeepDebitAccount)) {
        Combo1->setEditText(QString());
    }
    if (!o.on(OptionFlags::KeepDebitAmount)) {
        Text2->clear();
    }
    if (!o.on(OptionFlags::KeepCreditAccount)) {
        Combo2->setEditText(QString());
    }
    if (!o.on(OptionFlags::KeepCreditAmount)) {
        Text3->clear();
    }
    if (!o.on(OptionFlags::KeepDescription)) {
        Text4->clear();
    }
    creditTyped_ = !Text3->text().isEmpty() && Text3->text() != Text2->text();
    // The next entry's 税区分 is its accounts' until chosen.
    Combo4->setMark(kNoTaxMark);
    Combo4->followAccounts(Combo1->currentText(), Combo2->currentText());
    // The next entry is the business's own until marked.
    Check1->setChecked(false);
    Text1->setFocus();
    Text1->selectAll();
}

int Form1::AddSplitEntry(const EntryTexts& texts) {
    if (ctx_.tax.accounting != TaxAccounting::Exclusive) {
        return 0;
    }
    const AccountTaxDefaults defaults = RecordedAccountTaxDefaults(ctx_.book, ctx_.tax, nullptr);
    TaxRowClass taxed =
        EntryAccountsTaxDefault(ctx_.book, defaults, texts.debitAccount, texts.creditAccount);
    if (const std::optional<TaxCategoryId> own = TaxCategoryOfMark(Combo4->mark())) {
        taxed.category = *own;
    }
    std::optional<ExclusiveTaxEntry> split =
        SplitForExclusiveTax(texts, taxed, Combo4->mark(), ctx_.tax.rounding);
    if (!split) {
        return 0;
    }
    // The net and the tax are one adjustment when the entry is marked.
    split->voucher.closing = Check1->isChecked();
    const std::vector<Account> missing = MissingHoldingAccounts(ctx_.book, *split);
    if (!missing.empty()) {
        AddAccountsInCodeOrder(ctx_.book, missing);
        QStringList names;
        for (const Account& a : ctx_.book.accounts) {
            if (!a.isPlaceholder()) {
                names.push_back(a.name);
            }
        }
        SetAccountBoxNames(names);
        Combo1->setEditText(texts.debitAccount);
        Combo2->setEditText(texts.creditAccount);
        ctx_.prompts.inform(
            QStringLiteral("税抜経理の消費税の勘定科目「%1」（%2、コード %3）を追加しました。")
                .arg(missing.front().name, missing.front().class2, missing.front().code));
    }
    JournalEdits edits;
    edits.remove = [this](qsizetype first, qsizetype count) {
        journalModel_->RemoveRows(first, count);
    };
    edits.insert = [this](qsizetype index, const std::vector<JournalEntry>& entries) {
        journalModel_->InsertRowsAt(index, entries);
    };
    QString refusal;
    const VoucherPosting posting =
        PostExclusiveTaxEntry(ctx_.book, ctx_.vouchers.registry, *split, edits, &refusal);
    ctx_.state.markChanged();
    if (posting.rowCount == 0) {
        ctx_.prompts.inform(refusal);
        return -1;
    }
    RecordEntryStep(ctx_, QStringLiteral("追加"), {}, posting.id);
    return int(posting.firstRow) + 1;
}

void Form1::OnBalanceInquiry() {
    CommitPendingComposition();
    const std::optional<QDate> date = ParseDateText(Text5->text());
    if (!date) {
        ctx_.prompts.inform(QStringLiteral("正しい日付を入力してください。"));
        Text5->setFocus();
        return;
    }
    const QString wanted = Combo3->currentText();
    // The placeholder of a book without accounts is no account to ask for.
    const qsizetype account = wanted.isEmpty() ? -1 : ctx_.book.findAccount(wanted);
    if (account >= 0) {
        // Only this account's balance: another account's figures cannot stop it.
        PeriodBalanceRow row;
        LedgerError error;
        if (!ComputeAccountBalance(ctx_.book, account, OpenStartDate(), *date, &row, &error)) {
            // A journal row the computation cannot read: say which, show no figure.
            ctx_.prompts.inform(error.message(), Prompts::Icon::Error);
            return;
        }
        Label12->setText(row.name);
        Label11->setText(Text5->text());
        Label9->setText(FormatAmount(row.balance));
        return;
    }
    ctx_.prompts.inform(QStringLiteral("指定勘定科目が見つかりませんでした。"));
}
