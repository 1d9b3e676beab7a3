#include "cli/report_cli.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "book/app_state.h"
#include "book/book_file.h"
#include "ledger/ledger_test_support.h"
#include "ledger/report_period_check.h"
#include "support/cli_run.h"

namespace {

const QString kSmall = QStringLiteral(TORIVO_FIXTURE_DIR "/small.trvo");
// A book without a companion: its rows have no 伝票番号 or 連番 to show.
const QString kHeader = u"日付\t借方\t借方金額\t貸方\t貸方金額\t適用\t伝票番号\t連番\n"_qs;
const QString kRow1 =
    u"2024/04/01\t現金\t1,000\t売上高\t1,000\tabcdefghijklmnopqrstuvwxyz0123\t\t\n"_qs;
const QString kRow2 =
    u"2024/04/01\t普通預金\t25,000\t売上高\t25,000\t全角の適用を十五文字まで入れた\t\t\n"_qs;
const QString kRow3 = u"2024/05/31\t現金\t-1,500\t普通預金\t-1,500\t\t\t\n"_qs;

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
        u"日付,借方,借方金額,貸方,貸方金額,適用,伝票番号,連番\r\n"
        u"2024/04/01,現金,\"1,000\",売上高,\"1,000\",abcdefghijklmnopqrstuvwxyz0123,,\r\n"
        u"2024/04/01,普通預金,\"25,000\",売上高,\"25,000\",全角の適用を十五文字まで入れた,,\r\n");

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
    // The whole usage, as the program alone prints it: its first and last lines.
    const QString usage = RunCli({}).err;
    EXPECT_TRUE(usage.startsWith(u"使い方: torivo-report COMMAND BOOK [OPTIONS]\n"_qs))
        << usage.toStdString();
    EXPECT_TRUE(usage.endsWith(u"  torivo-report --version   版数を表示\n"_qs))
        << usage.toStdString();
    const QString journalUsage =
        u"使い方: torivo-report journal BOOK [PERIOD] [--as-entered] [OUTPUT]\n"_qs;
    const struct {
        QStringList args;
        int code;
        QString err;  // the whole of stderr
    } cases[] = {
        {{u"journal"_qs, kSmall, u"--from"_qs, u"2024/02/30"_qs},
         2,
         u"torivo-report: --from の日付「2024/02/30」は正しくありません。yyyy/mm/dd "
         u"の形で指定してください\n使い方: torivo-report journal BOOK [PERIOD] [--as-entered] [OUTPUT]\n"_qs},
        {{u"journal"_qs, kSmall, u"--to"_qs, u"yesterday"_qs},
         2,
         u"torivo-report: --to の日付「yesterday」は正しくありません。yyyy/mm/dd "
         u"の形で指定してください\n使い方: torivo-report journal BOOK [PERIOD] [--as-entered] [OUTPUT]\n"_qs},
        {{u"info"_qs, dir.filePath(u"none.trvo"_qs)},
         1,
         u"torivo-report: ファイルが存在しません。ファイル名を確認してください: "_qs +
             dir.filePath(u"none.trvo"_qs) + u"\n"_qs},
        {{u"info"_qs, dir.path()},
         1,
         u"torivo-report: "_qs + dir.path() +
             u" はフォルダーです。帳簿ファイル (.trvo) を指定してください。\n"_qs},
        {{u"journal"_qs, damaged},
         1,
         u"torivo-report: ファイルを開けませんでした: "_qs + damaged +
             u"\ntorivo-report: 見出しのレコードの件数が数字ではありません\n"_qs},
        {{}, 2, usage},
        {{u"balance-sheet"_qs, kSmall},
         2,
         u"torivo-report: 不明なコマンド: balance-sheet\n"_qs + usage},
        {{u"info"_qs},
         2,
         u"torivo-report: BOOK を一つ指定してください\n使い方: torivo-report info BOOK\n"_qs},
        {{u"info"_qs, kSmall, kSmall},
         2,
         u"torivo-report: BOOK を一つ指定してください\n使い方: torivo-report info BOOK\n"_qs},
        {{u"journal"_qs, kSmall, u"--since"_qs, u"2024/01/01"_qs},
         2,
         u"torivo-report: 不明なオプション: --since\n"_qs + journalUsage},
        {{u"journal"_qs, kSmall, u"--format"_qs, u"xml"_qs},
         2,
         u"torivo-report: --format は csv か tsv です: xml\n"_qs + journalUsage},
        {{u"journal"_qs, kSmall, u"--from"_qs},
         2,
         u"torivo-report: --from に値がありません\n"_qs + journalUsage},
        // The trend is a whole fiscal year: only its end can be chosen.
        {{u"monthly"_qs, kSmall, u"--from"_qs, u"2024/04/01"_qs},
         2,
         u"torivo-report: 月次推移表は --to の日を含む会計年度を出力します\n"
         u"使い方: torivo-report monthly BOOK [--to D] [--compare[=OLDBOOK]] [--same-month] [OUTPUT]\n"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CliRun r = RunCli(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, u"");
    }
    const CliRun help = RunCli({u"--help"_qs});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.contains(u"終了コード: 0 成功, 1 "_qs)) << help.out.toStdString();
    const CliRun version = RunCli({u"--version"_qs});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, u"torivo-report "_qs + ProgramVersion() + u"\n"_qs);
}

// The small fixture's opening balances do not balance: the trial balance is
// still written, its caption says so, stderr carries the warning and the exit
// status is that of a failed check.
// The trend covers the fiscal year of its 決算期 "3月期末".
TEST(ReportCli, TrialBalanceWarnsAndTheTrendTakesTheFiscalYear) {
    const CliRun trial = RunCli({u"trial"_qs, kSmall, u"--to"_qs, u"2024/04/30"_qs});
    EXPECT_EQ(trial.code, kCliCheckFailed);
    EXPECT_TRUE(
        trial.out.startsWith(u"# 自2024/04/01至2024/04/30　※残高の貸借が不一致\n"
                             u"区分\t勘定科目\t前期繰越\t借方合計\t貸方合計\t残高\n"_qs))
        << trial.out.toStdString();
    // 普通預金 opens with 1,234.5678: every amount shows four places.
    EXPECT_TRUE(trial.out.contains(u"合計\t\t\t26,000.0000\t26,000.0000\t\n"_qs))
        << trial.out.toStdString();
    EXPECT_TRUE(
        trial.out.contains(u"\t普通預金\t1,234.5678\t25,000.0000\t0.0000\t26,234.5678\n"_qs))
        << trial.out.toStdString();
    EXPECT_EQ(
        trial.err,
        u"torivo-report: エラー：試算表の借方残高と貸方残高が一致しません。期首残高が間違っている可能性があります。\n"_qs);

    const CliRun trend = RunCli({u"monthly"_qs, kSmall, u"--format"_qs, u"csv"_qs});
    EXPECT_EQ(trend.code, 0);
    const QStringList lines = trend.out.split(u"\r\n"_qs);
    ASSERT_GT(lines.size(), 3);
    EXPECT_EQ(lines[0], u"# 自2024/04/01至2025/03/31"_qs);
    EXPECT_TRUE(lines[1].startsWith(u"項目,科目,4月,5月,"_qs)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(u",2月,3月,決算整理,合計"_qs));
    EXPECT_EQ(lines[2], u"売上高,,\"26,000\",0,0,0,0,0,0,0,0,0,0,0,0,\"26,000\""_qs);
}

// Periods that cannot be are refused by every report, before the book is read,
// with the report window's message.
TEST(ReportCli, PeriodsThatCannotBeAreRefusedByEveryReport) {
    const QString ledgerUsage =
        u"ledger BOOK ACCOUNT|--all [PERIOD] [--carry-forward] [--print-idle] [OUTPUT]"_qs;
    const struct {
        QStringList args;
        QString usage;  // its line of the usage
    } reports[] = {
        {{u"journal"_qs, kSmall}, u"journal BOOK [PERIOD] [--as-entered] [OUTPUT]"_qs},
        {{u"ledger"_qs, kSmall, u"現金"_qs}, ledgerUsage},
        {{u"ledger"_qs, kSmall, u"--all"_qs}, ledgerUsage},
        {{u"pl"_qs, kSmall},
         u"pl BOOK [PERIOD] [--compare[=OLDBOOK]] [--composition] [--no-closing] [OUTPUT]"_qs},
        {{u"bs"_qs, kSmall},
         u"bs BOOK [PERIOD] [--compare[=OLDBOOK]] [--composition] [--no-closing] [OUTPUT]"_qs},
        {{u"trial"_qs, kSmall},
         u"trial BOOK [PERIOD] [--print-idle] [--compare[=OLDBOOK]] [--no-closing] [OUTPUT]"_qs},
        {{u"monthly"_qs, kSmall},
         u"monthly BOOK [--to D] [--compare[=OLDBOOK]] [--same-month] [OUTPUT]"_qs},
    };
    const struct {
        QStringList period;
        PeriodKind kind;
        QDate start, end;
    } periods[] = {
        {{u"--from"_qs, u"2024/05/01"_qs, u"--to"_qs, u"2024/04/30"_qs},
         PeriodKind::Range,
         QDate(2024, 5, 1),
         QDate(2024, 4, 30)},
        {{u"--from"_qs, u"1899/12/31"_qs, u"--to"_qs, u"2024/04/30"_qs},
         PeriodKind::Range,
         QDate(1899, 12, 31),
         QDate(2024, 4, 30)},
        {{u"--to"_qs, u"1899/12/31"_qs},
         PeriodKind::UpToDate,
         QDate(1900, 1, 1),
         QDate(1899, 12, 31)},
    };
    for (const auto& report : reports) {
        for (const auto& p : periods) {
            if (report.args[0] == u"monthly" && p.kind == PeriodKind::Range) {
                continue;  // the trend takes no --from at all
            }
            SCOPED_TRACE((report.args + p.period).join(u' ').toStdString());
            const QString problem = ReportPeriodProblem(p.kind, p.start, p.end);
            ASSERT_FALSE(problem.isEmpty());
            const CliRun r = RunCli(report.args + p.period);
            EXPECT_EQ(r.code, kCliUsage);
            EXPECT_EQ(r.err, u"torivo-report: "_qs + problem + u"\n使い方: torivo-report "_qs +
                                 report.usage + u"\n"_qs);
            EXPECT_EQ(r.out, u""_qs);
        }
    }
}

// A book of two months written to `path`, with the given 決算期.
void WriteTwoMonthBook(const QString& path, const QString& closingPeriod = u"12月期末"_qs) {
    ledger_test::BookBuilder b;
    b.book.company = {u"二か月商店"_qs, closingPeriod, u"2024年度"_qs};
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 1000)
        .account(u"売掛金"_qs, u"資産"_qs, u"流動資産"_qs)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 1000)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"家賃"_qs, u"費用"_qs, u"販売費および一般管理費"_qs);
    b.entry(u"2024/09/05"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs)
        .entry(u"2024/09/25"_qs, u"家賃"_qs, u"120"_qs, u"現金"_qs)
        .entry(u"2024/10/10"_qs, u"売掛金"_qs, u"300"_qs, u"売上"_qs)
        .entry(u"2024/10/25"_qs, u"家賃"_qs, u"120"_qs, u"現金"_qs);
    ASSERT_EQ(WriteBookFile(b.book, path).status, BookWriteStatus::Ok);
}

// A balance sheet over 任意の期間 is the position at its end, as --to alone.
TEST(ReportCli, BalanceSheetOfARangeIsThePositionAtItsEnd) {
    QTemporaryDir dir;
    const QString book = dir.filePath(u"two.trvo"_qs);
    WriteTwoMonthBook(book);
    const CliRun range =
        RunCli({u"bs"_qs, book, u"--from"_qs, u"2024/10/01"_qs, u"--to"_qs, u"2024/10/31"_qs});
    const CliRun upTo = RunCli({u"bs"_qs, book, u"--to"_qs, u"2024/10/31"_qs});
    EXPECT_EQ(range.code, 0);
    EXPECT_EQ(range.err, u"");
    EXPECT_EQ(range.out, upTo.out);
    EXPECT_TRUE(range.out.startsWith(u"# 2024/10/31現在\n"_qs)) << range.out.toStdString();
    EXPECT_TRUE(range.out.contains(u"\t\t\t現金\t1,260\t\n"_qs)) << range.out.toStdString();
    EXPECT_TRUE(range.out.contains(u"\t\t\t当期純利益\t560\t560\n"_qs));
}

// A 決算期 the trend cannot read is said on stderr and in the caption; one it
// can read, with a day, makes months from the day after the close.
TEST(ReportCli, TrendSaysWhenTheClosingPeriodDoesNotRead) {
    QTemporaryDir dir;
    const QString unread = dir.filePath(u"unread.trvo"_qs);
    const QString twentieth = dir.filePath(u"twentieth.trvo"_qs);
    WriteTwoMonthBook(unread, u"第5期"_qs);
    WriteTwoMonthBook(twentieth, u"2月20日"_qs);
    const CliRun r = RunCli({u"monthly"_qs, unread});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(
        r.err,
        u"torivo-report: 決算期「第5期」から決算月を読み取れないため12月期末として作成しました\n"_qs);
    EXPECT_TRUE(r.out.startsWith(u"# 自2024/01/01至2024/12/31　※決算期「第5期」"_qs))
        << r.out.toStdString();
    const CliRun t = RunCli({u"monthly"_qs, twentieth});
    EXPECT_EQ(t.err, u"");
    EXPECT_TRUE(t.out.startsWith(u"# 自2024/02/21至2025/02/20\n項目\t科目\t2/21～\t3/21～"_qs))
        << t.out.toStdString();
}

}  // namespace
