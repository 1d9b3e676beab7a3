/*
 * Writes one ledger sheet per account the builder accepts, then makes sheet 1 a linked list of
 * them. The blank sheet serves as a moving master: before each fill it is copied behind itself,
 * and the front one is filled. The blank left over is deleted before the contents are made, so it
 * gets no link. Printing is a separate step on the finished workbook.
 */
#include "reports/spreadsheet/all_ledgers_workbook.h"

#include <vector>

#include "reports/spreadsheet/report_sheets.h"
#include "reports/spreadsheet/sheet_cells.h"

void BuildAllLedgersWorkbook(Workbook& workbook, std::unique_ptr<Worksheet>& current,
                             const Book& book, ReportTable& table,
                             const AccountLedgerBuilder& buildLedger, ProgressSink& progress) {
    const int n = int(book.accounts.size());
    const int lastIndex = n - 1;
    progress.show();
    if (lastIndex > 0) {
        progress.setMaximum(lastIndex);
    } else {
        progress.setMaximum(1);
        progress.setValue(1);
    }

    // Every account sheet is a copy of the blank one: its header formats once.
    FormatLedgerHeader(*current);
    int made = 0;
    for (int i = 0; i < n; ++i) {
        const Account& account = book.accounts[size_t(i)];
        std::uint8_t result = 0;
        QString error;
        // A failing account ends the whole run; the table is emptied first.
        if (!buildLedger(i, &table, &result, &error)) {
            table.clear();
            throw SpreadsheetError(error);
        }
        // The placeholder of a book without accounts has no name a sheet could bear.
        if (result == 1 && !account.isPlaceholder()) {
            progress.setDetail(QStringLiteral("「") + account.name +
                               QStringLiteral("」シート作成中..."));
            // With made at 0 the blank is sheet 2: its copy becomes sheet 3, sheet 2 is filled,
            // and the next round starts from 3.
            const std::unique_ptr<Worksheet> blank = workbook.sheet(made + 2);
            workbook.copySheetAfter(*blank, *blank);
            current = workbook.sheet(made + 2);
            WriteLedgerSheet(*current, book, table, account.name, true, progress);
            // A name no sheet can bear gets one it can; the contents link to it.
            QStringList others = workbook.sheetNames();
            // The list counts from 0, so made + 1 is this sheet's own name, which must not count
            // as taken.
            others.removeAt(made + 1);
            current->setName(UsableSheetName(account.name, others));
            ++made;
        }
        table.clearRows();
        table.clearColumns();
        progress.setValue(i);
        progress.setPercent(PercentLine(i + 1, n));
    }

    progress.setDetail(QStringLiteral("ひな型シートの削除中..."));
    workbook.deleteSheet(*workbook.sheet(made + 2));

    progress.setDetail(QStringLiteral("目次作成中..."));
    const std::unique_ptr<Worksheet> contents = workbook.sheet(1);
    const QStringList names = workbook.sheetNames();
    const int count = int(names.size());
    for (int k = 2; k <= count; ++k) {
        const QString& name = names[k - 1];
        contents->activate();
        // Sheet 2 is linked from row 4, sheet 3 from row 5.
        contents->selectCell(k + 2, 1);
        workbook.addHyperlinkAtSelection(name + QStringLiteral("!A1"), name);
    }
    contents->setValue(1, 1, TextCell(book.company.companyName));
}

void PrintLedgerSheets(Workbook& workbook, ProgressSink& progress) {
    progress.setDetail(QStringLiteral("印刷中..."));
    std::vector<int> printed;
    const int count = workbook.sheetCount();
    for (int k = 2; k <= count; ++k) {
        if (!workbook.sheet(k)->value(6, 7).isEmpty()) {
            printed.push_back(k);
        }
    }
    if (!printed.empty()) {
        workbook.printSheets(printed);
    }
}
