/*
 * Runs the tax command of the report program on a small saved book and checks the classes,
 * amounts, exit codes and messages that come back. SetUp builds the book in memory and writes it
 * with its companion through SaveBookUnit; RunCli is then given only the path, so a test sees what
 * is on disk. A change to book or tax in memory therefore has to be saved before the next run can
 * show it.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimeZone>

#include "book/book_file.h"
#include "book/book_lock.h"
#include "companion/book_unit.h"
#include "companion/tax_records.h"
#include "ledger/ledger_test_support.h"
#include "support/cli_run.h"

namespace {

using ledger_test::BookBuilder;

// A shop's year (2024/04–2025/03), saved with its companion:
//   04/10 現金 / 売上高 110,000   課税売上10%  (売上高's preset)
//   05/10 仕入高 / 現金 55,000    課税仕入10%  (仕入高's preset)
//   06/10 現金 / 雑収入 10,800    課税売上8%（軽減） (the entry's own; 雑収入 is 対象外)
class TaxCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"shop.trvo"_qs);
        BookBuilder b;
        b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 0, u"111"_qs)
            .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs, QString(), 0, u"711"_qs)
            .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, QString(), 0, u"811"_qs)
            .account(u"雑収入"_qs, u"収益"_qs, u"営業外収益"_qs, QString(), 0, u"831"_qs);
        b.book.company.companyName = u"テスト商店"_qs;
        b.book.company.closingPeriod = u"3"_qs;
        b.book.company.fiscalYear = u"2024"_qs;
        book = b.book;
        Add(u"2024/04/10"_qs, u"現金"_qs, u"売上高"_qs, u"110,000"_qs);
        Add(u"2024/05/10"_qs, u"仕入高"_qs, u"現金"_qs, u"55,000"_qs);
        Add(u"2024/06/10"_qs, u"現金"_qs, u"雑収入"_qs, u"10,800"_qs);
        Save();
        // Tax records are keyed by an entry's serial, not by its row, so the book is saved once
        // before the serial is read. The second save then writes this record. The other two
        // entries have none and go by their accounts' presets.
        tax.entries[book.journal.serial(2)] = {u"S08"_qs, 0};
        Save();
    }
    void Add(const QString& date, const QString& debit, const QString& credit,
             const QString& amount) {
        // The last field is the date without its slashes: 2024/04/10 gives 20240410. The cuts are
        // at fixed places, so the date must be zero-padded; 2024/4/1 would give 20244/.
        book.insertEntry(JournalEntry{date, debit, amount, credit, amount, u"取引"_qs,
                                      date.left(4) + date.mid(5, 2) + date.mid(8, 2)});
    }
    void Save() {
        BookSaveSettings settings;
        settings.keepBackups = 0;
        settings.now = QDateTime(QDate(2025, 5, 1), QTime(9, 0), Qt::UTC);
        const BookSaveOutcome saved =
            SaveBookUnit(book, history, lock, path, settings, &vouchers, &tax);
        ASSERT_EQ(saved.status, BookSaveOutcome::Status::Saved) << saved.detail.toStdString();
        // The status speaks for the book; trouble with the tax records is reported apart from it,
        // so both are checked.
        ASSERT_TRUE(saved.taxProblem.isEmpty()) << saved.taxProblem.toStdString();
    }
    // The row of `out` that starts with `first` (cells joined by tabs).
    static QString Row(const QString& out, const QString& first) {
        // The first match wins, and no match gives a null string, on which the callers' contains
        // and endsWith checks simply fail. CSV lines end in CR LF, so a row found there still
        // carries its CR and cannot be tested with endsWith on its last cell.
        for (const QString& line : out.split(u'\n')) {
            if (line.startsWith(first)) {
                return line;
            }
        }
        return QString();
    }

    QTemporaryDir dir;
    QString path;
    Book book;
    HistoryState history;
    BookVouchers vouchers;
    BookTaxRecords tax;
    BookLock lock;
};

TEST_F(TaxCliTest, TheSummaryAndTheByAccountViewClassTheRowsAsTheCompanionSays) {
    const CliRun summary = RunCli({u"tax"_qs, path});
    ASSERT_EQ(summary.code, kCliOk) << summary.err.toStdString();
    // No period given: captioned by the entries' dates, not the open ends.
    EXPECT_TRUE(summary.out.startsWith(u"# 自2024/04/10至2024/06/10\n"_qs))
        << summary.out.toStdString();
    // 110,000 × 7.8/110 = 7,800 and × 2.2/110 = 2,200; 10,800 × 6.24/108 = 624, × 1.76/108 = 176.
    EXPECT_NE(summary.out.indexOf(u"課税売上10%\t1\t110,000\t100,000\t7,800\t2,200"_qs), -1)
        << summary.out.toStdString();
    EXPECT_NE(summary.out.indexOf(u"課税売上8%（軽減）\t1\t10,800\t10,000\t624\t176"_qs), -1);
    // 55,000 × 7.8/110 = 3,900 and × 2.2/110 = 1,100, which leaves 50,000 net.
    EXPECT_NE(summary.out.indexOf(u"課税仕入10%\t1\t55,000\t50,000\t3,900\t1,100"_qs), -1);

    const CliRun byAccount =
        RunCli({u"tax"_qs, path, u"--by-account"_qs, u"--format"_qs, u"csv"_qs});
    ASSERT_EQ(byAccount.code, kCliOk) << byAccount.err.toStdString();
    EXPECT_TRUE(Row(byAccount.out, u"雑収入,"_qs).contains(u"10,800"_qs))
        << byAccount.out.toStdString();

    // Another program changes the book: the rows no longer match the history,
    // so every row takes its account's default (雑収入: 対象外).
    book.journal.edit(0, [](JournalEntry& e) { e.description = u"変更"_qs; });
    // Writes the book file alone, so the companion still describes the book before the edit. The
    // edit is to row 0 while the tax record belongs to row 2, which shows that one changed row
    // sets aside the records of the others too.
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    const CliRun changed = RunCli({u"tax"_qs, path});
    ASSERT_EQ(changed.code, kCliOk) << changed.err.toStdString();
    // Searched without the（軽減）ending, so no 8% sales class may appear at all.
    EXPECT_EQ(changed.out.indexOf(u"課税売上8%"_qs), -1) << changed.out.toStdString();
}

TEST_F(TaxCliTest, TheReturnByTheBooksMethodOrTheOneGiven) {
    // 原則課税: ① 100,000 + 10,000; ② 7,800 + 624 = 8,424; ④ 55,000 × 7.8/110 = 3,900;
    // ⑨ 4,524 cut to 4,500; ⑳ 4,500 × 22/78 = 1,269 cut to 1,200; ㉖ 5,700.
    const CliRun standard = RunCli({u"tax"_qs, path, u"--return"_qs});
    ASSERT_EQ(standard.code, kCliOk) << standard.err.toStdString();
    EXPECT_TRUE(Row(standard.out, u"\t計算方法"_qs).contains(u"原則課税"_qs))
        << standard.out.toStdString();
    EXPECT_TRUE(Row(standard.out, u"①"_qs).endsWith(u"\t110,000"_qs));
    EXPECT_TRUE(Row(standard.out, u"②"_qs).endsWith(u"\t8,424"_qs));
    EXPECT_TRUE(Row(standard.out, u"④"_qs).endsWith(u"\t3,900"_qs));
    EXPECT_TRUE(Row(standard.out, u"⑨"_qs).endsWith(u"\t4,500"_qs));
    EXPECT_TRUE(Row(standard.out, u"⑳"_qs).endsWith(u"\t1,200"_qs));
    EXPECT_TRUE(Row(standard.out, u"㉖"_qs).endsWith(u"\t5,700"_qs));

    // The book's own setting, then --method over it: 2割特例 takes 80 % of ②
    // per rate, 6,240 + 499; ⑨ 8,424 − 6,739 = 1,685 cut to 1,600.
    tax.method = TaxMethod::Simplified;
    tax.businessKind = 2;
    Save();
    const CliRun simplified = RunCli({u"tax"_qs, path, u"--return"_qs});
    ASSERT_EQ(simplified.code, kCliOk) << simplified.err.toStdString();
    EXPECT_TRUE(Row(simplified.out, u"\t計算方法"_qs).contains(u"簡易課税"_qs));
    // The saved setting is still 簡易課税 here; the option wins for this run. ④ is now worked out from
    // the sales tax, not from the 3,900 on purchases.
    const CliRun twoTenths =
        RunCli({u"tax"_qs, path, u"--return"_qs, u"--method"_qs, u"two-tenths"_qs});
    ASSERT_EQ(twoTenths.code, kCliOk) << twoTenths.err.toStdString();
    EXPECT_TRUE(Row(twoTenths.out, u"④"_qs).endsWith(u"\t6,739"_qs)) << twoTenths.out.toStdString();
    EXPECT_TRUE(Row(twoTenths.out, u"⑨"_qs).endsWith(u"\t1,600"_qs));

    // Refusals: a method this program does not know, 3割 for a 法人, a PDF of the return.
    EXPECT_EQ(RunCli({u"tax"_qs, path, u"--return"_qs, u"--method"_qs, u"half"_qs}).code,
              kCliUsage);
    // Unlike the unknown word above, this method is recognised and is refused because of what the
    // book is, hence the book error and not the usage code.
    const CliRun threeTenths =
        RunCli({u"tax"_qs, path, u"--return"_qs, u"--method"_qs, u"three-tenths"_qs});
    EXPECT_EQ(threeTenths.code, kCliBookError);
    EXPECT_FALSE(threeTenths.err.isEmpty());
    EXPECT_EQ(
        RunCli({u"tax"_qs, path, u"--return"_qs, u"--pdf"_qs, dir.filePath(u"r.pdf"_qs)}).code,
        kCliUsage);
}

TEST_F(TaxCliTest, ACodeThisProgramDoesNotKnowStopsTheReportWithTheCodeNamed) {
    // Save checks that there was no tax problem, so a code unknown to the program is stored
    // without complaint; it is the report that refuses it.
    tax.entries[book.journal.serial(0)] = {u"X99"_qs, 0};
    Save();
    for (const QStringList& args :
         {QStringList{u"tax"_qs, path}, QStringList{u"tax"_qs, path, u"--return"_qs}}) {
        const CliRun run = RunCli(args);
        EXPECT_EQ(run.code, kCliBookError);
        // Nothing goes to stdout, not even the rows whose codes are known, so no partial total can
        // be taken for the whole.
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_NE(run.err.indexOf(u"「X99」"_qs), -1) << run.err.toStdString();
    }
}

}  // namespace
