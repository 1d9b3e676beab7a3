#include "reports/spreadsheet/all_ledgers_workbook.h"

#include <vector>

#include "reports/spreadsheet/report_sheets.h"
#include "reports/spreadsheet/sheet_cells.h"

namespace {

// Each account sheet gets its account's name where a sheet can bear it, and
// only then do the others get substitutes: a substitute must never take the
// name of an account that can have its own (「A/B」 becomes 「A_B (2)」 when an
// account 「A_B」 is there, whatever their order). The contents link to them.
void NameLedgerSheets(Workbook& workbook, const QStringList& accounts) {
    const int count = int(accounts.size());
    QStringList taken{workbook.sheet(1)->name()};
    std::vector<QString> names(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        if (SheetNameProblem(accounts[k], taken).isEmpty()) {
            names[size_t(k)] = accounts[k];
            taken.append(accounts[k]);
        }
    }
    for (int k = 0; k < count; ++k) {
        if (names[size_t(k)].isEmpty()) {
            names[size_t(k)] = UsableSheetName(accounts[k], taken);
            taken.append(names[size_t(k)]);
        }
    }
    // Through names no sheet bears, so no rename meets a name still in use.
    const QStringList current = workbook.sheetNames();
    std::vector<int> renamed;
    for (int k = 0; k < count; ++k) {
        if (current[k + 1] != names[size_t(k)]) {
            workbook.sheet(k + 2)->setName(QStringLiteral("\u2063%1").arg(k));
            renamed.push_back(k);
        }
    }
    for (const int k : renamed) {
        workbook.sheet(k + 2)->setName(names[size_t(k)]);
    }
}

}  // namespace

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
    QStringList sheetAccounts;  // the account of each sheet made, in order
    for (int i = 0; i < n; ++i) {
        const Account& account = book.accounts[size_t(i)];
        std::uint8_t result = 0;
        QString error;
        if (!buildLedger(i, &table, &result, &error)) {
            table.clear();
            throw SpreadsheetError(error);
        }
        // The placeholder of a book without accounts has no name a sheet could bear.
        if (result == 1 && !account.isPlaceholder()) {
            progress.setDetail(QStringLiteral("「") + account.name +
                               QStringLiteral("」シート作成中..."));
            const std::unique_ptr<Worksheet> blank = workbook.sheet(made + 2);
            workbook.copySheetAfter(*blank, *blank);
            current = workbook.sheet(made + 2);
            WriteLedgerSheet(*current, book, table, account.name, true, progress);
            // A provisional name; the sheets are named when all are made.
            QStringList others = workbook.sheetNames();
            others.removeAt(made + 1);
            current->setName(UsableSheetName(account.name, others));
            sheetAccounts.push_back(account.name);
            ++made;
        }
        table.clearRows();
        table.clearColumns();
        progress.setValue(i);
        progress.setPercent(PercentLine(i + 1, n));
    }

    progress.setDetail(QStringLiteral("ひな型シートの削除中..."));
    workbook.deleteSheet(*workbook.sheet(made + 2));
    NameLedgerSheets(workbook, sheetAccounts);

    progress.setDetail(QStringLiteral("目次作成中..."));
    const std::unique_ptr<Worksheet> contents = workbook.sheet(1);
    const QStringList names = workbook.sheetNames();
    const int count = int(names.size());
    for (int k = 2; k <= count; ++k) {
        const QString& name = names[k - 1];
        contents->activate();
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
