#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "support/gui_environment.h"

int main(int argc, char** argv) {
    // Test discovery runs this binary during the build, where no display exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Nor the machine's printers: a window that would print to one asks for a
    // PDF file instead, as on a desktop without printers. The printer test
    // names its own server of the run (TORIVO_TEST_CUPS_SERVER).
    qputenv("CUPS_SERVER", "/nonexistent/torivo-tests-have-no-printer");
    QApplication app(argc, argv);
    SetUpGuiTestEnvironment();
    // Backups of the books tests save go to a folder of this run, never the user's.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    // Nor are the user's own charts of accounts listed or written.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
