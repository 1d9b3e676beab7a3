// torivo-report journal --as-entered: the 仕訳帳 of the report window, each
// voucher as its lines as entered, beside the default listing of rows that
// scripts sum; and a voucher changed by another program shown as its rows.
#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "book/amount_text.h"
#include "book/book_file.h"
#include "cli/book_cli.h"
#include "support/cli_run.h"

namespace {
const QString kFixture = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");

// The fixture's three entries (numbers 1 to 3), then vouchers of 1x1, m x 1,
// m x n and with decimals, written by torivo-book as the window writes them.
const QByteArray kVouchers =
    "伝票,日付,借方科目,借方金額,貸方科目,貸方金額,適用\n"
    "a,2024/04/10,現金,5000,売上高,5000,現金売上\n"
    "b,2024/04/11,普通預金,99560,売上高,100000,A社 入金\n"
    "b,,借入金,440,,,手数料\n"
    "c,2024/04/12,現金,300000,普通預金,250000,給与振込\n"
    "c,,,,借入金,50000,預り分\n"
    "c,,借入金,330,現金,330,振込手数料\n"
    "d,2024/04/13,現金,1000.25,売上高,1000.5,端数\n"
    "d,,借入金,0.25,,,端数の手数料\n";

class JournalAsEnteredTest : public ::testing::Test {
  protected:
    JournalAsEnteredTest() {
        book = dir.filePath(u"book.trvo"_qs);
        EXPECT_TRUE(QFile::copy(kFixture, book));
        QFile::setPermissions(book, QFile::ReadOwner | QFile::WriteOwner);
        const QString lines = dir.filePath(u"lines.csv"_qs);
        QFile f(lines);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kVouchers);
        f.close();
        const CliRun posted = Book({u"voucher"_qs, book, lines});
        EXPECT_EQ(posted.code, 0) << posted.err.toStdString();
    }
    CliRun Book(const QStringList& args) {
        const CliRun r = RunBookCliIn(args, dir.filePath(u"iniFile.ini"_qs));
        return r;
    }
    QTemporaryDir dir;
    QString book;
};

// Each account's debit and credit sums over a TSV listing's amount columns.
std::map<QString, std::pair<qint64, qint64>> Sums(const QString& tsv) {
    std::map<QString, std::pair<qint64, qint64>> sums;
    const QStringList lines = tsv.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(u'\t');
        if (!cells[2].isEmpty()) {
            sums[cells[1]].first += ParseAmount(cells[2]).value().raw();
        }
        if (!cells[4].isEmpty()) {
            sums[cells[3]].second += ParseAmount(cells[4]).value().raw();
        }
    }
    return sums;
}

TEST_F(JournalAsEnteredTest, ListsEachVoucherAsEnteredAndSumsAsTheRowsDo) {
    const CliRun entered = RunCli({u"journal"_qs, book, u"--as-entered"_qs});
    ASSERT_EQ(entered.code, 0) << entered.err.toStdString();
    EXPECT_EQ(entered.err, QString());
    EXPECT_EQ(
        entered.out,
        u"日付\t借方\t借方金額\t貸方\t貸方金額\t適用\t伝票番号\t連番\t行\t注記\n"
        u"2024/04/01\t現金\t1,000\t売上高\t1,000\tabcdefghijklmnopqrstuvwxyz0123\t1\t1\t\t\n"
        u"2024/04/01\t普通預金\t25,000\t売上高\t25,000\t全角の適用を十五文字まで入れた\t2\t2\t\t\n"
        u"2024/04/10\t現金\t5,000\t売上高\t5,000\t現金売上\t4\t\t1\t\n"
        u"2024/04/11\t普通預金\t99,560\t売上高\t100,000\tA社 入金\t5\t\t1\t\n"
        u"2024/04/11\t借入金\t440\t\t\t手数料\t5\t\t2\t\n"
        u"2024/04/12\t現金\t300,000\t普通預金\t250,000\t給与振込\t6\t\t1\t\n"
        u"2024/04/12\t\t\t借入金\t50,000\t預り分\t6\t\t2\t\n"
        u"2024/04/12\t借入金\t330\t現金\t330\t振込手数料\t6\t\t3\t\n"
        u"2024/04/13\t現金\t1000.25\t売上高\t1000.5\t端数\t7\t\t1\t\n"
        u"2024/04/13\t借入金\t0.25\t\t\t端数の手数料\t7\t\t2\t\n"
        u"2024/05/31\t現金\t-1,500\t普通預金\t-1,500\t\t3\t3\t\t\n"_qs);
    // Without the option the rows stay what scripts read: one debit and one
    // credit a row, the columns as before; both sum alike, account by account.
    const CliRun rows = RunCli({u"journal"_qs, book});
    ASSERT_EQ(rows.code, 0);
    EXPECT_TRUE(
        rows.out.startsWith(u"日付\t借方\t借方金額\t貸方\t貸方金額\t適用\t伝票番号\t連番\n"_qs));
    EXPECT_EQ(rows.out.count(u'\n'), 1 + 3 + 8);
    EXPECT_EQ(Sums(entered.out), Sums(rows.out));
    // A period takes whole vouchers by their day; CSV as for every report.
    const CliRun day =
        RunCli({u"journal"_qs, book, u"--as-entered"_qs, u"--from"_qs, u"2024/04/11"_qs, u"--to"_qs,
                u"2024/04/11"_qs, u"--format"_qs, u"csv"_qs});
    EXPECT_EQ(day.out,
              u"日付,借方,借方金額,貸方,貸方金額,適用,伝票番号,連番,行,注記\r\n"
              u"2024/04/11,普通預金,\"99,560\",売上高,\"100,000\",A社 入金,5,,1,\r\n"
              u"2024/04/11,借入金,440,,,手数料,5,,2,\r\n"_qs);
}

TEST_F(JournalAsEnteredTest, AVoucherChangedElsewhereIsListedAsItsRows) {
    // Another program changes the second row of voucher 6 (the 預り分).
    BookReadResult read = ReadBookFile(book);
    ASSERT_EQ(read.book.journal.description(6), u"預り分"_qs);
    read.book.journal.edit(6,
                           [](JournalEntry& e) { e.debitAmount = e.creditAmount = u"45,000"_qs; });
    ASSERT_EQ(WriteBookFile(read.book, book, BookSaveOptions{}).status, BookWriteStatus::Ok);

    // Not what the companion last saw: nothing of it is told as if it were.
    const CliRun unknown = RunCli({u"journal"_qs, book, u"--as-entered"_qs});
    ASSERT_EQ(unknown.code, 0);
    EXPECT_EQ(unknown.err,
              u"帳簿が履歴の最後の保存と一致しないため、振替伝票は帳簿の行のとおりに、"
              u"伝票番号なしで出力します。プログラムで開いて保存すると伝票番号が付きます。\n"_qs);
    EXPECT_TRUE(
        unknown.out.contains(u"2024/04/12\t現金\t45,000\t借入金\t45,000\t預り分\t\t\t\t\n"_qs))
        << unknown.out.toStdString();
    EXPECT_FALSE(unknown.out.contains(u"300,000"_qs));
    EXPECT_EQ(Sums(unknown.out), Sums(RunCli({u"journal"_qs, book}).out));

    // Saved once through the program (here torivo-book), the change is
    // known: what is left of the voucher shows as its rows with the note.
    const CliRun added =
        Book({u"add"_qs, book, u"--date"_qs, u"2024/04/20"_qs, u"--debit"_qs, u"現金"_qs,
              u"--credit"_qs, u"売上高"_qs, u"--amount"_qs, u"1"_qs, u"--desc"_qs, u"x"_qs});
    ASSERT_EQ(added.code, 0) << added.err.toStdString();
    const CliRun known = RunCli({u"journal"_qs, book, u"--as-entered"_qs, u"--from"_qs,
                                 u"2024/04/12"_qs, u"--to"_qs, u"2024/04/12"_qs});
    ASSERT_EQ(known.code, 0);
    EXPECT_EQ(known.err, QString());
    const QStringList lines = known.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << known.out.toStdString();
    const QString note = u"振替伝票の記録と不一致のため行で表示"_qs;
    EXPECT_TRUE(
        lines[1].startsWith(u"2024/04/12\t現金\t250,000\t普通預金\t250,000\t給与振込\t6\t"_qs));
    EXPECT_TRUE(lines[1].endsWith(u"\t\t"_qs + note)) << lines[1].toStdString();
    EXPECT_TRUE(lines[3].startsWith(u"2024/04/12\t借入金\t330\t現金\t330\t振込手数料\t6\t"_qs));
    EXPECT_TRUE(lines[3].endsWith(note));
    // The row changed elsewhere is an entry of its own now, with a number of its own.
    EXPECT_TRUE(lines[2].startsWith(u"2024/04/12\t現金\t45,000\t借入金\t45,000\t預り分\t"_qs));
    EXPECT_FALSE(lines[2].contains(note));
    EXPECT_EQ(Sums(RunCli({u"journal"_qs, book, u"--as-entered"_qs}).out),
              Sums(RunCli({u"journal"_qs, book}).out));
}
}  // namespace
