/*
 * Checks the progress window by itself, with no long job behind it. The first test reads the
 * freshly built form, the second drives it through show, setters and the OK click, and the third
 * feeds it ever longer percentage texts and measures the labels. Each test builds its own window,
 * so nothing carries over between them. Inside the second test the order matters: the position
 * noted after the move is compared again after a later show.
 */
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
    // At 15 twips to the pixel, 4695 / 15 = 313 and 1200 / 15 = 80.
    EXPECT_EQ(w.size(), QSize(313, 80));  // 4695 × 1200 twips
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

TEST(Form16, ThePercentageAndStateLinesAreNeverClipped) {
    Form16 w;
    w.beginRun();
    for (const char16_t* percent : {u"0％進行", u"100％進行(100/100)", u"100％進行(10000/10000)"}) {
        w.setPercent(QString::fromUtf16(percent));
        for (const QLabel* label : {w.Label1, w.Label3}) {
            SCOPED_TRACE(label->text().toStdString());
            // contentsRect leaves out the frame and margins, so the text is measured, in the
            // label's own font, against the room it can really use.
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

}  // namespace
