// Amounts at the edges of the currency range never wrap and never turn into a
// text that no longer reads back.
#include <gtest/gtest.h>

#include "book/amount_text.h"

namespace {

TEST(AmountRange, ReformatNeverWritesAnUnreadableAmount) {
    // Found by fuzz_amount: rounding the largest amounts to whole units stepped
    // past the range, so the rewritten field held "922,337,203,685,478", a text
    // that the entry check accepts but no computation can read.
    struct Case {
        QString typed;
        QString shown;
    } cases[] = {
        {u"922337203685477.5807"_qs, u"922337203685477.5807"_qs},
        {u"-922337203685477.5808"_qs, u"-922337203685477.5808"_qs},
        {u"922337203685477.4999"_qs, u"922,337,203,685,477"_qs},
        {u"922337203685477"_qs, u"922,337,203,685,477"_qs},
        {u"-922,337,203,685,477.5"_qs, u"-922,337,203,685,477.5"_qs},
        {u"922337203685478"_qs, u"922337203685478"_qs},  // too large: left for the check
    };
    for (const Case& c : cases) {
        const QString shown = ReformatAmount(c.typed);
        EXPECT_EQ(shown, c.shown) << c.typed.toStdString();
        if (shown != c.typed) {
            EXPECT_TRUE(ParseAmount(shown).has_value()) << shown.toStdString();
        }
    }
}

}  // namespace
