// A toolbar button's drop-down menu with real mouse and key events: it opens on the press
// below (or beside) the button, keys choose in its loop, and Esc or a click outside end the
// loop with the button up again and no second menu on the release.
#include "foundation/toolbars/DockFloat.h"
#include "foundation/toolbars/ToolbarButtonFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"

#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

class DropdownTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        ASSERT_TRUE(ShowAndActivate(*Form));
        Dock = new TDockFloat(Form.get());
        Dock->SetParent(Form.get());
        Bar = new TToolbarFloat(Form.get());
        Button = new TToolbarButtonFloat(Form.get());
        Button->SetCaption("Novo");
        Button->SetBounds(0, 0, 40, 22);
        Button->SetParent(Bar);
        Bar->SetDockedTo(Dock);
        Menu = new TPopupMenu(Form.get());
        for (const char* Caption : {"Cubo", "Esfera"}) {
            auto* Item = new TMenuItem(Form.get());
            Item->SetCaption(Caption);
            Item->OnClick = [this, Caption](TObject*) {
                Log.push_back(std::string(Caption) + (IsMenuOpen() ? " (menu open)" : ""));
            };
            Menu->Items()->Add(Item);
        }
        Button->SetDropdownMenu(Menu);
        Button->OnClick = [this](TObject*) { Log.push_back("Click"); };
        Driver = new TTimer(Form.get());
        Driver->SetInterval(1);
        Driver->SetEnabled(false);
        Driver->OnTimer = [this](TObject*) {
            if (!IsMenuOpen())
                return;
            Driver->SetEnabled(false);
            Origin = ShownMenuOrigin(*Button);
            StateInMenu = Button->State();
            Log.push_back("Shown");
            if (Inside)
                Inside();
        };
    }

    // What the timer does once the menu's loop runs.
    void WhenShown(std::function<void()> Then) {
        Inside = std::move(Then);
        Driver->SetEnabled(true);
    }

    std::unique_ptr<TForm> Form;
    TDockFloat* Dock = nullptr;
    TToolbarFloat* Bar = nullptr;
    TToolbarButtonFloat* Button = nullptr;
    TPopupMenu* Menu = nullptr;
    TTimer* Driver = nullptr;
    std::function<void()> Inside;
    std::vector<std::string> Log;
    TPoint Origin{-1, -1};
    int StateInMenu = -1;
};

// Escape ends the loop while the button is still held: its release must not open the menu a
// second time (the release Windows' menu loop eats comes here after the loop).
TEST_F(DropdownTest, EscapeEndsTheLoopAndTheReleaseOpensNoSecondMenu) {
    WhenShown([] { KeyClick(VK_ESCAPE); });
    MousePress(*Button, 10, 10);
    EXPECT_EQ(Log, std::vector<std::string>{"Shown"});
    EXPECT_FALSE(IsMenuOpen());
    EXPECT_EQ(StateInMenu, bstPressed) << "drawn pressed while its menu is open";
    // The menu's corner is below the button's left edge.
    EXPECT_EQ(Origin, Point(0, Button->Height()));
    Driver->SetEnabled(true); // a second menu would be closed here and seen in the log
    Inside = [] { KeyClick(VK_ESCAPE); };
    MouseRelease(*Button, 10, 10);
    PumpEvents();
    Driver->SetEnabled(false);
    EXPECT_EQ(Log, std::vector<std::string>{"Shown"}) << "no second menu, no click";
    EXPECT_EQ(Button->State(), bstUp);
}

TEST_F(DropdownTest, KeysChooseAndTheChoiceRunsAfterTheLoop) {
    WhenShown([] {
        KeyClick(VK_DOWN);
        KeyClick(VK_DOWN);
        KeyClick(VK_RETURN);
    });
    MousePress(*Button, 10, 10);
    MouseRelease(*Button, 10, 10);
    ASSERT_TRUE(PumpUntil([&] { return Log.size() == 2; }));
    EXPECT_EQ(Log, (std::vector<std::string>{"Shown", "Esfera"})) << "run once the menu has closed; no click";
    EXPECT_EQ(Button->State(), bstUp);
}

TEST_F(DropdownTest, AClickOutsideEndsTheLoopWithoutAChoice) {
    WhenShown([this] { MouseClick(*Form, 300, 250); });
    MousePress(*Button, 10, 10);
    EXPECT_FALSE(IsMenuOpen());
    MouseRelease(*Button, 10, 10);
    PumpEvents();
    EXPECT_EQ(Log, std::vector<std::string>{"Shown"});
    EXPECT_EQ(Button->State(), bstUp);
}

TEST_F(DropdownTest, OnALeftDockTheMenuOpensBesideTheButton) {
    auto* Left = new TDockFloat(Form.get());
    Left->SetParent(Form.get());
    Left->SetPosition(dpLeft);
    Bar->SetDockedTo(Left);
    ASSERT_EQ(Bar->DockedTo(), Left);
    WhenShown([] { KeyClick(VK_ESCAPE); });
    MousePress(*Button, 10, 10);
    MouseRelease(*Button, 10, 10);
    EXPECT_EQ(Origin, Point(Button->Width(), 0));
}

} // namespace
