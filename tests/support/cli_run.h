#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "cli/report_cli.h"

// What one torivo-report command line returned and wrote.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs the command line in-process, with both streams flushed into the result.
inline CliRun RunCli(const QStringList& args) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = RunReportCli(args, out, err);
    out.flush();
    err.flush();
    return r;
}
