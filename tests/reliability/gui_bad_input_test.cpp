// The program's windows over bad outside input: a settings file with absurd
// window places, command-line arguments that name no usable book, and a save
// that meets a full disk. Each ends with the program's message (or silently
// where the program says nothing) and the book and its file unchanged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScreen>

#include "book/book_file.h"
#include "book/settings_file.h"
#include "companion/history_store.h"
#include "gui/app/main_window_fixture.h"
#include "gui/app/start_up.h"
#include "gui/book/book_commands.h"

namespace {

class GuiBadInput : public MainWindowTest {
  protected:
    QString ini() const { return TempPath(u"iniFile.ini"_qs); }
    void Start(const QStringList& arguments = {}) {
        RunStartUp(form, StartUpInputs{ini(), arguments, QDate(2004, 1, 10)});
    }
};

TEST_F(GuiBadInput, AbsurdWindowPlacesStillShowTheWindowOnTheScreen) {
    // Found with a damaged settings file: a window sized far beyond the screen
    // crashed the program when it was first painted, at every start, and
    // 2147483647 twips overflowed the conversion to pixels.
    struct Case {
        const char* name;
        const char16_t* height;
        const char16_t* width;
        const char16_t* top;
        const char16_t* left;
    } cases[] = {
        {"huge", u"2000000000", u"2000000000", u"0", u"0"},
        {"negative size", u"-9000", u"-12000", u"300", u"450"},
        {"far away", u"9000", u"12000", u"2000000000", u"-2000000000"},
        {"int minimum", u"-2147483648", u"-2147483648", u"-2147483648", u"-2147483648"},
        {"int maximum", u"2147483647", u"2147483647", u"2147483647", u"2147483647"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            WriteSettings(ini(), {{u"FormSize"_qs, u"Height"_qs, QString::fromUtf16(c.height)},
                                  {u"FormSize"_qs, u"Width"_qs, QString::fromUtf16(c.width)},
                                  {u"FormSize"_qs, u"Top"_qs, QString::fromUtf16(c.top)},
                                  {u"FormSize"_qs, u"Left"_qs, QString::fromUtf16(c.left)},
                                  {u"FormSize"_qs, u"WindowState"_qs, u"0"_qs}}));
        Start();
        form.show();
        QCoreApplication::processEvents();
        const QRect screen = form.screen()->availableGeometry();
        EXPECT_TRUE(screen.intersects(form.frameGeometry()))
            << form.frameGeometry().x() << "," << form.frameGeometry().y();
        EXPECT_LE(form.frameGeometry().width(), screen.width());
        EXPECT_LE(form.frameGeometry().height(), screen.height());
        EXPECT_GT(form.width(), 0);
        EXPECT_GT(form.height(), 0);
        form.hide();
    }
}

TEST_F(GuiBadInput, CommandLineArgumentsThatNameNoBook) {
    using Icon = Prompts::Icon;
    const QString kMissing = u"ファイルが存在しません。ファイル名を確認してください。"_qs;
    const QString kUnreadable = u"ファイルを開けませんでした。"_qs;
    QFile empty(TempPath(u"empty.trvo"_qs));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile junk(TempPath(u"junk.trvo"_qs));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(252 * 3, '\xFF'));
    junk.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.trvo"_qs));
    struct Case {
        QStringList arguments;
        QString message;  // empty: nothing is said
        Icon icon;
    } cases[] = {
        {{TempPath(u"missing.trvo"_qs)}, kMissing, Icon::Error},
        {{u'"' + TempPath(u"missing.TRVO"_qs) + u'"'}, kMissing, Icon::Error},
        {{TempPath(u"empty.trvo"_qs)},
         kUnreadable + u"\nファイルが短すぎます（見出しのレコードがありません）"_qs,
         Icon::Error},
        {{TempPath(u"junk.trvo"_qs)},
         kUnreadable + u"\n見出しのレコードの件数が数字ではありません"_qs,
         Icon::Error},
        {{TempPath(u"folder.trvo"_qs)}, kMissing, Icon::Error},
        {{TempPath(u"two"_qs), u"words.trvo"_qs}, kMissing, Icon::Error},
        {{u"notes.txt"_qs}, {}, Icon::None},
        {{u""_qs}, {}, Icon::None},
        {{u"\"\""_qs}, {}, Icon::None},
        {{u".trvo.bak"_qs}, {}, Icon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        if (!c.message.isEmpty()) {
            prompts.expectOk(c.message, c.icon);
        }
        Start(c.arguments);
        EXPECT_TRUE(prompts.allConsumed());
        EXPECT_FALSE(ctx.book.isOpen());
        EXPECT_TRUE(ctx.book.journal.empty());
        EXPECT_EQ(ctx.state.Henkou, 0);
        EXPECT_TRUE(ctx.state.FilePath.isEmpty());
        EXPECT_TRUE(form.StatusPath().isEmpty());
    }
}

TEST_F(GuiBadInput, OverwriteSaveOnAFullDiskKeepsTheOldFile) {
    using Icon = Prompts::Icon;
    using Buttons = Prompts::Buttons;
    using Answer = Prompts::Answer;
    const QString path = TempPath(u"book.trvo"_qs);
    Book book = SampleBook();
    for (int i = 0; i < 50; ++i) {
        book.insertEntry(Row(u"2004/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上高"_qs, u"入金"_qs,
                             u"20040401100"_qs));
    }
    ASSERT_EQ(WriteBookFile(book, path).status, BookWriteStatus::Ok);
    ASSERT_TRUE(LoadBook(form, path));
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ctx.book.company.fiscalYear = u"2005年度"_qs;
    // The history already holds the change, so what fails is the book's own write.
    ASSERT_TRUE(RecordSave(path, ctx.book, ctx.history, QDateTime::currentDateTime(), 60).ok);
    ctx.state.Henkou = 1;
    const QStringList folder =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // Writes past 4 KiB fail as on a full disk; only the soft limit is lowered,
    // so it can be raised again.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old;
    low.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    prompts
        .expectMessage(u"上書き保存しますよろしいでしょうか？"_qs, Icon::Question, Buttons::YesNo,
                       Answer::Yes, Answer::Yes)
        .expectOk(
            u"申し訳ありません。エラーが発生し、保存にできませんでした。\n"
            u"ファイルが大きすぎます"_qs,
            Icon::Error);
    form.OnOverwriteSave();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(prompts.allConsumed());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              folder);
    EXPECT_EQ(ctx.state.Henkou, 1);  // still unsaved
    EXPECT_EQ(ctx.book.company.fiscalYear, u"2005年度"_qs);
}

}  // namespace
