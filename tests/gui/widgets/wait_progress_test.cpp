#include "gui/widgets/wait_progress.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

namespace {

QProgressDialog* ShownDialog(QWidget& owner) {
    return owner.findChild<QProgressDialog*>();
}

TEST(WaitProgress, QuickWorkShowsNothing) {
    QWidget owner;
    WaitProgress waiting(&owner, u"Torivo 1.0.0"_qs, u"記録しています…"_qs);
    const auto report = waiting.callback();
    report(16384, 40000);
    report(32768, 40000);
    EXPECT_FALSE(waiting.shown());
    EXPECT_EQ(ShownDialog(owner), nullptr);
}

TEST(WaitProgress, LongWorkShowsAModalBarWithoutAStop) {
    QWidget owner;
    {
        // Work past the threshold (here at once) brings the bar up with its count.
        WaitProgress waiting(&owner, u"Torivo 1.0.0"_qs, u"記録しています…"_qs, 0);
        const auto report = waiting.callback();
        report(16384, 3'000'000'000);
        ASSERT_TRUE(waiting.shown());
        QProgressDialog* dialog = ShownDialog(owner);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), u"Torivo 1.0.0"_qs);
        EXPECT_EQ(dialog->labelText(), u"記録しています…"_qs);
        EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(dialog->findChild<QPushButton*>(), nullptr)
            << "a save cannot be stopped half way";
        // Counts beyond an int still move the bar.
        report(2'000'000'000, 3'000'000'000);
        EXPECT_EQ(dialog->maximum(), 3'000'000);
        EXPECT_EQ(dialog->value(), 2'000'000);
    }
    EXPECT_EQ(ShownDialog(owner), nullptr) << "gone with the work";
}

}  // namespace
