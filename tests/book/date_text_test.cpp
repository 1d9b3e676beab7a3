#include "book/date_text.h"

#include <gtest/gtest.h>

namespace {

TEST(DateText, ValidDateRule) {
    struct Case {
        const char16_t* text;
        bool valid;
    };
    const Case cases[] = {
        {u"2004/01/10", true},
        {u"2004/1/5", true},
        {u"2004/02/29", true},
        {u"2000/02/29", true},
        {u"9999/12/31", true},
        {u"1900/01/01", true},
        {u"2003/02/29", false},
        {u"1900/02/29", false},
        {u"2004/13/01", false},
        {u"2004/00/10", false},
        {u"2004/04/31", false},
        {u"04/01/10", false},
        {u"2004-01-10", false},
        {u"2004/001/10", false},
        {u" 2004/01/10", false},
        {u"2004/01/10 ", false},
        {u"", false},
        {u"0000/01/01", false},
        {u"２００４/01/10", false},
        {u"2004/1/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidDateText(QStringView(c.text)), c.valid)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(DateText, FormatsTwoDigitMonthAndDay) {
    const QDate d = *ParseDateText(u"2004/1/5");
    EXPECT_EQ(FormatDate(d), u"2004/01/05");
    EXPECT_EQ(FormatDateKey(d), u"20040105");
    EXPECT_EQ(FormatDate(ZeroDate()), u"1899/12/30");
}

TEST(DateText, StepDate) {
    struct Case {
        const char16_t* text;
        int days;
        const char16_t* result;
    };
    const Case cases[] = {
        {u"2004/02/28", 1, u"2004/02/29"},
        {u"2004/02/29", 1, u"2004/03/01"},
        {u"2005/01/01", -1, u"2004/12/31"},
        {u"2004/1/9", 1, u"2004/01/10"},
        {u"abc", 1, u"abc"},
        {u"", -1, u""},
        {u"9999/12/31", 1, u"9999/12/31"},
        {u"0001/01/01", -1, u"0001/01/01"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepDate(QString::fromUtf16(c.text), c.days), QString::fromUtf16(c.result))
            << QString::fromUtf16(c.text).toStdString();
    }
}

}  // namespace
