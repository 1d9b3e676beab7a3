// What guards a book beyond one save: the warning when another program has
// the book open, the backups each save keeps (their number set in the options
// window) and the command that restores one.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "book/background_backups.h"
#include "book/backup_setting.h"
#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/gzip_file.h"
#include "book/settings_file.h"
#include "gui/app/main_window_fixture.h"
#include "gui/app/options_window.h"
#include "gui/book/backup_restore_window.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/journal_model.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

const QString kOpenElsewhere =
    u"このファイルは他のTorivoで開かれています。両方で保存すると、先に保存した方の変更が失われます。このまま開きますか？"_qs;
const QString kOverwrite = u"上書き保存しますよろしいでしょうか？"_qs;
const QString kSaved = u"保存に成功しました。"_qs;

QByteArray Unpacked(const QString& backup) {
    QTemporaryDir dir;
    const QString plain = dir.filePath(u"plain"_qs);
    if (!GunzipFile(backup, plain).isEmpty()) {
        return {};
    }
    QFile f(plain);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BookSafetyTest : public MainWindowTest {
  protected:
    BookSafetyTest() {
        Book b = SampleBook();
        bookPath = TempPath(u"sample.trvo"_qs);
        EXPECT_EQ(WriteBookFile(b, bookPath).status, BookWriteStatus::Ok);
        QDir(BackupFolder()).removeRecursively();
    }
    // Another program holding the book's lock, as a second Torivo does.
    void HoldElsewhere(QProcess& holder) {
        // One process that opens the book, locks it, says so and waits: its end frees it.
        holder.start(u"sh"_qs,
                     {u"-c"_qs, u"exec 9<\"$0\" && flock -x 9 && echo locked && exec sleep 60"_qs,
                      bookPath});
        ASSERT_TRUE(holder.waitForStarted());
        while (!holder.canReadLine() && holder.waitForReadyRead(10000)) {
        }
        ASSERT_EQ(holder.readLine(), QByteArray("locked\n"));
        ASSERT_TRUE(BookLockedElsewhere(bookPath, ctx.bookLock));
    }
    void Save() {
        prompts.expectMessage(kOverwrite, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes)
            .expectOk(kSaved, Icon::Information);
        ctx.book.company.fiscalYear += u'+';
        form.uwagakiAction->trigger();
        // The backups as they stay, compressed and trimmed.
        WaitForBackgroundBackups();
    }
    QString bookPath;
};
}  // namespace

TEST_F(BookSafetyTest, AnotherProgramWithTheBookOpenIsNamedFirst) {
    {
        QProcess holder;
        HoldElsewhere(holder);
        // No: nothing is loaded.
        prompts.expectMessage(kOpenElsewhere, Icon::Question, Buttons::YesNo, Answer::No,
                              Answer::No);
        EXPECT_FALSE(LoadBook(form, bookPath));
        EXPECT_FALSE(ctx.book.isOpen());
        // Yes: opened anyway, without the lock the other one holds.
        prompts.expectMessage(kOpenElsewhere, Icon::Question, Buttons::YesNo, Answer::No,
                              Answer::Yes);
        EXPECT_TRUE(LoadBook(form, bookPath));
        EXPECT_FALSE(ctx.bookLock.holds(bookPath));
        holder.kill();
        holder.waitForFinished();
    }
    // The other program ended (even killed): its lock went with it.
    ctx.book = Book{};
    EXPECT_TRUE(LoadBook(form, bookPath));
    EXPECT_TRUE(ctx.bookLock.holds(bookPath));
    // This window loading its own book again is not warned about itself, and
    // a save that renames a new file over the book keeps the lock on it.
    ctx.book = Book{};
    EXPECT_TRUE(LoadBook(form, bookPath));
    Save();
    EXPECT_TRUE(ctx.bookLock.holds(bookPath));
    // What this window holds, another program sees.
    BookLock other;
    EXPECT_TRUE(BookLockedElsewhere(bookPath, other));
    EXPECT_FALSE(other.hold(bookPath));
}

TEST_F(BookSafetyTest, SavesKeepAsManyBackupsAsTheOptionsSay) {
    ASSERT_TRUE(LoadBook(form, bookPath));
    // Unset: ten; the options window shows and changes the number.
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<Form5&>(d);
        EXPECT_EQ(w.Text1->value(), kDefaultBackupCount);
        w.Text1->setValue(2);
        w.Command1->click();
        return w.result();
    });
    form.OnOptions();
    EXPECT_EQ(ReadBackupCount(ctx.state.iniFile), 2);
    EXPECT_EQ(ReadSetting(ctx.state.iniFile, u"Option"_qs, u"8"_qs), u"1");

    QByteArray before[3];
    for (QByteArray& b : before) {
        QFile f(bookPath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        b = f.readAll();
        Save();
    }
    const QStringList copies = BackupsOf(BackupFolder(), bookPath);
    ASSERT_EQ(copies.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Unpacked(copies[i]), before[i + 1]) << i;
    }

    ASSERT_TRUE(WriteBackupCount(ctx.state.iniFile, 0));
    Save();
    EXPECT_EQ(BackupsOf(BackupFolder(), bookPath), copies);
}

TEST_F(BookSafetyTest, ABackupCountOutOfRangeIsRefusedNeverReplaced) {
    const QString refused = u"バックアップの数は0から999までの数で入力してください。"_qs;
    struct Case {
        const char* stored;  // in the settings file before
        int shown;           // what the window shows
        int typed;
        bool accepted;
        int kept;  // what saves keep afterwards
    };
    const Case cases[] = {
        {"5000", 5000, 5000, false, 999},  // shown as stored, not as 10
        {"-1", -1, -1, false, 0},
        {"7", 7, 1000, false, 7},
        {"7", 7, 999, true, 999},
        {"7", 7, 0, true, 0},
        {"abc", kDefaultBackupCount, -3, false, kDefaultBackupCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " then " + std::to_string(c.typed));
        ASSERT_TRUE(WriteSettings(ctx.state.iniFile,
                                  {{u"Backup"_qs, u"Count"_qs, QString::fromUtf8(c.stored)}}));
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form5&>(d);
            EXPECT_EQ(w.Text1->value(), c.shown);
            w.Text1->setValue(c.typed);
            if (!c.accepted) {
                prompts.expectOk(refused);
            }
            w.Command1->click();
            EXPECT_EQ(w.isVisible() || w.result() != QDialog::Accepted, !c.accepted);
            if (!c.accepted) {
                w.Command2->click();
            }
            return w.result();
        });
        form.OnOptions();
        EXPECT_TRUE(prompts.allConsumed());
        EXPECT_EQ(ReadSetting(ctx.state.iniFile, u"Backup"_qs, u"Count"_qs),
                  c.accepted ? QString::number(c.typed) : QString::fromUtf8(c.stored));
        EXPECT_EQ(ReadBackupCount(ctx.state.iniFile), c.kept);
    }
}

TEST_F(BookSafetyTest, RestoringABackupBringsTheBookAndItsHistoryBackUnsaved) {
    prompts.expectOk(u"バックアップはまだありません。"_qs, Icon::Information);
    form.fukugenAction->trigger();

    ASSERT_TRUE(LoadBook(form, bookPath));
    ASSERT_TRUE(WriteBackupCount(ctx.state.iniFile, 5));
    form.journalModel().ResetWith([&] {
        ctx.book.insertEntry(Row(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs,
                                 u"入金"_qs, u"20040401100"_qs));
    });
    Save();  // the first save starts the history: nothing of it to keep yet
    const QString before = ctx.book.company.fiscalYear;
    Save();
    const QStringList copies = BackupsOf(BackupFolder(), bookPath);
    ASSERT_EQ(copies.size(), 2);

    // The list shows when each backup was made and of which book, newest first.
    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<BackupRestoreWindow&>(d);
        EXPECT_EQ(w.List1->topLevelItemCount(), 2);
        QTreeWidgetItem* newest = w.List1->topLevelItem(0);
        EXPECT_TRUE(newest->text(0).startsWith(
            QFileInfo(copies[1]).lastModified().toString(u"yyyy/MM/dd HH:mm:ss"_qs)));
        EXPECT_NE(newest->text(0), w.List1->topLevelItem(1)->text(0));
        EXPECT_EQ(newest->text(1), QFileInfo(bookPath).canonicalFilePath());
        EXPECT_EQ(newest->text(2), u"あり"_qs);
        w.Command2->click();
        return w.result();
    });
    form.fukugenAction->trigger();
    EXPECT_EQ(ctx.book.company.fiscalYear, before + u'+');

    ctx.book = Book{};
    ctx.state.Henkou = 0;
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<BackupRestoreWindow&>(d);
        w.List1->setCurrentItem(w.List1->topLevelItem(0));
        w.Command1->click();
        return w.result();
    });
    form.fukugenAction->trigger();
    EXPECT_EQ(ctx.book.company.fiscalYear, before);
    // The history came back with it: the entries keep their serials.
    EXPECT_TRUE(ctx.history.present);
    ASSERT_GT(ctx.book.journal.size(), 0u);
    EXPECT_GT(ctx.book.journal.serial(0), 0);
    EXPECT_TRUE(form.StatusPath().isEmpty());
    EXPECT_TRUE(ctx.state.FilePath.isEmpty());
    EXPECT_EQ(ctx.state.Henkou, 1);
    // The overwrite save asks for a name instead of writing into the backups,
    // and the history goes along to the new name.
    const QString chosen = TempPath(u"restored.trvo"_qs);
    prompts.expectSaveFile(chosen).expectOk(kSaved, Icon::Information);
    form.uwagakiAction->trigger();
    EXPECT_EQ(ReadBookFile(chosen).book.company.fiscalYear, before);
    EXPECT_TRUE(QFileInfo(chosen + u".history"_qs).isFile());
    EXPECT_EQ(BackupsOf(BackupFolder(), bookPath), copies);
}

// An older backup keeps its history as the blocks that differ from the next
// newer one; with that one gone the history cannot come back, but the book
// part is whole: it is restored, and the user is told what is missing.
TEST_F(BookSafetyTest, ARestoreWhoseHistoryCannotComeBackStillGivesTheBook) {
    ASSERT_TRUE(LoadBook(form, bookPath));
    ASSERT_TRUE(WriteBackupCount(ctx.state.iniFile, 5));
    Save();  // the first save starts the history: nothing of it to keep yet
    const QString kept = ctx.book.company.fiscalYear;
    Save();
    Save();
    // Each save kept the book as it was before it.
    const QStringList copies = BackupsOf(BackupFolder(), bookPath);
    ASSERT_EQ(copies.size(), 3);
    ASSERT_TRUE(DescribeBackup(copies[1])->companionDelta);
    ASSERT_TRUE(QFile::remove(copies[2]));

    ctx.book = Book{};
    ctx.state.Henkou = 0;
    prompts
        .expectDialog([](QDialog& d) {
            auto& w = dynamic_cast<BackupRestoreWindow&>(d);
            w.List1->setCurrentItem(w.List1->topLevelItem(0));
            w.Command1->click();
            return w.result();
        })
        .expectOk(
            u"帳簿は復元しましたが、訂正・削除履歴は戻せませんでした。"
            u"履歴はこの帳簿を開いた時点から始まります。\n"
            u"原因：履歴ファイルを戻せません：より新しいバックアップがないため戻せません"_qs,
            Icon::Error);
    form.fukugenAction->trigger();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(ctx.book.company.fiscalYear, kept);
    EXPECT_EQ(ctx.state.Henkou, 1);
}

// Quick saves make backups within one second: each row must still say which
// is which, so those rows show their milliseconds; the rest stay to the second.
TEST(BackupRestoreWindowTest, BackupsOfOneSecondAreToldApartByTheirMilliseconds) {
    const QDateTime at(QDate(2025, 4, 1), QTime(10, 0, 0));
    std::vector<BookBackup> backups(4);
    backups[0].time = at.addMSecs(5000);
    backups[1].time = at.addMSecs(480);
    backups[2].time = at.addMSecs(120);
    backups[3].time = at.addSecs(-60).addMSecs(480);  // the same milliseconds, a minute apart
    BackupRestoreWindow w(backups);
    const QStringList expected = {u"2025/04/01 10:00:05"_qs, u"2025/04/01 10:00:00.480"_qs,
                                  u"2025/04/01 10:00:00.120"_qs, u"2025/04/01 09:59:00"_qs};
    ASSERT_EQ(w.List1->topLevelItemCount(), int(expected.size()));
    for (int i = 0; i < w.List1->topLevelItemCount(); ++i) {
        EXPECT_EQ(w.List1->topLevelItem(i)->text(0), expected[i]) << i;
    }
}

TEST_F(BookSafetyTest, APipeIsACannotOpenNotAMissingFile) {
    // The same words as the command line: the name is there, but no book.
    const QString pipe = TempPath(u"pipe.trvo"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    prompts.expectOk(u"ファイルを開けませんでした。\n通常のファイルではありません"_qs, Icon::Error);
    EXPECT_FALSE(LoadBook(form, pipe));
    prompts.expectOk(u"ファイルが存在しません。ファイル名を確認してください。"_qs, Icon::Error);
    EXPECT_FALSE(LoadBook(form, TempPath(u"gone.trvo"_qs)));
}

TEST_F(BookSafetyTest, ASaveOverTheBookThatWasCutOffIsToldAtTheNextOpen) {
    // What a killed in-place save leaves: the copy of the old book and its
    // marker, named with the process id of the writer that no longer runs.
    const int fd = ::open(QFile::encodeName(bookPath).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    QString copy;
    ASSERT_EQ(MakeBackupCopy(fd, bookPath, BackupFolder(), &copy), u""_qs);
    ::close(fd);
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ::waitpid(gone, nullptr, 0);
    ASSERT_TRUE(QFile(copy + u".%1.saving"_qs.arg(gone)).open(QIODevice::WriteOnly));

    prompts.expectOk(
        u"このファイルへの前回の保存は途中で終わりました。内容が壊れている可能性があります。"
        u"保存する前の内容は「%1」に残っています（「バックアップから復元...」で開けます）。"_qs.arg(
            copy),
        Icon::Error);
    ASSERT_TRUE(LoadBook(form, bookPath));
    // A whole save later, nothing is said any more.
    Save();
    ctx.book = Book{};
    EXPECT_TRUE(LoadBook(form, bookPath));
}
