#include "book/typed_input.h"

#include <gtest/gtest.h>

#include "book/amount_text.h"

namespace {

struct DateCase {
    const char16_t* text;
    QDate expected;  // invalid: refused
};

void PrintTo(const DateCase& c, std::ostream* os) {
    *os << QString::fromUtf16(c.text).toStdString();
}

class FullDates : public testing::TestWithParam<DateCase> {};

TEST_P(FullDates, ReadAsTheCalendarDate) {
    const DateCase& c = GetParam();
    const std::optional<QDate> date = ParseFullDate(QStringView(c.text));
    if (c.expected.isValid()) {
        ASSERT_TRUE(date.has_value()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(*date, c.expected) << QString::fromUtf16(c.text).toStdString();
    } else {
        EXPECT_FALSE(date.has_value()) << QString::fromUtf16(c.text).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FullDates,
    testing::Values(
        DateCase{u"2025/4/1", QDate(2025, 4, 1)}, DateCase{u"2025/04/01", QDate(2025, 4, 1)},
        DateCase{u"2025-04-01", QDate(2025, 4, 1)}, DateCase{u"2025.4.1", QDate(2025, 4, 1)},
        DateCase{u"20250401", QDate(2025, 4, 1)}, DateCase{u"2025年4月1日", QDate(2025, 4, 1)},
        DateCase{u"２０２５／０３／０１", QDate(2025, 3, 1)},
        DateCase{u" 2025/4/1 ", QDate(2025, 4, 1)}, DateCase{u"R7/4/1", QDate(2025, 4, 1)},
        DateCase{u"R7.4.1", QDate(2025, 4, 1)}, DateCase{u"R07.04.01", QDate(2025, 4, 1)},
        DateCase{u"r7/4/1", QDate(2025, 4, 1)}, DateCase{u"令和7年4月1日", QDate(2025, 4, 1)},
        DateCase{u"令和７年４月１日", QDate(2025, 4, 1)},
        DateCase{u"令和元年5月1日", QDate(2019, 5, 1)}, DateCase{u"H31.4.30", QDate(2019, 4, 30)},
        DateCase{u"平成元年1月8日", QDate(1989, 1, 8)},
        // Outside their eras, impossible days, mixed separators.
        DateCase{u"平成31年5月1日", QDate()}, DateCase{u"令和元年4月30日", QDate()},
        DateCase{u"H32.1.1", QDate()}, DateCase{u"2025/2/29", QDate()},
        DateCase{u"20250229", QDate()}, DateCase{u"2025/4-1", QDate()},
        DateCase{u"2025/4/1/", QDate()}, DateCase{u"R0/4/1", QDate()}, DateCase{u"X7/4/1", QDate()},
        DateCase{u"4/1", QDate()}, DateCase{u"", QDate()}));

struct TypedCase {
    const char16_t* text;
    QDate fiscalYearStart;
    QDate lastEntry;
    QDate expected;
};

void PrintTo(const TypedCase& c, std::ostream* os) {
    *os << QString::fromUtf16(c.text).toStdString() << " in the year from "
        << c.fiscalYearStart.toString(Qt::ISODate).toStdString();
}

class TypedDates : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedDates, CompleteFromTheFiscalYearAndTheLastEntry) {
    const TypedCase& c = GetParam();
    const std::optional<QDate> date = ParseTypedDate(
        QStringView(c.text), DateCompletion{c.fiscalYearStart, c.lastEntry, QDate(2026, 6, 15)});
    if (c.expected.isValid()) {
        ASSERT_TRUE(date.has_value()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(*date, c.expected) << QString::fromUtf16(c.text).toStdString();
    } else {
        EXPECT_FALSE(date.has_value()) << QString::fromUtf16(c.text).toStdString();
    }
}

const QDate kApril2025(2025, 4, 1);
const QDate kJanuary2025(2025, 1, 1);

INSTANTIATE_TEST_SUITE_P(
    Shorthand, TypedDates,
    testing::Values(
        // An April fiscal year spans two calendar years.
        TypedCase{u"4/1", kApril2025, QDate(), QDate(2025, 4, 1)},
        TypedCase{u"12/31", kApril2025, QDate(), QDate(2025, 12, 31)},
        TypedCase{u"1/7", kApril2025, QDate(), QDate(2026, 1, 7)},
        TypedCase{u"3/31", kApril2025, QDate(), QDate(2026, 3, 31)},
        TypedCase{u"１／７", kApril2025, QDate(), QDate(2026, 1, 7)},
        TypedCase{u"1月7日", kApril2025, QDate(), QDate(2026, 1, 7)},
        TypedCase{u"1/7", kJanuary2025, QDate(), QDate(2025, 1, 7)},
        // 2/29 only where the fiscal year has one (February 2028).
        TypedCase{u"2/29", kApril2025, QDate(), QDate()},
        TypedCase{u"2/29", QDate(2027, 4, 1), QDate(), QDate(2028, 2, 29)},
        // A day alone: the month of the last entry, else the fiscal year's first.
        TypedCase{u"7", kApril2025, QDate(2025, 11, 20), QDate(2025, 11, 7)},
        TypedCase{u"07", kApril2025, QDate(), QDate(2025, 4, 7)},
        TypedCase{u"31", kApril2025, QDate(2025, 11, 20), QDate()},
        // Complete dates are taken as they are.
        TypedCase{u"2024/1/7", kApril2025, QDate(), QDate(2024, 1, 7)},
        TypedCase{u"R7/4/1", kJanuary2025, QDate(), QDate(2025, 4, 1)},
        TypedCase{u"13/1", kApril2025, QDate(), QDate()},
        TypedCase{u"1/7x", kApril2025, QDate(), QDate()},
        TypedCase{u"abc", kApril2025, QDate(), QDate()}));

TEST(TypedDates, WithoutAFiscalYearTheCalendarYearOfTodayIsUsed) {
    EXPECT_EQ(ParseTypedDate(u"1/7", DateCompletion{QDate(), QDate(), QDate(2026, 6, 15)}),
              QDate(2026, 1, 7));
}

TEST(TypedAmounts, SeparatorsAndWidthsReadAlike) {
    for (const char16_t* text : {u"1,000", u"1000", u"１，０００", u"１０００", u" 1,000 "}) {
        EXPECT_EQ(ParseTypedAmount(QStringView(text)), *Currency::FromUnits(1000))
            << QString::fromUtf16(text).toStdString();
    }
    EXPECT_EQ(ParseTypedAmount(u"－５００"), *Currency::FromUnits(-500));
    EXPECT_EQ(ParseTypedAmount(u"12.5"), ParseAmount(u"12.5"));
    EXPECT_FALSE(ParseTypedAmount(u"千円").has_value());
    EXPECT_FALSE(ParseTypedAmount(u"").has_value());
}

}  // namespace
