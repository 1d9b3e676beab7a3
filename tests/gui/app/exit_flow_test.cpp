// Closing the main window: the save question and the six settings.
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <optional>
#include <ostream>
#include <string>

#include "book/book_backups.h"
#include "book/book_file.h"
#include "book/settings_file.h"
#include "gui/widgets/app_context.h"
#include "main_window_fixture.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

const QString kAskSave = u"ファイルを上書き保存して終了しますか？"_qs;

class ExitFlowTest : public MainWindowTest {
  protected:
    ExitFlowTest() {
        ctx.book = SampleBook();
        bookPath = TempPath(u"book.trvo"_qs);
        EXPECT_EQ(WriteBookFile(ctx.book, bookPath).status, BookWriteStatus::Ok);
        form.SetStatusPath(bookPath);
        form.resize(800, 600);
        form.move(30, 40);
    }
    void ExpectAsk(Answer reply) {
        prompts.expectMessage(kAskSave, Icon::Question, Buttons::YesNoCancel, Answer::Yes, reply);
    }
    QString Setting(const char* section, const char* key) const {
        return ReadSetting(ctx.state.iniFile, QString::fromLatin1(section),
                           QString::fromLatin1(key));
    }
    bool Closed() const { return ended == 1; }
    QString bookPath;
};
}  // namespace

TEST_F(ExitFlowTest, WritesTheSixSettingsOnEveryExit) {
    ctx.options.values[OptionFlags::WarnOnExit] = 0;  // off: never asks
    ctx.state.Henkou = 1;
    form.close();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Setting("AutoLoad", "Path"), bookPath);
    EXPECT_EQ(Setting("FormSize", "Height"), QString::number(form.frameGeometry().height() * 15));
    EXPECT_EQ(Setting("FormSize", "Width"), QString::number(form.frameGeometry().width() * 15));
    EXPECT_EQ(Setting("FormSize", "Top"), QString::number(form.frameGeometry().top() * 15));
    EXPECT_EQ(Setting("FormSize", "Left"), QString::number(form.frameGeometry().left() * 15));
    EXPECT_EQ(Setting("FormSize", "WindowState"), u"0");
}

TEST_F(ExitFlowTest, ABookPathTheSettingsFileCannotHoldStillLetsTheProgramClose) {
    ctx.state.Henkou = 0;
    form.SetStatusPath(TempPath(u"café/book.trvo"_qs));
    form.close();
    EXPECT_TRUE(Closed());
    EXPECT_EQ(Setting("AutoLoad", "Path"), u"");
    EXPECT_EQ(QUrl::fromPercentEncoding(Setting("AutoLoad", "PathUtf8").toLatin1()),
              TempPath(u"café/book.trvo"_qs));
    EXPECT_EQ(Setting("FormSize", "WindowState"), u"0");
}

namespace {
// What closing the window does with a book changed or not and each answer to
// the save question.
struct ExitCase {
    const char* id;  // the test's name
    bool changed;
    std::optional<Answer> answer;  // none: no question asked
    bool closes;
    bool saved;  // the book file holds the change
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.id;
}

class ExitAnswerTest : public ExitFlowTest, public ::testing::WithParamInterface<ExitCase> {};
}  // namespace

TEST_P(ExitAnswerTest, ClosesAndSavesAsAnswered) {
    const ExitCase& c = GetParam();
    ctx.state.Henkou = c.changed ? 1 : 0;
    ctx.book.company.fiscalYear = u"2010年度"_qs;
    if (c.answer) {
        ExpectAsk(*c.answer);
    }
    form.close();
    EXPECT_EQ(Closed(), c.closes);
    EXPECT_EQ(ReadBookFile(bookPath).book.company.fiscalYear,
              c.saved ? u"2010年度"_qs : u"2004年度"_qs);
    // The settings are written when the program ends, and only then.
    EXPECT_EQ(QFile::exists(ctx.state.iniFile), c.closes);
    // A save on the way out has its backup compressed before the program ends.
    if (c.saved) {
        const QStringList backups = BackupsOf(BackupFolder(), bookPath);
        ASSERT_EQ(backups.size(), 1);
        EXPECT_TRUE(backups[0].endsWith(u".trvo.gz"_qs));
        EXPECT_TRUE(PendingBackupsOf(BackupFolder(), bookPath).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachAnswer, ExitAnswerTest,
    ::testing::Values(
        ExitCase{"UnchangedBookClosesWithoutAQuestion", false, std::nullopt, true, false},
        ExitCase{"CancelKeepsTheWindowAndWritesNothing", true, Answer::Cancel, false, false},
        ExitCase{"YesSavesThenCloses", true, Answer::Yes, true, true},
        ExitCase{"NoClosesWithoutSaving", true, Answer::No, true, false}),
    [](const ::testing::TestParamInfo<ExitCase>& param) { return std::string(param.param.id); });

TEST_F(ExitFlowTest, FailedOrCancelledSaveKeepsTheWindow) {
    ctx.state.Henkou = 1;
    // Too many accounts: the save fails after its own message.
    ctx.book.accounts.resize(991);
    ExpectAsk(Answer::Yes);
    prompts.expectOk(u"勘定科目数が多いので削除してから保存してください。"_qs)
        .expectOk(u"申し訳ありません。ファイルが保存できませんでした。"_qs);
    EXPECT_FALSE(form.RunExitFlow());
    // Without a file the save dialog opens; cancelling it keeps the window.
    ctx.book.accounts.resize(5);
    form.SetStatusPath(QString());
    ExpectAsk(Answer::Yes);
    prompts.expectSaveFile(std::nullopt);
    EXPECT_FALSE(form.RunExitFlow());
    EXPECT_FALSE(QFile::exists(ctx.state.iniFile));
    EXPECT_EQ(ended, 0);
}

TEST_F(ExitFlowTest, SettingsThatCannotBeWrittenAskOnceWhetherToEndWithoutThem) {
    // A folder where the file should be, a folder that cannot be made, a pipe.
    QFile blocker(TempPath(u"blocker"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.ini"_qs));
    const QString fifo = TempPath(u"fifo.ini"_qs);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& ini :
         {TempPath(u"blocker/iniFile.ini"_qs), TempPath(u"folder.ini"_qs), fifo}) {
        SCOPED_TRACE(ini.toStdString());
        ctx.state.iniFile = ini;
        const QString ask = u"設定ファイル「"_qs + ini +
                            u"」に書き込めませんでした。\r\n設定を保存せずに終了しますか？"_qs;
        // The book's own question comes first; No keeps the window, Yes ends.
        ctx.state.Henkou = 1;
        ExpectAsk(Answer::No);
        prompts.expectMessage(ask, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::No);
        ended = 0;
        form.close();
        EXPECT_FALSE(Closed());
        ExpectAsk(Answer::No);
        prompts.expectMessage(ask, Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
        form.close();
        EXPECT_TRUE(Closed());
        EXPECT_TRUE(prompts.allConsumed());
    }
}
