#include "reports/print/print_support.h"

#include "book/date_text.h"
#include "ledger/report_table.h"
#include "reports/print/page_device.h"

namespace printing {

const QString& TableCell(const ReportTable& table, int row, int column) {
    static const QString empty;
    if (row < 0 || row >= table.rowCount() || column < 0) {
        return empty;
    }
    const QStringList& cells = table.row(row);
    return column < cells.size() ? cells[column] : empty;
}

std::optional<QString> CheckDateColumn(const ReportTable& table, bool emptyAllowed) {
    for (int r = 0; r < table.rowCount(); ++r) {
        const QString& text = TableCell(table, r, 0);
        if (emptyAllowed && text.isEmpty()) {
            continue;
        }
        if (!ParseDateText(text)) {
            return QStringLiteral("%1行目の日付「%2」が読み取れないため、印刷できませんでした。")
                .arg(r + 1)
                .arg(text);
        }
    }
    return std::nullopt;
}

MonthDay MonthAndDay(const QString& dateText) {
    const std::optional<QDate> date = ParseDateText(dateText);
    if (!date) {
        return {};
    }
    return MonthDay{QString::number(date->month()), QString::number(date->day())};
}

}  // namespace printing

PrintResult FinishDocument(PageDevice& device) {
    device.endDocument();
    return device.failed() ? DeviceFailure(device) : PrintResult{};
}

PrintResult DeviceFailure(const PageDevice& device) {
    return PrintResult::Failure(device.failureText());
}
