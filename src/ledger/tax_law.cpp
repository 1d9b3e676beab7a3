#include "ledger/tax_law.h"

#include <array>
#include <numeric>

namespace {

using P = TaxProvision;
constexpr int kStandard = int(TaxRate::Standard);
constexpr int kReduced = int(TaxRate::Reduced);
constexpr int kOpenEnd = 99991231;
// The rates of 10 % and 8 %（軽減） began on 2019/10/01; the table knows no
// earlier law, so an earlier day is refused rather than taxed at today's rates.
constexpr int kRatesBegin = 20191001;

constexpr TaxLawRow kLaw[] = {
    {P::Rate, kStandard, kRatesBegin, kOpenEnd, {10, 100}},
    {P::Rate, kReduced, kRatesBegin, kOpenEnd, {8, 100}},
    {P::NationalRate, kStandard, kRatesBegin, kOpenEnd, {78, 1000}},
    {P::NationalRate, kReduced, kRatesBegin, kOpenEnd, {624, 10000}},
    {P::LocalOfNational, 0, kRatesBegin, kOpenEnd, {22, 78}},

    // Before qualified invoices began every purchase could be deducted in full;
    // after that the transition shrinks the share by the day of the purchase.
    {P::NoInvoiceShare, 0, kRatesBegin, 20230930, {100, 100}},
    {P::NoInvoiceShare, 0, 20231001, 20260930, {80, 100}},
    {P::NoInvoiceShare, 0, 20261001, 20280930, {70, 100}},
    {P::NoInvoiceShare, 0, 20281001, 20300930, {50, 100}},
    {P::NoInvoiceShare, 0, 20301001, 20310930, {30, 100}},
    {P::NoInvoiceShare, 0, 20311001, kOpenEnd, {0, 100}},

    {P::DeemedPurchaseRate, 1, kRatesBegin, kOpenEnd, {90, 100}},
    {P::DeemedPurchaseRate, 2, kRatesBegin, kOpenEnd, {80, 100}},
    {P::DeemedPurchaseRate, 3, kRatesBegin, kOpenEnd, {70, 100}},
    {P::DeemedPurchaseRate, 4, kRatesBegin, kOpenEnd, {60, 100}},
    {P::DeemedPurchaseRate, 5, kRatesBegin, kOpenEnd, {50, 100}},
    {P::DeemedPurchaseRate, 6, kRatesBegin, kOpenEnd, {40, 100}},
    {P::SimplifiedMajority, 0, kRatesBegin, kOpenEnd, {75, 100}},

    {P::TwoTenthsRule, 0, 20231001, 20260930, {20, 100}},
    {P::ThreeTenthsRule, 0, 20270101, 20281231, {30, 100}},

    {P::FullDeductionRatio, 0, kRatesBegin, kOpenEnd, {95, 100}},
    {P::FullDeductionCeiling, 0, kRatesBegin, kOpenEnd, {500000000, 1}},
    {P::BaseUnit, 0, kRatesBegin, kOpenEnd, {1000, 1}},
    {P::DueUnit, 0, kRatesBegin, kOpenEnd, {100, 1}},
};

TaxFraction Reduced(std::int64_t num, std::int64_t den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const std::int64_t g = std::gcd(num, den);
    return g > 1 ? TaxFraction{num / g, den / g} : TaxFraction{num, den};
}

std::int64_t Checked(TaxInt128 v) {
    if (v > TaxInt128(INT64_MAX) || v < TaxInt128(INT64_MIN)) {
        throw CurrencyOverflow();
    }
    return std::int64_t(v);
}

}  // namespace

TaxFraction operator*(TaxFraction a, TaxFraction b) {
    // Cross-reduce first so that the table's small fractions never overflow.
    const std::int64_t g1 = std::gcd(a.num, b.den);
    const std::int64_t g2 = std::gcd(b.num, a.den);
    const std::int64_t an = g1 ? a.num / g1 : a.num;
    const std::int64_t bd = g1 ? b.den / g1 : b.den;
    const std::int64_t bn = g2 ? b.num / g2 : b.num;
    const std::int64_t ad = g2 ? a.den / g2 : a.den;
    return Reduced(Checked(TaxInt128(an) * bn), Checked(TaxInt128(ad) * bd));
}

TaxFraction operator/(TaxFraction a, TaxFraction b) {
    return a * TaxFraction{b.den, b.num};
}

std::span<const TaxLawRow> TaxLawTable() {
    return kLaw;
}

const TaxLawRow* TaxLawAt(TaxProvision provision, int kind, int dateKey) {
    for (const TaxLawRow& row : kLaw) {
        if (row.provision == provision && row.kind == kind && row.fromKey <= dateKey &&
            dateKey <= row.toKey) {
            return &row;
        }
    }
    return nullptr;
}

std::optional<TaxFraction> TaxLawThroughout(TaxProvision provision, int kind, int fromKey,
                                            int toKey) {
    const TaxLawRow* row = TaxLawAt(provision, kind, fromKey);
    if (!row || row->toKey < toKey) {
        return std::nullopt;
    }
    return row->value;
}

QString JapaneseDateText(int dateKey) {
    return u"%1年%2月%3日"_qs.arg(dateKey / 10000).arg(dateKey / 100 % 100).arg(dateKey % 100);
}

Currency RoundTaxAmount(TaxInt128 rawNumerator, TaxInt128 denominator, std::int64_t unitYen,
                        TaxRounding rounding) {
    if (denominator < 0) {
        rawNumerator = -rawNumerator;
        denominator = -denominator;
    }
    const bool negative = rawNumerator < 0;
    const TaxInt128 magnitude = negative ? -rawNumerator : rawNumerator;
    // Units of `unitYen` yen: quotient and remainder of magnitude / (den × unit).
    const TaxInt128 step = denominator * TaxInt128(unitYen) * Currency::kScale;
    TaxInt128 units = magnitude / step;
    const TaxInt128 rest = magnitude % step;
    if (rest != 0) {
        if (rounding == TaxRounding::Up || (rounding == TaxRounding::HalfUp && rest * 2 >= step)) {
            ++units;
        }
    }
    const TaxInt128 raw = units * unitYen * Currency::kScale;
    return Currency::FromRaw(Checked(negative ? -raw : raw));
}

Currency CutTaxAmount(Currency amount, TaxFraction f, std::int64_t unitYen) {
    return RoundTaxAmount(TaxInt128(amount.raw()) * f.num, f.den, unitYen);
}
