#include "ledger/tax_split.h"

std::optional<TaxSplit> SplitTaxIncluded(Currency gross, TaxCategoryId category, int dateKey,
                                         TaxRounding rounding) {
    const TaxCategory& c = TaxCategoryOf(category);
    if (c.rate == TaxRate::None) {
        return std::nullopt;
    }
    const TaxLawRow* rate = TaxLawAt(TaxProvision::Rate, TaxLawKind(c.rate), dateKey);
    if (!rate) {
        return std::nullopt;
    }
    TaxFraction part =
        rate->value / TaxFraction{rate->value.den + rate->value.num, rate->value.den};
    if (c.kind == TaxKind::TaxableNoInvoice) {
        const TaxLawRow* share = TaxLawAt(TaxProvision::NoInvoiceShare, 0, dateKey);
        if (!share) {
            return std::nullopt;
        }
        part = part * share->value;
    }
    const Currency tax = RoundTaxAmount(TaxInt128(gross.raw()) * part.num, part.den, 1, rounding);
    return TaxSplit{gross - tax, tax};
}
