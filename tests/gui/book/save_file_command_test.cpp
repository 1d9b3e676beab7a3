// The file commands' save as the user meets it: 名前をつけて保存 keeps the
// book a .trvo, a companion that cannot be written is told once while the
// book is saved, and a save from the window leaves the very files and history
// torivo-book leaves for the same entry.
#include <signal.h>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "book/background_backups.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/gzip_file.h"
#include "cli/book_cli.h"
#include "companion/history_query.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

const QString kSaved = u"保存に成功しました。"_qs;
const QString kOverwrite = u"上書き保存しますよろしいでしょうか？"_qs;

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// GunzipFile returns an empty string on success and a message otherwise. Backups are compared
// unpacked because a gzip header can differ, for instance in its time, while the contents are
// equal. The contents are read before the temporary folder is deleted on return.
QByteArray Unpacked(const QString& backup) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"plain"_qs);
    return GunzipFile(backup, plain).isEmpty() ? Bytes(plain) : QByteArray();
}

class SaveFileCommandTest : public MainWindowTest {
  protected:
    // The sample book is put into the context directly instead of being loaded, so the account
    // boxes have to be refilled by hand to match it.
    SaveFileCommandTest() {
        ctx.book = SampleBook();
        form.RefillAccountBoxes();
    }
};
}  // namespace

TEST_F(SaveFileCommandTest, SaveAsKeepsTheBooksExtensionAndAsksBeforeReplacing) {
    struct Case {
        const char* typed;
        const char* saved;
        bool exists;  // a file of the saved name is there before
        // Used only when exists is true, since otherwise no question is asked.
        Answer replace;
    };
    // An ending other than .trvo is kept and .trvo is added after it, so x.pdf becomes x.pdf.trvo.
    // The check ignores case: 大文字.TRVO stays as typed.
    const Case cases[] = {
        {"x.pdf", "x.pdf.trvo", false, Answer::Yes},
        {"帳簿", "帳簿.trvo", false, Answer::Yes},
        {"大文字.TRVO", "大文字.TRVO", false, Answer::Yes},
        {"y.pdf", "y.pdf.trvo", true, Answer::Yes},
        {"z.pdf", "z.pdf.trvo", true, Answer::No},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = TempPath(QString::fromUtf8(c.typed));
        const QString saved = TempPath(QString::fromUtf8(c.saved));
        if (c.exists) {
            // Creates an empty file. Its size of 0 later shows whether a refused save left it
            // alone.
            ASSERT_TRUE(QFile(saved).open(QIODevice::WriteOnly));
        }
        prompts.expectSaveFile(typed);
        if (c.exists) {
            // The question names the file after the ending is added: for y.pdf it asks about
            // y.pdf.trvo, the file that would really be replaced.
            prompts.expectMessage(
                QFileInfo(saved).fileName() + u" は既に存在します。\n上書きしますか？"_qs,
                Icon::Question, Buttons::YesNo, Answer::No, c.replace);
        }
        const bool writes = !c.exists || c.replace == Answer::Yes;
        if (writes) {
            prompts.expectOk(kSaved, Icon::Information);
        }
        form.OnSaveAs();
        EXPECT_TRUE(prompts.allConsumed());
        // Nothing may be left under the typed name, except where it already is the saved name, as
        // with 大文字.TRVO.
        EXPECT_FALSE(QFile::exists(typed) && typed != saved);
        if (writes) {
            EXPECT_EQ(ReadBookFile(saved).status, BookReadStatus::Ok);
            EXPECT_EQ(form.StatusPath(), saved);
            EXPECT_EQ(dialog.fileName, saved);
        } else {
            EXPECT_EQ(QFileInfo(saved).size(), 0);  // left alone, nothing said
        }
    }
}

TEST_F(SaveFileCommandTest, ADamagedCompanionIsToldOnceAndTheBookIsSaved) {
    const QString book = TempPath(u"book.trvo"_qs);
    ASSERT_EQ(WriteBookFile(ctx.book, book).status, BookWriteStatus::Ok);
    // Emptied so that what is saved later comes from the load and not from the sample book still
    // in memory.
    ctx.book = Book{};
    ASSERT_TRUE(LoadBook(form, book));
    {
        // Done after the load, so the damage is first met by the save. Opening for writing drops
        // the old contents, and a run of x has no SQLite header. The block closes the file, and so
        // flushes it, before the save.
        QFile f(book + u".history"_qs);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    // Changes the book, so that reading the new name back proves this save reached the file.
    ctx.book.company.companyName = u"株式会社トリボ商事"_qs;
    const QString told =
        u"帳簿は保存しました。\nただし、訂正・削除履歴のファイル「book.trvo.history」に"
        u"書き込めなかったため、今回の保存での変更は履歴に記録されていません。\n"
        u"原因：履歴ファイルがSQLiteのデータベースではありません。"_qs;
    prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectOk(told, Icon::Error);
    form.OnOverwriteSave();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(ReadBookFile(book).book.company.companyName, u"株式会社トリボ商事"_qs);
    // The exit flow takes it as saved: no loop of failed saves.
    prompts.expectOk(told, Icon::Error);
    // Called directly, SaveBook does not ask about overwriting, so only the notice is queued. The
    // result is still Saved although the history could not be written: the book decides the
    // result, not its companion.
    EXPECT_EQ(SaveBook(form, SaveMode::Overwrite, book), SaveResult::Saved);
    EXPECT_TRUE(prompts.allConsumed());
}

// A save that fails names its cause, in the commands and in the exit flow.
TEST_F(SaveFileCommandTest, AFailedSaveNamesItsCause) {
    const QString book = TempPath(u"book.trvo"_qs);
    ASSERT_EQ(WriteBookFile(ctx.book, book).status, BookWriteStatus::Ok);
    ctx.book = Book{};
    ASSERT_TRUE(LoadBook(form, book));
    // Enough entries to take the book file past the 16 KiB limit set below.
    for (int i = 0; i < 200; ++i) {
        ctx.book.insertEntry(Row(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs,
                                 u"入金"_qs, u"20040401111"_qs));
    }
    ctx.state.Henkou = 1;
    ctx.options.values[7] = 1;
    // Writes past 16 KiB fail as on a full disk.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write returns an error instead,
    // which is the cause the messages name.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    low.rlim_cur = 16384;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    // The first two prompts belong to the overwrite command and the last two to the exit flow,
    // which meets the same failure after the user answers Yes.
    prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectOk(
            u"申し訳ありません。エラーが発生し、保存にできませんでした。\n"
            u"ファイルが大きすぎます"_qs,
            Icon::Error)
        .expectMessage(u"ファイルを上書き保存して終了しますか？"_qs, Icon::Question,
                       Buttons::YesNoCancel, Answer::Yes, Answer::Yes)
        .expectOk(u"申し訳ありません。ファイルが保存できませんでした。\nファイルが大きすぎます"_qs);
    form.OnOverwriteSave();
    // The result is kept and checked only after the limit and the signal handler are restored. A
    // fatal assertion before that would return early and leave the limit in force for later tests.
    const bool ended = form.RunExitFlow();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ended);
    EXPECT_TRUE(prompts.allConsumed());
}

TEST_F(SaveFileCommandTest, TheWindowAndTorivoBookLeaveTheSameFilesAndHistory) {
    // Starts from an empty backup folder, so the count of one backup for each book below can only
    // come from this test.
    QDir(BackupFolder()).removeRecursively();
    const QString a = TempPath(u"a/book.trvo"_qs);
    const QString b = TempPath(u"b/book.trvo"_qs);
    ASSERT_TRUE(QDir().mkpath(TempPath(u"a"_qs)));
    ASSERT_TRUE(QDir().mkpath(TempPath(u"b"_qs)));
    ctx.book.journal = {Row(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"入金"_qs,
                            u"20040401111"_qs)};
    // Both books start with a history of one save.
    for (const QString& p : {a, b}) {
        // Each book gets its own copy and a fresh history state, so nothing from recording the
        // first can reach the second.
        Book copy = ctx.book;
        HistoryState history;
        ASSERT_TRUE(RecordSave(p, copy, history, QDateTime::currentDateTime(), 60).ok);
        ASSERT_EQ(WriteBookFile(copy, p).status, BookWriteStatus::Ok);
    }
    ctx.book = Book{};

    // The window: open, 追加, 上書き保存.
    ASSERT_TRUE(LoadBook(form, a));
    // The date is typed without leading zeros here and in the command below, so both ways in must
    // turn it into the same stored form for the files to match.
    form.Text1->setText(u"2004/4/2"_qs);
    form.Combo1->setEditText(u"消耗品費"_qs);
    form.Text2->setText(u"2,500"_qs);
    form.Combo2->setEditText(u"現金"_qs);
    form.Text3->setText(u"2,500"_qs);
    form.Text4->setText(u"文具"_qs);
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectOk(kSaved, Icon::Information);
    form.OnOverwriteSave();
    ASSERT_TRUE(prompts.allConsumed());
    ctx.bookLock.release();
    // The window's backup as it stays, compressed as torivo-book's is.
    WaitForBackgroundBackups();

    // torivo-book, with the same settings.
    QString out, err;
    QTextStream o(&out), e(&err);
    ASSERT_EQ(RunBookCli({u"add"_qs, b, u"--date"_qs, u"2004/4/2"_qs, u"--debit"_qs, u"消耗品費"_qs,
                          u"--credit"_qs, u"現金"_qs, u"--amount"_qs, u"2,500"_qs, u"--desc"_qs,
                          u"文具"_qs},
                         o, e, ctx.state.iniFile),
              0)
        << err.toStdString();

    // Byte equality means the book file may hold nothing that depends on its folder or on which
    // program saved it.
    EXPECT_EQ(Bytes(a), Bytes(b));
    const QStringList backupsA = BackupsOf(BackupFolder(), a);
    const QStringList backupsB = BackupsOf(BackupFolder(), b);
    // Exactly one backup each, which also makes the index 0 below valid.
    ASSERT_EQ(backupsA.size(), 1);
    ASSERT_EQ(backupsB.size(), 1);
    EXPECT_EQ(Unpacked(backupsA[0]), Unpacked(backupsB[0]));
    // Only the presence of a companion beside each backup is checked; its contents are not
    // compared.
    EXPECT_FALSE(DescribeBackup(backupsA[0])->companion.isEmpty());
    EXPECT_FALSE(DescribeBackup(backupsB[0])->companion.isEmpty());
    HistoryFilter all;
    all.registrations = true;
    const HistoryReadResult ha = ReadHistory(a, all);
    const HistoryReadResult hb = ReadHistory(b, all);
    ASSERT_TRUE(ha.ok && hb.ok);
    // Two changes: the entry recorded by the first save, and the one added afterwards.
    ASSERT_EQ(ha.changes.size(), 2u);
    ASSERT_EQ(hb.changes.size(), ha.changes.size());
    for (size_t i = 0; i < ha.changes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ha.changes[i].serial, hb.changes[i].serial);
        EXPECT_EQ(ha.changes[i].kind, hb.changes[i].kind);
        // Checked before the fields are read through it, since a change need not have an after
        // side.
        ASSERT_TRUE(ha.changes[i].after && hb.changes[i].after);
        EXPECT_EQ(ha.changes[i].after->priorityKey, hb.changes[i].after->priorityKey);
        EXPECT_EQ(ha.changes[i].after->description, hb.changes[i].after->description);
        EXPECT_EQ(ha.changes[i].late, hb.changes[i].late);
    }
    // The loop only shows that the two histories agree, and they could agree on a wrong value.
    // These lines fix what the second change must be.
    EXPECT_EQ(ha.changes[1].kind, u"追加"_qs);
    EXPECT_EQ(ha.changes[1].serial, 2);
}
