#include <gtest/gtest.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include "cli/pdf_cli_output.h"
#include "cli/report_cli.h"
#include "support/cli_run.h"

namespace {

CliRun RunPdfCli(const QStringList& args) {
    AddCliOutputOption(PdfCliOutputOption());
    return RunCli(args);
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
    const CliRun run = RunPdfCli({QStringLiteral("journal"), kSmall, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(run.code, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("1頁")));
    EXPECT_TRUE(text.contains(QStringLiteral("25,000")));
    EXPECT_TRUE(text.contains(QStringLiteral("全角の適用")));
}

int PageCount(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Pages:"));
    return at < 0 ? -1 : info.mid(at + 6).section(u'\n', 0, 0).trimmed().toInt();
}

TEST(PdfCliOutput, EveryReportInItsPrintedForm) {
    struct Case {
        QStringList args;
        int pages;
        QStringList texts;
    };
    // small.trvo: four accounts, each with entries or an opening balance.
    const Case cases[] = {
        {{QStringLiteral("pl")}, 1, {QStringLiteral("売上総利益"), QStringLiteral("26,000")}},
        {{QStringLiteral("bs")}, 1, {QStringLiteral("資産の部"), QStringLiteral("177,234.5678")}},
        {{QStringLiteral("ledger"), QStringLiteral("--carry-forward")},
         1,
         {QStringLiteral("1111"), QStringLiteral("次期繰越"), QStringLiteral("149,500")}},
        // Each account of the batch on its own page(s), numbered from 1.
        {{QStringLiteral("ledger"), QStringLiteral("--all")},
         4,
         {QStringLiteral("1111"), QStringLiteral("1113"), QStringLiteral("27,734.5678")}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QStringList args{c.args[0], kSmall};
        args += c.args.mid(1);
        if (c.args[0] == u"ledger" && !c.args.contains(QStringLiteral("--all"))) {
            args.append(QStringLiteral("現金"));
        }
        args += {QStringLiteral("--pdf"), pdf};
        const CliRun run = RunPdfCli(args);
        // The fixture's opening balances do not balance: the trial balance and
        // the balance sheet are printed all the same, with the status of their
        // failed check.
        const int code = c.args[0] == u"trial" || c.args[0] == u"bs" ? kCliCheckFailed : kCliOk;
        ASSERT_EQ(run.code, code) << args.join(u' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(PageCount(pdf), c.pages) << args.join(u' ').toStdString();
        const QString text = PdfText(pdf);
        for (const QString& expected : c.texts) {
            EXPECT_TRUE(text.contains(expected))
                << args.join(u' ').toStdString() << ": " << expected.toStdString();
        }
    }
}

QString PdfTitle(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = info.indexOf(QStringLiteral("Title:"));
    return at < 0 ? QString() : info.mid(at + 6).section(u'\n', 0, 0).trimmed();
}

// Each PDF is titled as its print job is named: the trial balance and the
// trend by their own names, not as a ledger.
TEST(PdfCliOutput, EachPdfCarriesItsReportsTitle) {
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("pl")}, QStringLiteral("損益計算書")},
        {{QStringLiteral("bs")}, QStringLiteral("貸借対照表")},
        {{QStringLiteral("journal")}, QStringLiteral("仕訳帳")},
        {{QStringLiteral("trial")}, QStringLiteral("合計残高試算表")},
        {{QStringLiteral("monthly")}, QStringLiteral("月次推移表")},
        {{QStringLiteral("ledger"), QStringLiteral("現金")}, QStringLiteral("総勘定元帳 現金")},
    };
    for (const auto& [command, title] : cases) {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        QStringList args{command[0], kSmall};
        args += command.mid(1);
        args += {QStringLiteral("--pdf"), pdf};
        const CliRun run = RunPdfCli(args);
        ASSERT_TRUE(run.code == kCliOk || run.code == kCliCheckFailed) << run.err.toStdString();
        EXPECT_EQ(PdfTitle(pdf), title) << args.join(u' ').toStdString();
    }
}

TEST(PdfCliOutput, FailuresAreReportedWithAnExitCode) {
    QTemporaryDir dir;
    const CliRun unwritable = RunPdfCli({QStringLiteral("journal"), kSmall, QStringLiteral("--pdf"),
                                         dir.filePath(QStringLiteral("no/dir/x.pdf"))});
    EXPECT_EQ(unwritable.code, kCliBookError);
    EXPECT_TRUE(unwritable.err.contains(QStringLiteral("書き込めませんでした")));

    const CliRun empty = RunPdfCli({QStringLiteral("journal"), kSmall, QStringLiteral("--pdf=")});
    EXPECT_EQ(empty.code, kCliUsage);
}

}  // namespace
