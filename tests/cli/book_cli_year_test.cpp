// torivo-book new and carry-over: books made from a chart file and by carrying
// a closed year over, and what they refuse.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "accounts/chart_folders.h"
#include "book/book_file.h"
#include "cli/book_cli.h"
#include "companion/tax_records.h"
#include "support/cli_run.h"

namespace {
using BookRun = CliRun;

// Builds one row of the chart; the opening balance is in whole units.
Account MakeAccount(const QString& name, const QString& top, const QString& second,
                    const QString& third, const QString& code, qint64 opening) {
    Account a;
    a.name = name;
    a.class1 = top;
    a.class2 = second;
    a.class3 = third;
    a.code = code;
    // FromUnits gives a result that may be empty and is dereferenced unchecked, so amounts passed
    // here have to be ones it accepts.
    a.openingBalance = *Currency::FromUnits(opening);
    return a;
}

// One amount serves both sides, so each entry balances by itself.
JournalEntry Entry(const QString& date, const QString& debit, const QString& amount,
                   const QString& credit) {
    JournalEntry e;
    e.date = date;
    e.debitAccount = debit;
    e.debitAmount = amount;
    e.creditAccount = credit;
    e.creditAmount = amount;
    e.description = u"取引"_qs;
    // remove() works in place, so it gets a copy of the const date: 2024/03/01 becomes 20240301.
    e.priorityKey = QString(date).remove(u'/');
    return e;
}

// Starts with an empty folder and no book, since the commands tested here make books themselves.
class BookCliYearTest : public ::testing::Test {
  protected:
    BookRun Cli(const QStringList& args) {
        const CliRun r = RunBookCliIn(args, dir.filePath(u"iniFile.ini"_qs));
        return r;
    }
    // Returns a value, so it cannot use ASSERT. After a failed read the test is marked failed and
    // goes on with whatever the reader left in the book.
    Book Read(const QString& path) {
        BookReadResult read = ReadBookFile(path);
        EXPECT_EQ(read.status, BookReadStatus::Ok) << path.toStdString();
        // A member of a local object is not moved implicitly on return; without std::move the book
        // would be copied.
        return std::move(read.book);
    }
    QTemporaryDir dir;
};

TEST_F(BookCliYearTest, NewMakesABookFromAChartByItsFileOrItsName) {
    const QString file = dir.filePath(u"corp"_qs);  // ".trvo" is added
    BookRun r =
        Cli({u"new"_qs, file, u"--chart"_qs, QStringLiteral(TORIVO_CHART_DIR "/corporation.tsv"),
             u"--company"_qs, u"テスト商事株式会社"_qs, u"--period"_qs, u"3月期末"_qs, u"--year"_qs,
             u"2025年度"_qs});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, u"");
    const Book made = Read(file + u".trvo"_qs);
    EXPECT_EQ(made.company.companyName, u"テスト商事株式会社"_qs);
    EXPECT_EQ(made.company.closingPeriod, u"3月期末"_qs);
    EXPECT_EQ(made.company.fiscalYear, u"2025年度"_qs);
    // A lower bound, so that the supplied chart can gain accounts. It is an ASSERT because the
    // next line takes the first element.
    ASSERT_GT(made.accounts.size(), 80u);
    EXPECT_EQ(made.accounts[0].name, u"現金"_qs);
    EXPECT_TRUE(made.journal.empty());
    // stdout gives the path actually written, with the added extension, then the chart's title and
    // the number of accounts.
    EXPECT_EQ(r.out, file + u".trvo\t法人（一般）\t"_qs + QString::number(made.accounts.size()) +
                         u"\n"_qs);

    // A user's own chart, by its name.
    const QString folder = UserChartFolder();
    ASSERT_TRUE(QDir().mkpath(folder));
    // A destructor does the clearing, so that it also happens when a failed ASSERT leaves the test
    // early.
    struct Cleanup {
        QString folder;
        ~Cleanup() { QDir(folder).removeRecursively(); }
    } cleanup{folder};
    QFile own(folder + u"/office.tsv"_qs);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(
        "科目表\t事務所の科目表\n勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n"
        "現金\t資産\t流動資産\t\t100\t\n元入金\t資本\t資本金\t\t300\t\n");
    // Flushes the buffered text; the command opens the file through its path and would otherwise
    // find it incomplete.
    own.close();
    // The chart is named by the title in its first line, not by its file name, office.
    r = Cli({u"new"_qs, dir.filePath(u"own.trvo"_qs), u"--chart"_qs, u"事務所の科目表"_qs,
             u"--company"_qs, u"山田商店"_qs});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const Book own2 = Read(dir.filePath(u"own.trvo"_qs));
    ASSERT_EQ(own2.accounts.size(), 2u);
    EXPECT_EQ(own2.accounts[1].name, u"元入金"_qs);
    // --year was left out, so the year stays empty and no default is filled in.
    EXPECT_EQ(own2.company.fiscalYear, u""_qs);
}

TEST_F(BookCliYearTest, RefusalsNameTheirCauseAndWriteNothing) {
    const QString chart = QStringLiteral(TORIVO_CHART_DIR "/sole-proprietor.tsv");
    // Not a book at all: a command that refuses it for already existing has not tried to read it
    // first.
    const QString taken = dir.filePath(u"taken.trvo"_qs);
    {
        QFile f(taken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // Its third line puts 現金 under 収益 with the second class 流動資産, a pair the classification does
    // not have.
    const QString broken = dir.filePath(u"broken.tsv"_qs);
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "科目表\tX\n勘定科目\t所属1\t所属2\t所属3\tコード\t税区分\n現金\t収益\t流動資産\t\t1\t"
            "\n");
    }
    // The target of most cases; it must still be missing after each of them.
    const QString fresh = dir.filePath(u"fresh.trvo"_qs);
    struct Case {
        const char* why;
        QStringList args;
        int code;
        // Only the start is compared, because some messages go on with text that depends on the
        // surroundings, such as the list of charts.
        QString err;  // the start of stderr
    };
    // The limits on text count bytes, not characters: 26 characters of at least two bytes each
    // make 52 or more against 50, and the nine of the year make 18 or more against 15. A company
    // of one space counts as blank. In the carry-over onto a file the old book is no valid book
    // either, so the message shows that the target is checked before the old book is read.
    const Case cases[] = {
        {"no chart",
         {u"new"_qs, fresh, u"--company"_qs, u"A"_qs},
         2,
         u"torivo-book: --chart と --company を指定してください\n使い方: torivo-book new "_qs},
        {"two books",
         {u"new"_qs, fresh, fresh, u"--chart"_qs, chart, u"--company"_qs, u"A"_qs},
         2,
         u"torivo-book: BOOK を一つ指定してください\n"_qs},
        {"blank company",
         {u"new"_qs, fresh, u"--chart"_qs, chart, u"--company"_qs, u" "_qs},
         1,
         u"torivo-book: 会社名を入力してください。\n"_qs},
        {"company past 50 bytes",
         {u"new"_qs, fresh, u"--chart"_qs, chart, u"--company"_qs, QString(26, u'株')},
         1,
         u"torivo-book: 会社名は50バイトまでです。\n"_qs},
        {"year past 15 bytes",
         {u"new"_qs, fresh, u"--chart"_qs, chart, u"--company"_qs, u"A"_qs, u"--year"_qs,
          u"令和七年度会計年度"_qs},
         1,
         u"torivo-book: 年度は15バイトまでです。\n"_qs},
        {"an existing file",
         {u"new"_qs, taken, u"--chart"_qs, chart, u"--company"_qs, u"A"_qs},
         1,
         u"torivo-book: ファイルが既にあります。別の名前を指定してください: "_qs + taken +
             u"\n"_qs},
        {"an unknown chart",
         {u"new"_qs, fresh, u"--chart"_qs, u"無い科目表"_qs, u"--company"_qs, u"A"_qs},
         1,
         u"torivo-book: 科目表「無い科目表」がありません。ある科目表: "_qs},
        {"a broken chart",
         {u"new"_qs, fresh, u"--chart"_qs, broken, u"--company"_qs, u"A"_qs},
         1,
         u"torivo-book: 科目表を読み込めませんでした。\ntorivo-book: "_qs + broken +
             u": 3行目: 勘定科目「現金」の所属「収益／流動資産／」は科目分類表にありません。\n"_qs},
        {"carry-over of nothing",
         {u"carry-over"_qs, dir.filePath(u"none.trvo"_qs), fresh},
         1,
         u"torivo-book: ファイルが存在しません。ファイル名を確認してください: "_qs},
        {"carry-over onto a file",
         {u"carry-over"_qs, taken, taken},
         1,
         u"torivo-book: ファイルが既にあります。"_qs},
        {"carry-over of one book",
         {u"carry-over"_qs, taken},
         2,
         u"torivo-book: OLD と NEW を指定してください\n"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const BookRun r = Cli(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
        EXPECT_EQ(r.out, u"");
        // A book created before its input was checked would be left behind and show here.
        EXPECT_FALSE(QFile::exists(fresh));
    }
    // The existing file was named as a target in two cases and must not have been overwritten.
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
}

TEST_F(BookCliYearTest, CarryOverBooksTheProfitAndPrintsWhatItCarried) {
    // 所得 900 − 250 = 650; 元入金 1,000 + 650 + 30 − 400 = 1,280 = 現金 1,280.
    Book old;
    old.company = CompanyInfo{u"山田商店"_qs, u"12月期末"_qs, u"2024年度"_qs};
    // The order matters, as the opening balances are compared by position at the end.
    old.accounts = {
        MakeAccount(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, u"100"_qs, 1000),
        MakeAccount(u"事業主貸"_qs, u"資産"_qs, u"流動資産"_qs, {}, u"190"_qs, 0),
        MakeAccount(u"事業主借"_qs, u"資本"_qs, u"資本金"_qs, {}, u"300"_qs, 0),
        MakeAccount(u"元入金"_qs, u"資本"_qs, u"資本金"_qs, {}, u"310"_qs, 1000),
        MakeAccount(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, {}, u"400"_qs, 0),
        MakeAccount(u"雑費"_qs, u"費用"_qs, u"販売費および一般管理費"_qs, {}, u"600"_qs, 0)};
    // Cash ends at 1,000 + 900 − 220 − 400 = 1,280. The 30 paid through 事業主借 is an expense that
    // does not touch cash, so expenses are 220 + 30 = 250.
    old.journal = {Entry(u"2024/03/01"_qs, u"現金"_qs, u"900"_qs, u"売上高"_qs),
                   Entry(u"2024/04/01"_qs, u"雑費"_qs, u"220"_qs, u"現金"_qs),
                   Entry(u"2024/05/01"_qs, u"雑費"_qs, u"30"_qs, u"事業主借"_qs),
                   Entry(u"2024/12/01"_qs, u"事業主貸"_qs, u"400"_qs, u"現金"_qs)};
    const QString oldPath = dir.filePath(u"2024.trvo"_qs);
    ASSERT_EQ(WriteBookFile(old, oldPath).status, BookWriteStatus::Ok);
    QFile oldFile(oldPath);
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    // Kept to show at the end that carrying over left the old book as it was.
    const QByteArray oldBytes = oldFile.readAll();
    oldFile.close();

    // An account's 税区分 and the method go on into the new year.
    BookTaxRecords tax;
    tax.accounts.push_back({u"雑費"_qs, u"600"_qs, u"PNT"_qs, 0});
    tax.method = TaxMethod::Simplified;
    // The records are saved for a book that already exists at oldPath, so the book is written
    // first.
    ASSERT_TRUE(SaveTaxRecords(oldPath, old, tax).ok);

    // The new name has no extension; the book is looked for as 2025.trvo below.
    const BookRun r = Cli({u"carry-over"_qs, oldPath, dir.filePath(u"2025"_qs)});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    BookTaxRecords carried;
    // Read through the new book's path: the records must have been written for it too, not merely
    // left with the old one.
    ASSERT_TRUE(LoadTaxRecords(dir.filePath(u"2025.trvo"_qs), carried).ok);
    ASSERT_EQ(carried.accounts.size(), 1u);
    EXPECT_EQ(carried.accounts[0].category, u"PNT"_qs);
    EXPECT_EQ(carried.method, TaxMethod::Simplified);
    EXPECT_EQ(r.err, u"");
    // Each balance is shown as old → new. 事業主貸 and 事業主借 go to 0 because 元入金 has taken them in,
    // together with the profit.
    EXPECT_EQ(r.out,
              u"所得: 650\n事業主貸: 400 → 0\n事業主借: 30 → 0\n元入金: 1,000 → 1,280\n"
              u"（元入金 = 元入金 + 所得 + 事業主借 − 事業主貸）\n"
              u"年度: 2024年度 → 2025年度\n決算期: 12月期末 → 12月期末\n"
              u"収益・費用の科目は 0 から始まります。\n"_qs);
    const Book made = Read(dir.filePath(u"2025.trvo"_qs));
    EXPECT_EQ(made.company.companyName, u"山田商店"_qs);
    EXPECT_EQ(made.company.fiscalYear, u"2025年度"_qs);
    EXPECT_TRUE(made.journal.empty());
    // In the order of old.accounts: 現金 and 元入金 at 1,280 each and the rest at 0, so the new year
    // opens in balance. 売上高 and 雑費 do not carry their totals over.
    const std::vector<qint64> opening = {1280, 0, 0, 1280, 0, 0};
    // Stops the test on a different number of accounts, before the loop indexes past the end.
    ASSERT_EQ(made.accounts.size(), opening.size());
    for (size_t i = 0; i < opening.size(); ++i) {
        EXPECT_EQ(made.accounts[i].openingBalance, *Currency::FromUnits(opening[i])) << i;
    }
    ASSERT_TRUE(oldFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(oldFile.readAll(), oldBytes);  // the old book is only read
}

}  // namespace
