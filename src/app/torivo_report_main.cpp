/*
 * Starts the report command line: creates the Qt application object, registers the PDF and XLS
 * output options and returns what RunReportCli makes of the arguments after the program name.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "app/report_cli.h"
#include "reports/print/pdf_cli_output.h"
#include "reports/spreadsheet/xls_cli_output.h"

int main(int argc, char** argv) {
    // Only the printed form needs fonts; without a display they come through
    // the offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    // Asked with the raw arguments, since the answer decides which application class is created.
    if (PdfRequested(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            // Must be set before QGuiApplication is constructed, which picks its platform then.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("torivo"));
    AddCliOutputOption(PdfCliOutputOption());
    AddCliOutputOption(XlsCliOutputOption());
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunReportCli(QCoreApplication::arguments().mid(1), out, err);
}
