#pragma once

#include <QString>
#include <QStringList>
#include <array>

// The fixed grid of class texts every account is classified by: top class
// (t, 1, 1), second levels (t, 2..6, 1), third levels (t, s, 2..4). Position 0
// of each dimension is never filled; lists are packed from the lowest slot, so
// the first empty cell ends a list.
class ClassTable {
  public:
    static constexpr int kTops = 7;     // t = 0..6
    static constexpr int kSeconds = 7;  // s = 0..6
    static constexpr int kThirds = 5;   // k = 0..4

    // Built on first use and never changed afterwards.
    static const ClassTable& Instance();

    // The empty text for every unfilled cell and every position outside the grid.
    const QString& cell(int t, int s, int k) const;

    // (t,1,1) for t = 1..6.
    QStringList TopClasses() const;
    // (t,s,1) for s = 2..6; empty for a top position that holds no class.
    QStringList SecondLevels(int t) const;
    // (t,s,k) for k = 2..4.
    QStringList ThirdLevels(int t, int s) const;

    // Position t of a top class by its text, s of a second level under t;
    // 0 when the text is no such class.
    int TopPosition(const QString& top) const;
    int SecondPosition(int t, const QString& second) const;
    // Whether the three texts name one row of the table: a top class, one of
    // its second levels, and one of that level's third levels, or the empty
    // text where the second level has none.
    bool IsClassRow(const QString& top, const QString& second, const QString& third) const;

  private:
    ClassTable();
    std::array<std::array<std::array<QString, kThirds>, kSeconds>, kTops> cells_;
};
