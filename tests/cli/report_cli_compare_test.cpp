// Last year beside this year from the command line: two books made with
// torivo-book (a year, its carry-over, the next year), compared with
// torivo-report, and the new book's opening balances taken again after a late
// adjustment in the old one.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include "cli/book_cli.h"
#include "companion/previous_book_link.h"
#include "support/cli_run.h"

namespace {

class ReportCliCompareTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        oldBook = dir.filePath(u"2024.trvo"_qs);
        newBook = dir.filePath(u"2025.trvo"_qs);
        Book({u"new"_qs, oldBook, u"--chart"_qs,
              QStringLiteral(TORIVO_CHART_DIR "/corporation.tsv"), u"--company"_qs,
              u"テスト商事"_qs, u"--period"_qs, u"3月期末"_qs, u"--year"_qs, u"2024年度"_qs});
        Add(oldBook, u"2024/04/10"_qs, u"現金"_qs, u"資本金"_qs, u"1000000"_qs);
        Add(oldBook, u"2024/05/10"_qs, u"売掛金"_qs, u"売上高"_qs, u"500000"_qs);
        Add(oldBook, u"2024/06/10"_qs, u"仕入高"_qs, u"現金"_qs, u"200000"_qs);
        Add(oldBook, u"2024/07/10"_qs, u"消耗品費"_qs, u"現金"_qs, u"30000"_qs);
        Book({u"carry-over"_qs, oldBook, newBook});
        Add(newBook, u"2025/05/10"_qs, u"売掛金"_qs, u"売上高"_qs, u"800000"_qs);
        Add(newBook, u"2025/06/10"_qs, u"仕入高"_qs, u"現金"_qs, u"300000"_qs);
        Add(newBook, u"2025/07/10"_qs, u"地代家賃"_qs, u"現金"_qs, u"60000"_qs);
    }

    CliRun Book(const QStringList& args) {
        const CliRun r = RunBookCliIn(args, dir.filePath(u"iniFile.ini"_qs));
        EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString() << r.err.toStdString();
        return r;
    }
    void Add(const QString& book, const QString& date, const QString& debit, const QString& credit,
             const QString& amount) {
        Book({u"add"_qs, book, u"--date"_qs, date, u"--debit"_qs, debit, u"--credit"_qs, credit,
              u"--amount"_qs, amount, u"--desc"_qs, u"取引"_qs});
    }

    QTemporaryDir dir;
    QString oldBook, newBook;
};

// Report rows keyed by their labels (an account's name, a total's heading):
// the row's figure (its `figure` cell, else its `total` cell).
using Figures = QHash<QString, QString>;
Figures FiguresOf(const QString& text, int labels, int figure, int total = -1) {
    Figures figures;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) {  // after the caption and the header
        const QStringList cells = lines[i].split(u'\t');
        QString key;
        for (int c = 0; c < labels; ++c) {
            key += cells[c] + u'/';
        }
        // A group's total beside its last account belongs to no label: the
        // account's figure is the row's.
        const QString value = cells[figure].isEmpty() && total >= 0 ? cells[total] : cells[figure];
        if (!value.isEmpty() && !figures.contains(key)) {
            figures.insert(key, value);
        }
    }
    return figures;
}

TEST_F(ReportCliCompareTest, ComparedColumnsAreBothBooksOwnFigures) {
    const struct {
        const char* command;
        int labels, figure, total;
    } reports[] = {
        {"pl", 2, 2, 3},
        {"bs", 4, 4, 5},
        {"trial", 2, 5, -1},
        {"monthly", 2, 15, -1},  // 合計, after the months and 決算整理
    };
    for (const auto& report : reports) {
        const QString command = QString::fromUtf8(report.command);
        SCOPED_TRACE(report.command);
        const CliRun compared = RunCli({command, newBook, u"--compare"_qs});
        const CliRun now = RunCli({command, newBook});
        const CliRun before = RunCli({command, oldBook});
        ASSERT_EQ(compared.code, 0) << compared.err.toStdString();
        EXPECT_EQ(compared.err, u"");
        const int base = report.total >= 0 ? report.total + 1 : report.figure + 1;
        const Figures thisYear = FiguresOf(now.out, report.labels, report.figure, report.total);
        const Figures lastYear = FiguresOf(before.out, report.labels, report.figure, report.total);
        const Figures shownNow =
            FiguresOf(compared.out, report.labels, report.figure, report.total);
        const Figures shownBefore = FiguresOf(compared.out, report.labels, base);
        // Every account and labelled total of each year's own report is there.
        int checked = 0;
        for (auto it = thisYear.begin(); it != thisYear.end(); ++it) {
            if (!it.key().endsWith(u"//") || report.labels == 2) {
                EXPECT_EQ(shownNow.value(it.key()), it.value()) << it.key().toStdString();
                ++checked;
            }
        }
        for (auto it = lastYear.begin(); it != lastYear.end(); ++it) {
            if (it.key().count(u'/') == report.labels && it.key() != QString(report.labels, u'/')) {
                EXPECT_EQ(shownBefore.value(it.key()), it.value()) << it.key().toStdString();
                ++checked;
            }
        }
        EXPECT_GT(checked, 8);
    }
    // Spot checks against figures worked by hand.
    const CliRun pl = RunCli({u"pl"_qs, newBook, u"--compare"_qs});
    EXPECT_TRUE(pl.out.contains(u"\t売上高\t800,000\t\t500,000\t300,000\t60.0%\n"_qs));
    EXPECT_TRUE(pl.out.contains(u"\t消耗品費\t\t\t30,000\t-30,000\t-100.0%\n"_qs));
    EXPECT_TRUE(pl.out.contains(u"\t地代家賃\t60,000\t\t\t60,000\t\n"_qs));
    EXPECT_TRUE(pl.out.contains(u"当期純利益\t\t\t440,000\t270,000\t170,000\t63.0%\n"_qs));
}

TEST_F(ReportCliCompareTest, CompositionIsOfSalesAndOfTotalAssets) {
    const CliRun pl = RunCli({u"pl"_qs, newBook, u"--composition"_qs});
    ASSERT_EQ(pl.code, 0) << pl.err.toStdString();
    // 仕入高 300,000 / 売上高 800,000 = 37.5 %; 地代家賃 60,000 / 800,000 = 7.5 %.
    EXPECT_TRUE(pl.out.contains(u"\t仕入高\t300,000\t\t37.5%\n"_qs));
    EXPECT_TRUE(pl.out.contains(u"\t地代家賃\t60,000\t\t7.5%\n"_qs));
    EXPECT_TRUE(pl.out.contains(u"当期純利益\t\t\t440,000\t55.0%\n"_qs));
    const CliRun bs = RunCli({u"bs"_qs, newBook, u"--composition"_qs});
    // 現金 410,000 and 売掛金 1,300,000 of 1,710,000.
    EXPECT_TRUE(bs.out.contains(u"\t現金\t410,000\t\t24.0%\n"_qs));
    EXPECT_TRUE(bs.out.contains(u"\t売掛金\t1,300,000\t\t76.0%\n"_qs));
    EXPECT_TRUE(bs.out.contains(u"資産合計\t\t\t1,710,000\t100.0%\n"_qs));
    // Where a share means nothing the option is refused, before any work.
    const CliRun trial = RunCli({u"trial"_qs, newBook, u"--composition"_qs});
    EXPECT_EQ(trial.code, 2);
}

TEST_F(ReportCliCompareTest, AnOldBookMovedOrChangedIsNoticed) {
    // Changed since the carry-over: said, and still compared.
    Add(oldBook, u"2025/03/31"_qs, u"売掛金"_qs, u"売上高"_qs, u"45000"_qs);
    const CliRun changed = RunCli({u"pl"_qs, newBook, u"--compare"_qs});
    EXPECT_EQ(changed.code, 0);
    EXPECT_TRUE(
        changed.err.contains(u"は繰越の後に変更されたか、別の帳簿に置き換えられています"_qs))
        << changed.err.toStdString();
    EXPECT_TRUE(changed.out.contains(u"\t売上高\t800,000\t\t545,000\t"_qs));
    // Moved away: refused, naming where it was.
    const QString moved = dir.filePath(u"moved.trvo"_qs);
    ASSERT_TRUE(QFile::rename(oldBook, moved));
    const CliRun missing = RunCli({u"pl"_qs, newBook, u"--compare"_qs});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains(u"前期の帳簿「"_qs + oldBook + u"」が見つかりません"_qs))
        << missing.err.toStdString();
    EXPECT_EQ(missing.out, u"");
    // Named on the command line it is compared, and the old book is only read.
    QFile file(moved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const bool hadCompanion = QFile::exists(moved + u".history"_qs);
    const CliRun named = RunCli({u"pl"_qs, newBook, u"--compare="_qs + moved});
    EXPECT_EQ(named.code, 0) << named.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(QFile::exists(moved + u".history"_qs), hadCompanion);
    // Both years moved to another folder together: the old book is found
    // beside the new one, as long as it is the remembered file.
    QTemporaryDir other;
    const QString movedNew = other.filePath(u"2025.trvo"_qs);
    ASSERT_TRUE(QFile::copy(newBook, movedNew));
    ASSERT_TRUE(QFile::copy(newBook + u".history"_qs, movedNew + u".history"_qs));
    ASSERT_TRUE(QFile::copy(moved, other.filePath(u"2024.trvo"_qs)));
    const CliRun together = RunCli({u"pl"_qs, movedNew, u"--compare"_qs});
    EXPECT_EQ(together.code, 1);  // changed since the carry-over: not the remembered file
    EXPECT_TRUE(together.err.contains(u"が見つかりません"_qs)) << together.err.toStdString();
    // A book that was not carried over has nothing to compare with.
    const CliRun none = RunCli({u"pl"_qs, moved, u"--compare"_qs});
    EXPECT_EQ(none.code, 2);
    EXPECT_TRUE(none.err.contains(u"前期の帳簿が記録されていません"_qs));
}

TEST_F(ReportCliCompareTest, OpeningBalancesFollowALateAdjustmentOfTheOldBook) {
    Add(oldBook, u"2025/03/31"_qs, u"売掛金"_qs, u"売上高"_qs, u"45000"_qs);
    const QString differences =
        u"売掛金: 500,000 → 545,000 (+45,000)\n"
        u"繰越利益剰余金: 270,000 → 315,000 (+45,000)\n"_qs;
    const CliRun dry = Book({u"carry-over"_qs, u"--update"_qs, u"--dry-run"_qs, oldBook, newBook});
    EXPECT_EQ(dry.out, differences);
    EXPECT_TRUE(RunCli({u"bs"_qs, newBook}).out.contains(u"\t売掛金\t1,300,000\t"_qs));

    const CliRun applied = Book({u"carry-over"_qs, u"--update"_qs, oldBook, newBook});
    EXPECT_EQ(applied.out, differences);
    // The new book balances with the adjustment carried, and says so no more.
    const CliRun bs = RunCli({u"bs"_qs, newBook, u"--compare"_qs});
    EXPECT_EQ(bs.code, 0) << bs.err.toStdString();
    EXPECT_EQ(bs.err, u"");
    EXPECT_TRUE(bs.out.contains(u"\t売掛金\t1,345,000\t\t545,000\t800,000\t146.8%\n"_qs));
    // The change went through the save path: the history records it.
    const CliRun history = RunCli({u"history"_qs, newBook});
    EXPECT_TRUE(history.out.contains(u"売掛金（コード1220・資産/流動資産・期首残高545,000）"_qs))
        << history.out.toStdString();
    const CliRun again = Book({u"carry-over"_qs, u"--update"_qs, oldBook, newBook});
    EXPECT_EQ(again.out, u"期首残高は前期の帳簿と一致しています。\n");
}

}  // namespace

namespace {

TEST_F(ReportCliCompareTest, BothYearsMovedTogetherAreStillCompared) {
    QTemporaryDir other;
    const QString movedNew = other.filePath(u"2025.trvo"_qs);
    for (const auto& [from, to] : {std::pair{newBook, movedNew},
                                   std::pair{newBook + u".history"_qs, movedNew + u".history"_qs},
                                   std::pair{oldBook, other.filePath(u"2024.trvo"_qs)}}) {
        ASSERT_TRUE(QFile::rename(from, to));
    }
    const CliRun r = RunCli({u"pl"_qs, movedNew, u"--compare"_qs});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, u"");
    EXPECT_TRUE(r.out.contains(u"\t売上高\t800,000\t\t500,000\t300,000\t60.0%\n"_qs));
}

}  // namespace

// Without 決算整理, last year's adjustments are left out of 前期 as this
// year's are: 当期純利益 of the old year is 270,000 without its 10,000 of
// depreciation marked so, 260,000 with it.
TEST_F(ReportCliCompareTest, WithoutClosingEntriesLastYearLeavesOutItsAdjustmentsToo) {
    Book({u"add"_qs, oldBook, u"--date"_qs, u"2025/03/31"_qs, u"--debit"_qs, u"減価償却費"_qs,
          u"--credit"_qs, u"現金"_qs, u"--amount"_qs, u"10000"_qs, u"--desc"_qs, u"償却"_qs,
          u"--closing"_qs});
    const auto profitLine = [this](const QStringList& extra) {
        const CliRun run = RunCli(QStringList{u"pl"_qs, newBook, u"--compare"_qs} + extra);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        for (const QString& line : run.out.split(u'\n')) {
            if (line.startsWith(u"当期純利益\t"_qs)) {
                return line;
            }
        }
        return QString();
    };
    EXPECT_TRUE(profitLine({}).contains(u"\t260,000\t"_qs)) << profitLine({}).toStdString();
    const QString without = profitLine({u"--no-closing"_qs});
    EXPECT_TRUE(without.contains(u"\t440,000\t"_qs)) << without.toStdString();
    EXPECT_TRUE(without.contains(u"\t270,000\t"_qs)) << without.toStdString();
}
