// torivo-report's command line with any arguments over real books: every run
// ends with exit 0, 1 or 2; 1 and 2 always say why on stderr.
//
// Input: lines; the first picks the subcommand by its first byte, "{book}" in
// any line stands for one of the fixture books, chosen by the last byte.
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include "cli/report_cli.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const char* const kCommands[] = {"info", "journal", "ledger", "pl",
                                            "bs",   "balance", "help",   "nothing"};
    static const QString kBooks[] = {QStringLiteral(TORIVO_EXAMPLE_BOOK),
                                     QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo"),
                                     QStringLiteral(TORIVO_FIXTURE_DIR "/empty.trvo"),
                                     QStringLiteral(TORIVO_FIXTURE_DIR "/missing.trvo")};
    if (size == 0) {
        return 0;
    }
    const QString book = kBooks[data[size - 1] % std::size(kBooks)];
    QStringList args{QString::fromLatin1(kCommands[data[0] % std::size(kCommands)])};
    const QString text = fuzz::TextFromBytes(data + 1, size - 1);
    for (const QString& line : text.split(u'\n')) {
        args << QString(line).replace(QStringLiteral("{book}"), book);
    }
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunReportCli(args, outStream, errStream);
    outStream.flush();
    errStream.flush();
    FUZZ_CHECK(code == 0 || code == 1 || code == 2);
    if (code != 0) {
        FUZZ_CHECK(!err.isEmpty());
    }
    return 0;
}
