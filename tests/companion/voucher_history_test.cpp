// The history of a voucher entered as such: its change recorded as itself,
// with every line before and after, ahead of the rows it produced; read back,
// filtered, listed and written by torivo-report history.
#include <gtest/gtest.h>

#include "cli/report_cli_history.h"
#include "companion/history_query.h"
#include "ledger/report_table.h"
#include "support/cli_run.h"
#include "voucher_history_fixture.h"

namespace {

using voucher_history::kCorrected;

// Each test gets a fixture of its own, so the four saves run again in a new folder and no test
// sees another's history.
class VoucherHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        QString why;
        ASSERT_TRUE(f.make(&why)) << why.toStdString();
    }
    // A failed read is reported but does not stop the test; the changes are returned as they are.
    std::vector<HistoryChange> Read(const HistoryFilter& filter = {}) {
        const HistoryReadResult read = ReadHistory(f.path, filter);
        EXPECT_TRUE(read.ok) << read.message.toStdString();
        return read.changes;
    }
    // A row change has a serial and shows its kind alone; a voucher change has none and gets its
    // number added, so 伝票訂正2 is voucher 2 corrected and 訂正 is one of its rows.
    static QStringList Kinds(const std::vector<HistoryChange>& changes) {
        QStringList kinds;
        for (const HistoryChange& c : changes) {
            kinds << c.kind + (c.serial > 0 ? QString() : QString::number(c.voucherNumber));
        }
        return kinds;
    }
    voucher_history::Fixture f;
};

TEST_F(VoucherHistoryTest, ACorrectionIsRecordedWithEveryLineBeforeAndAfterAheadOfItsRows) {
    const std::vector<HistoryChange> changes = Read();
    // By save: the correction, the addition and the deletion of a voucher,
    // each before the rows it changed (the first save's registrations left out).
    EXPECT_EQ(Kinds(changes),
              (QStringList{u"伝票訂正2"_qs, u"訂正"_qs, u"訂正"_qs, u"伝票追加3"_qs, u"追加"_qs,
                           u"追加"_qs, u"伝票削除3"_qs, u"削除"_qs, u"削除"_qs}));
    // One voucher change fills several table rows, one for each line before and then after: the
    // correction takes rows 0 to 5, and the first changed journal row follows at row 6.
    ReportTable table;
    BuildHistoryTable(changes, &table);
    ASSERT_EQ(table.columns()[12].header, u"伝票番号"_qs);
    ASSERT_EQ(table.columns()[13].header, u"行"_qs);
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r) {
        QStringList cells = table.row(r);
        // The user name depends on the machine running the test, so a fixed word takes its place.
        cells[11] = u"USER"_qs;
        rows << cells.join(u'|');
    }
    const QString at = kCorrected.toString(u"yyyy/MM/dd HH:mm:ss"_qs);
    // The leading bar stands for an empty serial cell, as a voucher change has no serial.
    const QString head = u"|"_qs + at + u"|伝票訂正|"_qs;
    ASSERT_GE(rows.size(), 10);
    EXPECT_EQ(rows.mid(0, 6),
              (QStringList{
                  head + u"前|2025/04/25|給料手当|300,000|普通預金|250,000|4月分給与||USER|2|1"_qs,
                  head + u"前|2025/04/25|||預り金|45,000|源泉所得税||USER|2|2"_qs,
                  head + u"前|2025/04/25|||普通預金|5,000|立替精算||USER|2|3"_qs,
                  head + u"後|2025/04/25|給料手当|300,000|普通預金|250,000|4月分給与||USER|2|1"_qs,
                  head + u"後|2025/04/25|||預り金|40,000|源泉所得税・住民税||USER|2|2"_qs,
                  head + u"後|2025/04/25|||普通預金|10,000|立替精算||USER|2|3"_qs}));
    // Then the rows it produced, under their serials and the voucher's number.
    const QStringList row = table.row(6);
    EXPECT_EQ(row[2], u"訂正"_qs);
    // The amount before the correction. The voucher's second line has no debit side, yet the row
    // posted from it carries 45,000 there.
    EXPECT_EQ(row[6], u"45,000"_qs);
    EXPECT_EQ(row[12], u"2"_qs);
    // Line numbers belong to voucher changes; a journal row leaves the cell empty.
    EXPECT_TRUE(row[13].isEmpty());
    EXPECT_FALSE(row[0].isEmpty());
    EXPECT_EQ(changes[0].user, changes[1].user);

    // The deletion has its lines before only, the addition after only.
    EXPECT_EQ(changes[3].linesBefore.size(), 0u);
    EXPECT_EQ(changes[3].linesAfter.size(), 2u);
    EXPECT_EQ(changes[6].linesBefore.size(), 2u);
    EXPECT_EQ(changes[6].linesAfter.size(), 0u);
    EXPECT_EQ(changes[6].linesBefore[1].description, u"振込手数料"_qs);
}

TEST_F(VoucherHistoryTest, TheFiltersReadAVouchersLines) {
    struct Case {
        const char* what;
        HistoryFilter filter;
        QStringList kinds;
    };
    HistoryFilter registrations;
    registrations.registrations = true;
    HistoryFilter text;
    // Only the corrected second line holds this text, so the voucher and that one row match,
    // though its old description lacks it.
    text.text = u"住民税"_qs;
    HistoryFilter amount;
    // Raw amounts count ten-thousandths, so this is 440 yen. Equal bounds pick out the fee line
    // alone, once when added and once when deleted.
    amount.amountMin = Currency::FromRaw(440 * 10000);
    amount.amountMax = Currency::FromRaw(440 * 10000);
    HistoryFilter serial;
    // The sale took serial 1 and the salary rows 2 to 4.
    serial.serial = 3;  // the voucher's second row: corrected
    HistoryFilter day;
    // With no upper bound, this drops the correction of the 26th and keeps both saves of the 27th.
    day.changedFrom = QDateTime(QDate(2025, 4, 27), QTime(0, 0));
    const Case cases[] = {
        {"with the first save",
         registrations,
         {u"伝票登録2"_qs, u"登録"_qs, u"登録"_qs, u"登録"_qs, u"登録"_qs, u"伝票訂正2"_qs,
          u"訂正"_qs, u"訂正"_qs, u"伝票追加3"_qs, u"追加"_qs, u"追加"_qs, u"伝票削除3"_qs,
          u"削除"_qs, u"削除"_qs}},
        {"a text of one line after", text, {u"伝票訂正2"_qs, u"訂正"_qs}},
        {"an amount of one line",
         amount,
         {u"伝票追加3"_qs, u"追加"_qs, u"伝票削除3"_qs, u"削除"_qs}},
        {"a serial: a voucher has none", serial, {u"訂正"_qs}},
        {"a day of change",
         day,
         {u"伝票追加3"_qs, u"追加"_qs, u"追加"_qs, u"伝票削除3"_qs, u"削除"_qs, u"削除"_qs}},
    };
    for (const Case& c : cases) {
        // Names the failing case, since all of them share one check.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Kinds(Read(c.filter)), c.kinds);
    }
}

TEST_F(VoucherHistoryTest, TorivoReportHistoryWritesTheLines) {
    // The command has to be registered before RunCli can find it by name.
    AddCliCommand(HistoryCliCommand());
    const CliRun run = RunCli({u"history"_qs, f.path});
    ASSERT_EQ(run.code, kCliOk) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 8);
    EXPECT_TRUE(lines[1].endsWith(u"\t保存した人\t伝票番号\t行"_qs)) << lines[1].toStdString();
    QStringList first = lines[2].split(u'\t');
    QStringList last = lines[7].split(u'\t');
    // Removes the user cell, which varies by machine; the voucher number then follows the empty
    // cell before it.
    first.removeAt(11);
    last.removeAt(11);
    const QString at = kCorrected.toString(u"yyyy/MM/dd HH:mm:ss"_qs);
    EXPECT_EQ(first.join(u'|'),
              u"|"_qs + at +
                  u"|伝票訂正|前|2025/04/25|給料手当|300,000|普通預金|250,000|4月分給与||2|1"_qs);
    EXPECT_EQ(last.join(u'|'),
              u"|"_qs + at + u"|伝票訂正|後|2025/04/25|||普通預金|10,000|立替精算||2|3"_qs);
}

}  // namespace
