// The mouse in the class library's order, from real Qt events: double-clicks, windowless
// children, implicit and explicit capture, the capture lost on a change of focus.
#include "tests/platform/gui/EventLog.h"

#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace GuiTest;
using namespace ZentTest;

class MouseTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 400, 300);
        Box = new TLogControl(Form.get(), Log);
        Box->SetName("Box");
        Box->SetBounds(10, 10, 200, 150);
        Box->SetParent(Form.get());
        Edit = new TEdit(Form.get());
        Edit->SetBounds(10, 200, 100, 21);
        Edit->SetParent(Form.get());
        LogEvents(*Box, Log, "Box");
        ASSERT_TRUE(ShowAndActivate(*Form));
    }

    TLog Log;
    std::unique_ptr<TForm> Form;
    TLogControl* Box = nullptr;
    TEdit* Edit = nullptr;
};

TEST_F(MouseTest, ADoubleClickGivesDblClickThenMouseDownWithSsDouble) {
    MouseDoubleClick(*Box, 20, 30);
    // Win32: DOWN, UP, DBLCLK, UP. The class library turns DBLCLK into DblClick and then a
    // MouseDown with ssDouble; only the first release clicks.
    EXPECT_EQ(Log, (TLog{
                       "Box Down[Left] 20,30",
                       "Box Click",
                       "Box Up[] 20,30",
                       "Box DblClick",
                       "Box Down[Left,Double] 20,30",
                       "Box Up[] 20,30",
                   }));
}

TEST_F(MouseTest, WithoutCsDoubleClicksTheSecondPressIsAPlainPress) {
    Box->ControlStyle.Exclude(csDoubleClicks);
    MouseDoubleClick(*Box, 5, 6);
    EXPECT_EQ(Log, (TLog{"Box Down[Left] 5,6", "Box Click", "Box Up[] 5,6", "Box Down[Left] 5,6", "Box Click",
                         "Box Up[] 5,6"}));
}

TEST_F(MouseTest, ModifiersAndTheRightButtonReachTheHandlers) {
    MousePress(*Box, 3, 4, mbRight, {ssShift, ssCtrl});
    MouseRelease(*Box, 3, 4, mbRight, {ssShift, ssCtrl});
    EXPECT_EQ(Log, (TLog{"Box DownR[Shift,Ctrl,Right] 3,4", "Box UpR[Shift,Ctrl] 3,4"}));
}

TEST_F(MouseTest, TheImplicitCaptureEndsBeforeTheClick) {
    Box->LogCapture = true;
    MouseClick(*Box, 20, 20);
    // As the class library's button-up: capture released (Win32 tells the window), Click,
    // then OnMouseUp.
    EXPECT_EQ(Log, (TLog{"Box Down[Left] 20,20", "Box CaptureChanged", "Box Click", "Box Up[] 20,20"}));
}

TEST_F(MouseTest, AReleaseOutsideTheControlGoesToItButDoesNotClick) {
    MousePress(*Box, 20, 20);
    // The implicit capture of the press: the move and release far outside still reach it.
    MouseMove(*Form, 380, 250, {});
    MouseRelease(*Form, 380, 250);
    ASSERT_EQ(Log.size(), 2u);
    EXPECT_EQ(Log[0], "Box Down[Left] 20,20");
    EXPECT_EQ(Log[1], "Box Up[] 370,240") << "client coordinates of the captured control";
    EXPECT_FALSE(Box->MouseCapture());
}

TEST_F(MouseTest, WindowlessChildrenGetTheirOwnMouseEvents) {
    auto* Mark = new TLogGraphic(Form.get(), Log);
    Mark->SetName("Mark");
    Mark->SetBounds(50, 40, 30, 30);
    Mark->SetParent(Box);
    LogEvents(*Mark, Log, "Mark");
    MouseMove(*Box, 5, 5);
    MouseMove(*Box, 55, 45);
    MouseClick(*Box, 55, 45);
    MouseMove(*Box, 150, 100);
    MouseClick(*Box, 150, 100);
    EXPECT_EQ(Log, (TLog{"Mark Enter", "Mark Down[Left] 5,5", "Mark Click", "Mark Up[] 5,5", "Mark Leave",
                         "Box Down[Left] 150,100", "Box Click", "Box Up[] 150,100"}));
}

TEST_F(MouseTest, ExplicitCaptureTakesEveryMoveUntilReleased) {
    Box->LogCapture = true;
    std::vector<std::pair<int, int>> Moves;
    Box->OnMouseMove = [&](TObject*, TShiftState, int X, int Y) { Moves.emplace_back(X, Y); };
    Box->SetMouseCapture(true);
    EXPECT_TRUE(Box->MouseCapture());
    MouseMove(*Form, 300, 200);
    EXPECT_EQ(Moves, (std::vector<std::pair<int, int>>{{290, 190}}));
    Box->SetMouseCapture(false);
    EXPECT_EQ(Log, TLog{"Box CaptureChanged"}) << "Win32 tells the window that lets it go, too";
    MouseMove(*Form, 310, 210);
    EXPECT_EQ(Moves.size(), 1u);
}

TEST_F(MouseTest, TheCaptureIsLostWhenTheFocusMoves) {
    Box->LogCapture = true;
    Box->SetTabStop(true);
    Box->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Box->Focused(); }));
    MousePress(*Box, 20, 20);
    ASSERT_TRUE(Box->MouseCapture());
    Log.clear();
    Edit->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    EXPECT_FALSE(Box->MouseCapture());
    // The held press ends as the class library ends it: a release outside the control.
    EXPECT_EQ(Log, (TLog{"Box CancelMode", "Box CaptureChanged", "Box Up[] -1,-1"}));
    // The press it was tracking is forgotten: the release that follows clicks nothing.
    Log.clear();
    MouseRelease(*Box, 20, 20);
    EXPECT_EQ(Log, TLog{"Box Up[] 20,20"});
    EXPECT_FALSE(Box->MouseCapture());
}

TEST_F(MouseTest, TheWheelReachesTheControlUnderTheMouse) {
    int Seen = 0;
    Box->OnMouseWheel = [&](TObject*, TShiftState, int Delta, TPoint, bool& Handled) {
        Seen = Delta;
        Handled = true;
    };
    MouseWheel(*Box, 10, 10, -120);
    EXPECT_EQ(Seen, -120);
}

} // namespace
