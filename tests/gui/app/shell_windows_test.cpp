// The options window, the about window and printer set-up.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "book/late_entry_setting.h"
#include "book/settings_file.h"
#include "companion/history_store.h"
#include "gui/app/about_window.h"
#include "gui/app/options_window.h"
#include "gui/widgets/app_context.h"
#include "main_window_fixture.h"

TEST_F(MainWindowTest, OptionsWindowWritesAllNineOptions) {
    ctx.options.values = {1, 1, 0, 1, 0, 0, 1, 1, 1};
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<Form5&>(d);
        EXPECT_EQ(w.windowTitle(), u"動作設定");
        EXPECT_TRUE(w.Check[0]->isChecked());
        EXPECT_FALSE(w.Check[2]->isChecked());
        EXPECT_EQ(w.Check[7]->text(), u"終了する時警告する（推奨）");
        w.Check[2]->setChecked(true);
        w.Check[7]->setChecked(false);
        w.Command1->click();
        return w.result();
    });
    form.menuOptionAction->trigger();
    const std::array<std::uint8_t, 9> expected = {1, 1, 1, 1, 0, 0, 1, 0, 1};
    EXPECT_EQ(ctx.options.values, expected);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ReadSetting(ctx.state.iniFile, u"Option"_qs, QString::number(i)),
                  QString::number(expected[size_t(i)]))
            << i;
    }
}

TEST_F(MainWindowTest, OptionsWindowKeepsTheLateEntryDays) {
    EXPECT_EQ(LateEntryDays(ctx.state.iniFile), 60);  // no settings file yet
    for (const int days : {90, 0}) {
        prompts.expectDialog([days](QDialog& d) {
            auto& w = dynamic_cast<Form5&>(d);
            w.LateDays->setValue(days);
            w.Command1->click();
            return w.result();
        });
        form.menuOptionAction->trigger();
        EXPECT_EQ(ReadSetting(ctx.state.iniFile, u"History"_qs, u"LateEntryDays"_qs),
                  QString::number(days));
        EXPECT_EQ(LateEntryDays(ctx.state.iniFile), days);
    }
    prompts.expectDialog([](QDialog& d) {
        EXPECT_EQ(dynamic_cast<Form5&>(d).LateDays->value(), 0);  // shown as kept
        return 0;
    });
    form.menuOptionAction->trigger();
}

TEST_F(MainWindowTest, OptionsWindowCancelChangesNothing) {
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<Form5&>(d);
        w.Check[0]->setChecked(false);
        w.Command2->click();
        return w.result();
    });
    form.OnOptions();
    EXPECT_EQ(ctx.options.values, OptionFlags::kDefaults);
    EXPECT_FALSE(SettingsFileExists(ctx.state.iniFile));
}

TEST_F(MainWindowTest, AboutWindowShowsTitleAndBuildVersion) {
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<frmAbout&>(d);
        EXPECT_EQ(w.windowTitle(), ProgramTitle() + u"のバージョン情報"_qs);
        EXPECT_EQ(w.lblTitle->text(), ProgramTitle());
        EXPECT_EQ(w.lblVersion->text(), u"Ver. %1.%2.%3"_qs.arg(TORIVO_VERSION_MAJOR)
                                            .arg(TORIVO_VERSION_MINOR)
                                            .arg(TORIVO_VERSION_PATCH));
        EXPECT_TRUE(w.cmdOK->isDefault());
        // No invented web address: the line is left out.
        EXPECT_EQ(w.findChild<QLineEdit*>(), nullptr);
        w.show();
        QTest::keyClick(&w, Qt::Key_Escape);
        return w.result();
    });
    form.varsionAction->trigger();
}

TEST_F(MainWindowTest, PrinterSetupKeepsMonochromeOnlyWhenConfirmed) {
    printer.setColorMode(QPrinter::Color);
    prompts.expectPrinterSetup(false);
    form.menuPrintSetAction->trigger();
    EXPECT_EQ(printer.colorMode(), QPrinter::Color);
    prompts.expectPrinterSetup(true);
    form.menuPrintSetAction->trigger();
    EXPECT_EQ(printer.colorMode(), QPrinter::GrayScale);
}
