#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "book/book.h"
#include "ledger/report_table.h"
#include "reports/progress.h"
#include "reports/spreadsheet/spreadsheet.h"

// Computes the general ledger of the account at `accountIndex` (account-table
// order) into `table`, which comes in without columns and rows. Sets *result
// to 1 when the account is to be output, 0 when it is skipped. Returns false
// with a message for the user when the computation fails.
using AccountLedgerBuilder =
    std::function<bool(int accountIndex, ReportTable* table, std::uint8_t* result, QString* error)>;

// The general ledgers of all accounts as one workbook of the ledger template:
// sheet 1 the contents with a link per account sheet, then one sheet per
// account that has something to show, in account-table order, each named
// after its account. `current` comes in as the template's blank ledger sheet
// (sheet 2) and is the last sheet written when done. `table` is left empty.
// Throws SpreadsheetError (a refused sheet name, a failing computation, a
// failing application).
void BuildAllLedgersWorkbook(Workbook& workbook, std::unique_ptr<Worksheet>& current,
                             const Book& book, ReportTable& table,
                             const AccountLedgerBuilder& buildLedger, ProgressSink& progress);

// Prints every account sheet whose first balance cell (G6) is filled; the
// contents sheet is never printed.
void PrintLedgerSheets(Workbook& workbook, ProgressSink& progress);
