#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "cli/report_cli.h"
#include "cli/pdf_cli_output.h"
#include "cli/xls_cli_output.h"

int main(int argc, char** argv) {
    // Only the printed form needs fonts; without a display they come through
    // the offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    if (PdfRequested(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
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
    const int code = RunReportCli(QCoreApplication::arguments().mid(1), out, err);
    // A report that did not reach its file (a full disk, a closed pipe) is no
    // success, whatever the command computed.
    out.flush();
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << QStringLiteral("torivo-report: 出力を書き込めませんでした。") << Qt::endl;
        return code == kCliOk ? kCliBookError : code;
    }
    return code;
}
