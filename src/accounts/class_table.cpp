/*
 * Holds the fixed account classes in a three-level grid and translates between their texts and
 * grid positions. The constructor fills the grid once from a literal table; the lookups then walk
 * it through cell() until an empty text ends the run. As cell() answers the empty text outside the
 * grid too, a bad position yields an empty list without a check of its own.
 */
#include "accounts/class_table.h"

#include <initializer_list>

namespace {

// cell() returns a reference, so the empty text needs an object that outlives the call.
const QString& EmptyText() {
    static const QString empty;
    return empty;
}

}  // namespace

ClassTable::ClassTable() {
    struct Second {
        const char16_t* name;
        std::initializer_list<const char16_t*> thirds;
    };
    struct Top {
        int t;
        const char16_t* name;
        std::initializer_list<Second> seconds;
    };
    const std::initializer_list<Top> tops = {
        {1,
         u"資産",
         {{u"流動資産", {}},
          {u"固定資産", {u"有形固定資産", u"無形固定資産", u"投資等"}},
          {u"繰延資産", {}}}},
        {2, u"負債", {{u"流動負債", {}}, {u"固定負債", {}}}},
        {3,
         u"資本",
         {{u"資本金", {}},
          {u"資本剰余金", {u"資本準備金", u"その他資本準備金"}},
          {u"利益剰余金", {u"利益準備金", u"任意積立金", u"繰越利益"}},
          {u"その他有価証券評価差額金", {}},
          {u"自己株式", {}}}},
        {4, u"収益", {{u"売上高", {}}, {u"営業外収益", {}}, {u"特別利益", {}}}},
        {5,
         u"費用",
         {{u"売上原価", {}},
          {u"販売費および一般管理費", {}},
          {u"営業外費用", {}},
          {u"特別損失", {}}}},
        {6, u"法人税等", {{u"法人税等", {}}}},
    };
    for (const Top& top : tops) {
        cells_[size_t(top.t)][1][1] = QString::fromUtf16(top.name);
        int s = 2;
        for (const Second& second : top.seconds) {
            // 固定資産 is the second entry under 資産 and lands at s = 3, its 投資等 at (1, 3, 4). 資本 with
            // five entries already fills s = 2 to 6, and the index is unchecked: a sixth needs a
            // larger kSeconds.
            cells_[size_t(top.t)][size_t(s)][1] = QString::fromUtf16(second.name);
            int k = 2;
            for (const char16_t* third : second.thirds) {
                cells_[size_t(top.t)][size_t(s)][size_t(k++)] = QString::fromUtf16(third);
            }
            ++s;
        }
    }
}

const ClassTable& ClassTable::Instance() {
    static const ClassTable table;
    return table;
}

const QString& ClassTable::cell(int t, int s, int k) const {
    if (t < 0 || t >= kTops || s < 0 || s >= kSeconds || k < 0 || k >= kThirds) {
        return EmptyText();
    }
    return cells_[size_t(t)][size_t(s)][size_t(k)];
}

QStringList ClassTable::TopClasses() const {
    QStringList list;
    for (int t = 1; t < kTops && !cell(t, 1, 1).isEmpty(); ++t) {
        list.append(cell(t, 1, 1));
    }
    return list;
}

QStringList ClassTable::SecondLevels(int t) const {
    QStringList list;
    for (int s = 2; s < kSeconds && !cell(t, s, 1).isEmpty(); ++s) {
        list.append(cell(t, s, 1));
    }
    return list;
}

QStringList ClassTable::ThirdLevels(int t, int s) const {
    QStringList list;
    for (int k = 2; k < kThirds && !cell(t, s, k).isEmpty(); ++k) {
        list.append(cell(t, s, k));
    }
    return list;
}

int ClassTable::TopPosition(const QString& top) const {
    for (int t = 1; t < kTops && !cell(t, 1, 1).isEmpty(); ++t) {
        if (cell(t, 1, 1) == top) {
            return t;
        }
    }
    return 0;
}

int ClassTable::SecondPosition(int t, const QString& second) const {
    // TopPosition's 0 for an unknown class may be passed straight in.
    if (t <= 0) {
        return 0;
    }
    for (int s = 2; s < kSeconds && !cell(t, s, 1).isEmpty(); ++s) {
        if (cell(t, s, 1) == second) {
            return s;
        }
    }
    return 0;
}

bool ClassTable::IsClassRow(const QString& top, const QString& second, const QString& third) const {
    const int t = TopPosition(top);
    const int s = SecondPosition(t, second);
    if (s == 0) {
        return false;
    }
    const QStringList thirds = ThirdLevels(t, s);
    // 資産, 流動資産 and an empty third pass; 資産 and 固定資産 with an empty third do not, as that level has
    // thirds to choose from.
    return thirds.isEmpty() ? third.isEmpty() : thirds.contains(third);
}
