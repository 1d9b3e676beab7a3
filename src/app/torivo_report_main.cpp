#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

#include "app/report_cli.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torivo"));
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunReportCli(QCoreApplication::arguments().mid(1), out, err);
}
