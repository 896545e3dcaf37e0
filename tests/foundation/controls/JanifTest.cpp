// The drop-down list window on real windows: its metrics, the lines it asks its user to
// draw, the keys, the mouse with tracking past its edges, the scroll bar, its place under
// the control that drops it, and the rules by which it closes.
#include "foundation/controls/Janif.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Edit.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

// Main form holding an edit at (20,30), 146 by 21, and a TJanif the form owns. The draw handler
// records each request and fills the line rectangle with the highlight or window colour, so grabs
// can tell drawn lines from the background.
class JanifTest : public testing::Test {
protected:
    void SetUp() override {
        Main = std::make_unique<TForm>(nullptr);
        Main->SetBounds(40, 40, 400, 300);
        Field = new TEdit(Main.get());
        Field->SetParent(Main.get());
        Field->SetBounds(20, 30, 146, 21);
        List = new TJanif(Main.get());
        // Drawn keeps number, rectangle and selected flag in call order. Tests clear it before the
        // paint they inspect.
        List->OnDesenhaLinha = [this](TObject* Sender, std::int32_t Line, const TRect& R, bool Selected) {
            Drawn.push_back({Line, R, Selected});
            TCanvas& C = static_cast<TJanif*>(Sender)->Canvas();
            C.Brush().SetColor(Selected ? clHighlight : clWindow);
            C.FillRect(R);
        };
        // A choice is logged with Valor as it stands when OnClica runs; a close without a choice
        // is logged as "desaparece".
        List->OnClica = [this](TObject*) { Events.push_back("clica " + std::to_string(List->Valor())); };
        List->OnClicaDesaparece = [this](TObject*) { Events.push_back("desaparece"); };
        ASSERT_TRUE(ShowAndActivate(*Main));
    }

    // Drops the list under the field, Height pixels high, with Lines lines, and gives it the
    // keyboard, as the list controls do.
    void Drop(int Lines, int Height = 132) {
        // A list that closed gave the keyboard back to the form of its control (the list
        // controls set the focus to themselves again).
        if (!List->Visible()) {
            ASSERT_TRUE(ShowAndActivate(*Main));
        }
        // The list goes flush under the field: its left at the field's client origin, its top at
        // the field's bottom, all in screen terms.
        const TPoint Under = Field->ClientOrigin();
        List->SetBounds(Under.X, Under.Y + Field->Height(), 146, Height);
        List->SetLinhas(Lines);
        ASSERT_TRUE(ShowAndActivate(*List));
        // Clearing after the show drops the paints of the drop itself, so later counts reflect
        // only the test's own actions.
        Drawn.clear();
    }

    // One recorded draw request: the line, its rectangle and whether it was highlighted.
    struct Line {
        std::int32_t Number;
        TRect R;
        bool Selected;
    };
    std::unique_ptr<TForm> Main;
    TEdit* Field = nullptr;
    TJanif* List = nullptr;
    std::vector<Line> Drawn;
    std::vector<std::string> Events;
};

TEST_F(JanifTest, StartsAsTheOriginalDid) {
    EXPECT_FALSE(List->Visible());
    EXPECT_EQ(List->Width(), 100);
    EXPECT_EQ(List->Height(), 100);
    EXPECT_EQ(List->Caption(), "Janif");
    EXPECT_EQ(List->BorderStyle(), bsNone);
    EXPECT_EQ(List->Linhas(), 0);
    EXPECT_EQ(List->Valor(), -1);
    EXPECT_EQ(List->LineHeight(), 15) << "2 - the font height of -13";
    // DLGC_WANTARROWS asks the dialog manager to pass arrow keys to the list instead of moving
    // focus between controls.
    EXPECT_EQ(List->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
}

TEST_F(JanifTest, DropsUnderItsControl) {
    Drop(5);
    const TPoint Field0 = Field->ClientOrigin();
    EXPECT_EQ(List->ClientOrigin().X, Field0.X);
    EXPECT_EQ(List->ClientOrigin().Y, Field0.Y + Field->Height());
    // 132 / 15 = 8 full lines a page; the partly shown ninth line is not counted.
    EXPECT_EQ(List->LinesPerPage(), 132 / 15);
    EXPECT_TRUE(List->Active());
}

TEST_F(JanifTest, AsksForEachVisibleLineAndFramesTheRest) {
    Drop(3);
    // SetValor repaints, so Drawn holds exactly the three lines of that paint.
    List->SetValor(1);
    ASSERT_EQ(Drawn.size(), 3u);
    const int W = List->ClientWidth();
    for (int I = 0; I < 3; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Drawn[std::size_t(I)].Number, I);
        EXPECT_EQ(Drawn[std::size_t(I)].R, Rect(1, 1 + 15 * I, W - 1, 16 + 15 * I)) << "from y 1, a line height each";
        EXPECT_EQ(Drawn[std::size_t(I)].Selected, I == 1);
    }
    const TPicture Shot = Grab(*List);
    EXPECT_EQ(Shot.Pixel(10, 20), ColorToRGB(clHighlight)) << "line 1 drawn by its user, highlighted";
    EXPECT_EQ(Shot.Pixel(10, 60), ColorToRGB(clWindow)) << "below the last line";
    EXPECT_EQ(Shot.Pixel(0, 60), ColorToRGB(clWindowFrame));
    EXPECT_EQ(Shot.Pixel(W - 1, 60), ColorToRGB(clWindowFrame));
    EXPECT_EQ(Shot.Pixel(10, 131), ColorToRGB(clWindowFrame));
}

TEST_F(JanifTest, WithoutLinesOnlyTheBackgroundAndTheFrame) {
    Drop(0);
    const TPicture Shot = Grab(*List);
    EXPECT_TRUE(Drawn.empty());
    EXPECT_EQ(Shot.Pixel(10, 10), ColorToRGB(clWindow));
    EXPECT_EQ(Shot.Pixel(0, 0), ColorToRGB(clWindowFrame));
}

// With 20 lines, only lines whose top is above 132 are asked for: 1, 16, ... 121 makes nine. The
// ninth is clipped to 132 instead of ending at 136.
TEST_F(JanifTest, TheLastVisibleLineIsCutAtTheBottom) {
    Drop(20);
    List->Repaint();
    ASSERT_EQ(Drawn.size(), 9u) << "lines start at 1, 16, ... 121, all above 132";
    EXPECT_EQ(Drawn.back().R.Top, 121);
    EXPECT_EQ(Drawn.back().R.Bottom, 132);
}

TEST_F(JanifTest, TheLineAtAPoint) {
    Drop(3);
    struct Case { int Y; std::int32_t Line; };
    const Case Cases[] = {{0, 0}, {1, 0}, {15, 0}, {16, 1}, {30, 1}, {31, 2}, {45, 2}, {46, -1}, {-1, -1}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Y);
        EXPECT_EQ(List->LineAt(C.Y), C.Line) << "a boundary belongs to the upper line";
    }
}

TEST_F(JanifTest, KeysMoveTheHighlightAndScrollToIt) {
    struct Case {
        const char* Why;
        int Lines, Height;
        std::int32_t Start;
        std::vector<std::uint16_t> Keys;
        std::int32_t Current, Top;
    };
    const Case Cases[] = {
        {"down from none", 30, 150, -1, {VK_DOWN, VK_DOWN, VK_DOWN}, 2, 0},
        {"page up from 5 stops at 1, up reaches 0", 30, 150, 5, {VK_PRIOR}, 1, 0},
        {"then up", 30, 150, 5, {VK_PRIOR, VK_UP}, 0, 0},
        {"page up from 0 stays", 30, 150, 0, {VK_PRIOR}, 0, 0},
        {"page down scrolls a page", 30, 150, 0, {VK_NEXT}, 10, 10},
        {"down past the page scrolls a line", 30, 150, 0,
         {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 10, 1},
        {"up above the top scrolls a line", 30, 150, 10, {VK_UP}, 9, 9},
        {"down stops at the last line", 3, 150, 1, {VK_DOWN, VK_DOWN}, 2, 0},
        {"page down in a short list stops at the last line", 5, 132, 0, {VK_NEXT}, 4, 0},
        {"page down near the end of a long list reaches the last line", 30, 150, 25, {VK_NEXT}, 29, 21},
        {"escape does nothing", 30, 150, 4, {VK_ESCAPE}, 4, 4},
    };
    // Each case drops the list afresh and sets its start value before the keys, so cases do not
    // carry over.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        Drop(C.Lines, C.Height);
        List->SetValor(C.Start);
        for (const std::uint16_t Key : C.Keys)
            KeyClick(Key);
        EXPECT_EQ(List->Current(), C.Current);
        EXPECT_EQ(List->TopLine(), C.Top);
        EXPECT_TRUE(List->Visible());
    }
    // Moving with keys never chooses or closes, so after every case no event has been logged.
    EXPECT_TRUE(Events.empty());
}

// Only VK_DOWN reaches OnKeyDown; neither 'A' nor Escape does.
TEST_F(JanifTest, OnlyTheListsKeysReachOnKeyDown) {
    Drop(10);
    std::vector<std::uint16_t> Seen;
    List->OnKeyDown = [&](TObject*, std::uint16_t& Key, TShiftState) { Seen.push_back(Key); };
    KeyClick(VK_DOWN);
    KeyClick('A');
    KeyClick(VK_ESCAPE);
    EXPECT_EQ(Seen, std::vector<std::uint16_t>{VK_DOWN});
}

// From 3, down highlights 4 and Enter hides the list and commits 4. PumpEvents lets any queued
// notification arrive before Events is checked.
TEST_F(JanifTest, EnterChoosesTheHighlightedLine) {
    Drop(10);
    List->SetValor(3);
    KeyClick(VK_DOWN);
    KeyClick(VK_RETURN);
    EXPECT_FALSE(List->Visible());
    EXPECT_EQ(List->Valor(), 4);
    PumpEvents();
    EXPECT_EQ(Events, std::vector<std::string>{"clica 4"}) << "hiding for a choice is no disappearance";
}

TEST_F(JanifTest, DropsAgainAfterAChoice) {
    Drop(10);
    KeyClick(VK_RETURN);
    EXPECT_FALSE(List->Visible());
    Drop(10);
    EXPECT_TRUE(List->Visible());
}

TEST_F(JanifTest, AClickChoosesTheLineUnderTheMouse) {
    struct Case { const char* Why; int X, Y; std::int32_t Valor; };
    const Case Cases[] = {
        {"a line", 20, 35, 2},
        {"below the last line: the last line", 20, 100, 2},
        {"released beside the list: none, still told", -5, 35, -1},
        {"released right of the list: none", 200, 35, -1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        Events.clear();
        // The events are cleared before Drop, so each case sees only its own choice.
        Drop(3);
        MousePress(*List, 20, 35);
        EXPECT_EQ(List->Current(), 2);
        MouseMove(*List, C.X, C.Y);
        MouseRelease(*List, C.X, C.Y);
        EXPECT_EQ(List->Valor(), C.Valor);
        EXPECT_FALSE(List->Visible());
        PumpEvents();
        EXPECT_EQ(Events, std::vector<std::string>{"clica " + std::to_string(C.Valor)});
    }
}

// Above the top (y -5), the drag scrolls up one line and highlights the new top. Below the bottom
// (y 140, past 132), it scrolls down one line and highlights the last visible line. Back inside at
// y 50, row (50 - 1) / 15 = 3 gives top + 3.
TEST_F(JanifTest, DraggingPastTheEdgesScrolls) {
    Drop(30);
    List->SetValor(10);
    MousePress(*List, 20, 20);
    MouseMove(*List, 20, -5);
    EXPECT_EQ(List->TopLine(), 9);
    EXPECT_EQ(List->Current(), 9) << "the top line";
    MouseMove(*List, 20, 140);
    EXPECT_EQ(List->TopLine(), 10);
    EXPECT_EQ(List->Current(), 10 + List->LinesPerPage() - 1) << "the last visible line";
    MouseMove(*List, 20, 50);
    EXPECT_EQ(List->Current(), 10 + 3);
    MouseRelease(*List, 20, 50);
    EXPECT_EQ(List->Valor(), 13);
}

TEST_F(JanifTest, DraggingBelowTheLastPageChoosesNoLinePastTheEnd) {
    Drop(12);
    List->SetValor(12); // the highest top line: one empty line shows below the last
    MousePress(*List, 20, 20);
    MouseMove(*List, 20, 140);
    EXPECT_EQ(List->Current(), 11);
    MouseRelease(*List, 20, 140);
    EXPECT_EQ(List->Valor(), 11);
}

TEST_F(JanifTest, ValorPlacesTheTopLine) {
    Drop(30, 150); // 10 lines a page: the highest top line is 21
    struct Case { std::int32_t Valor, Top; };
    // Valor 5 keeps top 5, 25 is clamped to the highest top 21, and -1 resets the top to 0.
    const Case Cases[] = {{5, 5}, {25, 21}, {-1, 0}};
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Valor);
        Drawn.clear();
        List->SetValor(C.Valor);
        EXPECT_EQ(List->TopLine(), C.Top);
        EXPECT_EQ(List->Current(), C.Valor);
        // The bar's thumb goes as far as the last full page: 30 lines of 15 less 150.
        EXPECT_EQ(List->GetScrollPos(SB_VERT), std::min(C.Top * 15, 300));
        ASSERT_FALSE(Drawn.empty());
        EXPECT_GE(Drawn.front().Number, 0) << "no line before the first is asked for";
    }
}

// Page moves go 10 lines and are clamped to 0..21. Thumb positions are pixels divided by 15,
// rounded down: 45 gives 3 and 61 gives 4.
TEST_F(JanifTest, TheScrollBarMovesTheTopLine) {
    Drop(30, 150);
    struct Case { int Code, Pos; std::int32_t Top; };
    const Case Cases[] = {
        {SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 11}, {SB_PAGEDOWN, 0, 21}, {SB_PAGEDOWN, 0, 21},
        {SB_LINEUP, 0, 20}, {SB_THUMBTRACK, 45, 3}, {SB_THUMBPOSITION, 61, 4}, {SB_PAGEUP, 0, 0}, {SB_LINEUP, 0, 0},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Code << " " << C.Pos);
        // As WM_VSCROLL does, the high word carries the thumb position and the low word carries
        // the scroll code.
        List->Perform(WM_VSCROLL, (std::uintptr_t(C.Pos) << 16) | std::uintptr_t(C.Code));
        EXPECT_EQ(List->TopLine(), C.Top);
    }
}

// Reactivating the main form takes the focus away. The list then hides without a choice, so the
// test pumps until it is gone, and Valor stays -1.
TEST_F(JanifTest, LosingTheFocusClosesWithoutAChoice) {
    Drop(5);
    ASSERT_TRUE(ShowAndActivate(*Main));
    EXPECT_TRUE(PumpUntil([&] { return !List->Visible(); }));
    EXPECT_EQ(Events, std::vector<std::string>{"desaparece"});
    EXPECT_EQ(List->Valor(), -1);
}

TEST_F(JanifTest, TheCancelModeNoticeOfAnotherControlCloses) {
    Drop(5);
    // The message's lparam names a control: CM_CANCELMODE naming the list itself is ignored, while
    // one naming the field closes it.
    List->Perform(CM_CANCELMODE, 0, reinterpret_cast<std::intptr_t>(List));
    EXPECT_TRUE(List->Visible()) << "its own notice does not";
    List->Perform(CM_CANCELMODE, 0, reinterpret_cast<std::intptr_t>(Field));
    EXPECT_FALSE(List->Visible());
    PumpEvents();
    EXPECT_EQ(Events, std::vector<std::string>{"desaparece"}) << "told once, though the focus goes too";
}

} // namespace
