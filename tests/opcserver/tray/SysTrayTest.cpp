// The tray icon component over the GUI layer's notification area: numbers, what the shell is
// asked (add, modify, delete) for each change, the tip's limit, Loaded, the order of
// destruction, and the icon's mouse messages turned into events. The offscreen platform has
// no notification area, so nothing is drawn on a desktop; the back end keeps its icons all
// the same and the tests click them through the back end's own signal path.
#include "opcserver/tray/SysTray.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gui/TrayIcon.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;
using TrayTesting::TTrayRequest;

TIcon MakeIcon(int Size) {
    TBitmap Picture(Size, Size);
    TIcon Result;
    const std::vector<std::uint8_t> Bytes = Picture.SaveToBytes();
    Result.LoadFromBytes(Bytes);
    return Result;
}

class SysTrayTest : public testing::Test {
protected:
    void SetUp() override {
        TrayTesting::ClearRequests();
        Icon1 = MakeIcon(16);
        Icon2 = MakeIcon(32);
    }

    static std::vector<std::uint32_t> Messages() {
        std::vector<std::uint32_t> Result;
        for (const TTrayRequest& R : TrayTesting::Requests())
            Result.push_back(R.Message);
        return Result;
    }

    static const TTrayRequest& Last() { return TrayTesting::Requests().back(); }

    static std::vector<TrayTesting::TShownIcon> Shown() { return TrayTesting::ShownIcons(); }

    TIcon Icon1;
    TIcon Icon2;
};

TEST_F(SysTrayTest, NotificationAreaIsMissingOnTheOffscreenPlatform) {
    // What tells a program to show its form minimised instead of hiding it.
    EXPECT_FALSE(NotificationAreaAvailable());
}

TEST_F(SysTrayTest, CreationFillsTheRecordAndShowsNothing) {
    TSystemTrayIcon Tray(nullptr);
    EXPECT_TRUE(Tray.Enabled());
    EXPECT_TRUE(Tray.Icon().Empty());
    EXPECT_TRUE(Tray.DisabledIcon().Empty());
    EXPECT_EQ(Tray.Hint(), "");
    EXPECT_TRUE(IsWindow(Tray.WindowHandle()));
    EXPECT_EQ(Tray.ID(), 1u);
    EXPECT_TRUE(TrayTesting::Requests().empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SysTrayTest, TwoComponentsGetNumbersOneAndTwoAndBothShow) {
    TSystemTrayIcon First(nullptr);
    TSystemTrayIcon Second(nullptr);
    EXPECT_EQ(First.ID(), 1u);
    EXPECT_EQ(Second.ID(), 2u);
    First.SetIcon(Icon1);
    Second.SetIcon(Icon2);
    const auto Icons = Shown();
    ASSERT_EQ(Icons.size(), 2u);
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_ADD}));
    EXPECT_TRUE(TrayTesting::Requests()[0].Done);
    EXPECT_TRUE(TrayTesting::Requests()[1].Done);
}

TEST_F(SysTrayTest, IconChangesAreAddModifyAndDelete) {
    TSystemTrayIcon Tray(nullptr);
    Tray.SetIcon(Icon1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Icon, Icon1.Handle());
    // A new icon while enabled replaces the shown one in place.
    Tray.SetIcon(Icon2);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].Icon, Icon2.Handle());
    EXPECT_EQ(Last().Message, NIM_MODIFY);
    // The icon was copied: the caller's icon may go.
    Icon2.Clear();
    EXPECT_FALSE(Tray.Icon().Empty());
    // An empty icon takes it off the notification area.
    Tray.SetIcon(TIcon());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_MODIFY, NIM_DELETE}));
    EXPECT_TRUE(Last().Done);
}

TEST_F(SysTrayTest, EnabledChoosesBetweenTheTwoIcons) {
    TSystemTrayIcon Tray(nullptr);
    Tray.SetIcon(Icon1);
    Tray.SetDisabledIcon(Icon2); // enabled: the shown icon stays the enabled one
    EXPECT_EQ(Shown().at(0).Icon, Icon1.Handle());
    Tray.SetEnabled(false);
    EXPECT_FALSE(Tray.Enabled());
    EXPECT_EQ(Shown().at(0).Icon, Icon2.Handle());
    Tray.SetDisabledIcon(TIcon());
    EXPECT_TRUE(Shown().empty());
    Tray.SetEnabled(true);
    EXPECT_EQ(Shown().at(0).Icon, Icon1.Handle());
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_MODIFY, NIM_MODIFY,
                                                      NIM_DELETE, NIM_ADD}));
}

TEST_F(SysTrayTest, HintOfFewerThanSixtyFourCharactersIsTaken) {
    TSystemTrayIcon Tray(nullptr);
    const AnsiString Tip63(63, 'a');
    Tray.SetHint(Tip63);
    EXPECT_EQ(Tray.Hint(), Tip63);
    EXPECT_TRUE(TrayTesting::Requests().empty()); // nothing shown: the shell is not asked
    Tray.SetIcon(Icon1);
    EXPECT_EQ(Shown().at(0).Tip, Tip63);
    Tray.SetHint(AnsiString(64, 'b'));
    EXPECT_EQ(Tray.Hint(), Tip63);
    EXPECT_EQ(Shown().at(0).Tip, Tip63);
    Tray.SetHint("Servidor OPC \xC1gil"); // Windows-1252 letters reach the tip as they are
    EXPECT_EQ(Shown().at(0).Tip, "Servidor OPC \xC1gil");
    EXPECT_EQ(Last().Message, NIM_MODIFY);
}

TEST_F(SysTrayTest, LoadedShowsThroughTheStoredEnabled) {
    {
        TSystemTrayIcon Tray(nullptr);
        Tray.SetEnabled(false); // as a form stores it: disabled, no disabled icon
        Tray.SetIcon(Icon1);
        Tray.Loaded();
        EXPECT_TRUE(Shown().empty());
        Tray.SetEnabled(true); // the owner's FormCreate
        EXPECT_EQ(Shown().size(), 1u);
    }
    TrayTesting::ClearRequests();
    TSystemTrayIcon Tray(nullptr);
    Tray.SetIcon(Icon1);
    Tray.Loaded();
    EXPECT_EQ(Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_MODIFY}));
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(SysTrayTest, DestructionReleasesTheWindowThenRemovesTheIcon) {
    HWND Window = nullptr;
    {
        TComponent Owner(nullptr);
        auto* Tray = new TSystemTrayIcon(&Owner);
        Tray->SetIcon(Icon1);
        Window = Tray->WindowHandle();
        EXPECT_EQ(Tray->ID(), 1u);
    }
    EXPECT_FALSE(IsWindow(Window));
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(Messages(), (std::vector<std::uint32_t>{NIM_ADD, NIM_DELETE}));
    EXPECT_FALSE(Last().WindowAlive);
    EXPECT_TRUE(Last().Done);
    // The count dropped: the next icon is number 1 again.
    TSystemTrayIcon Next(nullptr);
    EXPECT_EQ(Next.ID(), 1u);
}

// Events as text, in the order they came.
struct EventLog {
    std::vector<std::string> Lines;
    void Bind(TSystemTrayIcon& Tray) {
        auto Name = [](TMouseButton B) { return B == mbLeft ? std::string("left") : std::string("right"); };
        Tray.OnMouseDown = [this, Name](TObject*, TMouseButton B) { Lines.push_back("down " + Name(B)); };
        Tray.OnMouseUp = [this, Name](TObject*, TMouseButton B) { Lines.push_back("up " + Name(B)); };
        Tray.OnDblClick = [this, Name](TObject*, TMouseButton B) { Lines.push_back("dbl " + Name(B)); };
        Tray.OnMouseMove = [this](TObject*, int X, int Y) {
            const TPoint Now = GetCursorPos();
            Lines.push_back(X == Now.X && Y == Now.Y ? "move" : "move elsewhere");
        };
    }
};

TEST_F(SysTrayTest, EachMouseMessageOfTheIconRaisesItsEvent) {
    struct Row {
        std::uint32_t Mouse;
        const char* Event;
    };
    const Row Rows[] = {
        {WM_MOUSEMOVE, "move"},          {WM_LBUTTONDOWN, "down left"},
        {WM_LBUTTONUP, "up left"},       {WM_LBUTTONDBLCLK, "dbl left"},
        {WM_RBUTTONDOWN, "down right"},  {WM_RBUTTONUP, "up right"},
        {WM_RBUTTONDBLCLK, "dbl right"}, {WM_MBUTTONDOWN, nullptr},
        {WM_MBUTTONUP, nullptr},         {WM_KEYDOWN, nullptr},
    };
    TSystemTrayIcon Tray(nullptr);
    EventLog Log;
    Log.Bind(Tray);
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Mouse);
        Log.Lines.clear();
        SendMessage(Tray.WindowHandle(), TSystemTrayIcon::CallbackMessage, Tray.ID(), R.Mouse);
        if (R.Event)
            EXPECT_EQ(Log.Lines, std::vector<std::string>{R.Event});
        else
            EXPECT_TRUE(Log.Lines.empty());
    }
}

TEST_F(SysTrayTest, MessagesForAnotherNumberOrUnassignedEventsAreSkipped) {
    TSystemTrayIcon Tray(nullptr);
    EventLog Log;
    Log.Bind(Tray);
    SendMessage(Tray.WindowHandle(), TSystemTrayIcon::CallbackMessage, Tray.ID() + 1, WM_LBUTTONDOWN);
    EXPECT_TRUE(Log.Lines.empty());
    TSystemTrayIcon Bare(nullptr);
    for (std::uint32_t Mouse = WM_MOUSEMOVE; Mouse <= WM_RBUTTONDBLCLK; ++Mouse)
        SendMessage(Bare.WindowHandle(), TSystemTrayIcon::CallbackMessage, Bare.ID(), Mouse);
    EXPECT_TRUE(Log.Lines.empty());
}

TEST_F(SysTrayTest, DesktopClicksArriveAsTheWindowsMessagesOfTheClick) {
    struct Row {
        TrayTesting::TTrayAction Action;
        std::vector<std::string> Events;
    };
    const Row Rows[] = {
        {TrayTesting::taClick, {"move", "down left", "up left"}},
        {TrayTesting::taDoubleClick, {"move", "dbl left", "up left"}},
        {TrayTesting::taContext, {"move", "down right", "up right"}},
        {TrayTesting::taMiddleClick, {"move"}}, // the middle button has no event
    };
    TSystemTrayIcon First(nullptr);
    TSystemTrayIcon Tray(nullptr);
    First.SetIcon(Icon2);
    Tray.SetIcon(Icon1);
    EventLog Log, Other;
    Log.Bind(Tray);
    Other.Bind(First);
    for (const Row& R : Rows) {
        SCOPED_TRACE(static_cast<int>(R.Action));
        Log.Lines.clear();
        ASSERT_TRUE(TrayTesting::Act(Tray.WindowHandle(), Tray.ID(), R.Action));
        // Posted, as the shell posts them: nothing before the loop runs.
        EXPECT_TRUE(Log.Lines.empty());
        EXPECT_TRUE(PumpUntil([&] { return Log.Lines.size() >= R.Events.size(); }));
        PumpEvents();
        EXPECT_EQ(Log.Lines, R.Events);
    }
    EXPECT_TRUE(Other.Lines.empty());
}

TEST_F(SysTrayTest, NoClicksOnAnIconNotShownOrAfterTheComponentIsGone) {
    auto Tray = std::make_unique<TSystemTrayIcon>(nullptr);
    EXPECT_FALSE(TrayTesting::Act(Tray->WindowHandle(), Tray->ID(), TrayTesting::taClick));
    Tray->SetIcon(Icon1);
    EventLog Log;
    Log.Bind(*Tray);
    const HWND Window = Tray->WindowHandle();
    ASSERT_TRUE(TrayTesting::Act(Window, Tray->ID(), TrayTesting::taClick));
    Tray.reset(); // freed with its clicks still queued
    PumpEvents();
    EXPECT_TRUE(Log.Lines.empty());
    EXPECT_FALSE(TrayTesting::Act(Window, 1, TrayTesting::taClick));
}

} // namespace
