#include "ledger/tax_exclusive_entry.h"

#include <QSet>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/tax_split.h"

std::optional<ExclusiveTaxEntry> SplitForExclusiveTax(const EntryTexts& texts,
                                                      const TaxRowClass& taxed,
                                                      std::uint8_t ownMark, TaxRounding rounding) {
    const QString holding = TaxHoldingAccount(taxed.category);
    const std::optional<Currency> gross = ParseAmount(texts.debitAmount);
    const int dateKey = DateTextKey(texts.date);
    if (holding.isEmpty() || !gross || *gross <= Currency() || dateKey == 0) {
        return std::nullopt;
    }
    const std::optional<TaxSplit> split =
        SplitTaxIncluded(*gross, taxed.category, dateKey, rounding);
    if (!split || split->tax <= Currency() || split->net <= Currency()) {
        return std::nullopt;
    }
    ExclusiveTaxEntry out;
    out.tax = split->tax;
    out.holdingAccount = holding;
    out.voucher.date = texts.date;
    const QString grossText = VoucherAmountText(*gross);
    const QString net = VoucherAmountText(split->net);
    const QString tax = VoucherAmountText(split->tax);
    if (taxed.side == EntrySide::Debit) {
        out.voucher.lines = {
            {texts.debitAccount, net, texts.creditAccount, grossText, texts.description},
            {holding, tax, QString(), QString(), texts.description}};
    } else {
        out.voucher.lines = {
            {texts.debitAccount, grossText, texts.creditAccount, net, texts.description},
            {QString(), QString(), holding, tax, texts.description}};
    }
    // The net row keeps the entry's category; the tax row is 対象外 by its accounts.
    out.rowMarks = {ownMark, kNoTaxMark};
    return out;
}

std::vector<Account> MissingHoldingAccounts(const Book& book, const ExclusiveTaxEntry& entry) {
    if (entry.holdingAccount.isEmpty() || book.findAccount(entry.holdingAccount) >= 0) {
        return {};
    }
    const bool paid = entry.holdingAccount == ProvisionalPaidTaxAccount();
    QSet<QString> codes;
    for (const Account& a : book.accounts) {
        codes.insert(a.code);
    }
    // The standard chart's code, else the next one free.
    int code = paid ? 1470 : 2190;
    while (codes.contains(QString::number(code)) && code < 9999) {
        ++code;
    }
    return {Account{entry.holdingAccount, paid ? u"資産"_qs : u"負債"_qs,
                    paid ? u"流動資産"_qs : u"流動負債"_qs, QString(), QString::number(code),
                    Currency()}};
}

void AddAccountsByCode(Book& book, const std::vector<Account>& accounts) {
    if (accounts.empty()) {
        return;
    }
    if (book.accounts.size() == 1 && book.accounts.front().isPlaceholder()) {
        book.accounts.clear();
    }
    for (const Account& account : accounts) {
        auto at = book.accounts.begin();
        while (at != book.accounts.end() && !(account.code < at->code)) {
            ++at;
        }
        book.accounts.insert(at, account);
    }
}

VoucherPosting PostExclusiveTaxEntry(Book& book, VoucherRegistry& registry,
                                     const ExclusiveTaxEntry& entry, const JournalEdits& edits,
                                     QString* refusal) {
    const VoucherCheck check = ValidateVoucher(book, entry.voucher);
    if (!check.ok) {
        if (refusal != nullptr) {
            *refusal = check.messages;
        }
        return {};
    }
    // The rows go in carrying their categories, so whatever follows the
    // journal sees them classed from the start.
    JournalEdits marked = edits;
    marked.insert = [&edits, &entry](qsizetype index, const std::vector<JournalEntry>& entries) {
        std::vector<JournalEntry> rows = entries;
        for (size_t i = 0; i < rows.size() && i < entry.rowMarks.size(); ++i) {
            rows[i].taxCategory = entry.rowMarks[i];
        }
        edits.insert(index, rows);
    };
    return PostVoucher(book, registry, 0, entry.voucher, check, marked);
}

bool IsSplitTaxRow(const Journal& journal, qsizetype netRow, const TaxRowClass& net,
                   qsizetype taxRow) {
    if (taxRow < 0 || size_t(taxRow) >= journal.size() || !TaxCategoryIsSplit(net.category) ||
        journal.dateKey(taxRow) != journal.dateKey(netRow) ||
        journal.voucher(taxRow) != journal.voucher(netRow)) {
        return false;
    }
    const std::optional<std::uint32_t> holding = journal.accountId(TaxHoldingAccount(net.category));
    if (!holding) {
        return false;
    }
    if (net.side == EntrySide::Debit) {
        return journal.debitAccountId(taxRow) == *holding &&
               journal.creditAccountId(taxRow) == journal.creditAccountId(netRow) &&
               journal.debitValue(taxRow).has_value();
    }
    return journal.creditAccountId(taxRow) == *holding &&
           journal.debitAccountId(taxRow) == journal.debitAccountId(netRow) &&
           journal.creditValue(taxRow).has_value();
}
