#include "ledger/journal_search.h"

#include <gtest/gtest.h>

#include <array>

namespace {

JournalEntry Row(const QString& date, const QString& debit, const QString& amount,
                 const QString& credit, const QString& description) {
    return JournalEntry{date, debit, amount, credit, amount, description, QString()};
}

const std::vector<JournalEntry>& Journal() {
    static const std::vector<JournalEntry> rows = {
        Row(u"2024/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"北斗建設 売上"_qs),
        Row(u"2024/04/15"_qs, u"普通預金"_qs, u"50,000"_qs, u"売掛金"_qs, u"北斗建設 入金"_qs),
        Row(u"2024/05/01"_qs, u"旅費交通費"_qs, u"2,300"_qs, u"現金"_qs, u"タクシー代"_qs),
        Row(u"2024/05/31"_qs, u"現金"_qs, u"-1,500"_qs, u"普通預金"_qs, u"戻し"_qs),
        Row(u"2024/06/01"_qs, u"現金預金"_qs, u"999"_qs, u"雑収入"_qs, u"売上"_qs),
        Row(u"2024/06/02"_qs, u"地代家賃"_qs, u"80,000"_qs, u"普通預金"_qs, u"4月分 ABC"_qs),
    };
    return rows;
}

TEST(JournalSearch, CombinationsSelectTheRightRows) {
    struct Case {
        const char* what;
        std::array<const char*, 6> boxes;  // 適用, account, amount from, to, date from, to
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"nothing asked: every row", {"", "", "", "", "", ""}, {0, 1, 2, 3, 4, 5}},
        {"text inside 適用", {"北斗", "", "", "", "", ""}, {0, 1}},
        {"text ignores width: half-width kana", {"ﾀｸｼｰ", "", "", "", "", ""}, {2}},
        {"text ignores width: full-width digits", {"４月分", "", "", "", "", ""}, {5}},
        {"text ignores width: half-width digits", {"4月分", "", "", "", "", ""}, {5}},
        {"text ignores case and width of letters", {"ａｂｃ", "", "", "", "", ""}, {5}},
        {"full-width amount", {"", "", "５０，０００", "", "", ""}, {1, 5}},
        {"full-width minus", {"", "", "", "－１，０００", "", ""}, {3}},
        {"full-width date with the input method's dot",
         {"", "", "", "", "２０２４・０５・３１", ""},
         {3, 4, 5}},
        {"account on either side", {"", "現金", "", "", "", ""}, {0, 2, 3}},
        {"account is the whole name", {"", "現", "", "", "", ""}, {}},
        {"amount range, both ends inclusive", {"", "", "1,000", "2300", "", ""}, {0, 2}},
        {"amount from alone", {"", "", "10000", "", "", ""}, {1, 5}},
        {"negative amounts", {"", "", "", "0", "", ""}, {3}},
        {"date range, both ends inclusive", {"", "", "", "", "2024/4/15", "2024/05/31"}, {1, 2, 3}},
        {"half a date leaves the part open", {"", "", "", "", "2024/0", ""}, {0, 1, 2, 3, 4, 5}},
        {"an amount that is no amount leaves the part open",
         {"", "", "abc", "", "", ""},
         {0, 1, 2, 3, 4, 5}},
        {"all parts together", {"売上", "現金", "0", "5,000", "2024/04/01", "2024/04/30"}, {0}},
        {"parts that exclude each other", {"北斗", "旅費交通費", "", "", "", ""}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto box = [&c](int i) { return QString::fromUtf8(c.boxes[size_t(i)]); };
        JournalSearchMatcher matcher(
            MakeJournalSearch(box(0), box(1), box(2), box(3), box(4), box(5)));
        std::vector<int> found;
        for (int i = 0; i < int(Journal().size()); ++i) {
            if (matcher.matches(Journal()[size_t(i)])) {
                found.push_back(i);
            }
        }
        EXPECT_EQ(found, c.rows);
        // The same from the stored journal, as the list filters it.
        ::Journal stored;
        stored = Journal();
        JournalSearchMatcher storedMatcher(
            MakeJournalSearch(box(0), box(1), box(2), box(3), box(4), box(5)));
        std::vector<int> storedFound;
        for (int i = 0; i < int(stored.size()); ++i) {
            if (storedMatcher.matches(stored, i)) {
                storedFound.push_back(i);
            }
        }
        EXPECT_EQ(storedFound, c.rows);
    }
}

TEST(JournalSearch, ProblemsOfTheBoxesAreNamed) {
    struct Case {
        const char* what;
        std::array<const char*, 4> boxes;  // amount from, to, date from, to
        const char* said;
    };
    const Case cases[] = {
        {"nothing wrong", {"100", "２００", "2024/1/1", "２０２４／０１／０２"}, ""},
        {"empty boxes", {"", "", "", ""}, ""},
        {"amounts reversed", {"５００，０００", "1000", "", ""}, "金額の範囲が逆です"},
        {"dates reversed", {"", "", "2024/05/01", "2024/04/30"}, "日付の範囲が逆です"},
        {"no amount", {"abc", "", "", ""}, "「abc」は金額として読めません"},
        {"both", {"9", "1", "2024/2/2", "2024/2/1"}, "金額の範囲が逆です、日付の範囲が逆です"},
    };
    for (const Case& c : cases) {
        const auto box = [&c](int i) { return QString::fromUtf8(c.boxes[size_t(i)]); };
        EXPECT_EQ(JournalSearchProblems(box(0), box(1), box(2), box(3)), QString::fromUtf8(c.said))
            << c.what;
    }
}

TEST(JournalSearch, UnreadableRowsNeverMatchADateOrAmountPart) {
    const JournalEntry damaged =
        Row(u"2024/13/01"_qs, u"現金"_qs, u"x"_qs, u"売上高"_qs, u"壊れ"_qs);
    EXPECT_TRUE(
        JournalSearchMatcher(MakeJournalSearch(u"壊れ"_qs, {}, {}, {}, {}, {})).matches(damaged));
    EXPECT_FALSE(JournalSearchMatcher(MakeJournalSearch({}, {}, {}, {}, u"2024/01/01"_qs, {}))
                     .matches(damaged));
    EXPECT_FALSE(
        JournalSearchMatcher(MakeJournalSearch({}, {}, u"0"_qs, {}, {}, {})).matches(damaged));
}

}  // namespace
