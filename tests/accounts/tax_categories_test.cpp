#include "accounts/tax_categories.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Id = TaxCategoryId;

// The codes are what companion files hold: a change here would reclass the
// entries of every book already kept.
TEST(TaxCategories, StoredCodesAndNames) {
    const std::pair<const char*, const char*> expected[] = {
        {"S10", "課税売上10%"},
        {"S08", "課税売上8%（軽減）"},
        {"SEX", "輸出免税"},
        {"SNT", "非課税売上"},
        {"P10", "課税仕入10%"},
        {"P08", "課税仕入8%（軽減）"},
        {"PN10", "課税仕入（適格請求書なし）10%"},
        {"PN08", "課税仕入（適格請求書なし）8%（軽減）"},
        {"PNT", "非課税仕入"},
        {"OUT", "対象外"},
        {"SR10", "売上返還10%"},
        {"SR08", "売上返還8%（軽減）"},
        {"PR10", "仕入返還10%"},
        {"PR08", "仕入返還8%（軽減）"},
        {"BD10", "貸倒れ10%"},
        {"BD08", "貸倒れ8%（軽減）"},
    };
    ASSERT_EQ(std::size(expected), TaxCategories().size());
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TaxCategory& c = TaxCategories()[i];
        EXPECT_EQ(TaxCategoryCode(c.id).toStdString(), expected[i].first);
        EXPECT_EQ(TaxCategoryName(c.id).toStdString(), expected[i].second);
        EXPECT_EQ(TaxCategoryByCode(TaxCategoryCode(c.id)), c.id);
        EXPECT_EQ(TaxCategoryByName(TaxCategoryName(c.id)), c.id);
    }
    EXPECT_EQ(TaxCategoryByCode(u"s10"_qs), std::nullopt);  // exact, as stored
    EXPECT_EQ(TaxCategoryByCode(u"X99"_qs), std::nullopt);  // a newer program's code
    EXPECT_EQ(TaxCategoryByCode(QString()), std::nullopt);
}

TEST(TaxCategories, SideRateDirectionAndHoldingAccount) {
    struct Case {
        Id id;
        TaxSide side;
        TaxRate rate;
        bool debitNatured;
        const char* holding;
    } cases[] = {
        {Id::Sales10, TaxSide::Sales, TaxRate::Standard, false, "仮受消費税"},
        {Id::Sales8, TaxSide::Sales, TaxRate::Reduced, false, "仮受消費税"},
        {Id::ExportSales, TaxSide::Sales, TaxRate::None, false, ""},
        {Id::NonTaxableSales, TaxSide::Sales, TaxRate::None, false, ""},
        {Id::Purchase10, TaxSide::Purchase, TaxRate::Standard, true, "仮払消費税"},
        {Id::PurchaseNoInvoice8, TaxSide::Purchase, TaxRate::Reduced, true, "仮払消費税"},
        {Id::NonTaxablePurchase, TaxSide::Purchase, TaxRate::None, true, ""},
        {Id::OutOfScope, TaxSide::None, TaxRate::None, true, ""},
        {Id::SalesReturn10, TaxSide::Sales, TaxRate::Standard, true, "仮受消費税"},
        {Id::PurchaseReturn8, TaxSide::Purchase, TaxRate::Reduced, false, "仮払消費税"},
        {Id::BadDebt10, TaxSide::Sales, TaxRate::Standard, true, "仮受消費税"},
        {Id::BadDebt8, TaxSide::Sales, TaxRate::Reduced, true, "仮受消費税"},
    };
    for (const Case& c : cases) {
        const std::string what = TaxCategoryName(c.id).toStdString();
        EXPECT_EQ(TaxCategoryOf(c.id).side, c.side) << what;
        EXPECT_EQ(TaxCategoryOf(c.id).rate, c.rate) << what;
        EXPECT_EQ(TaxCategoryIsDebitNatured(c.id), c.debitNatured) << what;
        EXPECT_EQ(TaxHoldingAccount(c.id).toStdString(), c.holding) << what;
    }
}

TEST(TaxCategories, PresetsOfTheStandardCharts) {
    struct Case {
        const char* account;
        const char* topClass;
        const char* code;
    } cases[] = {
        {"売上高", "収益", "S10"},
        {"仕入高", "費用", "P10"},
        {"消耗品費", "費用", "P10"},
        {"通信費", "費用", "P10"},
        {"水道光熱費", "費用", "P10"},
        {"旅費交通費", "費用", "P10"},
        {"広告宣伝費", "費用", "P10"},
        {"支払手数料", "費用", "P10"},
        {"地代家賃", "費用", "P10"},
        {"給料手当", "費用", "OUT"},
        {"法定福利費", "費用", "OUT"},
        {"租税公課", "費用", "OUT"},
        {"減価償却費", "費用", "OUT"},
        {"受取利息", "収益", "SNT"},
        {"支払利息", "費用", "PNT"},
        {"法人税等", "法人税等", "OUT"},
        {"現金", "資産", "OUT"},
        {"買掛金", "負債", "OUT"},
        {"資本金", "資本", "OUT"},
        {"仮払消費税", "資産", "OUT"},
        {"未払消費税等", "負債", "OUT"},
        // A balance-sheet account keeps 対象外 whatever it is called.
        {"売上高", "資産", "OUT"},
        // Names are compared exactly.
        {"売上高 ", "収益", "OUT"},
        {"見知らぬ費用", "費用", "OUT"},
    };
    for (const Case& c : cases) {
        const TaxCategoryPreset p =
            PresetTaxCategory(QString::fromUtf8(c.account), QString::fromUtf8(c.topClass));
        EXPECT_EQ(TaxCategoryCode(p.category).toStdString(), c.code) << c.account;
    }
    EXPECT_TRUE(PresetTaxCategory(u"地代家賃"_qs, u"費用"_qs).note.contains(u"住宅"_qs));
    EXPECT_TRUE(PresetTaxCategory(u"売上高"_qs, u"収益"_qs).note.isEmpty());
}

}  // namespace
