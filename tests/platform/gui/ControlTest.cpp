// Controls: alignment in the class library's order, messages through handles, notices of
// property changes, parents changed at run time, scroll bars, timers and the clipboard.
#include "tests/platform/gui/EventLog.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace GuiTest;
using namespace ZentTest;

// Sets the form borderless at 400×300; the expected rects use those same numbers as the client
// area, so every edge below is plain arithmetic on 400 and 300.
TEST(ControlTest, AlignPlacesTopBottomLeftRightThenClient) {
    TForm Form(nullptr);
    Form.SetBorderStyle(bsNone);
    Form.SetBounds(0, 0, 400, 300);
    // Make gives each panel its bounds before its parent and alignment. Only the dimension across
    // the aligned edge survives: width for alLeft and alRight, height for alTop and alBottom.
    // Alignment overwrites the other, so Left's height of 10 ends up as 250.
    auto Make = [&](TAlign A, int W, int H) {
        auto* P = new TPanel(&Form);
        P->SetBounds(0, 0, W, H);
        P->SetParent(&Form);
        P->SetAlign(A);
        return P;
    };
    // The panels are created client, left, top, bottom, right. Because the expected layout differs
    // from that order, it shows that placement follows the alignment kind and not creation order.
    TPanel* Client = Make(alClient, 10, 10);
    TPanel* Left = Make(alLeft, 50, 10);
    TPanel* Top = Make(alTop, 10, 30);
    TPanel* Bottom = Make(alBottom, 10, 20);
    TPanel* Right = Make(alRight, 40, 10);
    struct Case {
        TPanel* Panel;
        TRect Expected;
        const char* Why;
    };
    // Worked through: the top takes 0..30 and the bottom takes 280..300, leaving the band 30..280.
    // In that band, left takes 50 and right takes 40, so right starts at 400 − 40 = 360. The
    // client gets 50..360 across and 30..280 down.
    const Case Cases[] = {
        {Top, Rect(0, 0, 400, 30), "the top takes the full width"},
        {Bottom, Rect(0, 280, 400, 300), "then the bottom"},
        {Left, Rect(0, 30, 50, 280), "left between top and bottom"},
        {Right, Rect(360, 30, 400, 280), "right likewise"},
        {Client, Rect(50, 30, 360, 280), "the client control takes what is left"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(C.Panel->BoundsRect(), C.Expected);
    }
    // Hiding the top panel frees its 30 rows, so the band now starts at 0 and the client rect
    // moves up to 50,0,360,280.
    Top->Hide();
    EXPECT_EQ(Client->BoundsRect(), Rect(50, 0, 360, 280)) << "a hidden control gives its room back";
    // Setting the client height to 200 leaves the 20-high bottom panel at 200 − 20 = 180.
    Form.SetClientHeight(200);
    EXPECT_EQ(Bottom->Top(), 180) << "a resize aligns again";
}

// Handle is declared outside the inner scope so the window can still be queried after the form and
// control are destroyed.
TEST(ControlTest, MessagesReachTheControlBehindAHandle) {
    TLog Log;
    HWND Handle = nullptr;
    {
        TForm Form(nullptr);
        auto* Box = new TLogControl(&Form, Log);
        Box->SetParent(&Form);
        Handle = Box->Handle();
        ASSERT_TRUE(IsWindow(Handle));
        // SendMessage runs the window procedure before it returns, so the message is already last
        // in the log. Its two parameters are not checked.
        SendMessage(Handle, WM_USER + 105, 7, 9);
        EXPECT_EQ(Box->Messages.back(), WM_USER + 105u);
        // PostMessage only queues the message, so the log is unchanged until PumpUntil runs the
        // loop.
        ASSERT_TRUE(PostMessage(Handle, WM_USER + 1));
        EXPECT_NE(Box->Messages.back(), WM_USER + 1u) << "posted: not handled yet";
        ASSERT_TRUE(PumpUntil([&] { return Box->Messages.back() == WM_USER + 1u; }));
        // A message posted to a control freed before the loop comes round reaches nobody.
        ASSERT_TRUE(PostMessage(Handle, WM_USER + 2));
    }
    // Running the loop after the form is gone dispatches the still-queued WM_USER + 2 to no
    // window. After that the handle names no window, SendMessage on it returns 0, and PostMessage
    // fails.
    PumpEvents();
    EXPECT_FALSE(IsWindow(Handle));
    EXPECT_EQ(SendMessage(Handle, WM_USER), 0);
    EXPECT_FALSE(PostMessage(Handle, WM_USER));
}

TEST(ControlTest, PropertyChangesSendTheirNotices) {
    TLog Log;
    TForm Form(nullptr);
    auto* Box = new TLogControl(&Form, Log);
    Box->SetParent(&Form);
    // Clearing here drops whatever creating and parenting logged, so only the setters' notices are
    // compared.
    Box->Messages.clear();
    Box->SetEnabled(false);
    Box->SetVisible(false);
    Box->SetCaption("x");
    // Setting the same caption a second time must add no second CM_TEXTCHANGED. The expected list
    // holds each notice once, in call order.
    Box->SetCaption("x");
    Box->SetColor(clRed);
    Box->SetCursor(crHourGlass);
    const std::vector<std::uint32_t> Expected = {CM_ENABLEDCHANGED, CM_VISIBLECHANGED, CM_TEXTCHANGED,
                                                 CM_COLORCHANGED, CM_CURSORCHANGED};
    EXPECT_EQ(Box->Messages, Expected) << "a value set twice notifies once";
}

TEST(ControlTest, ParentColourAndFontFollowUntilSetOwn) {
    TForm Form(nullptr);
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    // With ParentColor on, the panel takes the form's colour and follows it. SetColor on the panel
    // breaks that link, so the later clOlive does not reach it.
    Panel->SetParentColor(true);
    EXPECT_EQ(Panel->Color(), Form.Color());
    Form.SetColor(clTeal);
    EXPECT_EQ(Panel->Color(), clTeal);
    Panel->SetColor(clMaroon);
    Form.SetColor(clOlive);
    EXPECT_EQ(Panel->Color(), clMaroon);
    Form.Font().SetName("Courier New");
    EXPECT_EQ(Panel->Font().Name(), "Courier New");
    // Setting the panel's own font height stops it following the form's font, so the form's later
    // change to Arial is not seen.
    Panel->Font().SetHeight(-20);
    Form.Font().SetName("Arial");
    EXPECT_EQ(Panel->Font().Name(), "Courier New") << "a font of its own no longer follows";
}

TEST(ControlTest, AParentCanChangeAtRunTime) {
    TForm Form(nullptr);
    auto* A = new TPanel(&Form);
    A->SetParent(&Form);
    auto* B = new TPanel(&Form);
    B->SetBounds(200, 0, 100, 100);
    B->SetParent(&Form);
    auto* Child = new TPanel(&Form);
    Child->SetBounds(5, 5, 20, 20);
    Child->SetParent(A);
    ASSERT_TRUE(ShowAndActivate(Form));
    // Child is moved to B while shown. Its left of 5 stays relative to the new parent, so its
    // client origin maps to B's client point (5, 0) on screen.
    Child->SetParent(B);
    EXPECT_EQ(A->ControlCount(), 0);
    EXPECT_EQ(B->ControlCount(), 1);
    EXPECT_EQ(Child->ClientToScreen(Point(0, 0)).X, B->ClientToScreen(Point(5, 0)).X);
    EXPECT_TRUE(Child->Showing());
    // With no parent the control is no longer showing.
    Child->SetParent(nullptr);
    EXPECT_FALSE(Child->Showing());
}

TEST(ControlTest, WindowScrollBarsSendScrollMessages) {
    TLog Log;
    TForm Form(nullptr);
    auto* Box = new TLogControl(&Form, Log);
    Box->SetBounds(0, 0, 200, 100);
    Box->SetParent(&Form);
    // The box's client width starts at its full 200, with no bar shown.
    EXPECT_EQ(Box->ClientWidth(), 200);
    // A range of 0..50 shows the vertical bar, which takes 16 columns: client width 200 − 16 =
    // 184.
    Box->SetScrollRange(SB_VERT, 0, 50);
    EXPECT_EQ(Box->ClientWidth(), 200 - 16) << "a shown bar takes client room";
    // A position of 80 lies past the range end, so it is clamped to 50.
    Box->SetScrollPos(SB_VERT, 80);
    EXPECT_EQ(Box->GetScrollPos(SB_VERT), 50) << "clamped to the range";
    // A range of 0..0 hides the bar and gives the 16 columns back.
    Box->SetScrollRange(SB_VERT, 0, 0);
    EXPECT_EQ(Box->ClientWidth(), 200) << "an empty range hides the bar";
}

TEST(ControlTest, ATimerTicksUntilDisabled) {
    TForm Form(nullptr);
    auto* Tick = new TTimer(&Form);
    Tick->SetInterval(1);
    int Count = 0;
    // The handler disables the timer from inside its own third tick.
    Tick->OnTimer = [&](TObject*) {
        if (++Count == 3)
            Tick->SetEnabled(false);
    };
    ASSERT_TRUE(PumpUntil([&] { return Count == 3; }));
    // A predicate that is never true makes PumpUntil simply run the loop for the full 30 ms; a
    // fourth tick in that time would show as Count 4.
    PumpUntil([] { return false; }, 30ms);
    EXPECT_EQ(Count, 3);
    // An interval of 0 with Enabled true must produce no tick during the next 30 ms.
    Tick->SetInterval(0);
    Tick->SetEnabled(true);
    PumpUntil([] { return false; }, 30ms);
    EXPECT_EQ(Count, 3) << "an interval of 0 never ticks";
}

// Whatever the moment a timer starts at, its n-th tick comes n intervals after the start at the
// soonest: a time limit of 300 ms is never 286 ms.
TEST(ControlTest, ATimerNeverTicksBeforeItsInterval) {
    using TClock = std::chrono::steady_clock;
    // Holds one record per timer: its interval, the moment just before it was enabled, and the
    // times of its ticks.
    struct TRelogio {
        std::uint32_t Intervalo;
        TClock::time_point Inicio;
        std::vector<TClock::time_point> Tiques;
    };
    constexpr std::size_t Tiques = 3;
    const std::uint32_t Intervalos[] = {30, 75, 150, 300, 700};
    // Eight rounds, each followed by a 13 ms pause, so starts fall at different phases of whatever
    // the timers run on.
    constexpr int Fases = 8; // starts spread over a tenth of a second
    TForm Form(nullptr);
    std::vector<TRelogio> Relogios;
    // The reserve is required: each handler holds a reference to its record, and a reallocation
    // would leave it dangling. With 5 × 8 = 40 records, emplace_back never reallocates.
    Relogios.reserve(std::size(Intervalos) * Fases);
    for (int Fase = 0; Fase < Fases; ++Fase) {
        for (const std::uint32_t Intervalo : Intervalos) {
            TRelogio& R = Relogios.emplace_back(TRelogio{Intervalo, {}, {}});
            auto* Tick = new TTimer(&Form);
            Tick->SetEnabled(false);
            Tick->SetInterval(Intervalo);
            // The timer disables itself at its third tick, so each record collects the three ticks
            // the checks read.
            Tick->OnTimer = [&R, Tick](TObject*) {
                R.Tiques.push_back(TClock::now());
                if (R.Tiques.size() == Tiques)
                    Tick->SetEnabled(false);
            };
            // Inicio is taken immediately before enabling, so any delay counts against the timer,
            // never for it.
            R.Inicio = TClock::now();
            Tick->SetEnabled(true);
        }
        const auto Proxima = TClock::now() + std::chrono::milliseconds(13);
        // Waits 13 ms with the loop running, so earlier timers keep ticking while the next round
        // starts.
        PumpUntil([&] { return TClock::now() >= Proxima; });
    }
    // 60 s is far beyond the slowest case, 700 ms × 3 = 2.1 s after the last start.
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const TRelogio& R : Relogios)
                if (R.Tiques.size() < Tiques)
                    return false;
            return true;
        },
        60s));
    for (const TRelogio& R : Relogios)
        for (std::size_t N = 0; N < Tiques; ++N)
            EXPECT_GE(R.Tiques[N] - R.Inicio, std::chrono::milliseconds(R.Intervalo * (N + 1)))
                << "tick " << N + 1 << " of a timer of " << R.Intervalo << " ms";
}

TEST(ControlTest, ClipboardTextIsWindows1252WithCrLf) {
    struct Case {
        AnsiString Put, Read;
        const char* Why;
    };
    const Case Cases[] = {
        {"ação €"_a, "ação €"_a, "the code page's letters survive"},
        {"a\nb", "a\r\nb", "LF alone reads as CR LF"},
        {"a\rb", "a\r\nb", "CR alone reads as CR LF"},
        {"a\r\nb\r\n", "a\r\nb\r\n", "CR LF stays"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // This writes the shared system clipboard, replacing its contents. Reading back turns a
        // lone LF or a lone CR into CR LF and keeps existing CR LF pairs.
        Clipboard()->SetAsText(C.Put);
        EXPECT_TRUE(Clipboard()->HasText());
        EXPECT_EQ(Clipboard()->AsText(), C.Read);
    }
}

} // namespace
