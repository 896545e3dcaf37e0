// The main of test programs with windows: the offscreen platform, one application object for
// the whole run, and a guard that fails any test showing a message box it did not script.
#include "platform/gui/Application.h"
#include "platform/gui/DialogService.h"
#include "platform/rtl/Cp1252.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    GuiTesting::UseOffscreenPlatform();
    testing::InitGoogleTest(&argc, argv);
    ZentTest::InstallTestHome();
    TApplication App(argc, argv);
    SetDialogScript([](const TMessageBoxRequest& Request) {
        ADD_FAILURE() << "a message box no test scripted: " << Cp1252::ToUtf8(MessageBoxCaption(Request))
                      << ": " << Cp1252::ToUtf8(Request.Text);
        return DefaultAnswer(Request.Flags);
    });
    return RUN_ALL_TESTS();
}
