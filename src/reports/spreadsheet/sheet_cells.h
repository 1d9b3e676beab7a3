#pragma once

#include <QString>
#include <utility>
#include <vector>

#include "ledger/report_table.h"
#include "reports/spreadsheet/spreadsheet.h"

// How report texts become cell values. Typed input would turn a description
// such as "=1+1" into a formula in the user's workbook, so nothing is ever
// written as typed: amounts are parsed here and written as numbers, every
// other text as literal text.

// An amount column's cell: a number when the text passes the numeric rule,
// otherwise the text itself. The empty text empties the cell.
CellValue AmountCell(const QString& text);
// Any other cell: literal text; the empty text empties the cell.
CellValue TextCell(const QString& text);
// Month and day of a journal date text, as the date columns show them.
// Throws SpreadsheetError naming the text when it is no date.
std::pair<int, int> MonthAndDay(const QString& dateText);

// Cell k of table row i, or the empty text where the row has fewer cells.
const QString& TableCell(const ReportTable& table, int row, int k);

// The hairline drawn around and between the cells of every written row.
inline BorderLine HairlineBorder() {
    return {LineStyle::Continuous, LineWeight::Hairline};
}

// One worksheet row's written cells: `values` from `firstColumn` on.
struct RowCells {
    int firstColumn = 1;
    std::vector<CellValue> values;
};

// Writes rows[k] into worksheet row firstRow + k. Consecutive rows that write
// the same columns go out as one block, so a long table costs a few calls
// instead of one per cell; the cells written are the same as row by row.
void WriteRowBlocks(Worksheet& sheet, int firstRow, const std::vector<RowCells>& rows);
