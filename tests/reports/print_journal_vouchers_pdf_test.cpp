// The printed 仕訳帳 of vouchers as a reader gets it: the text of the PDF.
#include <gtest/gtest.h>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "journal_vouchers_fixture.h"
#include "reports/print/pdf_page_output.h"
#include "reports/print/printed_reports.h"

namespace {

QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A line of the text with its runs of blanks as one, and the letters an
// account name is spread over joined again.
QString Squeezed(QString line) {
    line.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    line.replace(QRegularExpression(QStringLiteral("(?<=[^\\x{0}-\\x{7f}]) (?=[^\\x{0}-\\x{7f}])")),
                 QString());
    return line.trimmed();
}

TEST(PrintJournalOfVouchersPdf, EachVoucherLineUnderItsNumberAndTheNoteUnderItsRows) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("journal.pdf"));
    {
        PdfPageOutput pdf(path);
        ASSERT_TRUE(PrintJournal(pdf.device(),
                                 test_support::BookBuilder()
                                     .company(QStringLiteral("株式会社見本"), QString(),
                                              QStringLiteral("令和6年度"))
                                     .book,
                                 journal_vouchers::Listing())
                        .ok);
    }
    QStringList lines;
    for (const QString& line : PdfText(path).split(u'\n')) {
        if (!line.trimmed().isEmpty()) {
            lines << Squeezed(line);
        }
    }
    ASSERT_GE(lines.size(), 11) << lines.join(u'\n').toStdString();
    EXPECT_EQ(
        lines.mid(3, 8),
        (QStringList{u"4 1 1 現金 1,000 売上高 1,000 店頭売上"_qs,
                     u"4 10 2 給料手当 300,000 普通預金 250,000 4月分給与"_qs,
                     u"預り金 45,000 源泉所得税"_qs, u"現金 5,000 立替分の精算"_qs,
                     u"4 11 3 普通預金 1,000 売上高 1,000 入金"_qs,
                     u"現金 300 売上高 300 現金入金"_qs, u"※"_qs + UnmatchedVoucherListingNote(),
                     u"4 30 4 現金 1,000 売上高 1,000 月末売上"_qs}))
        << lines.join(u'\n').toStdString();
}

}  // namespace
