#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <memory>

#include "cli/command_line_names.h"
#include "cli/escaped_stderr.h"
#include "cli/pdf_cli_output.h"
#include "cli/png_cli_output.h"
#include "cli/report_cli.h"

int main(int argc, char** argv) {
    // A write past the file-size limit fails like a full disk, and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    // Only the printed form needs fonts; without a display they come through
    // the offscreen platform.
    std::unique_ptr<QCoreApplication> app;
    const bool chart = PngRequested(argc, argv);  // Qt Charts draws through widgets
    if (chart || PdfRequested(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
            qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        if (chart) {
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("torivo"));
    QTextStream out(stdout);
    EscapedStderr errDevice;
    QTextStream err(&errDevice);
    const int code = RunReportCli(CommandLineArguments(argc, argv), out, err);
    // A report that did not reach its file (a full disk, a closed pipe) is no
    // success, whatever the command computed.
    out.flush();
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << QStringLiteral("torivo-report: 出力を書き込めませんでした。") << Qt::endl;
        return code == kCliOk ? kCliBookError : code;
    }
    return code;
}
