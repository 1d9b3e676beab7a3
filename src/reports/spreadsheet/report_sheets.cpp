#include "reports/spreadsheet/report_sheets.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "book/date_text.h"
#include "ledger/journal_date_range.h"
#include "ledger/journal_listing_as_entered.h"
#include "ledger/report_comparison.h"
#include "reports/spreadsheet/sheet_cells.h"

namespace {

constexpr int kFirstTableRow = 6;
// Rows written per round of block calls: large enough that a long table costs
// few calls, small enough that the bar moves while the office works.
constexpr int kChunkRows = 500;

enum Column { A = 1, B, C, D, E, F, G, H };

const QString& DetailWriting() {
    static const QString text = QStringLiteral("Excelファイルに書き込み中");
    return text;
}

void WriteHeaderText(Worksheet& sheet, int row, int column, const QString& text) {
    sheet.setValue(row, column, TextCell(text));
    sheet.setShrinkToFit(CellRange::Cell(row, column));
}

// Row maximum and detail line before the rows; an empty table leaves the bar
// full and the detail line as it was.
void StartRows(ProgressSink& progress, int rowCount, bool emptyShowsFull) {
    if (rowCount == 0 && emptyShowsFull) {
        progress.setMaximum(1);
        progress.setValue(1);
        return;
    }
    progress.setMaximum(rowCount);
    progress.setDetail(DetailWriting());
}

// Shared row loop over chunks of rows: `makeRow` gives table row i's cells,
// `formatChunk` adds what differs per row for table rows [begin, end) after
// the chunk's borders, `afterRow` moves the bar for row number i + 1.
void WriteTableRows(Worksheet& sheet, const ReportTable& table, int lastColumn,
                    const std::function<RowCells(int i)>& makeRow,
                    const std::function<void(int begin, int end)>& formatChunk,
                    const std::function<void(int rowNumber)>& afterRow) {
    const int n = table.rowCount();
    for (int begin = 0; begin < n; begin += kChunkRows) {
        const int end = std::min(n, begin + kChunkRows);
        std::vector<RowCells> rows;
        rows.reserve(size_t(end - begin));
        for (int i = begin; i < end; ++i) {
            rows.push_back(makeRow(i));
        }
        const int firstRow = kFirstTableRow + begin;
        WriteRowBlocks(sheet, firstRow, rows);
        sheet.setBorders(CellRange{firstRow, A, kFirstTableRow + end - 1, lastColumn},
                         HairlineBorder());
        if (formatChunk) {
            formatChunk(begin, end);
        }
        for (int i = begin; i < end; ++i) {
            afterRow(i + 1);
        }
    }
}

}  // namespace

void WriteIncomeSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                      ProgressSink& progress) {
    WriteHeaderText(sheet, 4, A, book.company.companyName);
    sheet.setValue(4, C, TextCell(table.caption()));
    StartRows(progress, table.rowCount(), false);
    WriteTableRows(
        sheet, table, D,
        [&](int i) {
            return RowCells{
                A,
                {TextCell(TableCell(table, i, 0)), TextCell(TableCell(table, i, 1)),
                 AmountCell(TableCell(table, i, 2)), AmountCell(TableCell(table, i, 3))}};
        },
        nullptr, [&](int rowNumber) { progress.setValue(rowNumber); });
}

void WriteBalanceSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                       ProgressSink& progress) {
    WriteHeaderText(sheet, 4, A, book.company.companyName);
    sheet.setValue(4, D, TextCell(table.caption()));
    StartRows(progress, table.rowCount(), false);
    const auto isHeading = [&](int i) { return !TableCell(table, i, 0).isEmpty(); };
    WriteTableRows(
        sheet, table, E,
        [&](int i) {
            if (isHeading(i)) {
                // B..E lie under the merged heading cell: as the template has them.
                return RowCells{A,
                                {TextCell(TableCell(table, i, 0)), CellValue::Keep(),
                                 CellValue::Keep(), CellValue::Keep(), CellValue::Keep()}};
            }
            return RowCells{A,
                            {TextCell(TableCell(table, i, 1)), TextCell(TableCell(table, i, 2)),
                             TextCell(TableCell(table, i, 3)), AmountCell(TableCell(table, i, 4)),
                             AmountCell(TableCell(table, i, 5))}};
        },
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                if (isHeading(i)) {
                    const int sheetRow = kFirstTableRow + i;
                    sheet.merge(CellRange::Row(sheetRow, A, E));
                    sheet.setHorizontalAlignment(CellRange::Cell(sheetRow, A),
                                                 HorizontalAlignment::Center);
                }
            }
        },
        [&](int rowNumber) { progress.setValue(rowNumber); });
}

QString JournalPeriodText(const Book& book, const QDate& start, const QDate& end) {
    QDate from = start;
    QDate to = end;
    if (from == OpenStartDate() || to == OpenEndDate()) {
        const auto range = JournalDateRange(book);
        if (range.first > range.second) {
            return {};  // no dated entry to take the open end from
        }
        if (from == OpenStartDate()) {
            from = range.first;
        }
        if (to == OpenEndDate()) {
            to = range.second;
        }
    }
    if (!from.isValid() || !to.isValid()) {
        return {};
    }
    return FromToCaption(from, to);
}

namespace {
// The journal's rows as the sheet shows them: a voucher shown as its rows,
// because they no longer match its lines, gets its note on a line of its own
// under them, in the 摘要.
struct NotedListing {
    ReportTable rows;
    std::vector<bool> note;  // by row: a note line
};
NotedListing WithVoucherNotes(const ReportTable& table, int numberColumn, int noteColumn) {
    NotedListing noted;
    ReportTable& shown = noted.rows;
    for (const ReportTable::Column& c : table.columns()) {
        shown.addColumn(c.header, c.align, c.widthTwips);
    }
    for (int i = 0; i < table.rowCount(); ++i) {
        shown.appendRow(table.row(i));
        noted.note.push_back(false);
        const QString& note = TableCell(table, i, noteColumn);
        const bool lastOfVoucher =
            i + 1 == table.rowCount() || TableCell(table, i + 1, numberColumn).isEmpty() ||
            TableCell(table, i + 1, numberColumn) != TableCell(table, i, numberColumn);
        if (!note.isEmpty() && lastOfVoucher) {
            shown.appendRow({QString(), QString(), QString(), QString(), QString(),
                             QStringLiteral("※") + note});
            noted.note.push_back(true);
        }
    }
    return noted;
}
}  // namespace

void WriteJournalSheet(Worksheet& sheet, const Book& book, const ReportTable& listing,
                       ProgressSink& progress, const QString& period) {
    WriteHeaderText(sheet, 4, A, book.company.companyName);
    // The template shows nothing else of which entries the sheet holds.
    if (!period.isEmpty()) {
        WriteHeaderText(sheet, 4, E, period);
    }
    // 伝票番号 in column H, where the listing has them.
    const int numberColumn = ListingColumnNamed(listing, QStringLiteral("伝票番号"));
    const int noteColumn = ListingColumnNamed(listing, QStringLiteral("注記"));
    const bool noted = numberColumn >= 0 && noteColumn >= 0;
    const NotedListing withNotes =
        noted ? WithVoucherNotes(listing, numberColumn, noteColumn) : NotedListing();
    const ReportTable& rows = noted ? withNotes.rows : listing;
    StartRows(progress, rows.rowCount(), true);
    WriteTableRows(
        sheet, rows, numberColumn >= 0 ? H : G,
        [&](int i) {
            const QString& date = TableCell(rows, i, 0);
            if (noted && withNotes.note[size_t(i)]) {
                // A note line: only its 摘要.
                return RowCells{A,
                                {CellValue::Empty(), CellValue::Empty(), CellValue::Empty(),
                                 CellValue::Empty(), CellValue::Empty(), CellValue::Empty(),
                                 TextCell(TableCell(rows, i, 5)), CellValue::Empty()}};
            }
            const auto [month, day] = MonthAndDay(date);
            std::vector<CellValue> cells{
                CellValue::Number(month),        CellValue::Number(day),
                TextCell(TableCell(rows, i, 1)), AmountCell(TableCell(rows, i, 2)),
                TextCell(TableCell(rows, i, 3)), AmountCell(TableCell(rows, i, 4)),
                TextCell(TableCell(rows, i, 5))};
            if (numberColumn >= 0) {
                const QString& number = TableCell(rows, i, numberColumn);
                cells.push_back(number.isEmpty() ? CellValue::Empty()
                                                 : CellValue::Number(number.toDouble()));
            }
            return RowCells{A, std::move(cells)};
        },
        nullptr,
        // The journal counts its rows from 0 on the bar.
        [&](int rowNumber) { progress.setValue(rowNumber - 1); });
}

void FormatLedgerHeader(Worksheet& sheet) {
    sheet.setShrinkToFit(CellRange::Cell(4, D));
    sheet.setShrinkToFit(CellRange::Cell(4, A));
    sheet.setShrinkToFit(CellRange::Cell(5, A));
    sheet.setDistributedIndented(CellRange::Cell(4, E));
}

void WriteLedgerSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                      const QString& accountName, bool withinBatch, ProgressSink& progress) {
    const qsizetype account = book.findAccount(accountName);
    // The code is an identifier: as text it keeps leading zeros.
    sheet.setValues(4, D,
                    {{TextCell(account < 0 ? QString() : book.accounts[size_t(account)].code),
                      TextCell(accountName)}});
    sheet.setValues(4, A,
                    {{TextCell(book.company.companyName)}, {TextCell(book.company.fiscalYear)}});
    // In a batch every sheet is a copy of the blank one, formatted once before.
    if (!withinBatch) {
        FormatLedgerHeader(sheet);
    }
    if (!withinBatch) {
        StartRows(progress, table.rowCount(), true);
    }
    const auto isTotalLine = [&](int i) {
        return TableCell(table, i, 0).isEmpty() && TableCell(table, i, 1).isEmpty() &&
               TableCell(table, i, 2).isEmpty();
    };
    const int n = table.rowCount();
    if (n > 0) {
        // Column C is formatted alike in every written row: one range for all.
        sheet.setDistributedIndented(CellRange{kFirstTableRow, C, kFirstTableRow + n - 1, C});
    }
    WriteTableRows(
        sheet, table, G,
        [&](int i) {
            std::vector<CellValue> tail{
                TextCell(TableCell(table, i, 1)), TextCell(TableCell(table, i, 2)),
                AmountCell(TableCell(table, i, 3)), AmountCell(TableCell(table, i, 4)),
                AmountCell(TableCell(table, i, 5))};
            const QString& date = TableCell(table, i, 0);
            if (date.isEmpty()) {
                // The date cells keep what the template holds.
                tail.insert(tail.begin(), {CellValue::Keep(), CellValue::Keep()});
            } else {
                const auto [month, day] = MonthAndDay(date);
                tail.insert(tail.begin(), {CellValue::Number(month), CellValue::Number(day)});
            }
            return RowCells{A, std::move(tail)};
        },
        [&](int begin, int end) {
            // The rules of all total lines of the chunk, one call per kind of rule.
            std::vector<CellRange> aboveAmounts, belowAmounts, belowDate;
            for (int i = begin; i < end; ++i) {
                if (isTotalLine(i)) {
                    const int sheetRow = kFirstTableRow + i;
                    aboveAmounts.push_back(CellRange::Row(sheetRow, E, F));
                    belowAmounts.push_back(CellRange::Row(sheetRow, E, G));
                    belowDate.push_back(CellRange::Row(sheetRow, A, B));
                }
            }
            if (aboveAmounts.empty()) {
                return;
            }
            sheet.setBorderEdge(aboveAmounts, BorderEdge::Top,
                                {LineStyle::Continuous, LineWeight::Thin});
            sheet.setBorderEdge(belowAmounts, BorderEdge::Bottom,
                                {LineStyle::Double, LineWeight::Default});
            sheet.setBorderEdge(belowDate, BorderEdge::Bottom,
                                {LineStyle::Double, LineWeight::Default});
        },
        [&](int rowNumber) {
            if (!withinBatch) {
                progress.setValue(rowNumber);
            }
        });
}

namespace {

// A table of `labels` text columns then amounts, from A on: company in A4 and
// caption in C4 as the income statement has them; with `headers` the column
// captions go into row 5 over the template's own.
void WriteAmountTableSheet(Worksheet& sheet, const Book& book, const ReportTable& table, int labels,
                           bool headers, ProgressSink& progress) {
    // Columns added after the report's own are written apart (WriteAddedColumns).
    const int added = FirstAddedColumn(table);
    const int columns = added >= 0 ? added : table.columnCount();
    WriteHeaderText(sheet, 4, A, book.company.companyName);
    sheet.setValue(4, C, TextCell(table.caption()));
    if (headers) {
        for (int c = 0; c < columns; ++c) {
            sheet.setValue(5, A + c, TextCell(table.columns()[size_t(c)].header));
        }
    }
    StartRows(progress, table.rowCount(), false);
    WriteTableRows(
        sheet, table, A + columns - 1,
        [&](int i) {
            RowCells row{A, {}};
            for (int c = 0; c < columns; ++c) {
                const QString& text = TableCell(table, i, c);
                row.values.push_back(c < labels ? TextCell(text) : AmountCell(text));
            }
            return row;
        },
        nullptr, [&](int rowNumber) { progress.setValue(rowNumber); });
}

}  // namespace

void WriteTrialBalanceSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                            ProgressSink& progress) {
    WriteAmountTableSheet(sheet, book, table, 2, false, progress);
}

void WriteMonthlyTrendSheet(Worksheet& sheet, const Book& book, const ReportTable& table,
                            ProgressSink& progress) {
    WriteAmountTableSheet(sheet, book, table, 2, true, progress);
}

void WriteAddedColumns(Worksheet& sheet, const ReportTable& table, int firstAdded,
                       int sheetColumn) {
    if (firstAdded < 0 || firstAdded >= table.columnCount()) {
        return;
    }
    const int count = table.columnCount() - firstAdded;
    const auto isPercent = [&](int c) {
        const QString& header = table.columns()[size_t(firstAdded + c)].header;
        return header.endsWith(u"比") || header.endsWith(u"率");
    };
    for (int c = 0; c < count; ++c) {
        const QString& header = table.columns()[size_t(firstAdded + c)].header;
        sheet.setValue(5, sheetColumn + c, TextCell(isPercent(c) ? header + u"(%)"_qs : header));
    }
    std::vector<RowCells> rows;
    rows.reserve(size_t(table.rowCount()));
    for (int i = 0; i < table.rowCount(); ++i) {
        RowCells row{sheetColumn, {}};
        for (int c = 0; c < count; ++c) {
            QString text = TableCell(table, i, firstAdded + c);
            if (isPercent(c) && text.endsWith(u'%')) {
                text.chop(1);
            }
            row.values.push_back(AmountCell(text));
        }
        rows.push_back(std::move(row));
    }
    WriteRowBlocks(sheet, kFirstTableRow, rows);
    if (table.rowCount() > 0) {
        sheet.setBorders(CellRange{kFirstTableRow, sheetColumn,
                                   kFirstTableRow + table.rowCount() - 1, sheetColumn + count - 1},
                         HairlineBorder());
    }
}
