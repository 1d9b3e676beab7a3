#include "ledger/tax_exclusive_entry.h"

#include "accounts/tax_accounts.h"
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
    if (entry.holdingAccount.isEmpty()) {
        return {};
    }
    return MissingTaxAccounts(book, {entry.holdingAccount});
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
