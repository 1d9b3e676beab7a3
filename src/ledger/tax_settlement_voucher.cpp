#include "ledger/tax_settlement_voucher.h"

#include "accounts/tax_categories.h"
#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/find_account.h"
#include "ledger/period_balances.h"
#include "ledger/tax_return_period.h"
#include "ledger/tax_summary.h"

namespace {

// An account's balance over the year in its own direction; 0 for an account
// the book does not have.
bool BalanceOf(const Book& book, const QString& name, const QDate& start, const QDate& end,
               Currency* balance, QString* failure) {
    const std::int16_t index = FindAccount(book, name);
    *balance = Currency();
    if (index < 0) {
        return true;
    }
    PeriodBalanceRow row;
    LedgerError error;
    if (!ComputeAccountBalance(book, index, start, end, &row, &error)) {
        *failure = error.message();
        return false;
    }
    *balance = row.balance;
    return true;
}

QString AmountText(Currency amount) {
    return amount.raw() % Currency::kScale == 0 ? FormatAmount(amount) : FormatPlainDecimal(amount);
}

}  // namespace

QString TaxSettlementDescription() {
    return QStringLiteral("消費税等の確定");
}

TaxSettlementOffer OfferTaxSettlement(const Book& book, const TaxReportInputs& inputs,
                                      TaxAccounting accounting) {
    TaxSettlementOffer offer;
    if (!inputs.refusal.isEmpty()) {
        offer.refusal = inputs.refusal;
        return offer;
    }
    std::tie(offer.start, offer.end) = LastEntryFiscalYear(book);
    TaxTotals totals;
    if (!CollectTaxTotals(book, offer.start, offer.end, TaxInputsClassifier(book, inputs), &totals,
                          &offer.refusal) ||
        !ComputeTaxReturn(totals, inputs.settings, &offer.figures, &offer.refusal)) {
        return offer;
    }
    Currency received, paid;
    if (accounting == TaxAccounting::Exclusive &&
        (!BalanceOf(book, ProvisionalReceivedTaxAccount(), offer.start, offer.end, &received,
                    &offer.refusal) ||
         !BalanceOf(book, ProvisionalPaidTaxAccount(), offer.start, offer.end, &paid,
                    &offer.refusal))) {
        return offer;
    }
    const std::vector<TaxSettlementLine> lines =
        TaxSettlementLines(accounting, offer.figures, received, paid);
    // The i-th debit beside the i-th credit: 租税公課 / 未払消費税等 on one line.
    std::vector<const TaxSettlementLine*> debits, credits;
    for (const TaxSettlementLine& line : lines) {
        (line.debit.isZero() ? credits : debits).push_back(&line);
        if (FindAccount(book, line.account) < 0 && !offer.missingAccounts.contains(line.account)) {
            offer.missingAccounts.append(line.account);
        }
    }
    const int endKey = offer.end.year() * 10000 + offer.end.month() * 100 + offer.end.day();
    for (qsizetype i = 0; i < qsizetype(book.journal.size()); ++i) {
        if (book.journal.dateKey(i) == endKey &&
            book.journal.description(i) == TaxSettlementDescription()) {
            ++offer.alreadyBooked;
        }
    }
    offer.voucher.date = FormatDate(offer.end);
    for (size_t i = 0; i < std::max(debits.size(), credits.size()); ++i) {
        VoucherLine v;
        if (i < debits.size()) {
            v.debitAccount = debits[i]->account;
            v.debitAmount = AmountText(debits[i]->debit);
        }
        if (i < credits.size()) {
            v.creditAccount = credits[i]->account;
            v.creditAmount = AmountText(credits[i]->credit);
        }
        v.description = TaxSettlementDescription();
        offer.voucher.lines.push_back(v);
    }
    offer.ok = true;
    return offer;
}
