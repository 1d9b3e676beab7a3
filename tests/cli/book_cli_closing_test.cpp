// 決算整理 from scripts: torivo-book marks an entry (add --closing) or a
// voucher (its 決算整理 column), and torivo-report shows the marked entries in
// the trend's column of their own and leaves them out with --no-closing.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "book/book_file.h"
#include "cli/book_cli.h"
#include "companion/companion_store.h"
#include "support/cli_run.h"

namespace {
const QString kFixture = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

class BookCliClosingTest : public ::testing::Test {
  protected:
    BookCliClosingTest() {
        book = dir.filePath(u"book.trvo"_qs);
        EXPECT_TRUE(QFile::copy(kFixture, book));
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString Lines(const QByteArray& bytes) {
        const QString path = dir.filePath(u"lines%1.csv"_qs.arg(++files));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    CliRun Book(const QStringList& args) {
        const CliRun r = RunBookCliIn(args, dir.filePath(u"iniFile.ini"_qs));
        return r;
    }
    CliRun Add(const QString& date, const QString& amount, bool closing) {
        QStringList args = {u"add"_qs,      book,       u"--date"_qs,   date,
                            u"--debit"_qs,  u"現金"_qs, u"--credit"_qs, u"売上高"_qs,
                            u"--amount"_qs, amount,     u"--desc"_qs,   u"x"_qs};
        if (closing) {
            args << u"--closing"_qs;
        }
        return Book(args);
    }
    // The cells of the report's line that starts with `label`.
    static QStringList Line(const CliRun& run, const QString& label) {
        for (const QString& line : run.out.split(u'\n')) {
            if (line.startsWith(label + u'\t')) {
                return line.split(u'\t');
            }
        }
        ADD_FAILURE() << "no line " << label.toStdString() << " in " << run.out.toStdString();
        return {};
    }
    QTemporaryDir dir;
    QString book;
    int files = 0;
};

// The fixture's year to March: 26,000 of sales in April; March gets 1,000 of
// business and a 4,000 adjustment.
TEST_F(BookCliClosingTest, AnAddedAdjustmentStandsApartInTheTrendAndOutOfTheStatements) {
    ASSERT_EQ(Add(u"2025/03/15"_qs, u"1000"_qs, false).code, 0);
    const CliRun added = Add(u"2025/03/31"_qs, u"4000"_qs, true);
    ASSERT_EQ(added.code, 0) << added.err.toStdString();

    const CliRun trend = RunCli({u"monthly"_qs, book});
    ASSERT_EQ(trend.code, 0) << trend.err.toStdString();
    EXPECT_EQ(trend.err, QString());
    const QStringList header = Line(trend, u"項目"_qs);
    ASSERT_EQ(header.size(), 16);
    EXPECT_EQ(header.mid(13), (QStringList{u"3月"_qs, u"決算整理"_qs, u"合計"_qs}));
    EXPECT_EQ(Line(trend, u"売上高"_qs).mid(13),
              (QStringList{u"1,000"_qs, u"4,000"_qs, u"31,000"_qs}));

    const CliRun with = RunCli({u"pl"_qs, book});
    const CliRun without = RunCli({u"pl"_qs, book, u"--no-closing"_qs});
    ASSERT_EQ(without.code, 0) << without.err.toStdString();
    EXPECT_EQ(Line(with, u"当期純利益"_qs).last(), u"31,000"_qs);
    EXPECT_EQ(Line(without, u"当期純利益"_qs).last(), u"27,000"_qs);
    EXPECT_TRUE(with.out.startsWith(u"# 自2024/04/01至2025/03/31\n"_qs)) << with.out.toStdString();
    EXPECT_TRUE(without.out.startsWith(u"# 自2024/04/01至2025/03/31　※決算整理仕訳を除く\n"_qs))
        << without.out.toStdString();
    const CliRun trial = RunCli({u"trial"_qs, book, u"--no-closing"_qs});
    // The fixture's opening balances have fractions and do not agree: the
    // trial shows four places and bs finds its profit check as it does with them.
    EXPECT_EQ(Line(trial, u"売上高"_qs).last(), u"27,000.0000"_qs) << trial.out.toStdString();
    EXPECT_EQ(RunCli({u"bs"_qs, book, u"--no-closing"_qs}).code, RunCli({u"bs"_qs, book}).code);
    // Reports that list entries have no such option.
    EXPECT_EQ(RunCli({u"journal"_qs, book, u"--no-closing"_qs}).code, 2);
}

TEST_F(BookCliClosingTest, AVoucherIsMarkedByItsColumnAndBadMarksAreRefused) {
    const QByteArray header = "伝票,日付,借方科目,借方金額,貸方科目,貸方金額,適用,決算整理\n";
    struct Bad {
        const char* name;
        QByteArray lines;
        QString err;
    };
    const Bad bad[] = {
        {"a value that is no yes or no", "A,2025/03/31,現金,100,売上高,100,a,たぶん\n",
         u"2行目: 決算整理の値「たぶん」は使えません（1 か 0、はい か いいえ、空欄）。"_qs},
        {"lines of one voucher that disagree",
         "A,2025/03/31,現金,100,売上高,100,a,1\nA,,現金,5,売上高,5,b,0\n",
         u"3行目: 同じ伝票の行で決算整理の指定が異なります。"_qs},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.name);
        const QString file = Lines(header + c.lines);
        const CliRun r = Book({u"voucher"_qs, book, file});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, u"torivo-book: "_qs + file + u": "_qs + c.err + u'\n');
    }
    // A is marked on its first line for both; B says nothing; C says no.
    const QString file = Lines(header +
                               "A,2025/03/31,現金,300,売上高,300,償却,はい\n"
                               "A,,現金,20,売上高,20,棚卸,\n"
                               "B,2025/03/20,現金,1000,売上高,1000,売上,\n"
                               "C,2025/03/21,現金,7,売上高,7,売上,0\n");
    const CliRun posted = Book({u"voucher"_qs, book, file});
    ASSERT_EQ(posted.code, 0) << posted.err.toStdString();
    const CliRun trend = RunCli({u"monthly"_qs, book});
    EXPECT_EQ(Line(trend, u"売上高"_qs).mid(13),
              (QStringList{u"1,007"_qs, u"320"_qs, u"27,327"_qs}));
}

// A companion whose marks cannot be read: the trend counts every entry in its
// month and says why, and a new mark is refused rather than lost.
TEST_F(BookCliClosingTest, MarksThatCannotBeReadAreToldAndNotWrittenOver) {
    ASSERT_EQ(Add(u"2025/03/31"_qs, u"4000"_qs, true).code, 0);
    {
        CompanionStore db(book + u".history"_qs, CompanionStore::Access::Write, book);
        ASSERT_TRUE(db.exec("DROP TABLE closing_mark")) << db.detail().toStdString();
    }
    const CliRun trend = RunCli({u"monthly"_qs, book});
    ASSERT_EQ(trend.code, 0);
    EXPECT_TRUE(trend.err.contains(u"決算整理の印を読めませんでした。"_qs))
        << trend.err.toStdString();
    EXPECT_EQ(Line(trend, u"売上高"_qs).mid(13), (QStringList{u"4,000"_qs, u"0"_qs, u"30,000"_qs}));
    const CliRun refused = Add(u"2025/03/31"_qs, u"1"_qs, true);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(
        refused.err.endsWith(u"決算整理の印を記録できないため、仕訳は追加しませんでした。\n"_qs))
        << refused.err.toStdString();
}

// A book another program changed after its last save: its rows cannot be
// matched to the marks, so the trend counts the adjustment in its month and
// says why.
TEST_F(BookCliClosingTest, ABookChangedElsewhereIsToldAndCountsEveryEntryInItsMonth) {
    ASSERT_EQ(Add(u"2025/03/31"_qs, u"4000"_qs, true).code, 0);
    BookReadResult read = ReadBookFile(book);
    ASSERT_EQ(read.status, BookReadStatus::Ok);
    read.book.insertEntry(JournalEntry{u"2025/03/01"_qs, u"現金"_qs, u"1"_qs, u"売上高"_qs, u"1"_qs,
                                       u"他"_qs, u"20250301"_qs});
    ASSERT_EQ(WriteBookFile(read.book, book).status, BookWriteStatus::Ok);
    const CliRun trend = RunCli({u"monthly"_qs, book});
    ASSERT_EQ(trend.code, 0);
    EXPECT_TRUE(trend.err.contains(u"帳簿が最後の保存のあとで変更されているため"_qs))
        << trend.err.toStdString();
    EXPECT_EQ(Line(trend, u"売上高"_qs).mid(13), (QStringList{u"4,001"_qs, u"0"_qs, u"30,001"_qs}));
}
}  // namespace
