// Floating toolbars follow the application's activation and their form's window, with real
// windows on the offscreen platform: put away when another program takes the focus or the form
// is minimised or hidden, back at their place when this one gets it again or the form is
// restored; docked and closed toolbars are left as they are. The hot button goes cold when
// the application does.
#include "foundation/toolbars/DockFloat.h"
#include "foundation/toolbars/ToolbarButtonFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "foundation/toolbars/ToolbarFloatWindow.h"

#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "tests/foundation/toolbars/ToolbarFixture.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

class FloatingBarsTest : public testing::Test {
protected:
    void SetUp() override {
        SetApplicationActive(true);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 500, 360);
        ASSERT_TRUE(ShowAndActivate(*Form));
        Top = new TDockFloat(Form.get());
        Top->SetParent(Form.get());
        Docked = Bar("Docked");
        Docked->SetDockedTo(Top);
        Floating = Bar("Floating");
        Floating->SetFloatingRect(Rect(300, 150, 400, 200));
        Floating->SetDockedTo(nullptr);
        Closed = Bar("Closed");
        Closed->SetDockedTo(nullptr);
        Closed->CloseByButton();
        PumpEvents();
        ASSERT_TRUE(Shown(*Floating));
        ASSERT_FALSE(Shown(*Closed));
        Place = Floating->FloatWindow()->BoundsRect();
    }
    void TearDown() override {
        SetApplicationActive(true);
        Application->OnActivate = nullptr;
        Form.reset();
    }

    TToolbarFloat* Bar(const char* Caption) { return ToolbarOfGroups(Form.get(), {3}, Caption); }
    // The toolbar's floating window is on the screen.
    static bool Shown(TToolbarFloat& B) { return B.FloatWindow() && B.FloatWindow()->Visible(); }

    std::unique_ptr<TForm> Form;
    TDockFloat* Top = nullptr;
    TToolbarFloat *Docked = nullptr, *Floating = nullptr, *Closed = nullptr;
    TRect Place;
};

TEST_F(FloatingBarsTest, FloatingToolbarsGoAwayWhileTheApplicationIsInactiveAndComeBackInPlace) {
    SetApplicationActive(false);
    EXPECT_TRUE(Floating->OffScreen());
    EXPECT_FALSE(Shown(*Floating));
    EXPECT_TRUE(Floating->Visible()) << "the toolbar itself stays visible: only its window goes";
    EXPECT_FALSE(Docked->OffScreen());
    EXPECT_TRUE(Docked->Visible());
    EXPECT_EQ(Docked->DockedTo(), Top);
    EXPECT_FALSE(Shown(*Closed));

    SetApplicationActive(true);
    EXPECT_FALSE(Floating->OffScreen());
    ASSERT_TRUE(Shown(*Floating));
    EXPECT_EQ(Floating->FloatWindow()->BoundsRect(), Place);
    EXPECT_EQ(Floating->FloatingRect(), Place);
    EXPECT_FALSE(Shown(*Closed)) << "a closed toolbar stays closed";
    EXPECT_TRUE(Form->Active()) << "coming back takes no activation from the form";

    // Again, a few times: every round trip ends where it started.
    for (int I = 0; I < 3; ++I) {
        SetApplicationActive(false);
        EXPECT_FALSE(Shown(*Floating));
        SetApplicationActive(true);
        EXPECT_TRUE(Shown(*Floating));
    }
    EXPECT_EQ(Floating->FloatWindow()->BoundsRect(), Place);
}

TEST_F(FloatingBarsTest, WhatHappensWhileAwayDoesNotBringTheWindowBack) {
    SetApplicationActive(false);
    // Hidden and shown again, laid out again: still away until the application is active.
    Floating->Hide();
    Floating->Show();
    Floating->SetFloatingRect(Rect(320, 160, 420, 210));
    PumpEvents();
    EXPECT_FALSE(Shown(*Floating));
    SetApplicationActive(true);
    ASSERT_TRUE(Shown(*Floating));
    EXPECT_EQ(Floating->FloatWindow()->Left(), 320);
    EXPECT_EQ(Floating->FloatWindow()->Top(), 160);

    // Closed while away: it does not come back.
    SetApplicationActive(false);
    Floating->CloseByButton();
    SetApplicationActive(true);
    EXPECT_FALSE(Shown(*Floating));

    // Docked while away: it is on its dock, and stays there on activation.
    Closed->Show();
    PumpEvents();
    ASSERT_TRUE(Shown(*Closed));
    SetApplicationActive(false);
    EXPECT_FALSE(Shown(*Closed));
    Closed->SetDockedTo(Top);
    EXPECT_TRUE(Closed->Visible());
    EXPECT_EQ(Closed->DockedTo(), Top);
    SetApplicationActive(true);
    EXPECT_EQ(Closed->DockedTo(), Top);
    EXPECT_FALSE(Closed->OffScreen());
    EXPECT_FALSE(Shown(*Closed));
}

TEST_F(FloatingBarsTest, AMinimisedOrHiddenFormKeepsItsToolbarsAwayOnActivation) {
    SetApplicationActive(false);
    Form->SetWindowState(wsMinimized);
    SetApplicationActive(true);
    EXPECT_TRUE(Floating->OffScreen());
    EXPECT_FALSE(Shown(*Floating));
    SetApplicationActive(false);
    Form->SetWindowState(wsNormal);
    SetApplicationActive(true);
    EXPECT_TRUE(Shown(*Floating));
}

TEST_F(FloatingBarsTest, TheProgramsOwnActivationEventSeesTheToolbarsBack) {
    std::vector<std::string> Log;
    SetApplicationActive(false);
    Application->OnActivate = [&](TObject*) { Log.push_back(Shown(*Floating) ? "back" : "away"); };
    SetApplicationActive(true);
    EXPECT_EQ(Log, (std::vector<std::string>{"back"}));
}

TEST_F(FloatingBarsTest, MinimisingTheFormPutsTheToolbarsAwayAndRestoringBringsThemBackInPlace) {
    // No activation notice here: the form's own window changes.
    Form->SetWindowState(wsMinimized);
    PumpEvents();
    EXPECT_TRUE(Floating->OffScreen());
    EXPECT_FALSE(Shown(*Floating));
    EXPECT_EQ(Docked->DockedTo(), Top);
    Form->SetWindowState(wsNormal);
    PumpEvents();
    EXPECT_FALSE(Floating->OffScreen());
    ASSERT_TRUE(Shown(*Floating));
    EXPECT_EQ(Floating->FloatWindow()->BoundsRect(), Place);
    EXPECT_FALSE(Shown(*Closed));

    // The application minimised and restored: its forms with it, and the toolbars with them,
    // back as windows of their own size rather than as icons.
    Application->Minimize();
    PumpEvents();
    EXPECT_FALSE(Shown(*Floating));
    Application->Restore();
    PumpEvents();
    ASSERT_TRUE(Shown(*Floating));
    EXPECT_EQ(Floating->FloatWindow()->WindowState(), wsNormal);
    EXPECT_EQ(Floating->FloatWindow()->BoundsRect(), Place);
    EXPECT_TRUE(Floating->FloatWindow()->Showing());
}

TEST_F(FloatingBarsTest, HidingTheFormPutsTheToolbarsAwayUntilItIsShownAgain) {
    Form->Hide();
    PumpEvents();
    EXPECT_FALSE(Shown(*Floating));
    Form->Show();
    PumpEvents();
    ASSERT_TRUE(Shown(*Floating));
    EXPECT_EQ(Floating->FloatWindow()->BoundsRect(), Place);
}

TEST_F(FloatingBarsTest, MovingTheFormLeavesTheToolbarsWhereTheyStandOnTheScreen) {
    Form->SetBounds(160, 120, 520, 380);
    PumpEvents();
    ASSERT_TRUE(Shown(*Floating));
    EXPECT_EQ(Floating->FloatWindow()->BoundsRect(), Place);
    EXPECT_EQ(Floating->FloatingRect(), Place);
    // Moved while the application is inactive: still away, with the application's state.
    SetApplicationActive(false);
    Form->SetBounds(100, 100, 500, 360);
    PumpEvents();
    EXPECT_FALSE(Shown(*Floating));
    // Restored while inactive: the form is back, the toolbars wait for the activation.
    Form->SetWindowState(wsMinimized);
    Form->SetWindowState(wsNormal);
    PumpEvents();
    EXPECT_FALSE(Shown(*Floating));
    SetApplicationActive(true);
    ASSERT_TRUE(Shown(*Floating));
    EXPECT_EQ(Floating->FloatWindow()->BoundsRect(), Place);
}

TEST_F(FloatingBarsTest, AToolbarFreedBeforeItsFormHearsNoMoreOfIt) {
    delete Floating;
    Floating = nullptr;
    Form->SetBounds(120, 110, 500, 360);
    Form->SetWindowState(wsMinimized);
    Form->SetWindowState(wsNormal);
    PumpEvents();
    Closed->Show();
    PumpEvents();
    EXPECT_TRUE(Shown(*Closed));
    // The form freed with its toolbars: the windows going tell nobody.
    Form.reset();
    PumpEvents();
}

TEST_F(FloatingBarsTest, TheHotButtonGoesColdWhenTheApplicationGoesInactive) {
    auto* B0 = static_cast<TToolbarButtonFloat*>(Docked->Controls(0));
    auto* B1 = static_cast<TToolbarButtonFloat*>(Floating->Controls(1));
    MouseMove(*B0, 5, 5);
    ASSERT_TRUE(B0->Hot());
    SetApplicationActive(false);
    EXPECT_FALSE(B0->Hot());
    EXPECT_EQ(TToolbarButtonFloat::HotButton(), nullptr);
    // The mouse over a button of an inactive application raises nothing.
    MouseMove(*B0, 7, 7);
    EXPECT_FALSE(B0->Hot());
    SetApplicationActive(true);
    MouseMove(*B0, 6, 6);
    EXPECT_TRUE(B0->Hot());
    // Also on a floating toolbar; and the application coming back raises nothing by itself.
    MouseMove(*B1, 5, 5);
    ASSERT_TRUE(B1->Hot());
    EXPECT_FALSE(B0->Hot());
    SetApplicationActive(false);
    EXPECT_FALSE(B1->Hot());
    SetApplicationActive(true);
    EXPECT_FALSE(B1->Hot());
    EXPECT_EQ(TToolbarButtonFloat::HotButton(), nullptr);
}

TEST_F(FloatingBarsTest, TheFocusStaysOnADockedToolbarsControlAcrossActivations) {
    auto* Own = new TEdit(Form.get());
    Own->SetBounds(10, 200, 80, 21);
    Own->SetParent(Form.get());
    auto* OnBar = new TEdit(Form.get());
    OnBar->SetBounds(0, 0, 60, 21);
    OnBar->SetParent(Docked);
    PumpEvents();
    MouseClick(*OnBar, 5, 5);
    PumpEvents();
    ASSERT_TRUE(OnBar->Focused());
    // Another program and back, another form of this one and back: the toolbar's control
    // keeps the focus and the keys.
    SetApplicationActive(false);
    SetApplicationActive(true);
    TForm Other(nullptr);
    ASSERT_TRUE(ShowAndActivate(Other));
    ASSERT_TRUE(ShowAndActivate(*Form));
    EXPECT_EQ(Form->ActiveControl(), OnBar);
    EXPECT_TRUE(OnBar->Focused());
    TypeText("ab");
    EXPECT_EQ(OnBar->Text(), "ab");
    EXPECT_EQ(Own->Text(), "");
}

TEST_F(FloatingBarsTest, AFloatingToolbarsControlTakesTheKeysWhileTheFormStaysActive) {
    auto* Own = new TEdit(Form.get());
    Own->SetBounds(10, 200, 80, 21);
    Own->SetParent(Form.get());
    auto* OnBar = new TEdit(Form.get());
    OnBar->SetBounds(0, 0, 60, 21);
    OnBar->SetParent(Floating);
    std::vector<std::string> Log;
    Form->OnDeactivate = [&](TObject*) { Log.push_back("form deactivated"); };
    PumpEvents();
    Own->SetFocus();
    PumpEvents();
    ASSERT_TRUE(Own->Focused());

    // A click on the toolbar's edit gives it the keys; the form stays the active one.
    MouseClick(*OnBar, 5, 5);
    ASSERT_TRUE(PumpUntil([&] { return OnBar->Focused(); }));
    TypeText("ab");
    EXPECT_EQ(OnBar->Text(), "ab");
    EXPECT_EQ(Own->Text(), "");
    EXPECT_TRUE(Form->Active());

    // Another program and back: the toolbar went away and came back, its edit has the keys.
    SetApplicationActive(false);
    EXPECT_FALSE(Shown(*Floating));
    SetApplicationActive(true);
    ASSERT_TRUE(Shown(*Floating));
    ASSERT_TRUE(PumpUntil([&] { return OnBar->Focused(); }));
    TypeText("c");
    EXPECT_EQ(OnBar->Text(), "abc");
    EXPECT_TRUE(Form->Active());
    EXPECT_EQ(Log, std::vector<std::string>{});

    // A click on the toolbar itself (not on a control) takes nothing from the form's edit.
    Own->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Own->Focused(); }));
    MouseClick(*Floating, Floating->ClientWidth() - 3, Floating->ClientHeight() - 3);
    PumpEvents();
    TypeText("d");
    EXPECT_EQ(Own->Text(), "d");
    EXPECT_EQ(OnBar->Text(), "abc");

    // Closed while it has the keys: they go back to the form, and do not come back with the
    // application.
    MouseClick(*OnBar, 5, 5);
    ASSERT_TRUE(PumpUntil([&] { return OnBar->Focused(); }));
    Floating->CloseByButton();
    ASSERT_TRUE(PumpUntil([&] { return Own->Focused(); }));
    SetApplicationActive(false);
    SetApplicationActive(true);
    TypeText("e");
    EXPECT_EQ(Own->Text(), "de");
    EXPECT_EQ(OnBar->Text(), "abc");
    EXPECT_TRUE(Form->Active());
    Form->OnDeactivate = nullptr;
}

} // namespace
