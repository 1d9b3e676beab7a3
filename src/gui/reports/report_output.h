#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

#include "ledger/report_request.h"
#include "reports/spreadsheet/spreadsheet_output.h"

class ProgressSink;
class Prompts;
class QPrinter;
class ReportTable;
struct Book;

// What a report output works with besides the request. The report window owns
// the table and the progress window; the rest lives for the whole run.
struct TaxReportInputs;
class VoucherRegistry;

struct ReportOutputContext {
    const Book& book;
    ReportTable& table;
    Prompts& prompts;
    QPrinter& printer;       // the program's printer, as printer set-up left it
    ProgressSink& progress;  // shown only by the outputs that report progress
    // The spreadsheet application of modes 0 and 1, one per output.
    SpreadsheetAppFactory spreadsheetApp;
    // Gives the focus back to the report window after a spreadsheet output.
    std::function<void()> returnFocus;
    // Installed printers; nullopt asks the system (tests pass none).
    std::optional<QStringList> printerNames;
    // Folders searched for the templates; empty: the usual ones.
    QStringList templateFolders;
    // What the consumption-tax reports read beside the book; null refuses them.
    const TaxReportInputs* tax = nullptr;
    // The open book's vouchers, for the 仕訳帳's lines as entered; null lists rows.
    const VoucherRegistry* vouchers = nullptr;
    // Adds the request's extras (last year's columns, 構成比) to the computed
    // table; false after it told why. Null: the extras are left out.
    std::function<bool(const ReportRequest& request, ReportTable& table)> addExtras;
};

// The report output: runs the catalogue's computation for request.kind into
// the table (the all-accounts ledgers compute nothing here; their outputs go
// account by account), then produces the output of `mode` — the argument, not
// request.outputMode: SpreadsheetPrint, SpreadsheetSave to `filePath`, Display
// (nothing more: the table stays on screen) or Print.
//
// The user's 中止 (context.progress) is honoured up to the hand-over (the
// workbook put in place or given to the printing, the document given to the
// printer or finished as a PDF file); the progress window then says that
// nothing was saved or printed.
//
// A computation that cannot read the book, a printer or file that cannot be
// used, or a spreadsheet application that fails is told in an error box; the
// rows written so far stay in the table. A cancelled file question ends the
// output silently. True when the output ran to its end.
bool RunReportOutput(const ReportRequest& request, OutputMode mode, const QString& filePath,
                     const ReportOutputContext& context);

// Prints the rows now in the table, as the output of mode 3 does after its
// computation: a printer, or a PDF file the user names (told where it went);
// the all-accounts ledgers compute account by account. True when printed.
bool PrintComputedReport(const ReportRequest& request, const ReportOutputContext& context);

// The spreadsheet print's destination: the program's printer, or, with no
// printer installed, a PDF file the user names (nullopt: the question was
// cancelled, or the printer chosen in the set-up is no longer installed, which
// is told in an error box).
std::optional<SpreadsheetPrintTarget> ChooseSpreadsheetPrintTarget(
    QPrinter& printer, Prompts& prompts, const QString& suggestedName,
    const std::optional<QStringList>& printerNames);
