#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <span>

#include "book/book.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"

// Every report the program makes, one entry per kind: what it is called, how
// it is picked in the report window, its computation, its print job's title and
// its workbook template. The outputs above this layer (printing, workbooks, the
// report window) take what they need from the entry, and key what only they
// know (a page layout, a sheet writer) by the kind in a switch without a
// default, so a new kind that one of them lacks does not build.
//
// Adding a report: its computation (a Build... routine filling a ReportTable)
// and one entry here (a ReportKind value, its place in Entries() and
// IndexOf()). The report window lists it under its group, 実行 picks it by its
// name, the re-output buttons, job names and templates follow from the entry.
// The build then names the two places that lay the table out for their
// medium: PrintReport's page layout (reports/print/print_report.cpp) and the
// sheet writer in RunSpreadsheetOutput (reports/spreadsheet/
// spreadsheet_output.cpp); the catalogue's table test names the case it lacks.

struct TaxReportInputs;
class VoucherRegistry;

// The report window's target option that lists the report in Combo4.
enum class ReportTargetGroup {
    Account,      // 勘定科目: the account's own name picks its ledger
    Statements,   // 財務諸表
    Journal,      // 仕訳帳
    AllAccounts,  // 総勘定元帳 (printing and saving only)
};

// What a computation tells on the way without stopping.
struct ReportNotices {
    // A cross-check that did not agree, told without an icon (the balance
    // sheet's profit check).
    std::function<void(const QString& text)> inform;
    // A check whose failure makes the figures doubtful, told with the error
    // icon (the trial balance's totals).
    std::function<void(const QString& text)> warn;
    // What the consumption-tax reports read beside the book (the 税区分 and
    // the settings); null: not known, and those reports are refused.
    const TaxReportInputs* tax = nullptr;
    // The vouchers of the open book: the 仕訳帳 shows each one's lines as
    // entered, with its 伝票番号; null lists the rows as stored.
    const VoucherRegistry* vouchers = nullptr;
};

// Appends the report of `request` to an empty table; false with *error when the
// book cannot be read or a figure leaves the currency range.
using ReportComputation = bool (*)(const Book& book, const ReportRequest& request,
                                   ReportTable* table, const ReportNotices& notices,
                                   LedgerError* error);

struct ReportCatalogueEntry {
    ReportKind kind;
    // The text of Combo4 that picks the report; empty for the ledger of one
    // account, which its account's name picks.
    QString name;
    ReportTargetGroup group;
    // The report's title on paper: the print job's and the PDF's title.
    QString title;
    // The workbook template and the 1-based worksheet its writer fills; empty
    // for a report that has no workbook (its Excel outputs are refused).
    QString templateFile;
    int templateSheet;
    // Null for the all-accounts ledgers: their outputs compute account by
    // account, and the list never holds them.
    ReportComputation compute;
    // A position at one date rather than a period's movement: the report
    // window takes 任意の期間 away when it is chosen.
    bool position;
};

// Every kind, in the order the report window lists them.
std::span<const ReportCatalogueEntry> ReportCatalogue();
const ReportCatalogueEntry& ReportEntry(ReportKind kind);
// The report whose name is exactly `text`; nullopt for any other text (an
// account's name, or nothing known).
std::optional<ReportKind> ReportKindNamed(const QString& text);

// Runs the entry's computation; true with nothing appended for the
// all-accounts ledgers. A request withoutClosing makes the trial balance and
// the statements over the book without its 決算整理 entries, and says so in
// the caption (NoteWithoutClosing).
bool ComputeReport(const Book& book, const ReportRequest& request, ReportTable* table,
                   const ReportNotices& notices, LedgerError* error);
void NoteWithoutClosing(ReportTable* table);

// The print job's name as the printer queue shows it, and the PDF's title: the
// report's title, with the account for one ledger ("総勘定元帳 現金").
QString ReportJobName(ReportKind kind, const QString& account);

// A file name proposed for an output of the report named `name` (an account's
// or a report's), with `extension` (".pdf", ".xls"): characters that a file
// name cannot hold or that would make it a folder or a hidden file become "_".
// Empty for an empty name.
QString ReportFileName(const QString& name, const QString& extension);
