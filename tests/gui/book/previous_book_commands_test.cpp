// The old book from the main window: a carry-over in the window remembers it
// from the first save, the user points the book at another, and 期首残高の更新
// takes a late adjustment of the old book into the opening balances.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>

#include "book/book_file.h"
#include "cli/book_cli.h"
#include "companion/previous_book_link.h"
#include "gui/accounts/account_list_window.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/basic_info_window.h"
#include "gui/book/book_commands.h"
#include "gui/book/new_book_window.h"
#include "gui/reports/report_window.h"
#include "support/cli_run.h"

namespace {

using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

const QString kSaved = u"保存に成功しました。"_qs;
const QString kOverwrite = u"上書き保存しますよろしいでしょうか？"_qs;

// The fixture leaves one finished old book on disk, with 1,000,000 of capital and 500,000 of
// credit sales. There are no expenses, so its net income is 500,000, and the figures the tests
// expect start from that. newBook is only a path here: one test creates the file by a save from
// the window, the others by the carry-over command.
class PreviousBookCommandsTest : public MainWindowTest {
  protected:
    PreviousBookCommandsTest() {
        oldBook = TempPath(u"2024.trvo"_qs);
        newBook = TempPath(u"2025.trvo"_qs);
        Book({u"new"_qs, oldBook, u"--chart"_qs,
              QStringLiteral(TORIVO_CHART_DIR "/corporation.tsv"), u"--company"_qs,
              u"テスト商事"_qs, u"--year"_qs, u"2024年度"_qs});
        Add(oldBook, u"2024/04/10"_qs, u"現金"_qs, u"資本金"_qs, u"1000000"_qs);
        Add(oldBook, u"2024/05/10"_qs, u"売掛金"_qs, u"売上高"_qs, u"500000"_qs);
    }
    // ASSERT_EQ needs a function returning void and leaves only that function. A command that
    // fails marks the test as failed, but the constructor or test that called it carries on with
    // its next line.
    void Book(const QStringList& args) {
        QString out, err;
        QTextStream o(&out), e(&err);
        ASSERT_EQ(RunBookCli(args, o, e, TempPath(u"cli.ini"_qs)), 0)
            << args.join(u' ').toStdString() << err.toStdString();
    }
    void Add(const QString& book, const QString& date, const QString& debit, const QString& credit,
             const QString& amount) {
        Book({u"add"_qs, book, u"--date"_qs, date, u"--debit"_qs, debit, u"--credit"_qs, credit,
              u"--amount"_qs, amount, u"--desc"_qs, u"取引"_qs});
    }
    // Reads the book held by the window, not the file, so an update, an undo or a redo shows here
    // before any save. The result of findAccount is used directly as an index, so the account must
    // exist in the open book.
    Currency Opening(const QString& account) const {
        return ctx.book.accounts[size_t(ctx.book.findAccount(account))].openingBalance;
    }

    QString oldBook, newBook;
};

TEST_F(PreviousBookCommandsTest, ACarryOverInTheWindowIsRememberedByTheFirstSave) {
    // Prompts are queued before the call that raises them, because the answer is taken while the
    // command runs. The last argument is the answer given. Retained earnings go from 0 to 500,000,
    // the old net income, and the closing period is blank on both sides because the setup passes
    // only a company and a year.
    prompts.expectMessage(
        u"前期の帳簿から次のとおり繰り越します。\r\n\r\n当期純利益: 500,000\r\n"
        u"繰越利益剰余金: 0 → 500,000\r\n年度: 2024年度 → 2025年度\r\n決算期:  → \r\n"
        u"収益・費用の科目は 0 から始まります。\r\n\r\nこの内容で繰り越しますか？"_qs,
        Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
    ASSERT_EQ(TakeOverPreviousBook(form, oldBook), TakeOverResult::CarriedOver);
    EXPECT_FALSE(LoadPreviousBookLink(oldBook).link.has_value());  // the old book is not touched
    // Before the first save the report window already compares with it.
    {
        // newBook has not been written yet, so the comparison can only come from what the window
        // holds. The block ends the report window before the save below.
        Form12 reports(ctx);
        reports.printerNames = QStringList();
        reports.CheckCompare->setChecked(true);
        reports.Combo4->setText(u"損益計算書"_qs);
        reports.Command2->click();
        // Stops the test before column 4 is read from a table that is too narrow.
        ASSERT_GE(reports.table().columnCount(), 7);
        EXPECT_EQ(reports.table().columns()[4].header, u"前期");
    }
    // The carried-over book has no file of its own yet, so even the overwrite command asks for a
    // name first.
    prompts.expectSaveFile(newBook).expectOk(kSaved, Icon::Information);
    form.uwagakiAction->trigger();
    const PreviousBookLinkLoad load = LoadPreviousBookLink(newBook);
    ASSERT_TRUE(load.link.has_value()) << load.message.toStdString();
    EXPECT_EQ(load.link->path, oldBook);
    // The old book has had no entry since the carry-over, so it still matches what was remembered.
    EXPECT_EQ(CheckPreviousBook(*load.link), PreviousBookState::Same);
    const CliRun compared = RunCli({u"pl"_qs, newBook, u"--compare"_qs});
    EXPECT_EQ(compared.code, 0) << compared.err.toStdString();
    // The new year has no sales, so its column is empty and the difference is 0 - 500,000 =
    // -500,000, or -100.0%.
    EXPECT_TRUE(compared.out.contains(u"\t売上高\t\t\t500,000\t-500,000\t-100.0%\n"_qs))
        << compared.out.toStdString();
}

TEST_F(PreviousBookCommandsTest, OpeningBalancesTakeALateAdjustmentAndCanBeUndone) {
    Book({u"carry-over"_qs, oldBook, newBook});
    ASSERT_TRUE(LoadBook(form, newBook));
    // Nothing changed yet: said, and nothing asked.
    prompts.expectOk(u"期首残高は前期の帳簿と一致しています。"_qs, Icon::Information);
    form.kishuKoushinAction->trigger();

    // The late sale falls on the last day of the old year. It raises receivables by 45,000 and,
    // through net income, retained earnings by the same amount: 500,000 + 45,000 = 545,000 for
    // both. Cash and capital do not move, so the question does not list them.
    Add(oldBook, u"2025/03/31"_qs, u"売掛金"_qs, u"売上高"_qs, u"45000"_qs);
    const QString question =
        u"前期の帳簿「"_qs + oldBook +
        u"」の期末残高で、期首残高を次のとおり更新します。\r\n\r\n"
        u"売掛金: 500,000 → 545,000 (+45,000)\r\n"
        u"繰越利益剰余金: 500,000 → 545,000 (+45,000)\r\n\r\n更新しますか？"_qs;
    prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::No);
    form.kishuKoushinAction->trigger();
    EXPECT_EQ(Opening(u"売掛金"_qs), Yen(500000));

    // The same text is expected again, because a refused update must leave the difference as it
    // was.
    prompts.expectMessage(question, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
    form.kishuKoushinAction->trigger();
    EXPECT_EQ(Opening(u"売掛金"_qs), Yen(545000));
    EXPECT_EQ(Opening(u"繰越利益剰余金"_qs), Yen(545000));
    EXPECT_EQ(ctx.undo.undoText(), u"期首残高の更新");
    // The whole update is one step under one name, so a single undo brings back the old balance
    // and a single redo restores the new one.
    form.modosuAction->trigger();
    EXPECT_EQ(Opening(u"売掛金"_qs), Yen(500000));
    form.yarinaoshiAction->trigger();
    EXPECT_EQ(Opening(u"売掛金"_qs), Yen(545000));

    // Saved through the save path: the history has it, and the old book as it
    // is now is the one remembered.
    prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectOk(kSaved, Icon::Information);
    form.uwagakiAction->trigger();
    // The index is looked up in the open book but used on the one read back, which works because
    // the file was just saved from it with the same accounts in the same order.
    EXPECT_EQ(ReadBookFile(newBook)
                  .book.accounts[size_t(ctx.book.findAccount(u"売掛金"_qs))]
                  .openingBalance,
              Yen(545000));
    EXPECT_TRUE(RunCli({u"history"_qs, newBook})
                    .out.contains(u"売掛金（コード1220・資産/流動資産・期首残高545,000）"_qs));
    const CliRun compared = RunCli({u"bs"_qs, newBook, u"--compare"_qs});
    EXPECT_EQ(compared.err, u"");
}

TEST_F(PreviousBookCommandsTest, TheUserPointsTheBookAtAnotherOldBook) {
    Book({u"carry-over"_qs, oldBook, newBook});
    const QString other = TempPath(u"moved.trvo"_qs);
    // Copied first and removed afterwards, so the same contents survive under another path while
    // the remembered path leads nowhere.
    ASSERT_TRUE(QFile::copy(oldBook, other));
    ASSERT_TRUE(QFile::remove(oldBook));
    ASSERT_TRUE(LoadBook(form, newBook));
    // The remembered book is gone: the update says so.
    prompts.expectOk(u"前期の帳簿「"_qs + oldBook +
                         u"」が見つかりません。移動または削除された可能性があります。"
                         u"前期の帳簿を指定し直してください。"_qs,
                     Icon::Error);
    form.kishuKoushinAction->trigger();

    // The book itself is refused; another book is remembered at once.
    prompts.expectOpenFile(newBook).expectOk(u"開いている帳簿そのものは前期の帳簿にできません。"_qs,
                                             Icon::Error);
    form.zenkiShiteiAction->trigger();
    prompts.expectOpenFile(other).expectOk(
        u"前期の帳簿として「"_qs + other + u"」を記録しました。"_qs, Icon::Information);
    form.zenkiShiteiAction->trigger();
    EXPECT_EQ(prompts.fileRequests().back().title, u"前期の帳簿を指定");
    // Read from disk with no save in between, so the new path must have been written by the
    // command itself.
    const PreviousBookLinkLoad load = LoadPreviousBookLink(newBook);
    ASSERT_TRUE(load.link.has_value());
    EXPECT_EQ(load.link->path, other);
    // The comparison has to work through the new path, since the old file no longer exists.
    EXPECT_EQ(RunCli({u"pl"_qs, newBook, u"--compare"_qs}).code, 0);
}

}  // namespace
