#pragma once

#include <QString>
#include <optional>

#include "cli/report_cli.h"
#include "ledger/report_comparison.h"

// torivo-report's last year beside this year and 構成比: --compare[=OLDBOOK]
// (without a value the book the report's book was carried over from),
// --same-month (the trend's 前年同月 rows) and --composition.
struct CliExtras {
    ReportExtras extras;
    QString previousPath;  // --compare=OLDBOOK; empty: the remembered book
};
// Takes the options the report `kind` can have; nullopt (a usage error) for
// one it cannot.
std::optional<CliExtras> TakeExtrasOptions(CliContext& ctx, ReportKind kind);
// Adds the extras to the report of the book at `bookPath`: kCliOk, or the exit
// code after the message went to stderr.
int AddCliExtras(CliContext& ctx, const QString& bookPath, const CliExtras& extras,
                 CliReport* report);
