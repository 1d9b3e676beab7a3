#include "ledger/tax_law.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TaxFraction At(TaxProvision p, int kind, int key) {
    const TaxLawRow* row = TaxLawAt(p, kind, key);
    return row ? row->value : TaxFraction{-1, 1};
}

TEST(TaxLaw, RatesAndShares) {
    const int standard = TaxLawKind(TaxRate::Standard);
    const int reduced = TaxLawKind(TaxRate::Reduced);
    EXPECT_EQ(At(TaxProvision::Rate, standard, 20240401), (TaxFraction{10, 100}));
    EXPECT_EQ(At(TaxProvision::Rate, reduced, 20240401), (TaxFraction{8, 100}));
    EXPECT_EQ(At(TaxProvision::NationalRate, standard, 20240401), (TaxFraction{78, 1000}));
    EXPECT_EQ(At(TaxProvision::NationalRate, reduced, 20240401), (TaxFraction{624, 10000}));
    EXPECT_EQ(At(TaxProvision::LocalOfNational, 0, 20240401), (TaxFraction{22, 78}));
    // Before the rates of 10 % and 8 % the table knows nothing.
    EXPECT_EQ(TaxLawAt(TaxProvision::Rate, standard, 20190930), nullptr);

    const std::pair<int, int> shares[] = {
        {20230930, 100}, {20231001, 80}, {20260930, 80}, {20261001, 70}, {20280930, 70},
        {20281001, 50},  {20300930, 50}, {20301001, 30}, {20310930, 30}, {20311001, 0},
    };
    for (const auto& [key, percent] : shares) {
        EXPECT_EQ(At(TaxProvision::NoInvoiceShare, 0, key), (TaxFraction{percent, 100})) << key;
    }
    const int deemed[] = {90, 80, 70, 60, 50, 40};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(At(TaxProvision::DeemedPurchaseRate, k, 20240401),
                  (TaxFraction{deemed[k - 1], 100}));
    }
    EXPECT_EQ(TaxLawAt(TaxProvision::TwoTenthsRule, 0, 20230930), nullptr);
    EXPECT_EQ(At(TaxProvision::TwoTenthsRule, 0, 20260930), (TaxFraction{20, 100}));
    EXPECT_EQ(TaxLawAt(TaxProvision::TwoTenthsRule, 0, 20261001), nullptr);
    EXPECT_EQ(TaxLawAt(TaxProvision::ThreeTenthsRule, 0, 20261231), nullptr);
    EXPECT_EQ(At(TaxProvision::ThreeTenthsRule, 0, 20270101), (TaxFraction{30, 100}));
    EXPECT_EQ(At(TaxProvision::ThreeTenthsRule, 0, 20281231), (TaxFraction{30, 100}));
    EXPECT_EQ(TaxLawAt(TaxProvision::ThreeTenthsRule, 0, 20290101), nullptr);

    EXPECT_EQ(TaxLawThroughout(TaxProvision::NoInvoiceShare, 0, 20260401, 20260930),
              (TaxFraction{80, 100}));
    EXPECT_EQ(TaxLawThroughout(TaxProvision::NoInvoiceShare, 0, 20260401, 20261001), std::nullopt);
}

// No day has two rows of one provision: a lookup could otherwise answer either.
TEST(TaxLaw, RowsOfAProvisionNeverOverlap) {
    std::map<std::pair<int, int>, std::vector<const TaxLawRow*>> groups;
    for (const TaxLawRow& row : TaxLawTable()) {
        EXPECT_LE(row.fromKey, row.toKey);
        EXPECT_GT(row.value.den, 0);
        groups[{int(row.provision), row.kind}].push_back(&row);
    }
    for (const auto& [key, rows] : groups) {
        for (size_t i = 1; i < rows.size(); ++i) {
            EXPECT_LT(rows[i - 1]->toKey, rows[i]->fromKey)
                << "provision " << key.first << " kind " << key.second;
        }
    }
}

Currency Yen(std::int64_t raw10000) {
    return Currency::FromRaw(raw10000);
}

TEST(TaxLaw, RoundingToUnits) {
    struct Case {
        std::int64_t raw;  // 1/10,000 yen
        std::int64_t den;
        std::int64_t unit;
        TaxRounding rounding;
        std::int64_t expectedYen;
    } cases[] = {
        {1234567'8900, 1, 1000, TaxRounding::Truncate, 1234000},
        {1234567'8900, 1, 100, TaxRounding::Truncate, 1234500},
        {1234567'8900, 1, 1, TaxRounding::Truncate, 1234567},
        {1234567'8900, 1, 1, TaxRounding::HalfUp, 1234568},
        {1234567'4999, 1, 1, TaxRounding::HalfUp, 1234567},
        {1234567'5000, 1, 1, TaxRounding::HalfUp, 1234568},
        {1234567'0001, 1, 1, TaxRounding::Up, 1234568},
        {1234567'0000, 1, 1, TaxRounding::Up, 1234567},
        {-1234567'8900, 1, 1, TaxRounding::Truncate, -1234567},  // the magnitude, as its positive
        {-1234567'8900, 1, 1, TaxRounding::Up, -1234568},
        {1099'0000 * 10, 110, 1, TaxRounding::Truncate, 99},  // 1,099 × 10/110 = 99.9
        {1099'0000 * 10, 110, 1, TaxRounding::HalfUp, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTaxAmount(c.raw, c.den, c.unit, c.rounding),
                  Yen(c.expectedYen * Currency::kScale))
            << c.raw << "/" << c.den;
    }
    EXPECT_THROW(RoundTaxAmount(TaxInt128(INT64_MAX) * 4, 1, 1), CurrencyOverflow);
    EXPECT_EQ((TaxFraction{78, 1000} / TaxFraction{110, 100}), (TaxFraction{39, 550}));
    EXPECT_EQ(JapaneseDateText(20231001), u"2023年10月1日"_qs);
}

}  // namespace
