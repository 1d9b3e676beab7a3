// Start-up: options, dates, the window's last place and the book to load.
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include "book/book_file.h"
#include "book/settings_file.h"
#include "gui/app/start_up.h"
#include "gui/app/window_placement.h"
#include "gui/widgets/app_context.h"
#include "main_window_fixture.h"

namespace {
constexpr int kTwipsPerPixel = 15;

// The test screen without its panels.
QRect WorkArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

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
        // 560 x 700 px at 30, 20: within the test screen's 800 x 600.
        return {{u"FormSize"_qs, u"Height"_qs, u"8400"_qs},
                {u"FormSize"_qs, u"Width"_qs, u"10500"_qs},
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
    // The design size, as far as the screen's work area has room for it.
    EXPECT_EQ(form.frameGeometry().size(), designSize.boundedTo(WorkArea().size()));
    EXPECT_TRUE(WorkArea().contains(form.frameGeometry()));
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
    EXPECT_EQ(form.OuterHeightTwips(), 8400);
    EXPECT_EQ(form.OuterWidthTwips(), 10500);
    EXPECT_EQ(form.OuterTopTwips(), 300);
    EXPECT_EQ(form.OuterLeftTwips(), 450);
    EXPECT_EQ(ctx.book.company.companyName, u"前回の会社");
    EXPECT_EQ(form.StatusPath(), lastBook);
}

TEST_F(StartUpTest, MinimisedLastTimeOpensAtTheDesignSize) {
    const QSize designSize = form.frameGeometry().size();
    Settings(Place("1"));
    Start();
    EXPECT_EQ(form.frameGeometry().size(), designSize.boundedTo(WorkArea().size()));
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
        {"width no number", "Height=8400\r\nWidth=wide\r\nTop=300\r\nLeft=450\r\nWindowState=0\r\n",
         8400, 0},
        {"width missing", "Height=8400\r\nTop=300\r\nLeft=450\r\nWindowState=0\r\n", 8400, 0},
        {"state missing", "Height=8400\r\nWidth=10500\r\nTop=300\r\nLeft=450\r\n", 8400, 10500},
        {"height zero", "Height=0\r\nWidth=10500\r\nTop=300\r\nLeft=450\r\nWindowState=0\r\n", 0,
         10500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Form1 window(ctx);
        window.endProgram = [] {};
        // The design's, as far as the work area has room for it.
        const int designHeight =
            std::min(window.OuterHeightTwips(), WorkArea().height() * kTwipsPerPixel);
        const int designWidth =
            std::min(window.OuterWidthTwips(), WorkArea().width() * kTwipsPerPixel);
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
            // The place of the last exit, unless the window would then reach
            // below the work area.
            const int height = c.height ? c.height : designHeight;
            EXPECT_EQ(window.OuterTopTwips(),
                      std::min(300, WorkArea().height() * kTwipsPerPixel - height));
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
    EXPECT_EQ(form.frameGeometry().height(), std::min(designSize.height(), WorkArea().height()));
    EXPECT_TRUE(WorkArea().contains(form.frameGeometry()))
        << form.frameGeometry().x() << "," << form.frameGeometry().y();
}

// Screens as work areas (x, y, width, height of each, the primary first) and
// where a window's outer rectangle goes on them.
TEST(WindowPlacement, AWindowComesWholeOntoTheWorkAreaItIsOn) {
    struct Case {
        const char* what;
        QList<QRect> areas;
        QRect frame, placed;
    };
    const QRect laptop(0, 0, 1366, 741);      // 1366x768 with a bottom panel
    const QRect leftPanel(64, 0, 1302, 768);  // 1366x768 with a panel on the left
    const QRect wide(1366, 0, 2560, 1400);    // a second, larger screen to the right
    const QRect hidpi(0, 32, 1280, 688);      // a 2x screen in logical pixels, top panel
    const Case cases[] = {
        {"fits: stays", {laptop}, {60, 40, 1016, 679}, {60, 40, 1016, 679}},
        {"from a wide screen: moved, not only shrunk",
         {laptop},
         {400, 100, 1800, 1000},
         {0, 0, 1366, 741}},
        {"400 px off the right edge", {laptop}, {750, 40, 1016, 679}, {350, 40, 1016, 679}},
        {"below the bottom panel", {laptop}, {60, 300, 1016, 679}, {60, 62, 1016, 679}},
        {"under a left panel", {leftPanel}, {4, 42, 1016, 679}, {64, 42, 1016, 679}},
        {"under a top panel, taller than the area", {hidpi}, {4, 0, 1016, 900}, {4, 32, 1016, 688}},
        {"on the second screen: stays there",
         {laptop, wide},
         {2000, 200, 1200, 900},
         {2000, 200, 1200, 900}},
        {"mostly on the second screen",
         {laptop, wide},
         {1200, 100, 1200, 900},
         {1366, 100, 1200, 900}},
        {"second screen gone", {laptop}, {2000, 200, 1200, 900}, {166, 0, 1200, 741}},
        {"far off every screen: the nearest",
         {laptop, wide},
         {-5000, -5000, 800, 600},
         {0, 0, 800, 600}},
        {"no screens: as it was", {}, {10, 10, 100, 100}, {10, 10, 100, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitIntoWorkArea(c.frame, c.areas), c.placed) << c.what;
    }
}

// Left on a larger screen (1800 x 1000 px at 400, 100): the window comes whole
// into this screen's work area, its title bar and its bottom edge included.
TEST_F(StartUpTest, AWindowFromALargerScreenComesWholeOntoThisOne) {
    auto entries = Place("0");
    entries[0].value = u"15000"_qs;  // Height
    entries[1].value = u"27000"_qs;  // Width
    entries[2].value = u"1500"_qs;   // Top
    entries[3].value = u"6000"_qs;   // Left
    Settings(entries);
    Start();
    ShowActive();
    EXPECT_TRUE(WorkArea().contains(form.frameGeometry()))
        << form.frameGeometry().x() << "," << form.frameGeometry().y() << " "
        << form.frameGeometry().width() << "x" << form.frameGeometry().height();
}

// Left maximised: the keys of the last exit hold the maximised size as before,
// and the size and place restore-down goes back to come beside them; the
// next start maximises over them, so restore-down brings them back.
TEST_F(StartUpTest, LeavingMaximisedRemembersTheNormalPlaceToo) {
    Settings(Place("0"));
    Start();
    ShowActive();
    const QRect normal = form.frameGeometry();
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMaximized(); }));
    ASSERT_TRUE(form.RunExitFlow());
    EXPECT_EQ(ReadSetting(ini(), u"FormSize"_qs, u"WindowState"_qs), u"2");
    EXPECT_EQ(ReadSetting(ini(), u"FormSize"_qs, u"Height"_qs),
              QString::number(form.frameGeometry().height() * kTwipsPerPixel));
    EXPECT_EQ(ReadSetting(ini(), u"FormSize"_qs, u"NormalHeight"_qs),
              QString::number(normal.height() * kTwipsPerPixel));
    EXPECT_EQ(ReadSetting(ini(), u"FormSize"_qs, u"NormalWidth"_qs),
              QString::number(normal.width() * kTwipsPerPixel));
    EXPECT_EQ(ReadSetting(ini(), u"FormSize"_qs, u"NormalTop"_qs),
              QString::number(normal.top() * kTwipsPerPixel));
    EXPECT_EQ(ReadSetting(ini(), u"FormSize"_qs, u"NormalLeft"_qs),
              QString::number(normal.left() * kTwipsPerPixel));

    Form1 next(ctx);
    next.endProgram = [] {};
    RunStartUp(next, StartUpInputs{ini(), {}, QDate(2004, 1, 10)});
    EXPECT_EQ(next.WindowStateCode(), 2);
    // What the window system is handed for restore-down (the test platform
    // keeps no geometry of its own for a window created maximised); until the
    // window is framed it stands for the outer size and place.
    EXPECT_EQ(next.normalGeometry(), normal);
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
