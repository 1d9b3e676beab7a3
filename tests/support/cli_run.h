#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include "cli/book_cli.h"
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

// The same for a torivo-book command line, with the settings file `iniPath`
// (a test's own, never the user's).
inline CliRun RunBookCliIn(const QStringList& args, const QString& iniPath) {
    CliRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = RunBookCli(args, out, err, iniPath);
    out.flush();
    err.flush();
    return r;
}
