/*
 * Checks the fixed table of account classes, which is addressed by three positions: top class,
 * second level, third level. The expected texts are written out in full and compared with every
 * cell in and around the grid. The other tests cover what is derived from the cells: the lists for
 * each level, which name triples form a valid class, and the position of a name.
 */
#include "accounts/class_table.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

using Cell = std::tuple<int, int, int>;

// Every filled cell; all others must be empty.
const std::map<Cell, QString>& FilledCells() {
    // Position 1 holds the name of the level above: {1, 1, 1} is the top class 資産, {1, 3, 1} its
    // second level 固定資産, and the third levels under that start at {1, 3, 2}.
    static const std::map<Cell, QString> cells = {
        {{1, 1, 1}, u"資産"_qs},
        {{1, 2, 1}, u"流動資産"_qs},
        {{1, 3, 1}, u"固定資産"_qs},
        {{1, 3, 2}, u"有形固定資産"_qs},
        {{1, 3, 3}, u"無形固定資産"_qs},
        {{1, 3, 4}, u"投資等"_qs},
        {{1, 4, 1}, u"繰延資産"_qs},
        {{2, 1, 1}, u"負債"_qs},
        {{2, 2, 1}, u"流動負債"_qs},
        {{2, 3, 1}, u"固定負債"_qs},
        {{3, 1, 1}, u"資本"_qs},
        {{3, 2, 1}, u"資本金"_qs},
        {{3, 3, 1}, u"資本剰余金"_qs},
        {{3, 3, 2}, u"資本準備金"_qs},
        {{3, 3, 3}, u"その他資本準備金"_qs},
        {{3, 4, 1}, u"利益剰余金"_qs},
        {{3, 4, 2}, u"利益準備金"_qs},
        {{3, 4, 3}, u"任意積立金"_qs},
        {{3, 4, 4}, u"繰越利益"_qs},
        {{3, 5, 1}, u"その他有価証券評価差額金"_qs},
        {{3, 6, 1}, u"自己株式"_qs},
        {{4, 1, 1}, u"収益"_qs},
        {{4, 2, 1}, u"売上高"_qs},
        {{4, 3, 1}, u"営業外収益"_qs},
        {{4, 4, 1}, u"特別利益"_qs},
        {{5, 1, 1}, u"費用"_qs},
        {{5, 2, 1}, u"売上原価"_qs},
        {{5, 3, 1}, u"販売費および一般管理費"_qs},
        {{5, 4, 1}, u"営業外費用"_qs},
        {{5, 5, 1}, u"特別損失"_qs},
        {{6, 1, 1}, u"法人税等"_qs},
        {{6, 2, 1}, u"法人税等"_qs},
    };
    return cells;
}

TEST(ClassTable, EveryCellOfTheGrid) {
    const ClassTable& table = ClassTable::Instance();
    // The highest filled positions are 6, 6 and 4, so each loop runs from -1 to one past its
    // highest. Negative, zero and too large positions must give an empty text instead of reading
    // outside the table.
    for (int t = -1; t <= 7; ++t) {
        for (int s = -1; s <= 7; ++s) {
            for (int k = -1; k <= 5; ++k) {
                const auto it = FilledCells().find({t, s, k});
                const QString expected = it == FilledCells().end() ? QString() : it->second;
                EXPECT_EQ(table.cell(t, s, k), expected) << t << "," << s << "," << k;
            }
        }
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
