#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include "app/report_cli.h"
#include "reports/print/pdf_cli_output.h"

namespace {

struct CliRun {
    int code;
    QString out;
    QString err;
};

CliRun RunCli(const QStringList& args) {
    AddCliOutputOption(PdfCliOutputOption());
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = RunReportCli(args, outStream, errStream);
    return {code, out, err};
}

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

const QString kSmall = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

TEST(PdfCliOutput, JournalInItsPrintedForm) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("journal.pdf"));
    const CliRun run = RunCli({QStringLiteral("journal"), kSmall, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.code, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("1頁")));
    EXPECT_TRUE(text.contains(QStringLiteral("25,000")));
    EXPECT_TRUE(text.contains(QStringLiteral("全角の適用")));
}

TEST(PdfCliOutput, FailuresAreReportedWithAnExitCode) {
    QTemporaryDir dir;
    const CliRun unwritable = RunCli({QStringLiteral("journal"), kSmall, QStringLiteral("--pdf"),
                                      dir.filePath(QStringLiteral("no/dir/x.pdf"))});
    EXPECT_EQ(unwritable.code, kCliBookError);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("書き込めませんでした")));

    const CliRun empty = RunCli({QStringLiteral("journal"), kSmall, QStringLiteral("--pdf=")});
    EXPECT_EQ(empty.code, kCliUsage);
}

}  // namespace
