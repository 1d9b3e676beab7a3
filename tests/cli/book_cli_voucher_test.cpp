// torivo-book voucher: a file of lines posted as the 振替伝票 window posts
// them, refused with the window's messages, and shown by torivo-report journal
// with its 伝票番号 and 連番.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "book/book_file.h"
#include "cli/book_cli.h"
#include "support/cli_run.h"

namespace {
const QString kFixture = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

// Each test gets its own folder and book, so voucher numbers start from the fixture's entries in
// each of them.
class BookCliVoucherTest : public ::testing::Test {
  protected:
    BookCliVoucherTest() {
        book = dir.filePath(u"book.trvo"_qs);
        EXPECT_TRUE(QFile::copy(kFixture, book));
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Writes the bytes as given, with no change of encoding or line ends, and returns the path.
    // The local QFile is closed on return, so the content is on disk before a command reads it.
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
    QByteArray BookBytes() {
        QFile f(book);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString book;
    // Raised before each use, so the files are lines1.csv, lines2.csv and so on, and one test can
    // write several.
    int files = 0;
};

// The six columns a file must have; 伝票 and 決算整理 are accepted as well but not required. With no 伝票
// column the lines below form one voucher.
const QByteArray kHeader = "日付,借方科目,借方金額,貸方科目,貸方金額,適用\n";

TEST_F(BookCliVoucherTest, RefusesWhatTheWindowRefusesAndWritesNothing) {
    // An expected message holds {file} where the path goes, because the path is known only once
    // the case runs.
    struct Case {
        const char* name;
        QByteArray file;  // empty: no file at all
        QString err;
    };
    const QString t = u"torivo-book: "_qs;
    const Case cases[] = {
        {"no file", {}, t + u"伝票のファイルを読めません: {file}\n"_qs},
        {"an unknown column", "日付,借方科目,借方金額,貸方科目,貸方金額,摘要,備考\n",
         t + u"{file}: 1行目: 列名「備考」は使えません（日付、借方科目、借方金額、貸方科目、"
             u"貸方金額、適用、伝票、決算整理）。\n"_qs},
        {"a column missing", "日付,借方科目,借方金額,貸方科目,貸方金額\n",
         t + u"{file}: 1行目: 日付、借方科目、借方金額、貸方科目、貸方金額、適用の列が要ります。\n"_qs},
        {"a header and no lines", kHeader, t + u"{file}: 仕訳の行がありません。\n"_qs},
        {"two dates in one voucher",
         kHeader + "2024/04/02,現金,100,売上高,100,a\n2024/04/03,現金,1,売上高,1,b\n",
         t + u"{file}: 3行目: 同じ伝票の行の日付が異なります（2024/04/02 と 2024/04/03）。\n"_qs},
        {"totals that differ", kHeader + "2024/04/02,現金,1000,売上高,900,a\n,普通預金,50,,,b\n",
         t + u"{file}（ファイルの2行目から）:\n"_qs + t +
             u"貸借の合計が一致しません（差額 150）。\n"_qs},
        {"a line without its amount and an unknown account",
         kHeader + "2024/04/02,現金,1000,売上,1000,a\n,普通預金,,,,b\n",
         t + u"{file}（ファイルの2行目から）:\n"_qs + t +
             u"1行目: 「売上」は勘定科目のリストにありません。\n"_qs + t +
             u"2行目: 借方の金額を入力してください。\n"_qs},
        {"one of two vouchers refused: neither is written",
         "伝票,日付,借方科目,借方金額,貸方科目,貸方金額,適用\n"
         "A,2024/04/02,現金,100,売上高,100,a\n"
         "B,2024/13/02,現金,100,売上高,100,b\n",
         t + u"伝票「B」（ファイルの3行目から）:\n"_qs + t +
             u"正しい日付が入力されていません。\n"_qs},
    };
    const QByteArray before = BookBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.file.isEmpty() ? dir.filePath(u"none.csv"_qs) : Lines(c.file);
        const CliRun r = Book({u"voucher"_qs, book, file});
        EXPECT_EQ(r.code, 1);
        QString expected = c.err;
        // replace() changes the string it is called on, hence the copy: the case itself is const.
        EXPECT_EQ(r.err, expected.replace(u"{file}"_qs, file)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_EQ(BookBytes(), before);
    }
    // A missing FILE argument is a wrong command line and ends in 2; a file that is named but
    // cannot be read ended in 1 above.
    const CliRun usage = Book({u"voucher"_qs, book});
    EXPECT_EQ(usage.code, 2);
    EXPECT_EQ(
        usage.err,
        u"torivo-book: BOOK と FILE を指定してください\n使い方: torivo-book voucher BOOK FILE\n"_qs);
}

TEST_F(BookCliVoucherTest, PostsEachVoucherAsOneAndTheJournalShowsItsNumbers) {
    // Two vouchers by the 伝票 column, in TSV; the date on the first line only.
    const QString file = Lines(
        "伝票\t日付\t借方\t借方金額\t貸方\t貸方金額\t摘要\n"
        "r1\t2024/04/10\t普通預金\t99,560\t売上高\t100,000\tA社 入金\n"
        "r1\t\t現金\t440\t\t\t手数料\n"
        "r2\t2024/04/11\t現金\t300\t売上高\t300\t現金売上\n");
    const CliRun r = Book({u"voucher"_qs, book, file});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());
    // The fixture's three entries took 1 to 3 when the book first got its numbers.
    EXPECT_EQ(r.out, u"r1\t4\t2\nr2\t5\t1\n"_qs);
    const BookReadResult read = ReadBookFile(book);
    ASSERT_EQ(read.book.journal.size(), 6u);
    // This line of r1 had no credit side in the file. The journal keeps both sides in each row, so
    // the single credit of 100,000 is split over the two debits and 売上高 appears here with 440.
    EXPECT_EQ(read.book.journal.debitAmount(3), u"440"_qs);
    EXPECT_EQ(read.book.journal.creditAccount(3), u"売上高"_qs);

    // The date range leaves the fixture's entries out of the listing.
    const CliRun listing =
        RunCli({u"journal"_qs, book, u"--from"_qs, u"2024/04/10"_qs, u"--to"_qs, u"2024/04/11"_qs});
    ASSERT_EQ(listing.code, 0) << listing.err.toStdString();
    // The rows of r1 share voucher number 4, while 連番 runs on through the rows: 4, 5, 6.
    EXPECT_EQ(listing.out,
              u"日付\t借方\t借方金額\t貸方\t貸方金額\t適用\t伝票番号\t連番\n"
              u"2024/04/10\t普通預金\t99,560\t売上高\t99,560\tA社 入金\t4\t4\n"
              u"2024/04/10\t現金\t440\t売上高\t440\t手数料\t4\t5\n"
              u"2024/04/11\t現金\t300\t売上高\t300\t現金売上\t5\t6\n"_qs);
    // A single entry added afterwards is a voucher of its own with the next number.
    const CliRun added =
        Book({u"add"_qs, book, u"--date"_qs, u"2024/04/12"_qs, u"--debit"_qs, u"現金"_qs,
              u"--credit"_qs, u"売上高"_qs, u"--amount"_qs, u"1"_qs, u"--desc"_qs, u"x"_qs});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    const CliRun after =
        RunCli({u"journal"_qs, book, u"--from"_qs, u"2024/04/12"_qs, u"--to"_qs, u"2024/04/12"_qs});
    EXPECT_TRUE(after.out.endsWith(u"\tx\t6\t7\n"_qs)) << after.out.toStdString();
}
}  // namespace
