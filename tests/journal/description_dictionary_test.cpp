#include "journal/description_dictionary.h"

#include <gtest/gtest.h>

#include "book/book.h"

namespace {

JournalEntry Entry(const QString& date, const QString& debit, const QString& credit,
                   const QString& amount, const QString& description) {
    return JournalEntry{date, debit, amount, credit, amount, description, QString()};
}

Journal SmallBook() {
    Book book;
    for (const JournalEntry& e : {
             Entry(u"2025/04/05"_qs, u"水道光熱費"_qs, u"普通預金"_qs, u"8,200"_qs,
                   u"〇〇電力 4月分"_qs),
             Entry(u"2025/05/05"_qs, u"水道光熱費"_qs, u"普通預金"_qs, u"7,900"_qs,
                   u"〇〇電力 5月分"_qs),
             Entry(u"2025/04/25"_qs, u"地代家賃"_qs, u"普通預金"_qs, u"150,000"_qs,
                   u"家賃 4月分"_qs),
             Entry(u"2025/05/25"_qs, u"地代家賃"_qs, u"普通預金"_qs, u"150,000"_qs,
                   u"家賃 5月分"_qs),
             // The same 適用 twice: the later entry is the one remembered.
             Entry(u"2025/04/10"_qs, u"通信費"_qs, u"現金"_qs, u"3,000"_qs, u"電話代"_qs),
             Entry(u"2025/06/10"_qs, u"通信費"_qs, u"普通預金"_qs, u"3,300"_qs, u"電話代"_qs),
             Entry(u"2025/03/10"_qs, u"通信費"_qs, u"未払金"_qs, u"2,900"_qs, u"電話代"_qs),
         }) {
        JournalEntry keyed = e;
        keyed.priorityKey = QString(e.date).remove(u'/');
        book.insertEntry(keyed);
    }
    return book.journal;
}

std::vector<QString> Descriptions(const std::vector<DescriptionSuggestion>& found) {
    std::vector<QString> out;
    for (const DescriptionSuggestion& s : found) {
        out.push_back(s.description);
    }
    return out;
}

TEST(DescriptionDictionary, StartingFirstThenContainingEachMostRecentFirst) {
    DescriptionDictionary dictionary;
    dictionary.rebuild(SmallBook());
    EXPECT_EQ(dictionary.size(), 5u);
    struct Case {
        const char16_t* typed;
        std::vector<QString> expected;
    };
    const Case cases[] = {
        {u"〇〇", {u"〇〇電力 5月分"_qs, u"〇〇電力 4月分"_qs}},
        {u"家賃", {u"家賃 5月分"_qs, u"家賃 4月分"_qs}},
        // Containing, after starting: "電" starts 電話代 and is inside 〇〇電力.
        {u"電", {u"電話代"_qs, u"〇〇電力 5月分"_qs, u"〇〇電力 4月分"_qs}},
        // Width folded on both sides: the full-width ４月分 an input method writes finds 4月分.
        {u"４月分", {u"家賃 4月分"_qs, u"〇〇電力 4月分"_qs}},
        {u"ガス", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.typed).toStdString());
        EXPECT_EQ(Descriptions(dictionary.find(QStringView(c.typed), 10)), c.expected);
    }
    EXPECT_EQ(dictionary.find(u"電", 2).size(), 2u);
}

TEST(DescriptionDictionary, RemembersTheLatestEntryOfEachText) {
    DescriptionDictionary dictionary;
    dictionary.rebuild(SmallBook());
    const std::vector<DescriptionSuggestion> found = dictionary.find(u"電話", 10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].creditAccount, u"普通預金"_qs);
    EXPECT_EQ(found[0].amount, u"3,300"_qs);
    EXPECT_EQ(found[0].dateKey, 20250610);

    // An older entry added later does not replace it; a newer one does.
    dictionary.add(Entry(u"2025/01/10"_qs, u"通信費"_qs, u"現金"_qs, u"1"_qs, u"電話代"_qs));
    EXPECT_EQ(dictionary.find(u"電話", 10)[0].amount, u"3,300"_qs);
    dictionary.add(Entry(u"2025/06/10"_qs, u"通信費"_qs, u"現金"_qs, u"3,500"_qs, u"電話代"_qs));
    EXPECT_EQ(dictionary.find(u"電話", 10)[0].amount, u"3,500"_qs);
    EXPECT_EQ(dictionary.find(u"電話", 10)[0].creditAccount, u"現金"_qs);
    // A new text is found at once.
    dictionary.add(Entry(u"2025/07/01"_qs, u"消耗品費"_qs, u"現金"_qs, u"980"_qs, u"ｺﾋﾟｰ用紙"_qs));
    EXPECT_EQ(Descriptions(dictionary.find(u"コピー", 10)), std::vector<QString>{u"ｺﾋﾟｰ用紙"_qs});
}

}  // namespace
