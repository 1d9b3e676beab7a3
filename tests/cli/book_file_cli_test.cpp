#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "book/amount_text.h"
#include "book/book_file.h"
#include "support/cli_run.h"
#include "support/unusual_book_files.h"

// torivo-report over book files as other programs write them: every figure
// and listing of an account spelled two ways in the code page, and the usual
// refusal of a header that counts more than the file holds.
namespace {

class ReportCliBookFile : public ::testing::Test {
  protected:
    QString put(const QByteArray& bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return path;
    }
    QTemporaryDir dir;
    QString path = dir.filePath(u"book.trvo"_qs);
};

TEST_F(ReportCliBookFile, AnAccountSpelledBothWaysInTheCodePageGetsEveryRow) {
    for (const unusual_book_files::TwiceSpelledBook& c : unusual_book_files::TwiceSpelledBooks()) {
        SCOPED_TRACE(c.what);
        const QString book = put(c.bytes());
        const QString total =
            FormatAmount(Currency::FromRaw(qint64(c.entries) * 1000 * Currency::kScale));
        for (const QString& account : {u"髙橋"_qs, u"現金"_qs}) {
            const CliRun balance = RunCli({u"balance"_qs, book, account, u"2024/12/31"_qs});
            EXPECT_EQ(balance.code, 0) << balance.err.toStdString();
            EXPECT_EQ(balance.out, account + u"\t2024/12/31\t"_qs + total + u"\n"_qs);
        }
        const CliRun listing = RunCli({u"journal"_qs, book});
        ASSERT_EQ(listing.code, 0) << listing.err.toStdString();
        const QStringList lines = listing.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), c.entries + 1);
        EXPECT_EQ(lines.count(u"2024/04/01\t現金\t1,000\t髙橋\t1,000\t第Ⅰ期\t\t"_qs), c.entries);
        const CliRun bs = RunCli({u"bs"_qs, book});
        EXPECT_TRUE(bs.out.contains(u"\t髙橋\t"_qs + total + u"\t"_qs)) << bs.out.toStdString();
        EXPECT_TRUE(bs.out.contains(u"\t現金\t"_qs + total + u"\t"_qs)) << bs.out.toStdString();
    }
}

TEST_F(ReportCliBookFile, AHugeCountIsRefusedWithTheUsualMessage) {
    QFile small(QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo"));
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    const QByteArray bytes = small.readAll();
    for (const unusual_book_files::HugeCount& c : unusual_book_files::HugeCounts()) {
        SCOPED_TRACE(c.what);
        QByteArray head = bytes;
        head.replace(book_file::kF7.offset, book_file::kF7.width,
                     c.count.leftJustified(book_file::kF7.width, ' '));
        const QString book = put(head);
        QFile f(book);
        if (!f.resize(c.size)) {
            GTEST_SKIP() << "no sparse file of " << c.size << " bytes here";
        }
        const CliRun info = RunCli({u"info"_qs, book});
        EXPECT_EQ(info.code, kCliBookError);
        const QStringList lines = info.err.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << info.err.toStdString();
        EXPECT_EQ(lines[0], u"torivo-report: ファイルを開けませんでした: "_qs + book);
        EXPECT_TRUE(lines[1].contains(c.detail)) << info.err.toStdString();
        QFile::remove(book);
    }
}

}  // namespace
