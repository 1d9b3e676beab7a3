// Start-up: options, dates, the window's last place and the book to load.
#include <QFile>
#include <QLineEdit>

#include "gui/widgets/app_context.h"
#include "book/settings_file.h"
#include "gui/app/start_up.h"
#include "book/book_file.h"
#include "main_window_fixture.h"

namespace {
class StartUpTest : public MainWindowTest {
  protected:
    StartUpTest() {
        lastBook = TempPath(u"last.trvo"_qs);
        Book b = SampleBook();
        b.company.companyName = u"前回の会社"_qs;
        EXPECT_EQ(WriteBookFile(b, lastBook).status, BookWriteStatus::Ok);
        argumentBook = TempPath(u"ARG.TRVO"_qs);
        EXPECT_EQ(WriteBookFile(SampleBook(), argumentBook).status, BookWriteStatus::Ok);
    }
    void Settings(const std::vector<SettingEntry>& entries) {
        ASSERT_TRUE(WriteSettings(ini(), entries));
    }
    void Start(const QStringList& arguments = {}) {
        RunStartUp(form, StartUpInputs{ini(), arguments, QDate(2004, 1, 10)});
    }
    QString ini() const { return TempPath(u"iniFile.ini"_qs); }
    static std::vector<SettingEntry> Place(const char* state) {
        return {{u"FormSize"_qs, u"Height"_qs, u"9000"_qs},
                {u"FormSize"_qs, u"Width"_qs, u"12000"_qs},
                {u"FormSize"_qs, u"Top"_qs, u"300"_qs},
                {u"FormSize"_qs, u"Left"_qs, u"450"_qs},
                {u"FormSize"_qs, u"WindowState"_qs, QString::fromLatin1(state)},
                {u"AutoLoad"_qs, u"Path"_qs, QString()}};
    }
    QString lastBook;
    QString argumentBook;
};
}  // namespace

TEST_F(StartUpTest, FirstRunWithoutSettingsFile) {
    ctx.book.journal = {JournalEntry{}};
    const QSize designSize = form.frameGeometry().size();
    Start({u"notabook.txt"_qs});
    EXPECT_EQ(ctx.options.values, OptionFlags::kDefaults);
    EXPECT_EQ(ctx.state.iniFile, ini());
    EXPECT_EQ(ctx.state.AppName, DefaultAppName());
    EXPECT_EQ(form.windowTitle(), DefaultAppName());
    EXPECT_EQ(ctx.state.Henkou, 0);
    EXPECT_EQ(form.Text1->text(), u"2004/01/10");
    EXPECT_EQ(form.Text5->text(), u"2004/01/10");
    EXPECT_TRUE(ctx.dialog.confirmOverwrite);
    EXPECT_EQ(ctx.book.accounts.size(), 1u);  // the placeholder
    EXPECT_FALSE(ctx.book.isOpen());
    EXPECT_EQ(form.frameGeometry().size(), designSize);
    EXPECT_FALSE(QFile::exists(ini()));
}

TEST_F(StartUpTest, OptionsFallBackToDefaultsKeyByKey) {
    Settings({{u"Option"_qs, u"0"_qs, u"0"_qs},
              {u"Option"_qs, u"2"_qs, u"1"_qs},
              {u"Option"_qs, u"3"_qs, u"2"_qs},
              {u"Option"_qs, u"6"_qs, u"0"_qs},
              {u"Option"_qs, u"8"_qs, u"yes"_qs}});
    Start();
    const std::array<std::uint8_t, 9> expected = {0, 1, 1, 1, 0, 0, 0, 1, 1};
    EXPECT_EQ(ctx.options.values, expected);
}

TEST_F(StartUpTest, RestoresTheLastPlaceAndLoadsTheLastBook) {
    auto entries = Place("0");
    entries.back().value = lastBook;
    Settings(entries);
    Start();
    // Outer sizes: still right once the window system has framed the window.
    ShowActive();
    EXPECT_NE(form.frameGeometry().size(), form.size());
    EXPECT_EQ(form.OuterHeightTwips(), 9000);
    EXPECT_EQ(form.OuterWidthTwips(), 12000);
    EXPECT_EQ(form.OuterTopTwips(), 300);
    EXPECT_EQ(form.OuterLeftTwips(), 450);
    EXPECT_EQ(ctx.book.company.companyName, u"前回の会社");
    EXPECT_EQ(form.StatusPath(), lastBook);
}

TEST_F(StartUpTest, MinimisedLastTimeOpensAtTheDesignSize) {
    const QSize designSize = form.frameGeometry().size();
    Settings(Place("1"));
    Start();
    EXPECT_EQ(form.frameGeometry().size(), designSize);
    EXPECT_EQ(form.WindowStateCode(), 0);
}

TEST_F(StartUpTest, CommandLineBookInCapitalsWinsOverTheLastBook) {
    auto entries = Place("0");
    entries.back().value = lastBook;
    Settings(entries);
    Start({u'"' + argumentBook + u'"'});
    EXPECT_EQ(ctx.book.company.companyName, u"株式会社トリボ");
    EXPECT_EQ(form.StatusPath(), argumentBook);
}

TEST_F(StartUpTest, LastBookGoneOrUnnamedLoadsNothingSilently) {
    for (const QString& last : {TempPath(u"deleted.trvo"_qs), QString()}) {
        auto entries = Place("0");
        entries.back().value = last;
        Settings(entries);
        Start();
        EXPECT_FALSE(ctx.book.isOpen());
    }
}

TEST_F(StartUpTest, BadWindowPlaceEndsStartUpSilently) {
    auto entries = Place("0");
    entries[1].value = u"wide"_qs;  // Width
    entries.back().value = lastBook;
    Settings(entries);
    Start();
    EXPECT_EQ(form.OuterHeightTwips(), 9000);  // set before the bad value
    EXPECT_FALSE(ctx.book.isOpen());           // nothing after it
    EXPECT_EQ(form.Text1->text(), u"2004/01/10");
}
