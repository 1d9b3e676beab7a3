#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The template workbooks of spreadsheet output and where they are found.

// "trvoprintfile.xls" for the ledgers (kinds 0 and 4), "plfile.xls",
// "bsfile.xls", "siwake.xls", "tbfile.xls" (trial balance), "trendfile.xls"
// (monthly trend); empty for any other kind.
QString TemplateFileName(std::uint8_t kind);
// The 1-based worksheet the writer fills: 2 for the ledgers, else 1.
int TemplateSheetIndex(std::uint8_t kind);

// Folders searched, in order: the program's own folder, then the installed
// data folder (share/torivo beside the program's bin folder, then the one
// fixed when the program was built).
QStringList TemplateFolders();
// The absolute path of the first existing `fileName` in `folders`, or the
// empty text when none has it.
QString FindTemplate(const QString& fileName, const QStringList& folders = TemplateFolders());
