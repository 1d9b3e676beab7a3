#pragma once

#include <QString>
#include <QTextStream>

#include "cli/report_cli.h"

// torivo-book tax-setting: the book's consumption-tax settings and the
// accounts' default 税区分, kept in the companion beside the book; shown
// without options.
int RunTaxSettingCommand(CliArgs& args, QTextStream& out, QTextStream& err, const QString& iniPath);
