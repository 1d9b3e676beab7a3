#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "accounts/tax_categories.h"
#include "book/currency.h"

// The consumption-tax law the computations apply, as one table of provisions
// with the days they are in effect: a change of law is a new row here, not a
// change of code. Dates are yyyymmdd numbers, both ends inclusive.

// An exact ratio of integers; tax is never worked out in floating point.
struct TaxFraction {
    std::int64_t num = 0;
    std::int64_t den = 1;
    friend bool operator==(const TaxFraction&, const TaxFraction&) = default;
};
TaxFraction operator*(TaxFraction a, TaxFraction b);  // reduced
TaxFraction operator/(TaxFraction a, TaxFraction b);  // reduced; b.num must not be 0

enum class TaxProvision : std::uint8_t {
    Rate,                // kind = TaxRate: the whole rate, national and local (10/100, 8/100)
    NationalRate,        // kind = TaxRate: the national part (7.8 %, 6.24 %)
    LocalOfNational,     // 地方消費税 = national tax × this (22/78)
    NoInvoiceShare,      // share of the tax on purchases without qualified invoices that
                         // may be deducted, by the day of the purchase
    DeemedPurchaseRate,  // kind = 1…6 (第1種…第6種): 簡易課税's みなし仕入率
    SimplifiedMajority,  // 簡易課税: share of sales that makes one or two kinds the rate for all
    TwoTenthsRule,       // 2割特例: payable share of the tax on sales; periods containing a day
    ThreeTenthsRule,     // 3割特例 (individuals only): the same
    FullDeductionRatio,    // 原則課税: least 課税売上割合 for deducting all purchase tax
    FullDeductionCeiling,  // 原則課税: most 課税売上高 (yen) for deducting all purchase tax
    BaseUnit,              // 課税標準額 is cut to this many yen
    DueUnit,               // 差引税額 and 譲渡割額 are cut to this many yen
};

struct TaxLawRow {
    TaxProvision provision;
    int kind;  // a TaxRate, a business kind 1…6, or 0
    int fromKey;
    int toKey;
    TaxFraction value;
};

// Every provision, grouped by provision and kind, each group's rows in date order.
std::span<const TaxLawRow> TaxLawTable();

// The row of `provision` and `kind` in effect on the day, or nullptr when the
// table knows none for it.
const TaxLawRow* TaxLawAt(TaxProvision provision, int kind, int dateKey);
// The value of the row in effect on every day of [fromKey, toKey]; nullopt when
// no row covers the whole range (the law changed inside it, or it reaches days
// the table does not know).
std::optional<TaxFraction> TaxLawThroughout(TaxProvision provision, int kind, int fromKey,
                                            int toKey);

// The rate class of a category as the table's kind.
inline int TaxLawKind(TaxRate rate) {
    return int(rate);
}

// "2023年10月1日": how the messages name a day of the table.
QString JapaneseDateText(int dateKey);

// How a line's tax is rounded to whole yen when 税抜経理 splits it.
enum class TaxRounding : std::uint8_t {
    Truncate,  // 切り捨て
    HalfUp,    // 四捨五入
    Up,        // 切り上げ
};

__extension__ using TaxInt128 = __int128;

// rawNumerator / denominator, where rawNumerator is in Currency's raw units
// (1/10,000 yen), as a whole multiple of `unitYen` yen, rounded as asked. A
// negative value is rounded as its magnitude is, so that a correction rounds
// exactly as the amount it corrects. Throws CurrencyOverflow beyond the range.
Currency RoundTaxAmount(TaxInt128 rawNumerator, TaxInt128 denominator, std::int64_t unitYen,
                        TaxRounding rounding = TaxRounding::Truncate);
// amount × f, cut to `unitYen` yen toward zero (the return's 切り捨て).
Currency CutTaxAmount(Currency amount, TaxFraction f, std::int64_t unitYen = 1);
