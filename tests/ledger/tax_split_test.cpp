#include "ledger/tax_split.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"

namespace {

using Id = TaxCategoryId;

TEST(TaxSplit, PerLineWithItsRounding) {
    struct Case {
        const char* gross;
        Id category;
        int day;
        TaxRounding rounding;
        const char* net;
        const char* tax;
    } cases[] = {
        {"1,100", Id::Sales10, 20240401, TaxRounding::Truncate, "1,000", "100"},
        // 1,099 × 10/110 = 99.9
        {"1,099", Id::Purchase10, 20240401, TaxRounding::Truncate, "1,000", "99"},
        {"1,099", Id::Purchase10, 20240401, TaxRounding::HalfUp, "999", "100"},
        {"1,099", Id::Purchase10, 20240401, TaxRounding::Up, "999", "100"},
        // 1,105 × 10/110 = 100.45; 1,106 × 10/110 = 100.55
        {"1,105", Id::Sales10, 20240401, TaxRounding::HalfUp, "1,005", "100"},
        {"1,106", Id::Sales10, 20240401, TaxRounding::HalfUp, "1,005", "101"},
        {"1,106", Id::Sales10, 20240401, TaxRounding::Truncate, "1,006", "100"},
        // 1,000 × 8/108 = 74.07
        {"1,000", Id::Purchase8, 20240401, TaxRounding::Truncate, "926", "74"},
        {"1,000", Id::Purchase8, 20240401, TaxRounding::HalfUp, "926", "74"},
        {"1,000", Id::Purchase8, 20240401, TaxRounding::Up, "925", "75"},
        {"1,080", Id::SalesReturn8, 20240401, TaxRounding::Truncate, "1,000", "80"},
        // A negative line rounds as its positive.
        {"-1,099", Id::Purchase10, 20240401, TaxRounding::Truncate, "-1,000", "-99"},
        // Without a qualified invoice only the deductible share: 11,000 × 10/110 × 80 % = 800,
        // then 70 %; 1,099 × 10/110 × 80 % = 79.9.
        {"11,000", Id::PurchaseNoInvoice10, 20240501, TaxRounding::Truncate, "10,200", "800"},
        {"11,000", Id::PurchaseNoInvoice10, 20270110, TaxRounding::Truncate, "10,300", "700"},
        {"1,099", Id::PurchaseNoInvoice10, 20240501, TaxRounding::Truncate, "1,020", "79"},
        {"1,099", Id::PurchaseNoInvoice10, 20240501, TaxRounding::Up, "1,019", "80"},
        {"1,099", Id::PurchaseNoInvoice10, 20311001, TaxRounding::Up, "1,099", "0"},
    };
    for (const Case& c : cases) {
        const auto split = SplitTaxIncluded(*ParseAmount(QString::fromUtf8(c.gross)), c.category,
                                            c.day, c.rounding);
        const std::string what =
            std::string(c.gross) + " " + TaxCategoryName(c.category).toStdString();
        ASSERT_TRUE(split.has_value()) << what;
        EXPECT_EQ(FormatAmount(split->net).toStdString(), c.net) << what;
        EXPECT_EQ(FormatAmount(split->tax).toStdString(), c.tax) << what;
    }
    // Nothing to split: no rate, or a day the table has no rate for.
    EXPECT_FALSE(SplitTaxIncluded(*Currency::FromUnits(1000), Id::ExportSales, 20240401));
    EXPECT_FALSE(SplitTaxIncluded(*Currency::FromUnits(1000), Id::OutOfScope, 20240401));
    EXPECT_FALSE(SplitTaxIncluded(*Currency::FromUnits(1000), Id::Sales10, 20190930));
}

}  // namespace
