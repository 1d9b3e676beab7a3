#pragma once

#include <QString>
#include <initializer_list>
#include <vector>

class PageDevice;

// Where DrawCellText puts a text in its cell. Values are those of the stored
// layout code; any other value draws at the cell's left edge.
enum class CellAlign : int { Left = 0, Right = 1, Center = 2, Spread = 3 };

// Units millimetres, the font size, paper A4, dash-dot lines, the line width.
// Every printed report starts with SetUpPage(device, 11, 5): at 5 dots the
// dash-dot style prints solid.
void SetUpPage(PageDevice& device, float fontSize, int lineWidth);

// Draws `text` inside the cell at (left, top): shrinks the font one point at a
// time (at most down to its fractional part) until the text fits the width,
// centres it vertically at the size it ends with, and places it by `align`.
// Leaves the device at that final size.
void DrawCellText(PageDevice& device, float left, float top, float width, float height,
                  const QString& text, float fontSize, CellAlign align, float inset);

// To the nearest whole number, exact halves to the even neighbour.
float RoundHalfEven(float value);

// The measures every printed table is built from, taken at font size 11.
struct PageLayout {
    float wA = 0;     // width of "あ"
    float w5 = 0;     // width of "5"
    float rowH = 0;   // height of "あ" rounded to whole millimetres, plus 0.5
    float inset = 0;  // inner margin of left- and right-aligned cells: w5 / 2
    float x0 = 10;    // left edge of every table
};

// Measures at the device's current font size; call right after SetUpPage(…, 11, …).
PageLayout MeasurePageLayout(PageDevice& device);

// The height of "あ" at the device's current size, rounded half to even: the
// gap the reports leave between the title line and the company line.
float RoundedTextHeight(PageDevice& device);

// Title (16 pt, spread over the table) and "<n>頁" on the same line: raises the
// page counter, moves y down one row first.
void DrawPageHead(PageDevice& device, const PageLayout& layout, const QString& title, float xlast,
                  int* pageCounter, float* y);

void DrawHorizontalRule(PageDevice& device, float x0, float xlast, float y);
void DrawVerticalRule(PageDevice& device, float x, float y1, float y2);

// Column edges of a table: x0, then each edge the previous plus a width.
using ColumnEdges = std::vector<float>;
ColumnEdges MakeColumnEdges(float x0, std::initializer_list<float> widths);
// A rule at every edge from y1 to y2; none at all when they have no length (an
// empty table closes its only page at its top).
void DrawVerticalRules(PageDevice& device, const ColumnEdges& edges, float y1, float y2);
// The frame of a dated table's heading row at y: a rule at every edge but the
// second, as month and day share one heading cell.
void DrawDateHeadingRules(PageDevice& device, const ColumnEdges& edges, float y, float rowH);

// `text` in column c of the table row at y, at 11 points: a spread text fills
// its cell, the others keep the layout's inset.
void DrawColumnText(PageDevice& device, const PageLayout& layout, const ColumnEdges& edges, int c,
                    float y, const QString& text, CellAlign align);
// The heading row of a dated table at y: the fiscal year over the month and
// day columns, then `captions` spread over the columns after them, with the
// row's top rule and its frame.
void DrawDatedHeadingRow(PageDevice& device, const PageLayout& layout, const ColumnEdges& edges,
                         float y, const QString& fiscalYear,
                         std::initializer_list<QString> captions);
