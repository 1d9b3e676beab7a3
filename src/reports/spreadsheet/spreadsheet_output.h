#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "book/book.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "reports/progress.h"
#include "reports/spreadsheet/all_ledgers_workbook.h"
#include "reports/spreadsheet/spreadsheet.h"

// Makes the spreadsheet application for one output; throws SpreadsheetError
// when there is none to be had (not installed, cannot start).
using SpreadsheetAppFactory = std::function<std::unique_ptr<SpreadsheetApp>()>;
// Receives the one message of a failed output (Japanese, ready for a box).
using SpreadsheetErrorHandler = std::function<void(const QString& message)>;

struct SpreadsheetOutputOptions {
    // Where a spreadsheet print goes (mode 0): the printer chosen in printer
    // set-up, or a PDF file when no printer is installed.
    SpreadsheetPrintTarget printTarget;
    // Folders searched for the templates; empty: TemplateFolders().
    QStringList templateFolders;
    // Kind 4: each account's ledger. Empty: the core's all-accounts batch over
    // the book and request.
    AccountLedgerBuilder allLedgers;
    // Gives the focus back to the report window at the end of a good run.
    std::function<void()> returnFocus;
};

// The message of a spreadsheet output that stopped: "表計算ファイルの出力を
// 中止しました。" and the cause.
QString SpreadsheetFailureMessage(const QString& cause);

// Why a report of `kind` has no workbook (it has no template); empty when it has one.
QString WorkbookRefusal(ReportKind kind);

// The spreadsheet half of the report output: modes 0 (print) and 1 (save to
// `filePath`) for every kind. `table` holds the computed report for kinds 0-3
// (the caller ran the computation); kind 4 computes account by account into
// it and leaves it empty. The progress window gets its texts in the order of
// the steps: "ひな形読み込み中", "Excel起動中", the writer's texts, then
// "印刷データをプリンタに送信しました。", "印刷中..." (kind 4) or
// "ファイルの保存完了しました。", and at the end OK and "処理が完了しました。".
//
// The user's 中止 (progress.stopRequestedNow()) is honoured up to the
// hand-over: the workbook is then neither put in place of `filePath` nor
// printed, the progress window says so, and the result is false with no
// message. After the hand-over 中止 is withdrawn (setStopEnabled(false)).
//
// On any failure the application is ended, the progress window's OK is
// enabled, `onError` gets one message naming the cause, and the result is
// false. Nothing is thrown.
bool RunSpreadsheetOutput(const Book& book, ReportTable& table, const ReportRequest& request,
                          OutputMode mode, const QString& filePath, ProgressSink& progress,
                          const SpreadsheetAppFactory& createApp,
                          const SpreadsheetErrorHandler& onError,
                          const SpreadsheetOutputOptions& options = {});

// Saves the workbook under `path` and says so on the detail line.
void SaveWorkbookAs(Workbook& workbook, const QString& path, ProgressSink& progress);
// Ends the application and lets go of the handles: worksheet, workbook, application.
void CloseSpreadsheet(std::unique_ptr<SpreadsheetApp>& app, Workbook*& workbook,
                      std::unique_ptr<Worksheet>& sheet);

// Kind 4's ledgers from the core's all-accounts batch.
AccountLedgerBuilder BatchLedgerBuilder(const Book& book, const ReportRequest& request);
