#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest/QTest>

#include "gui/widgets/progress_window.h"

namespace {

TEST(Form16, DesignTextsSizeAndToolWindow) {
    Form16 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("処理中..."));
    // 1200 twips high; as wide as the design's 4695 twips or as the widest
    // percentage line beside the working text needs.
    EXPECT_EQ(w.height(), 80);
    EXPECT_GE(w.width(), 313);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("処理中につきしばらくお待ちください。"));
    EXPECT_EQ(w.Label3->text(), QStringLiteral("0％進行"));
    EXPECT_TRUE(w.Label3->alignment() & Qt::AlignRight);
    EXPECT_EQ(w.Label2->text(), QStringLiteral("処理詳細："));
    EXPECT_EQ(w.Command1->text(), QStringLiteral("OK"));
    EXPECT_TRUE(w.Command1->isEnabled());
    EXPECT_EQ(w.windowType(), Qt::Tool);
    EXPECT_FALSE(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Top to bottom: state and percentage, bar, detail and OK.
    EXPECT_LT(w.Label1->geometry().bottom(), w.ProgressBar1->geometry().top());
    EXPECT_LT(w.ProgressBar1->geometry().bottom(), w.Label2->geometry().top());
    EXPECT_GT(w.Command1->geometry().left(), w.Label2->geometry().right());
    for (QWidget* child : {static_cast<QWidget*>(w.Label1), static_cast<QWidget*>(w.Label3),
                           static_cast<QWidget*>(w.ProgressBar1), static_cast<QWidget*>(w.Label2),
                           static_cast<QWidget*>(w.Command1)}) {
        EXPECT_TRUE(w.rect().contains(child->geometry())) << child->objectName().toStdString();
    }
}

TEST(Form16, ProtocolUpdatesAndRepaintsWhileWorkRuns) {
    Form16 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Centred on the screen the first time only.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The limit applies to the horizontal and vertical offsets added together: 3 and 3 still pass,
    // 4 and 3 do not.
    EXPECT_LE((w.frameGeometry().center() - screen.center()).manhattanLength(), 6);
    w.move(w.pos() + QPoint(40, 40));
    const QPoint moved = w.pos();

    // Posted work is done during an update: the window never looks frozen.
    bool delivered = false;
    // A zero timer fires only when events are processed. The test runs no event loop between here
    // and the check, so a true flag shows that setOkEnabled processed them itself.
    QTimer::singleShot(0, &w, [&] { delivered = true; });
    w.setOkEnabled(false);
    EXPECT_TRUE(delivered);

    w.setCaption(QStringLiteral("処理中..."));
    w.setMaximum(4);
    w.setValue(3);
    w.setPercent(QStringLiteral("75％進行(3/4)"));
    w.setDetail(QStringLiteral("「現金」シート作成中..."));
    w.setState(QStringLiteral("処理が完了しました。"));
    EXPECT_EQ(w.ProgressBar1->maximum(), 4);
    EXPECT_EQ(w.ProgressBar1->value(), 3);
    EXPECT_EQ(w.Label3->text(), QStringLiteral("75％進行(3/4)"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("「現金」シート作成中..."));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("処理が完了しました。"));
    EXPECT_FALSE(w.Command1->isEnabled());

    w.show();  // reused while open: stays where the user put it
    EXPECT_EQ(w.pos(), moved);

    // A disabled button ignores clicks, so OK has to be enabled again before the click can close
    // the window.
    w.setOkEnabled(true);
    QTest::mouseClick(w.Command1, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
}

// The window keeps its width through a run: 中止 never moves under the pointer.
TEST(Form16, ThePercentageAndStateLinesAreNeverClippedAndTheWidthStays) {
    Form16 w;
    w.beginRun();
    const int width = w.width();
    for (const char16_t* percent : {u"0％進行", u"100％進行(100/100)", u"100％進行(10000/10000)"}) {
        w.setPercent(QString::fromUtf16(percent));
        w.setState(u"処理が完了しました。"_qs);
        EXPECT_EQ(w.width(), width);
        for (const QLabel* label : {w.Label1, w.Label3}) {
            SCOPED_TRACE(label->text().toStdString());
            EXPECT_GE(label->contentsRect().width(),
                      label->fontMetrics().horizontalAdvance(label->text()));
            EXPECT_TRUE(w.rect().contains(label->geometry()));
        }
        EXPECT_LE(w.Label1->geometry().right(), w.Label3->geometry().left());
        // 中止 and OK side by side, right of the detail line.
        EXPECT_LT(w.Label2->geometry().right(), w.Command2->geometry().left());
        EXPECT_LT(w.Command2->geometry().right(), w.Command1->geometry().left());
        EXPECT_TRUE(w.rect().contains(w.Command1->geometry()));
    }
}

// A detail longer than its line is shortened in the middle: the start of the
// path and the file name with the words after it both show.
TEST(Form16, ALongDetailKeepsItsStartAndItsEnd) {
    Form16 w;
    const QString path = u"/home/利用者/書類/会計/二〇二四年度/決算/提出用/総勘定元帳の控え.xls"_qs;
    const QString text = u"「"_qs + path + u"」に保存しました。"_qs;
    w.setDetail(text);
    const QString shown = w.Label2->text();
    EXPECT_NE(shown, text);
    EXPECT_TRUE(shown.startsWith(u"「/home/"_qs)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"/総勘定元帳の控え.xls」に保存しました。"_qs))
        << shown.toStdString();
    EXPECT_LE(w.Label2->fontMetrics().horizontalAdvance(shown), w.Label2->width());
    EXPECT_EQ(w.Label2->toolTip(), text);
}

}  // namespace
