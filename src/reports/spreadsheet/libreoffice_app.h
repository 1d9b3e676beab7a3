#pragma once

#include <sys/types.h>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "reports/spreadsheet/flat_workbook.h"
#include "reports/spreadsheet/spreadsheet.h"
#include "reports/spreadsheet/spreadsheet_output.h"

// The spreadsheet application on Linux: LibreOffice Calc, driven through its
// UNO interface in a soffice.bin of our own (headless, with a throwaway
// profile, ended whatever happens). The office only converts: it writes each
// template out as flat text and opens the filled workbook once to save or
// print it (FlatSpreadsheetApp); the sheets are filled without it. The backend is a module,
// torivo-libreoffice.so, loaded the first time it is needed, so the programs
// start and run without the office; without the module or the office,
// spreadsheet output says LibreOffice is not installed and how to install it.

struct LibreOfficeOptions {
    // The office's program folder (soffice.bin and the UNO runtime). Empty:
    // found by FindOfficeProgramDir.
    QString programDir;
    // A program folder the user set (the settings file); tried first.
    QString configuredProgramDir;
    int startSeconds = 60;  // to start and connect, restarts included
    int callSeconds = 120;  // one call to the office before it counts as hung
    // Told the process id of each office started (tests watch it end).
    std::function<void(pid_t)> onStarted;
};

// The office's program folder, the way users have it: `configured` (a
// setting), the TORIVO_OFFICE_PROGRAM environment variable, the folder of
// `soffice` on PATH (links resolved), /usr/lib/libreoffice/program, then
// /opt/libreoffice*/program (the newest first). A folder counts when it holds
// an executable soffice.bin. Empty when none does.
QString FindOfficeProgramDir(const QString& configured = {});

// The places the backend module is looked for, in order: the installed
// folder beside the program (../lib.../torivo), and for a program of the
// build tree the build tree's module folder.
QStringList OfficeModuleCandidates();

// The message of a spreadsheet output without the office or its backend.
QString OfficeMissingMessage();

// An application object; the office itself starts when the first template is
// opened. Throws SpreadsheetError when LibreOffice cannot be used.
std::unique_ptr<SpreadsheetApp> CreateLibreOfficeApp(const LibreOfficeOptions& options = {});

// The application for an output saved at `savePath` (empty: a print): for an
// .xlsx one that writes the workbook itself and starts the office only if a
// template has no flat text of ours; for anything else CreateLibreOfficeApp's.
std::unique_ptr<SpreadsheetApp> CreateSpreadsheetAppFor(const QString& savePath,
                                                        const LibreOfficeOptions& options = {});

inline SpreadsheetAppFactory SpreadsheetFactoryFor(const QString& savePath,
                                                   const LibreOfficeOptions& options = {}) {
    return [savePath, options] { return CreateSpreadsheetAppFor(savePath, options); };
}

inline SpreadsheetAppFactory LibreOfficeFactory(const LibreOfficeOptions& options = {}) {
    return [options] { return CreateLibreOfficeApp(options); };
}

// The module's entry points (C linkage, looked up by name). The ABI number
// changes whenever the spreadsheet interface or LibreOfficeOptions change, so a
// module of another build is refused instead of crashing.
constexpr int kOfficeModuleAbi = 6;
extern "C" {
using OfficeModuleAbiFunction = int (*)();
using OfficeModuleCreateFunction = FlatDocumentOffice* (*)(const LibreOfficeOptions* options);
}
