#include "accounts/class_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The grid's properties: a cell is a class exactly where the lists hold one, at
// the same place, and nothing lies outside; plus a few cells that readers of
// the grid rely on. The lists' own contents are checked below.
TEST(ClassTable, TheGridHoldsTheListsAndNothingElse) {
    const ClassTable& table = ClassTable::Instance();
    int filled = 0;
    for (int t = -1; t <= 7; ++t) {
        for (int s = -1; s <= 7; ++s) {
            for (int k = -1; k <= 5; ++k) {
                SCOPED_TRACE(std::to_string(t) + "," + std::to_string(s) + "," + std::to_string(k));
                QString expected;
                const QStringList tops = table.TopClasses();
                if (t >= 1 && t <= tops.size() && s == 1 && k == 1) {
                    expected = tops[t - 1];  // (t, 1, 1): the top class
                } else if (t >= 1 && s >= 2 && k == 1 && s - 2 < table.SecondLevels(t).size()) {
                    expected = table.SecondLevels(t)[s - 2];  // (t, s, 1): its levels
                } else if (t >= 1 && s >= 2 && k >= 2 && k - 2 < table.ThirdLevels(t, s).size()) {
                    expected = table.ThirdLevels(t, s)[k - 2];  // (t, s, k): theirs
                }
                EXPECT_EQ(table.cell(t, s, k), expected);
                filled += table.cell(t, s, k).isEmpty() ? 0 : 1;
            }
        }
    }
    EXPECT_GT(filled, 0);
    struct Known {
        int t, s, k;
        const char16_t* name;
    };
    const Known known[] = {
        {1, 1, 1, u"資産"},     {1, 3, 2, u"有形固定資産"},
        {3, 4, 4, u"繰越利益"}, {5, 3, 1, u"販売費および一般管理費"},
        {6, 2, 1, u"法人税等"},
    };
    for (const Known& c : known) {
        EXPECT_EQ(table.cell(c.t, c.s, c.k), QString::fromUtf16(c.name))
            << c.t << "," << c.s << "," << c.k;
    }
}

TEST(ClassTable, ListsStopAtTheFirstEmptySlot) {
    const ClassTable& table = ClassTable::Instance();
    EXPECT_EQ(table.TopClasses(), (QStringList{u"資産"_qs, u"負債"_qs, u"資本"_qs, u"収益"_qs,
                                               u"費用"_qs, u"法人税等"_qs}));
    EXPECT_EQ(table.SecondLevels(2), (QStringList{u"流動負債"_qs, u"固定負債"_qs}));
    // Class 3 fills second positions 2 to 6, which makes five names; position 1 is the class
    // itself and is not listed.
    EXPECT_EQ(table.SecondLevels(3).size(), 5);
    EXPECT_EQ(table.SecondLevels(6), (QStringList{u"法人税等"_qs}));
    // Read from {1, 3, 2} to {1, 3, 4}; the name at {1, 3, 1} is the heading and stays out.
    EXPECT_EQ(table.ThirdLevels(1, 3),
              (QStringList{u"有形固定資産"_qs, u"無形固定資産"_qs, u"投資等"_qs}));
    EXPECT_EQ(table.ThirdLevels(3, 4),
              (QStringList{u"利益準備金"_qs, u"任意積立金"_qs, u"繰越利益"_qs}));
    // Nothing selected in a box makes t 0 or s 1: those lists are empty.
    EXPECT_TRUE(table.SecondLevels(0).isEmpty());
    EXPECT_TRUE(table.ThirdLevels(1, 1).isEmpty());
    // 流動資産 exists, but only its own name at {1, 2, 1} is filled, so it has no third levels.
    EXPECT_TRUE(table.ThirdLevels(1, 2).isEmpty());
    EXPECT_TRUE(table.SecondLevels(7).isEmpty());
    // Each call must return the same shared object.
    EXPECT_EQ(&ClassTable::Instance(), &table);
}

TEST(ClassTable, ClassRowsAreThoseOfTheTable) {
    const ClassTable& table = ClassTable::Instance();
    struct Row {
        const char16_t *top, *second, *third;
        bool valid;
    };
    // An empty third name stands for "no third level". The last row has a space after 資産 and must
    // fail: names are matched exactly, without trimming.
    const Row rows[] = {
        {u"資産", u"流動資産", u"", true},
        {u"資産", u"固定資産", u"投資等", true},
        {u"資本", u"利益剰余金", u"繰越利益", true},
        {u"法人税等", u"法人税等", u"", true},
        {u"収益", u"流動資産", u"", false},  // a second level of another class
        {u"資本", u"流動資産", u"", false},
        {u"資産", u"固定資産", u"", false},              // a level that has third levels needs one
        {u"資産", u"流動資産", u"有形固定資産", false},  // none under this level
        {u"資産", u"固定資産", u"繰越利益", false},
        {u"税金", u"法人税等", u"", false},
        {u"資産", u"", u"", false},
        {u"", u"", u"", false},
        {u"資産 ", u"流動資産", u"", false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(table.IsClassRow(QString::fromUtf16(r.top), QString::fromUtf16(r.second),
                                   QString::fromUtf16(r.third)),
                  r.valid)
            << QString::fromUtf16(r.top).toStdString() << "/"
            << QString::fromUtf16(r.second).toStdString() << "/"
            << QString::fromUtf16(r.third).toStdString();
    }
    EXPECT_EQ(table.TopPosition(u"資本"_qs), 3);
    // Positions are those of the table, not of the list: 自己株式 is the fifth name in SecondLevels(3)
    // but sits at position 6, as second levels start at 2.
    EXPECT_EQ(table.SecondPosition(3, u"自己株式"_qs), 6);
    // 0 means not found, here because there is no top class 0 to search in.
    EXPECT_EQ(table.SecondPosition(0, u"自己株式"_qs), 0);
}

}  // namespace
