#pragma once

#include <sys/types.h>
#include <QString>
#include <functional>
#include <memory>

#include "reports/spreadsheet/spreadsheet.h"
#include "reports/spreadsheet/spreadsheet_output.h"

// The spreadsheet application on Linux: LibreOffice Calc, driven through its
// UNO interface in a soffice.bin of our own (headless, with a throwaway
// profile, ended whatever happens). The target torivo_libreoffice holds it;
// built without the LibreOffice SDK it reports that the office is missing.

struct LibreOfficeOptions {
    QString programDir = QStringLiteral("/usr/lib/libreoffice/program");
    int startSeconds = 60;  // to start and connect, restarts included
    int callSeconds = 120;  // one call to the office before it counts as hung
    // Told the process id of each office started (tests watch it end).
    std::function<void(pid_t)> onStarted;
};

// True when this build can drive LibreOffice and the office is installed.
bool LibreOfficeAvailable(const LibreOfficeOptions& options = {});

// An application object; the office itself starts when the first template is
// opened. Throws SpreadsheetError when LibreOffice cannot be used.
std::unique_ptr<SpreadsheetApp> CreateLibreOfficeApp(const LibreOfficeOptions& options = {});

inline SpreadsheetAppFactory LibreOfficeFactory(const LibreOfficeOptions& options = {}) {
    return [options] { return CreateLibreOfficeApp(options); };
}
