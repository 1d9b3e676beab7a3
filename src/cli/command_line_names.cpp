#include "cli/command_line_names.h"

#include <fcntl.h>
#include <unistd.h>
#include <QFile>

QStringList CommandLineArguments(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString text = QFile::decodeName(raw);
        if (QFile::encodeName(text) != raw) {
            // Held open until the program ends, on purpose.
            const int fd = ::open(raw.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd >= 0) {
                args << QStringLiteral("/proc/self/fd/%1").arg(fd);
                continue;
            }
        }
        args << text;
    }
    return args;
}
