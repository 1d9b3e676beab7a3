#pragma once

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "book/book.h"
#include "gui/app/main_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "support/fake_prompts.h"

// A main window over scripted prompts, with its settings file in a fresh
// folder. The program's end is recorded instead of quitting the test run.
class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest();
    ~MainWindowTest() override;

    // ShownActive for the main window.
    void ShowActive();
    // What an input method sends when the user confirms a conversion.
    static void CommitText(QWidget* field, const QString& text);
    static QLineEdit* EditOf(QComboBox* box);

    QString TempPath(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    FakePrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form1 form{ctx};
    int ended = 0;
};

// Shows the window and waits until it has the keyboard focus, so that focus
// changes and shortcuts behave as on a desktop; false when it never gets it.
bool ShownActive(QWidget* window);

// Whole yen.
Currency Yen(qint64 units);
// An account with its two classes, code and opening balance in whole yen.
Account MakeAccount(const char16_t* name, const char16_t* top, const char16_t* second,
                    const char* code, qint64 opening);

// A small book: five accounts and no journal.
Book SampleBook();
// The texts of a combo box's list, in order.
QStringList Items(const QComboBox* box);
// A journal row as the add action writes it.
JournalEntry Row(const QString& date, const QString& debit, const QString& amount,
                 const QString& credit, const QString& description, const QString& key);
