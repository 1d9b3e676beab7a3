#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "ledger/report_request.h"

// The template workbooks of spreadsheet output and where they are found.

// The kind's template workbook ("trvoprintfile.xls" for the ledgers,
// "plfile.xls", ...) and the 1-based worksheet its writer fills, as the report
// catalogue gives them.
QString TemplateFileName(ReportKind kind);
int TemplateSheetIndex(ReportKind kind);

// Folders searched, in order: the program's own folder, then the installed
// data folder (share/torivo beside the program's bin folder, then the one
// fixed when the program was built).
QStringList TemplateFolders();
// The absolute path of the first existing `fileName` in `folders`, or the
// empty text when none has it.
QString FindTemplate(const QString& fileName, const QStringList& folders = TemplateFolders());
