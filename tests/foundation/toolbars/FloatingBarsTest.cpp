// Floating toolbars follow the application's activation, with real windows on the offscreen
// platform: put away when another program takes the focus, back at their place when this one
// gets it again; docked and closed toolbars are left as they are.
#include "foundation/toolbars/DockFloat.h"
#include "foundation/toolbars/ToolbarButtonFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "foundation/toolbars/ToolbarFloatWindow.h"

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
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

    TToolbarFloat* Bar(const char* Caption) {
        auto* B = new TToolbarFloat(Form.get());
        B->SetCaption(Caption);
        for (int I = 0; I < 3; ++I) {
            auto* Button = new TToolbarButtonFloat(Form.get());
            Button->SetBounds(I, 0, 23, 22);
            Button->SetParent(B);
        }
        return B;
    }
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

} // namespace
