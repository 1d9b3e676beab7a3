#include "book/amount_text.h"

#include <gtest/gtest.h>

namespace {

Currency raw(std::int64_t r) {
    return Currency::FromRaw(r);
}

TEST(AmountText, NumericRule) {
    struct Case {
        const char16_t* text;
        bool numeric;
    };
    const Case cases[] = {
        {u"0", true},       {u"1,234", true},  {u"-300", true},     {u"+5", true},
        {u"  12.4 ", true}, {u".5", true},     {u"1,000.25", true}, {u"1,,0", true},
        {u"", false},       {u" ", false},     {u"-", false},       {u"12.", false},
        {u",100", false},   {u"1.2.3", false}, {u"1.2,3", false},   {u"abc", false},
        {u"１２", false},   {u"1e3", false},   {u"--1", false},     {u"1 000", false},
        {u"¥100", false},   {u"\t1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumericText(QStringView(c.text)), c.numeric)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(AmountText, ParseRoundsToFourPlacesAndIgnoresSeparators) {
    EXPECT_EQ(ParseAmount(u"1,234"), raw(12340000));
    EXPECT_EQ(ParseAmount(u"-300"), raw(-3000000));
    EXPECT_EQ(ParseAmount(u"0.00005"), raw(1));
    EXPECT_EQ(ParseAmount(u"0.00004"), raw(0));
    EXPECT_EQ(ParseAmount(u"-0.00005"), raw(-1));
    EXPECT_EQ(ParseAmount(u"1.99995"), raw(20000));
    EXPECT_EQ(ParseAmount(u"abc"), std::nullopt);
}

TEST(AmountText, OverflowIsReportedNotWrapped) {
    AmountStatus status = AmountStatus::Ok;
    EXPECT_EQ(ParseAmount(u"922337203685477.5807", &status), Currency::Max());
    EXPECT_EQ(status, AmountStatus::Ok);
    EXPECT_EQ(ParseAmount(u"-922337203685477.5808", &status), Currency::Min());
    EXPECT_EQ(ParseAmount(u"922337203685477.5808", &status), std::nullopt);
    EXPECT_EQ(status, AmountStatus::Overflow);
    EXPECT_EQ(ParseAmount(u"99999999999999999999999", &status), std::nullopt);
    EXPECT_EQ(status, AmountStatus::Overflow);
    EXPECT_THROW(Currency::Max() + raw(1), CurrencyOverflow);
    EXPECT_THROW(-Currency::Min(), CurrencyOverflow);
    EXPECT_THROW(Currency::Min() - raw(1), CurrencyOverflow);
}

TEST(AmountText, FormatWholeUnitsHalvesAwayFromZero) {
    struct Case {
        std::int64_t raw;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {30000000, "3,000"},
        {-3000000, "-300"},
        {124000, "12"},
        {125000, "13"},
        {-125000, "-13"},
        {-4000, "0"},
        {12345678900000, "1,234,567,890"},
        {9990000, "999"},
        {10000000, "1,000"},
        {10000050000, "1,000,005"},
        {-1000000000, "-100,000"},
        {INT64_MAX, "922,337,203,685,478"},
        {INT64_MIN, "-922,337,203,685,478"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAmount(raw(c.raw)).toStdString(), c.text) << c.raw;
    }
}

TEST(AmountText, PlainDecimalOfTheBookFile) {
    EXPECT_EQ(FormatPlainDecimal(raw(1500000000)), u"150000");
    EXPECT_EQ(FormatPlainDecimal(raw(-3000000)), u"-300");
    EXPECT_EQ(FormatPlainDecimal(raw(12500)), u"1.25");
    EXPECT_EQ(FormatPlainDecimal(raw(-1)), u"-0.0001");
    EXPECT_EQ(FormatPlainDecimal(raw(0)), u"0");
    EXPECT_EQ(FormatPlainDecimal(Currency::Min()), u"-922337203685477.5808");
    for (std::int64_t r :
         {std::int64_t(0), std::int64_t(-1), std::int64_t(123456789), INT64_MAX, INT64_MIN}) {
        EXPECT_EQ(ParseAmount(FormatPlainDecimal(raw(r))), raw(r));
    }
}

TEST(AmountText, ReformatOnLeavingAField) {
    EXPECT_EQ(ReformatAmount(u"3000"_qs), u"3,000");
    EXPECT_EQ(ReformatAmount(u"-300"_qs), u"-300");
    EXPECT_EQ(ReformatAmount(u"12.4"_qs), u"12");
    EXPECT_EQ(ReformatAmount(u"1,000"_qs), u"1,000");
    EXPECT_EQ(ReformatAmount(u"abc"_qs), u"abc");
    EXPECT_EQ(ReformatAmount(QString()), u"");
}

}  // namespace

namespace {
TEST(FormatCount, GroupsOfThreeAsAmounts) {
    EXPECT_EQ(FormatCount(0), u"0"_qs);
    EXPECT_EQ(FormatCount(999), u"999"_qs);
    EXPECT_EQ(FormatCount(1000000), u"1,000,000"_qs);
    EXPECT_EQ(FormatCount(1234567890123), u"1,234,567,890,123"_qs);
}
}  // namespace
