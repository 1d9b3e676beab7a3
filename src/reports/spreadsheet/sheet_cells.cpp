/*
 * Turns report texts into cell values and groups finished rows into block writes. Empty text
 * becomes an empty cell in both converters, and an unreadable date throws instead of leaving a
 * wrong month or day in the sheet.
 */
#include "reports/spreadsheet/sheet_cells.h"

#include "book/amount_text.h"
#include "book/date_text.h"

CellValue AmountCell(const QString& text) {
    if (text.isEmpty()) {
        return CellValue::Empty();
    }
    if (IsNumericText(text)) {
        if (const auto amount = ParseAmount(text)) {
            // raw() counts in steps of 1/kScale, so a raw value of 3 * kScale is written as 3.
            return CellValue::Number(double(amount->raw()) / double(Currency::kScale));
        }
    }
    return CellValue::Text(text);
}

CellValue TextCell(const QString& text) {
    return text.isEmpty() ? CellValue::Empty() : CellValue::Text(text);
}

std::pair<int, int> MonthAndDay(const QString& dateText) {
    const auto date = ParseDateText(dateText);
    if (!date) {
        throw SpreadsheetError(QStringLiteral("日付「") + dateText +
                               QStringLiteral("」が日付として読み取れません。"));
    }
    return {date->month(), date->day()};
}

const QString& TableCell(const ReportTable& table, int row, int k) {
    static const QString kEmpty;
    const QStringList& cells = table.row(row);
    return k < cells.size() ? cells[k] : kEmpty;
}

void WriteRowBlocks(Worksheet& sheet, int firstRow, const std::vector<RowCells>& rows) {
    size_t start = 0;
    while (start < rows.size()) {
        size_t end = start + 1;
        // With firstRow 6 and three rows from column 1 holding 5, 5 and 3 values, the run ends at
        // the third: one call writes rows 6 and 7, the next row 8.
        while (end < rows.size() && rows[end].firstColumn == rows[start].firstColumn &&
               rows[end].values.size() == rows[start].values.size()) {
            ++end;
        }
        if (!rows[start].values.empty()) {
            std::vector<std::vector<CellValue>> block;
            block.reserve(end - start);
            for (size_t k = start; k < end; ++k) {
                block.push_back(rows[k].values);
            }
            sheet.setValues(firstRow + int(start), rows[start].firstColumn, block);
        }
        start = end;
    }
}
