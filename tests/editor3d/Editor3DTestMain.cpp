// The main of the 3D editor's tests: a QGuiApplication on the offscreen platform, for the
// gizmo's letters and the PNG the sample scene is saved as.
#include "tests/support/TestHome.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication Application(argc, argv);
    ZentTest::InstallTestHome();
    return RUN_ALL_TESTS();
}
