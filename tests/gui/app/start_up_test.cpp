// Start-up: options, dates, the window's last place and the book to load.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "book/book_file.h"
#include "book/settings_file.h"
#include "gui/app/start_up.h"
#include "gui/widgets/app_context.h"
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

TEST_F(StartUpTest, ADamagedWindowEntryKeepsItsDefaultAndNothingElseChanges) {
    struct Case {
        const char* name;
        QByteArray formSize;  // the lines of [FormSize]
        int height, width;    // outer twips expected; 0: the design's
    };
    const Case cases[] = {
        {"width no number", "Height=9000\r\nWidth=wide\r\nTop=300\r\nLeft=450\r\nWindowState=0\r\n",
         9000, 0},
        {"width missing", "Height=9000\r\nTop=300\r\nLeft=450\r\nWindowState=0\r\n", 9000, 0},
        {"state missing", "Height=9000\r\nWidth=12000\r\nTop=300\r\nLeft=450\r\n", 9000, 12000},
        {"height zero", "Height=0\r\nWidth=12000\r\nTop=300\r\nLeft=450\r\nWindowState=0\r\n", 0,
         12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1 window(ctx);
        window.endProgram = [] {};
        const int designHeight = window.OuterHeightTwips();
        const int designWidth = window.OuterWidthTwips();
        for (const QByteArray& bom : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            QFile f(ini());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bom + "[FormSize]\r\n" + c.formSize +
                    "[AutoLoad]\r\nPath=" + lastBook.toUtf8() + "\r\n");
            f.close();
            ctx.book = Book{};
            RunStartUp(window, StartUpInputs{ini(), {argumentBook}, QDate(2004, 1, 10)});
            EXPECT_EQ(window.OuterHeightTwips(), c.height ? c.height : designHeight);
            EXPECT_EQ(window.OuterWidthTwips(), c.width ? c.width : designWidth);
            EXPECT_EQ(window.OuterTopTwips(), 300);
            // The book asked for on the command line still opens...
            EXPECT_EQ(window.StatusPath(), argumentBook);
            EXPECT_EQ(ctx.book.company.companyName, u"株式会社トリボ");
        }
        // ...and closing remembers it instead of wiping the last book.
        ctx.state.Henkou = 0;
        EXPECT_TRUE(window.RunExitFlow());
        EXPECT_EQ(ReadSetting(ini(), u"AutoLoad"_qs, u"Path"_qs), argumentBook);
    }
}

TEST_F(StartUpTest, AWindowOffEveryScreenOrWithoutSizeComesBackOntoTheScreen) {
    auto entries = Place("0");
    entries[0].value = u"0"_qs;       // Height
    entries[2].value = u"-16959"_qs;  // Top
    entries[3].value = u"-99999"_qs;  // Left
    Settings(entries);
    const QSize designSize = form.frameGeometry().size();
    Start();
    EXPECT_EQ(form.frameGeometry().height(), designSize.height());
    const QRect screen = form.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form.frameGeometry().topLeft()))
        << form.frameGeometry().x() << "," << form.frameGeometry().y();
}

TEST_F(StartUpTest, ABookPathCodePage932CannotHoldStillReopens) {
    const QString odd = TempPath(u"café.trvo"_qs);
    ASSERT_TRUE(QFile::copy(lastBook, odd));
    ctx.book = SampleBook();
    form.SetStatusPath(odd);
    ASSERT_TRUE(form.RunExitFlow());
    EXPECT_EQ(ReadSetting(ini(), u"AutoLoad"_qs, u"Path"_qs), u"");  // the key keeps its meaning
    ctx.book = Book{};
    form.SetStatusPath(QString());
    Start();
    EXPECT_EQ(form.StatusPath(), odd);
    EXPECT_EQ(ctx.book.company.companyName, u"前回の会社");
    // A later path it can hold replaces the other.
    form.SetStatusPath(lastBook);
    ASSERT_TRUE(form.RunExitFlow());
    EXPECT_EQ(ReadSetting(ini(), u"AutoLoad"_qs, u"PathUtf8"_qs), u"");
}

TEST_F(StartUpTest, ALongBookPathNeverWidensTheWindow) {
    ShowActive();
    const int width = form.frameGeometry().width();
    const QString path = u"/home/"_qs + QString(1000, u'x') + u"/帳簿.trvo"_qs;
    form.SetStatusPath(path);
    QApplication::processEvents();
    EXPECT_EQ(form.frameGeometry().width(), width);
    EXPECT_EQ(form.StatusPath(), path);
    const auto* shown = form.findChild<QLabel*>(u"StatusBar1Text"_qs);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text().endsWith(u"/帳簿.trvo")) << shown->text().toStdString();
    EXPECT_LT(shown->text().size(), path.size());
}
