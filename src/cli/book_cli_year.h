#pragma once

#include <QString>
#include <QTextStream>

#include "cli/report_cli.h"

// torivo-book's commands that start a book: from a chart of accounts, and by
// carrying a closed year over. Exit codes as every torivo-book command.
//   new BOOK --chart NAME --company TEXT [--period TEXT] [--year TEXT]
//   carry-over OLD NEW
int RunNewBookCommand(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath);
int RunCarryOverCommand(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath);
