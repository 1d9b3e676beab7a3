#include <QApplication>
#include <gtest/gtest.h>

#include "support/gui_environment.h"

int main(int argc, char** argv) {
    // Test discovery runs this binary during the build, where no display exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    SetUpGuiTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
