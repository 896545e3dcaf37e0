// Dragging the way the suite's code did it: a tracking session with the mouse captured, the
// drag outline shown on the screen in an overlay, pop-ups that leave the active form active.
#include "tests/platform/gui/EventLog.h"

#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/MouseTracking.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScreenOverlay.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GuiTest;
using namespace ZentTest;

class TrackingTest : public testing::Test {
protected:
    // Box and Edit are owned by Form, so they are freed with it. Box has a tab stop so it can take
    // the focus, and SetUp waits until it has it, which the overlay and pop-up tests rely on.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        Box = new TLogControl(Form.get(), Log);
        Box->SetBounds(10, 10, 200, 150);
        Box->SetTabStop(true);
        Box->SetParent(Form.get());
        Edit = new TEdit(Form.get());
        Edit->SetBounds(10, 200, 100, 21);
        Edit->SetParent(Form.get());
        ASSERT_TRUE(ShowAndActivate(*Form));
        Box->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Box->Focused(); }));
    }

    // Every tracking event is written into the one shared Log as "move X,Y", "down/up X,Y", "key
    // N" or "lost", so a test compares the whole sequence with a single list.
    TMouseTrackingEvents Recorder() {
        TMouseTrackingEvents E;
        E.OnMove = [this](TShiftState, int X, int Y) { Log.push_back("move " + std::to_string(X) + "," + std::to_string(Y)); };
        E.OnButton = [this](TMouseButton, bool Down, TShiftState, int X, int Y) {
            Log.push_back(std::string(Down ? "down " : "up ") + std::to_string(X) + "," + std::to_string(Y));
        };
        E.OnKey = [this](std::uint16_t Key, TShiftState) { Log.push_back("key " + std::to_string(Key)); };
        E.OnCaptureLost = [this] { Log.push_back("lost"); };
        return E;
    }

    TLog Log;
    std::unique_ptr<TForm> Form;
    TLogControl* Box = nullptr;
    TEdit* Edit = nullptr;
};

TEST_F(TrackingTest, ASessionTakesEveryMoveButtonAndKeyUntilEnded) {
    // Box's own control events go to the same Log. Their absence from the expected list shows that
    // the session took every event while it lasted.
    LogEvents(*Box, Log, "Box");
    // Building the session captures the mouse for Box at once.
    TMouseTracking Drag(*Box, Recorder());
    EXPECT_TRUE(Box->MouseCapture());
    // The point 300,250 on Form comes out as 290,240, because Box sits at 10,10 in the form. Key
    // 27 is VK_ESCAPE.
    MouseMove(*Form, 300, 250);
    KeyClick(VK_ESCAPE);
    MousePress(*Form, 300, 250);
    MouseRelease(*Form, 300, 250);
    Drag.End();
    EXPECT_FALSE(Drag.Active());
    EXPECT_FALSE(Box->MouseCapture());
    // This move comes after End and is not logged: the expected list ends at "up".
    MouseMove(*Form, 20, 20);
    // In the tracked control's client coordinates; no control event ran meanwhile.
    EXPECT_EQ(Log, (TLog{"move 290,240", "key 27", "down 290,240", "up 290,240"}));
}

TEST_F(TrackingTest, ALostCaptureEndsTheSession) {
    TMouseTracking Drag(*Box, Recorder());
    // Giving Edit the focus takes the capture from Box, which ends the session with a "lost"
    // entry.
    Edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    EXPECT_FALSE(Drag.Active());
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.back(), "lost");
}

TEST_F(TrackingTest, RunLoopsUntilTheButtonComesUp) {
    auto Events = Recorder();
    TMouseTracking* Session = nullptr;
    // This handler logs nothing and ends the session on button up. Session is set only after Drag
    // exists, and the lambda reads it when it runs.
    Events.OnButton = [&](TMouseButton, bool Down, TShiftState, int, int) {
        if (!Down)
            Session->End();
    };
    TMouseTracking Drag(*Box, Events);
    Session = &Drag;
    // The test's hand on the mouse, from inside the session's own loop.
    auto* Hand = new TTimer(Form.get());
    Hand->SetInterval(5);
    int Step = 0;
    Hand->OnTimer = [&](TObject*) {
        ++Step;
        if (Step == 1)
            MousePress(*Box, 40, 50);
        else if (Step == 2)
            MouseMove(*Box, 50, 60);
        else if (Step == 3)
            MouseRelease(*Box, 50, 60);
    };
    Drag.Run();
    Hand->SetEnabled(false);
    // The pointer reaching the press point is a move too, as the window system reports it.
    EXPECT_EQ(Log, (TLog{"move 40,50", "move 50,60"}));
    EXPECT_FALSE(Box->MouseCapture());
}

TEST_F(TrackingTest, TheOverlayShowsTheOutlineWithoutTakingTheFocus) {
    TScreenOverlay Overlay;
    // The frame is 3 pixels wide, and Bounds gives the whole rectangle it covers.
    Overlay.ShowFrame(Rect(150, 150, 250, 220), 3);
    ASSERT_TRUE(Overlay.Visible());
    EXPECT_EQ(Overlay.Bounds(), Rect(150, 150, 250, 220));
    PumpEvents();
    EXPECT_TRUE(Box->Focused()) << "the overlay is no window to activate";
    EXPECT_EQ(Screen->ActiveForm(), Form.get());
    Overlay.ShowBars({Rect(300, 100, 303, 400)});
    EXPECT_EQ(Overlay.Bounds(), Rect(300, 100, 303, 400)) << "a splitter's drag line";
    Overlay.Hide();
    EXPECT_FALSE(Overlay.Visible());
    // Once hidden, the overlay has empty bounds.
    EXPECT_EQ(Overlay.Bounds(), TRect{});
}

TEST_F(TrackingTest, APopupThatTakesNoActivationLeavesTheFormActive) {
    TForm Popup(nullptr);
    // A pop-up that takes no activation, placed over the lower part of the form.
    Popup.SetNoActivate(true);
    Popup.SetBounds(120, 270, 150, 80);
    Popup.Show();
    ASSERT_TRUE(PumpUntil([&] { return Popup.Showing(); }));
    PumpEvents();
    EXPECT_EQ(Screen->ActiveForm(), Form.get());
    EXPECT_TRUE(Form->Active());
    EXPECT_FALSE(Popup.Active());
}

TEST_F(TrackingTest, AControlOfAPopupThatTakesNoActivationGetsTheKeysAndTheFormStaysActive) {
    TForm Popup(nullptr);
    Popup.SetNoActivate(true);
    Popup.SetBounds(120, 270, 150, 80);
    auto* Own = new TEdit(&Popup);
    Own->SetBounds(5, 5, 100, 21);
    Own->SetParent(&Popup);
    // The count shows that the form is never deactivated throughout, whatever the pop-up's edit
    // does.
    int Deactivated = 0;
    Form->OnDeactivate = [&](TObject*) { ++Deactivated; };
    Popup.Show();
    ASSERT_TRUE(PumpUntil([&] { return Popup.Showing(); }));
    PumpEvents();
    // A click on the pop-up beside its edit takes nothing from the form.
    MouseClick(Popup, 140, 70);
    PumpEvents();
    EXPECT_TRUE(Box->Focused());
    EXPECT_FALSE(Popup.LendingFocus());

    MouseClick(*Own, 5, 5);
    ASSERT_TRUE(PumpUntil([&] { return Own->Focused(); }));
    // While the pop-up's edit has the keys, the pop-up is lending it the focus, yet it never
    // becomes the active form.
    EXPECT_TRUE(Popup.LendingFocus());
    TypeText("ab");
    EXPECT_EQ(Own->Text(), "ab");
    EXPECT_TRUE(Form->Active());
    EXPECT_FALSE(Popup.Active());

    // The form's own control asked for the focus: the keys come back to the form.
    Edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    EXPECT_FALSE(Popup.LendingFocus());
    TypeText("c");
    EXPECT_EQ(Edit->Text(), "c");

    // Given by SetFocus and taken back by the pop-up hiding.
    Own->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Own->Focused(); }));
    Popup.Hide();
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    TypeText("d");
    EXPECT_EQ(Edit->Text(), "cd");
    EXPECT_EQ(Own->Text(), "ab");
    EXPECT_TRUE(Form->Active());
    EXPECT_EQ(Deactivated, 0);
    Form->OnDeactivate = nullptr;
}

TEST_F(TrackingTest, TheHourglassLastsAsLongAsItsHolder) {
    // The hourglass shows only while THourGlass exists. An id whose cursor file is missing still
    // has a cursor: SetCursorImage reports false, and HasCursor stays true.
    ASSERT_EQ(Screen->Cursor(), crDefault);
    {
        THourGlass Busy;
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(Screen->SetCursorImage(5, "nenhum.cur")) << "a missing cursor file";
    EXPECT_TRUE(Screen->HasCursor(5)) << "the id still shows a cursor (the arrow)";
}

} // namespace
