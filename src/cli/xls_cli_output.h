#pragma once

#include <QString>

#include "cli/report_cli.h"

// torivo-report's "--xls FILE": the report as a workbook made from its
// template by LibreOffice Calc, as the program's Excel保存 makes it. The file's
// extension chooses the format: ".xlsx", ".ods", else Excel 97 (.xls).
CliOutputOption XlsCliOutputOption();

int WriteXlsReport(const CliReport& report, const QString& path, CliContext& ctx);
