// Open, overwrite save and save as, with LoadBook's and SaveBook's questions
// and messages.
#include <QFile>
#include <QLabel>

#include "book/book_file.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/journal_model.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

const QString kDiscard = u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs;
const QString kMissing = u"ファイルが存在しません。ファイル名を確認してください。"_qs;
const QString kOverwrite = u"上書き保存しますよろしいでしょうか？"_qs;
const QString kSaved = u"保存に成功しました。"_qs;
const QString kSaveFailed = u"申し訳ありません。エラーが発生し、保存にできませんでした。"_qs;
const QString kTooMany = u"勘定科目数が多いので削除してから保存してください。"_qs;

class FileCommandTest : public MainWindowTest {
  protected:
    FileCommandTest() {
        Book b = SampleBook();
        b.journal = {Row(u"2004/01/09"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"a"_qs,
                         u"20040109111"_qs)};
        bookPath = TempPath(u"sample.trvo"_qs);
        EXPECT_EQ(WriteBookFile(b, bookPath).status, BookWriteStatus::Ok);
    }
    QString bookPath;
};
}  // namespace

TEST_F(FileCommandTest, OpenLoadsAndShowsTheBook) {
    ctx.book.journal = {JournalEntry{}};  // rows, but no company name: no book is open
    prompts.expectOpenFile(bookPath);
    form.openAction->trigger();
    EXPECT_EQ(ctx.book.company.companyName, u"株式会社トリボ");
    EXPECT_EQ(form.Label14->text(), u"株式会社トリボ");
    EXPECT_EQ(form.Label16->text(), u"3月期末");
    EXPECT_EQ(form.Label18->text(), u"2004年度");
    EXPECT_EQ(form.journalModel().rowCount(), 1);
    EXPECT_EQ(form.Combo1->count(), 5);
    EXPECT_EQ(form.Combo3->itemText(0), u"現金");
    EXPECT_EQ(form.StatusPath(), bookPath);
    EXPECT_EQ(ctx.state.FilePath, bookPath);
    EXPECT_EQ(ctx.dialog.fileName, bookPath);  // remembered for the next dialog
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0].filter, u"Torivoファイル(*.trvo)|*.trvo");
    EXPECT_EQ(ctx.state.Henkou, 0);
}

TEST_F(FileCommandTest, LoadOverAnOpenBookAsksFirst) {
    ctx.book = SampleBook();
    ctx.book.company.companyName = u"前の会社"_qs;
    prompts.expectMessage(kDiscard, Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
    EXPECT_FALSE(LoadBook(form, bookPath));
    EXPECT_EQ(ctx.book.company.companyName, u"前の会社");

    prompts.expectMessage(kDiscard, Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    EXPECT_TRUE(LoadBook(form, bookPath));
    EXPECT_EQ(ctx.book.company.companyName, u"株式会社トリボ");
}

// A cancelled new book leaves no company name, but entries typed since are
// work all the same.
TEST_F(FileCommandTest, LoadOverChangedRowsWithoutACompanyAsksFirst) {
    ctx.book.journal = {JournalEntry{}};
    ctx.state.markChanged();
    prompts.expectMessage(kDiscard, Icon::Question, Buttons::YesNo, Answer::No, Answer::No);
    EXPECT_FALSE(LoadBook(form, bookPath));
    EXPECT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_TRUE(ctx.book.company.companyName.isEmpty());
}

TEST_F(FileCommandTest, FailedLoadsLeaveEverythingAsItWas) {
    form.SetStatusPath(bookPath);
    const QString damaged = TempPath(u"damaged.trvo"_qs);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(252, 'x'));
    f.close();

    prompts.expectOk(kMissing, Icon::Error);
    EXPECT_FALSE(LoadBook(form, TempPath(u"gone.trvo"_qs)));
    prompts.expectOk(u"ファイルを開けませんでした。\n見出しのレコードの件数が数字ではありません"_qs,
                     Icon::Error);
    EXPECT_FALSE(LoadBook(form, damaged));
    EXPECT_FALSE(ctx.book.isOpen());
    EXPECT_EQ(form.StatusPath(), bookPath);
    EXPECT_EQ(ctx.state.FilePath, bookPath);

    prompts.expectOpenFile(std::nullopt);  // a cancelled dialog does nothing
    form.OnOpen();
    EXPECT_FALSE(ctx.book.isOpen());
}

TEST_F(FileCommandTest, OverwriteSaveAsksThenWrites) {
    ASSERT_TRUE(LoadBook(form, bookPath));
    ctx.book.company.fiscalYear = u"2005年度"_qs;
    prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::No);
    form.OnToolbarButton(u"上書き保存"_qs);
    EXPECT_EQ(ReadBookFile(bookPath).book.company.fiscalYear, u"2004年度");

    prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectOk(kSaved, Icon::Information);
    form.uwagakiAction->trigger();
    EXPECT_EQ(ReadBookFile(bookPath).book.company.fiscalYear, u"2005年度");
}

TEST_F(FileCommandTest, OverwriteWithoutAFileAsksForAName) {
    // A new book (no file): no question, straight to the save dialog.
    ctx.book = SampleBook();
    const QString chosen = TempPath(u"new.trvo"_qs);
    prompts.expectSaveFile(chosen).expectOk(kSaved, Icon::Information);
    form.OnOverwriteSave();
    EXPECT_EQ(ReadBookFile(chosen).status, BookReadStatus::Ok);
    EXPECT_EQ(form.StatusPath(), chosen);
    EXPECT_TRUE(prompts.fileRequests().at(0).confirmOverwrite == ctx.dialog.confirmOverwrite);

    // The file named in the status bar was deleted meanwhile: the question,
    // then the dialog; cancelling it is silent.
    ASSERT_TRUE(QFile::remove(chosen));
    prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectSaveFile(std::nullopt);
    form.OnOverwriteSave();
    EXPECT_FALSE(QFile::exists(chosen));
}

TEST_F(FileCommandTest, TooManyAccountsAreRefusedAfterTheDialog) {
    ctx.book = SampleBook();
    ctx.book.accounts.resize(990);
    const QString ok = TempPath(u"990.trvo"_qs);
    prompts.expectSaveFile(ok).expectOk(kSaved, Icon::Information);
    form.namehozonAction->trigger();
    EXPECT_EQ(ReadBookFile(ok).book.accounts.size(), 990u);

    ctx.book.accounts.resize(991);
    const QString refused = TempPath(u"991.trvo"_qs);
    prompts.expectSaveFile(refused).expectOk(kTooMany).expectOk(kSaveFailed, Icon::Error);
    form.OnSaveAs();
    EXPECT_FALSE(QFile::exists(refused));
    EXPECT_EQ(form.StatusPath(), ok);
}

TEST_F(FileCommandTest, WriteFailureIsReported) {
    ctx.book = SampleBook();
    // One message, with the cause under the usual words.
    prompts.expectSaveFile(TempPath(u"no-such-folder/x.trvo"_qs))
        .expectOk(
            kSaveFailed +
                u"\n同じフォルダに一時ファイルを作れません：ファイルまたはフォルダがありません"_qs,
            Icon::Error);
    form.OnSaveAs();
    EXPECT_TRUE(form.StatusPath().isEmpty());
}
