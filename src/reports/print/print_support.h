#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

#include "reports/progress.h"

class PageDevice;
class ReportTable;

// How a print routine ended. A failure carries the text to show the user; it
// is empty when the routine has told the user itself.
struct PrintResult {
    bool ok = true;
    QString message;

    static PrintResult Failure(QString text) { return PrintResult{false, std::move(text)}; }
};

// A message for the user from a print routine (the core cannot open message
// boxes): the report window shows it in a box with OK and no icon.
using PrintNotice = std::function<void(const QString& message)>;

namespace printing {

// Cell `column` of row `row`, or an empty text for a cell the table lacks: the
// report window's 印刷 button may hand over a table of another report's shape.
const QString& TableCell(const ReportTable& table, int row, int column);

// The first row whose date cell cannot be read, as a message; nullopt when all
// can. With `emptyAllowed`, an empty date cell is fine (the ledger's total and
// carry-forward lines have none).
std::optional<QString> CheckDateColumn(const ReportTable& table, bool emptyAllowed);

// Month and day numbers, without leading zeros, of a date text already checked
// by CheckDateColumn; empty texts for anything else.
struct MonthDay {
    QString month;
    QString day;
};
MonthDay MonthAndDay(const QString& dateText);

}  // namespace printing

// Ends the document and reports whether the device managed it.
PrintResult FinishDocument(PageDevice& device);
// The failure of a device that could not start or keep printing.
PrintResult DeviceFailure(const PageDevice& device);
