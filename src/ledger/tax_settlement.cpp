#include "ledger/tax_settlement.h"

#include "accounts/tax_categories.h"

namespace {

void Debit(std::vector<TaxSettlementLine>* lines, const QString& account, Currency amount) {
    if (amount < Currency()) {
        lines->push_back({account, Currency(), -amount});
    } else if (!amount.isZero()) {
        lines->push_back({account, amount, Currency()});
    }
}

void Credit(std::vector<TaxSettlementLine>* lines, const QString& account, Currency amount) {
    Debit(lines, account, -amount);
}

}  // namespace

Currency TaxForTheYear(const TaxReturnFigures& f) {
    return f.netTax + f.localTax - (f.refundable + f.localRefund);
}

std::vector<TaxSettlementLine> TaxSettlementLines(TaxAccounting accounting,
                                                  const TaxReturnFigures& figures,
                                                  Currency provisionalReceived,
                                                  Currency provisionalPaid) {
    const Currency tax = TaxForTheYear(figures);
    std::vector<TaxSettlementLine> lines;
    if (accounting == TaxAccounting::Inclusive) {
        if (tax > Currency()) {
            Debit(&lines, u"租税公課"_qs, tax);
            Credit(&lines, AccruedConsumptionTaxAccount(), tax);
        } else if (tax < Currency()) {
            Debit(&lines, AccruedRefundTaxAccount(), -tax);
            Credit(&lines, u"雑収入"_qs, -tax);
        }
        return lines;
    }
    Debit(&lines, ProvisionalReceivedTaxAccount(), provisionalReceived);
    Credit(&lines, ProvisionalPaidTaxAccount(), provisionalPaid);
    if (tax > Currency()) {
        Credit(&lines, AccruedConsumptionTaxAccount(), tax);
    } else {
        Debit(&lines, AccruedRefundTaxAccount(), -tax);
    }
    // What the provisional accounts hold beyond the tax due is a gain; short of it, a loss.
    const Currency rest = provisionalReceived - provisionalPaid - tax;
    if (rest > Currency()) {
        Credit(&lines, u"雑収入"_qs, rest);
    } else {
        Debit(&lines, u"雑損失"_qs, -rest);
    }
    return lines;
}
