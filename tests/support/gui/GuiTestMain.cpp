// The main of test programs with windows: the offscreen platform, one application object for
// the whole run, and a guard that fails any test showing a message box or a common dialog it
// did not script.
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
    SetFileDialogScript([](const TFileDialogRequest& Request) {
        ADD_FAILURE() << "a file dialog no test scripted: " << Cp1252::ToUtf8(Request.Title);
        return TFileDialogAnswer{};
    });
    SetColorDialogScript([](const TColorDialogRequest&) {
        ADD_FAILURE() << "a colour dialog no test scripted";
        return TColorDialogAnswer{};
    });
    SetFontDialogScript([](const TFontDialogRequest&) {
        ADD_FAILURE() << "a font dialog no test scripted";
        return TFontDialogAnswer{};
    });
    SetFolderDialogScript([](const TFolderDialogRequest& Request) {
        ADD_FAILURE() << "a folder dialog no test scripted: " << Cp1252::ToUtf8(Request.Title);
        return TFolderDialogAnswer{};
    });
    return RUN_ALL_TESTS();
}
