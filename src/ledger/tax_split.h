#pragma once

#include <optional>

#include "accounts/tax_categories.h"
#include "book/currency.h"
#include "ledger/tax_law.h"

// 税抜経理: an amount including tax, split at 登録 into the net amount the
// line keeps and the tax its 仮受消費税 or 仮払消費税 row takes.
struct TaxSplit {
    Currency net;
    Currency tax;
};

// The split of `gross` on the line's day: tax = gross × rate / (1 + rate),
// rounded to the yen as the book is set. For a purchase without a qualified
// invoice only the share that may be deducted on that day is split off, the
// rest stays in the cost. nullopt for a category without a rate, or a day the
// law table has no rate for.
std::optional<TaxSplit> SplitTaxIncluded(Currency gross, TaxCategoryId category, int dateKey,
                                         TaxRounding rounding = TaxRounding::Truncate);
