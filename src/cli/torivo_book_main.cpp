#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <cstdio>

#include "book/settings_file.h"
#include "cli/book_cli.h"
#include "cli/command_line_names.h"
#include "cli/escaped_stderr.h"

int main(int argc, char** argv) {
    // A write past the file-size limit fails like a full disk, and is reported.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("torivo"));
    QTextStream out(stdout);
    EscapedStderr errDevice;
    QTextStream err(&errDevice);
    const int code = RunBookCli(CommandLineArguments(argc, argv), out, err, DefaultSettingsPath());
    // A listing that did not reach its file is no success.
    out.flush();
    if (out.status() != QTextStream::Ok || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        err << QStringLiteral("torivo-book: 出力を書き込めませんでした。") << Qt::endl;
        return code == 0 ? 1 : code;
    }
    return code;
}
