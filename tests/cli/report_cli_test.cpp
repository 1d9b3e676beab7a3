#include "cli/report_cli.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "support/cli_run.h"

namespace {

const QString kSmall = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");
const QString kHeader = u"日付\t借方\t借方金額\t貸方\t貸方金額\t適用\n"_qs;
const QString kRow1 =
    u"2024/04/01\t現金\t1,000\t売上高\t1,000\tabcdefghijklmnopqrstuvwxyz0123\n"_qs;
const QString kRow2 =
    u"2024/04/01\t普通預金\t25,000\t売上高\t25,000\t全角の適用を十五文字まで入れた\n"_qs;
const QString kRow3 = u"2024/05/31\t現金\t-1,500\t普通預金\t-1,500\t\n"_qs;

TEST(ReportCli, InfoPrintsOneTabSeparatedLinePerItem) {
    const CliRun r = RunCli({u"info"_qs, kSmall});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out,
              u"会社名\tテスト商事株式会社\n決算期\t3月期末\n年度\t2024年度\n勘定科目数\t4\n"
              u"仕訳数\t3\n");
    EXPECT_EQ(r.err, u"");
}

TEST(ReportCli, JournalListsTheStoredTextsOfThePeriodWithBothEndsIncluded) {
    const struct {
        QStringList period;
        QString expected;
    } cases[] = {
        {{}, kHeader + kRow1 + kRow2 + kRow3},
        {{u"--from"_qs, u"2024/4/2"_qs}, kHeader + kRow3},
        {{u"--to"_qs, u"2024/04/01"_qs}, kHeader + kRow1 + kRow2},
        {{u"--from=2024/05/31"_qs, u"--to"_qs, u"2024/05/31"_qs}, kHeader + kRow3},
        {{u"--from"_qs, u"2025/01/01"_qs}, kHeader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period.join(u' ').toStdString());
        const CliRun r = RunCli(QStringList{u"journal"_qs, kSmall} + c.period);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST(ReportCli, CsvQuotesWhereRfc4180NeedsIt) {
    const CliRun r =
        RunCli({u"journal"_qs, u"--format"_qs, u"csv"_qs, kSmall, u"--to"_qs, u"2024/4/1"_qs});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(
        r.out,
        u"日付,借方,借方金額,貸方,貸方金額,適用\r\n"
        u"2024/04/01,現金,\"1,000\",売上高,\"1,000\",abcdefghijklmnopqrstuvwxyz0123\r\n"
        u"2024/04/01,普通預金,\"25,000\",売上高,\"25,000\",全角の適用を十五文字まで入れた\r\n");

    ReportTable table;
    table.setCaption(u"損益計算書"_qs);
    table.addColumn(u"a"_qs, ReportTable::Align::Left);
    table.addColumn(u"b"_qs, ReportTable::Align::Left);
    table.appendRow({u"say \"hi\""_qs, u"two\nlines"_qs});
    QString csv;
    QString tsv;
    QTextStream c(&csv);
    QTextStream t(&tsv);
    WriteReportTable(table, TextFormat::Csv, c);
    WriteReportTable(table, TextFormat::Tsv, t);
    c.flush();
    t.flush();
    EXPECT_EQ(csv, u"# 損益計算書\r\na,b\r\n\"say \"\"hi\"\"\",\"two\nlines\"\r\n");
    EXPECT_EQ(tsv, u"# 損益計算書\na\tb\nsay \"hi\"\ttwo lines\n");
}

TEST(ReportCli, ExitCodesAndMessages) {
    QTemporaryDir dir;
    const QString damaged = dir.filePath(u"damaged.trvo"_qs);
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(300, 'x'));
    }
    const struct {
        QStringList args;
        int code;
        QString err;  // the whole of stderr, or its start for usage errors
    } cases[] = {
        {{u"journal"_qs, kSmall, u"--from"_qs, u"2024/02/30"_qs},
         2,
         u"適切な日付を入力してください。\n"_qs},
        {{u"journal"_qs, kSmall, u"--to"_qs, u"yesterday"_qs},
         2,
         u"適切な日付を入力してください。\n"_qs},
        {{u"info"_qs, dir.filePath(u"none.trvo"_qs)},
         1,
         u"ファイルが存在しません。ファイル名を確認してください。\n"_qs},
        {{u"journal"_qs, damaged},
         1,
         u"ファイルを開けませんでした。\n見出しのレコードの件数が数字ではありません\n"_qs},
        {{}, 2, u"使い方"_qs},
        {{u"balance-sheet"_qs, kSmall}, 2, u"torivo-report: "_qs},
        {{u"info"_qs}, 2, u"torivo-report: "_qs},
        {{u"info"_qs, kSmall, kSmall}, 2, u"torivo-report: "_qs},
        {{u"journal"_qs, kSmall, u"--since"_qs, u"2024/01/01"_qs}, 2, u"torivo-report: "_qs},
        {{u"journal"_qs, kSmall, u"--format"_qs, u"xml"_qs}, 2, u"torivo-report: "_qs},
        {{u"journal"_qs, kSmall, u"--from"_qs}, 2, u"torivo-report: "_qs},
        // The trend is a whole fiscal year: only its end can be chosen.
        {{u"monthly"_qs, kSmall, u"--from"_qs, u"2024/04/01"_qs}, 2, u"torivo-report: "_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code);
        if (c.code == 1 || c.err.endsWith(u'\n')) {
            EXPECT_EQ(r.err, c.err);
        } else {
            EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
        }
        EXPECT_EQ(r.out, u"");
    }
    EXPECT_EQ(RunCli({u"--help"_qs}).code, 0);
}

// The small fixture's opening balances do not balance: the trial balance is
// still written, its caption says so and stderr carries the warning (exit 0).
// The trend covers the fiscal year of its 決算期 "3月期末".
TEST(ReportCli, TrialBalanceWarnsAndTheTrendTakesTheFiscalYear) {
    const CliRun trial = RunCli({u"trial"_qs, kSmall, u"--to"_qs, u"2024/04/30"_qs});
    EXPECT_EQ(trial.code, 0);
    EXPECT_TRUE(
        trial.out.startsWith(u"# 自2024/04/01至2024/04/30　※残高の貸借が不一致\n"
                             u"区分\t勘定科目\t前期繰越\t借方合計\t貸方合計\t残高\n"_qs))
        << trial.out.toStdString();
    EXPECT_TRUE(trial.out.contains(u"合計\t\t\t26,000\t26,000\t\n"_qs)) << trial.out.toStdString();
    EXPECT_EQ(
        trial.err,
        u"エラー：試算表の借方残高と貸方残高が一致しません。期首残高が間違っている可能性があります。\n"_qs);

    const CliRun trend = RunCli({u"monthly"_qs, kSmall, u"--format"_qs, u"csv"_qs});
    EXPECT_EQ(trend.code, 0);
    const QStringList lines = trend.out.split(u"\r\n"_qs);
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines[0], u"# 自2024/04/01至2025/03/31"_qs);
    EXPECT_TRUE(lines[1].startsWith(u"項目,科目,4月,5月,"_qs)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u",2月,3月,合計"_qs));
    EXPECT_EQ(lines[2], u"売上高,,\"26,000\",0,0,0,0,0,0,0,0,0,0,0,\"26,000\""_qs);
}

}  // namespace
