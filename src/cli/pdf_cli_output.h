#pragma once

#include <QString>

#include "cli/report_cli.h"

// torivo-report's "--pdf FILE": the report in its printed form, written as a
// PDF file through the same page device the program prints with.
CliOutputOption PdfCliOutputOption();

// Whether the arguments ask for a PDF; fonts then need a QGuiApplication
// (on the offscreen platform when no display is named).
bool PdfRequested(int argc, char** argv);

// Writes `report` as printed pages into `path`. A ledger of all accounts is
// recomputed account by account, as the program prints it.
int WritePdfReport(const CliReport& report, const QString& path, CliContext& ctx);
