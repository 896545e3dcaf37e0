// The main of test programs without windows.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    ZentTest::InstallTestHome();
    return RUN_ALL_TESTS();
}
