#include "ledger/fiscal_year.h"

#include <gtest/gtest.h>

namespace {

// 決算期 as people write it, to the first month and day of the fiscal year.
TEST(FiscalYear, ClosingPeriodTextsToTheYearsFirstDay) {
    struct Case {
        QString text;
        int firstMonth, firstDay;  // 0, 0: nothing could be read
    };
    const Case cases[] = {
        {u"3月期末"_qs, 4, 1},        {u"3月"_qs, 4, 1},          {u"3 月"_qs, 4, 1},
        {u"三月決算"_qs, 4, 1},       {u"３月期"_qs, 4, 1},       {u"２０２４年３月期"_qs, 4, 1},
        {u"令和六年三月期"_qs, 4, 1}, {u"12月期末"_qs, 1, 1},     {u"十二月決算"_qs, 1, 1},
        {u"１２月"_qs, 1, 1},         {u"　9 月 決算"_qs, 10, 1}, {u"2025年12月"_qs, 1, 1},
        {u"2月20日"_qs, 2, 21},       {u"２月２０日"_qs, 2, 21},  {u"二月二十日締め"_qs, 2, 21},
        {u"8月15日"_qs, 8, 16},       {u"3月31日"_qs, 4, 1},  // the month's last day: a month-end
                                                              // close
        {u"2月28日"_qs, 3, 1},        {u"2月29日"_qs, 3, 1},      {u"3月末日"_qs, 4, 1},
        {u"第5期"_qs, 0, 0},          {QString(), 0, 0},          {u"13月"_qs, 0, 0},
        {u"月末"_qs, 0, 0},           {u"2月30日"_qs, 0, 0},      {u"十三月"_qs, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<FiscalYearEnd> end = ReadClosingPeriod(c.text);
        if (c.firstMonth == 0) {
            EXPECT_FALSE(end.has_value());
            EXPECT_EQ(ClosingPeriodOrDecember(c.text), FiscalYearEnd{});
            EXPECT_FALSE(UnreadClosingPeriodNote(c.text).isEmpty());
            continue;
        }
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(end->firstMonth(), c.firstMonth);
        EXPECT_EQ(end->firstDay(), c.firstDay);
        EXPECT_TRUE(UnreadClosingPeriodNote(c.text).isEmpty());
    }
}

TEST(FiscalYear, YearThatHoldsADate) {
    struct Case {
        QString text;
        QDate date, first, last;
    };
    const Case cases[] = {
        {u"3月期末"_qs, QDate(2024, 3, 31), QDate(2023, 4, 1), QDate(2024, 3, 31)},
        {u"3月期末"_qs, QDate(2024, 4, 1), QDate(2024, 4, 1), QDate(2025, 3, 31)},
        {u"12月"_qs, QDate(2024, 7, 15), QDate(2024, 1, 1), QDate(2024, 12, 31)},
        {u"2月20日"_qs, QDate(2024, 2, 20), QDate(2023, 2, 21), QDate(2024, 2, 20)},
        {u"2月20日"_qs, QDate(2024, 2, 21), QDate(2024, 2, 21), QDate(2025, 2, 20)},
        {u"2月20日"_qs, QDate(2024, 12, 31), QDate(2024, 2, 21), QDate(2025, 2, 20)},
        // A February close ends on the 29th in a leap year.
        {u"2月末"_qs, QDate(2024, 2, 29), QDate(2023, 3, 1), QDate(2024, 2, 29)},
        {u"2月28日"_qs, QDate(2024, 3, 1), QDate(2024, 3, 1), QDate(2025, 2, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text + u' ' + c.date.toString(Qt::ISODate)).toStdString());
        const auto [first, last] = FiscalYearOf(ClosingPeriodOrDecember(c.text), c.date);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

}  // namespace
