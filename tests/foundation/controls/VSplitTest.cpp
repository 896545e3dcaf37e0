// TVSplit on a real form: the panes' bounds from every kind of position, the border's pixels,
// and the bar dragged with real mouse events, its line shown on the screen.
#include "foundation/controls/VSplit.h"

#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using namespace ZentTest;

class VSplitTest : public testing::Test {
protected:
    // Every test starts with a 300 x 150 splitter at (10, 10) on a form not yet shown; Altera
    // counts the splitter's reports and checks that each names this splitter as its sender.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(50, 50, 420, 260);
        Split = new TVSplit(Form.get());
        Split->SetBounds(10, 10, 300, 150);
        Split->SetParent(Form.get());
        Split->Altera = [this](TObject* Sender) {
            EXPECT_EQ(Sender, Split);
            ++Alteras;
        };
    }

    // Owned by the form but parented to the splitter, which makes it one of the children laid out;
    // the default 20 x 20 bounds are what AChildTaggedTwoKeepsItsOwnBounds finds untouched.
    TPanel* AddPane(TRect Bounds = Rect(0, 0, 20, 20)) {
        auto* Pane = new TPanel(Form.get());
        Pane->SetBoundsRect(Bounds);
        Pane->SetParent(Split);
        return Pane;
    }

    void AddPanes() {
        A = AddPane();
        B = AddPane();
    }

    // The forms of the suite all set Largura 5: a bar of 7.
    void AsTheFormsUseIt(bool Horizontal, int Posic) {
        // SetPosic comes last, so its layout already uses the bar and the orientation.
        Split->SetLargura(5);
        Split->SetHorizontal(Horizontal);
        Split->SetPosic(Posic);
    }

    std::unique_ptr<TForm> Form;
    TVSplit* Split = nullptr;
    TPanel* A = nullptr;
    TPanel* B = nullptr;
    int Alteras = 0;
};

TEST_F(VSplitTest, StartsAsTheOriginalDid) {
    // Fresh has no parent and shows the 300 x 150 size before any SetBounds.
    EXPECT_EQ(Split->Posic(), 150);
    EXPECT_FALSE(Split->Contrario());
    EXPECT_FALSE(Split->Horizontal());
    EXPECT_EQ(Split->Largura(), 5);
    EXPECT_TRUE(Split->r3d());
    EXPECT_FALSE(Split->Percentual());
    EXPECT_EQ(Split->PosicPercentual(), 50.0);
    EXPECT_FALSE(Split->Bloqueado());
    EXPECT_TRUE(Split->ParentFont());
    EXPECT_TRUE(Split->ControlStyle.Contains(csAcceptsControls));
    TVSplit Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 300);
    EXPECT_EQ(Fresh.Height(), 150);
    EXPECT_EQ(Split->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
    EXPECT_EQ(Split->Perform(WM_ERASEBKGND), 0);
}

// First and Second are the expected BoundsRect of the two panes and PosicAfter the Posic kept
// after SetPosic. Below the minimum, 3 becomes 7, so the first pane is 1 to 5 and the second
// starts at 7 + 3 = 10, the same panes as in the stacked Contrario row past the bottom.
struct LayoutCase {
    bool Horizontal, Contrario, r3d, FirstTagged;
    int Posic;
    TRect First, Second; // left, top, right, bottom
    int PosicAfter;
    const char* Why;
};

// A 300 x 150 splitter with a bar of 7 (Largura 5).
constexpr LayoutCase LayoutCases[] = {
    {false, false, true, false, 100, {1, 1, 299, 98}, {1, 103, 299, 149}, 100,
     "stacked: first height c - 3, second from c + 3 - 1 + 1"},
    {true, false, true, false, 120, {1, 1, 118, 149}, {123, 1, 299, 149}, 120,
     "side by side: first width c - 1 - 2, second from c + 3"},
    {true, true, true, false, 120, {1, 1, 178, 149}, {183, 1, 299, 149}, 120,
     "Contrario: 120 from the right edge, so c = 180"},
    {false, false, false, false, 50, {0, 0, 300, 47}, {0, 54, 300, 151}, 50,
     "no sunken border: no inset (the second pane reaches one pixel past the bottom)"},
    {true, false, true, true, 120, {1, 1, 118, 149}, {123, 1, 299, 149}, 120,
     "Tag 1 on child 0 makes child 1 the first pane"},
    {false, true, true, false, 200, {1, 1, 299, 5}, {1, 10, 299, 149}, 200,
     "stacked, Contrario past the bottom: the first pane takes the bar's thickness"},
    {true, true, true, false, 400, {1, 1, 98, 149}, {103, 1, 299, 149}, 400,
     "side by side, Contrario past the right edge: the difference, unlimited"},
    {false, false, true, false, 3, {1, 1, 299, 5}, {1, 10, 299, 149}, 7,
     "below the minimum: Posic becomes Largura + 2"},
    {false, false, true, false, 200, {1, 1, 299, 198}, {1, 203, 299, 203}, 200,
     "past the bottom edge: the second pane is left empty, not of negative height"},
};

TEST_F(VSplitTest, PlacesBothPanesFromThePosition) {
    for (const auto& Case : LayoutCases) {
        SCOPED_TRACE(Case.Why);
        // Each case builds its own splitter on the stack, so no case inherits a position; the
        // panels it owns go with it.
        TVSplit Each(nullptr);
        Each.SetBounds(0, 0, 300, 150);
        auto* P0 = new TPanel(&Each);
        auto* P1 = new TPanel(&Each);
        P0->SetParent(&Each);
        P1->SetParent(&Each);
        if (Case.FirstTagged)
            P0->Tag = 1;
        // Every other property is set before SetPosic, so the layout checked is the one SetPosic
        // makes.
        Each.Setr3d(Case.r3d);
        Each.SetContrario(Case.Contrario);
        Each.SetLargura(5);
        Each.SetHorizontal(Case.Horizontal);
        Each.SetPosic(Case.Posic);
        // With FirstTagged the tagged child 0 becomes the second pane, so the expectations swap
        // panels.
        TPanel* First = Case.FirstTagged ? P1 : P0;
        TPanel* Second = Case.FirstTagged ? P0 : P1;
        EXPECT_EQ(First->BoundsRect(), Case.First);
        EXPECT_EQ(Second->BoundsRect(), Case.Second);
        EXPECT_EQ(Each.Posic(), Case.PosicAfter);
    }
}

// SetLargura tells whether Largura 5 is set or left at its default; on a width of 300 the rows
// expect an extent of 291 without it and 292 with it.
struct PercentCase {
    int Width;
    bool Contrario, SetLargura;
    double Percent;
    int Posic;
    const char* Why;
};

constexpr PercentCase PercentCases[] = {
    {300, false, false, 50.0, 146, "(300 - 8 - 1) x 0.5 = 145.5: halves go to even"},
    {298, false, false, 50.0, 144, "(298 - 8 - 1) x 0.5 = 144.5: halves go to even"},
    {300, false, true, 25.0, 73, "a bar of 7: 292 x 0.25"},
    {300, true, true, 25.0, 219, "Contrario takes 100 - 25 percent"},
};

TEST_F(VSplitTest, APercentPositionFollowsTheExtent) {
    for (const auto& Case : PercentCases) {
        SCOPED_TRACE(Case.Why);
        TVSplit Each(nullptr);
        Each.SetBounds(0, 0, Case.Width, 150);
        Each.SetHorizontal(true);
        Each.SetContrario(Case.Contrario);
        if (Case.SetLargura)
            Each.SetLargura(5);
        Each.SetPosicPercentual(Case.Percent);
        EXPECT_EQ(Each.PosicPercentual(), 50.0) << "ignored until Percentual is on";
        Each.SetPercentual(true);
        Each.SetPosicPercentual(Case.Percent);
        EXPECT_EQ(Each.Posic(), Case.Posic);
        Each.SetPosic(10);
        EXPECT_EQ(Each.Posic(), Case.Posic) << "Posic cannot be set while Percentual";
    }
}

TEST_F(VSplitTest, WithoutTwoPanesTheChildrenStayWhereTheyAre) {
    const TRect Mine = Rect(5, 5, 45, 35);
    // A single pane is not laid out: Only keeps Mine at Posic 120, and with three panes at Posic
    // 130 none moves either.
    TPanel* Only = AddPane(Mine);
    AsTheFormsUseIt(true, 120);
    EXPECT_EQ(Only->BoundsRect(), Mine);
    TPanel* Second = AddPane(Mine);
    TPanel* Third = AddPane(Mine);
    Split->SetPosic(130);
    for (TPanel* Each : {Only, Second, Third})
        EXPECT_EQ(Each->BoundsRect(), Mine);
    Third->SetParent(nullptr);
    Third->Free();
    // The layout stayed pending: the next paint places the two that are left.
    ASSERT_TRUE(ShowAndActivate(*Form));
    Split->Invalidate();
    // Posic 130 puts the first pane from 1 to 130 - 2 = 128 and the second from 130 + 3 = 133.
    EXPECT_TRUE(PumpUntil([&] { return Only->BoundsRect() == Rect(1, 1, 128, 149); }));
    EXPECT_EQ(Second->BoundsRect(), Rect(133, 1, 299, 149));
}

TEST_F(VSplitTest, AChildTaggedTwoKeepsItsOwnBounds) {
    AddPanes();
    const TRect Mine = B->BoundsRect();
    // With Tag 2, B is left out of the layout, so A is the only pane and is not moved either.
    B->Tag = 2;
    AsTheFormsUseIt(false, 60);
    EXPECT_EQ(A->BoundsRect(), Rect(0, 0, 20, 20));
    EXPECT_EQ(B->BoundsRect(), Mine);
}

TEST_F(VSplitTest, ContrarioKeepsTheSecondPaneWhenTheSplitterShrinks) {
    AddPanes();
    // Contrario measures from the right: the bar is at 300 - 100 = 200, so A is 200 - 3 = 197 wide
    // and B runs from 203 to 299, 96 wide.
    Split->SetContrario(true);
    AsTheFormsUseIt(true, 100);
    ASSERT_EQ(A->Width(), 197);
    ASSERT_EQ(B->Width(), 96);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // At 250 the bar moves to 250 - 100 = 150; A becomes 147 and B keeps its 96 from x 153.
    Split->SetWidth(250);
    EXPECT_TRUE(PumpUntil([&] { return A->Width() == 147; })) << "laid out at the next paint";
    EXPECT_EQ(B->Width(), 96);
    EXPECT_EQ(B->Left(), 153);
}

// The 3D editor's main form: a strip 8 from the bottom, above it the view and, measured from
// the right, the list. Growing the form reaches the inner splitter through the outer one.
TEST_F(VSplitTest, NestedSplittersFollowTheirParentsSize) {
    // The outer splitter, 400 x 300, Contrario and stacked at 8, has its bar at 300 - 8 = 292;
    // Inner, its first child, gets y 1 to 290 and Strip y 295 to 299.
    Split->SetBounds(0, 0, 400, 300);
    Split->SetContrario(true);
    AsTheFormsUseIt(false, 8);
    auto* Inner = new TVSplit(Form.get());
    Inner->SetParent(Split);
    auto* Strip = new TVSplit(Form.get());
    Strip->SetParent(Split);
    auto* View = new TPanel(Form.get());
    View->SetParent(Inner);
    auto* List = new TPanel(Form.get());
    List->Tag = 1;
    List->SetParent(Inner);
    // Inner is 398 wide; Contrario at 153 puts its bar at 398 - 153 = 245, so View ends at 243 and
    // List runs from 248 to 397, 149 wide.
    Inner->SetContrario(true);
    Inner->SetLargura(5);
    Inner->SetHorizontal(true);
    Inner->SetPosic(153);
    Split->SetPosic(8);
    ASSERT_TRUE(ShowAndActivate(*Form));
    EXPECT_EQ(Inner->BoundsRect(), Rect(1, 1, 399, 290));
    EXPECT_EQ(Strip->BoundsRect(), Rect(1, 295, 399, 299));
    EXPECT_TRUE(PumpUntil([&] { return List->BoundsRect() == Rect(248, 1, 397, 288); }));
    EXPECT_EQ(View->BoundsRect(), Rect(1, 1, 243, 288));
    // The form grows first so the larger splitter fits inside it; at 500 x 360 the outer bar is at
    // 352 and the inner one at 498 - 153 = 345, which puts List at 348 to 497.
    Form->SetBounds(50, 50, 560, 420);
    Split->SetBounds(0, 0, 500, 360);
    EXPECT_TRUE(PumpUntil([&] { return List->BoundsRect() == Rect(348, 1, 497, 348); }))
        << "the list keeps its 149 pixels";
    EXPECT_EQ(View->BoundsRect(), Rect(1, 1, 343, 348));
    EXPECT_EQ(Strip->BoundsRect(), Rect(1, 355, 499, 359));
}

TEST_F(VSplitTest, DrawsASunkenBorderAroundTheBarColour) {
    Split->SetColor(clTeal);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // Grab takes the splitter alone, so pixel coordinates are its own, 0 to 299 and 0 to 149.
    const TPicture Shot = Grab(*Split);
    const TColor Shadow = ColorToDisplayRGB(clBtnShadow);
    const TColor Light = ColorToDisplayRGB(clBtnHighlight);
    // Top and left edges are shadow, right and bottom highlight, which makes the sunken look; the
    // corner (299, 149) takes the highlight.
    EXPECT_EQ(Shot.Pixel(0, 0), Shadow);
    EXPECT_EQ(Shot.Pixel(150, 0), Shadow) << "top edge";
    EXPECT_EQ(Shot.Pixel(0, 75), Shadow) << "left edge";
    EXPECT_EQ(Shot.Pixel(299, 75), Light) << "right edge";
    EXPECT_EQ(Shot.Pixel(150, 149), Light) << "bottom edge";
    EXPECT_EQ(Shot.Pixel(299, 149), Light);
    EXPECT_EQ(Shot.Pixel(150, 75), clTeal) << "erased with the splitter's colour";
    // Invalidate forces a repaint, so the next grab sees the border gone.
    Split->Setr3d(false);
    Split->Invalidate();
    EXPECT_EQ(Grab(*Split).Pixel(0, 0), clTeal) << "no border without r3d";
}

// X and Y are in the splitter's client coordinates with the bar at 120; the bar cursor shows
// within 6 pixels either side, 114 to 126, measured along x side by side and along y stacked.
struct CursorCase {
    bool Horizontal;
    int X, Y;
    TCursor Expected;
    const char* Why;
};

// Posic 120, a bar of 7, no panes over the splitter.
constexpr CursorCase CursorCases[] = {
    {true, 126, 75, crHSplit, "6 from the bar: within the bar's thickness"},
    {true, 127, 75, crDefault, "7 from the bar: outside"},
    {true, 114, 10, crHSplit, "6 before the bar"},
    {true, 40, 75, crDefault, "far from the bar"},
    {false, 40, 120, crVSplit, "stacked: y counts"},
    {false, 120, 40, crDefault, "stacked: x does not"},
};

TEST_F(VSplitTest, TheCursorShowsTheBarNearIt) {
    // The form and the splitter are made taller so that y 200 lies inside the splitter.
    Form->SetBounds(50, 50, 420, 300);
    Split->SetHeight(250);
    ASSERT_TRUE(ShowAndActivate(*Form));
    for (const auto& Case : CursorCases) {
        SCOPED_TRACE(Case.Why);
        AsTheFormsUseIt(Case.Horizontal, 120);
        // The move to (200, 200), away from the bar at 120 in both orientations, starts each row
        // from the default cursor.
        MouseMove(*Split, 200, 200);
        MouseMove(*Split, Case.X, Case.Y);
        EXPECT_EQ(Split->Cursor(), Case.Expected);
    }
}

TEST_F(VSplitTest, DraggingTheBarShowsTheLineThenMovesThePanes) {
    AddPanes();
    AsTheFormsUseIt(true, 120);
    bool StandardEvent = false;
    Split->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { StandardEvent = true; };
    Split->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { StandardEvent = true; };
    ASSERT_TRUE(ShowAndActivate(*Form));
    // DragLine is in screen coordinates, so every expected rectangle adds Origin, the splitter's
    // client origin on the screen.
    const TPoint Origin = Split->ClientToScreen(Point(0, 0));

    MouseMove(*Split, 121, 75);
    EXPECT_EQ(Split->Cursor(), crHSplit) << "over the bar";
    // The line is 5 wide and starts 4 left of the mouse: 121 - 4 = 117 at the press and 200 - 4 =
    // 196 after the move, with y 1 to 149 inside the border.
    MousePress(*Split, 121, 75);
    EXPECT_TRUE(PumpUntil([&] { return !Split->DragLine().IsEmpty(); }));
    EXPECT_EQ(Split->DragLine(), Rect(Origin.X + 117, Origin.Y + 1, Origin.X + 122, Origin.Y + 149));
    MouseMove(*Split, 200, 75);
    EXPECT_TRUE(PumpUntil([&] { return Split->DragLine().Left == Origin.X + 196; }));
    EXPECT_EQ(Split->DragLine(), Rect(Origin.X + 196, Origin.Y + 1, Origin.X + 201, Origin.Y + 149));
    EXPECT_EQ(Split->Cursor(), crHSplit);
    EXPECT_EQ(A->Width(), 117) << "the panes wait for the release";
    // The release at x 200 sets Posic 200, lays out A to 198 and B from 203, and makes one Altera
    // report.
    MouseRelease(*Split, 200, 75);
    EXPECT_TRUE(PumpUntil([&] { return Split->DragLine().IsEmpty(); })) << "the line is taken away";
    EXPECT_EQ(Split->Posic(), 200);
    EXPECT_EQ(A->BoundsRect(), Rect(1, 1, 198, 149));
    EXPECT_EQ(B->BoundsRect(), Rect(203, 1, 299, 149));
    EXPECT_EQ(Split->Cursor(), crDefault);
    EXPECT_EQ(Alteras, 1);
    EXPECT_FALSE(StandardEvent) << "the splitter's own handling replaces the standard events";
}

TEST_F(VSplitTest, ADragCutShortTakesItsLineAwayAndLeavesTheBar) {
    AddPanes();
    AsTheFormsUseIt(true, 120);
    // Start takes the focus before each press, so moving it to Edit is a real change of focus;
    // Other is a second form whose activation takes it from Form.
    auto* Start = new TEdit(Form.get());
    Start->SetBounds(10, 180, 100, 21);
    Start->SetParent(Form.get());
    auto* Edit = new TEdit(Form.get());
    Edit->SetBounds(120, 180, 100, 21);
    Edit->SetParent(Form.get());
    TForm Other(nullptr);
    Other.SetBounds(500, 50, 200, 120);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // Cancel mode comes when the focus moves or another form takes the activation, with
    // either button held.
    const struct {
        const char* What;
        TMouseButton Button;
        std::function<bool()> Cut;
    } Cases[] = {
        {"the focus moves", mbLeft, [&] {
             Edit->SetFocus();
             return PumpUntil([&] { return Edit->Focused(); });
         }},
        {"another form is activated", mbRight, [&] { return ShowAndActivate(Other); }},
    };
    // Each case shows Form, focuses Start and resets Alteras, so the two cases share no state;
    // Other is hidden at the end.
    for (const auto& Each : Cases) {
        SCOPED_TRACE(Each.What);
        ASSERT_TRUE(ShowAndActivate(*Form));
        Start->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Start->Focused(); }));
        Alteras = 0;
        MousePress(*Split, 121, 75, Each.Button);
        MouseMove(*Split, 200, 75);
        ASSERT_TRUE(PumpUntil([&] { return !Split->DragLine().IsEmpty(); }));
        // The cut comes mid-drag, with the button still held and the line on the screen.
        ASSERT_TRUE(Each.Cut());
        EXPECT_TRUE(PumpUntil([&] { return Split->DragLine().IsEmpty(); })) << "no line left on the screen";
        EXPECT_FALSE(Split->MouseCapture());
        EXPECT_EQ(Split->Posic(), 120) << "the bar stays where it was";
        EXPECT_EQ(A->Width(), 117);
        ASSERT_TRUE(ShowAndActivate(*Form));
        MouseMove(*Split, 160, 75);
        PumpEvents();
        // A later move draws nothing and the late release leaves Posic alone, so the drag state
        // itself was cleared, not only the line.
        EXPECT_TRUE(Split->DragLine().IsEmpty()) << "the drag is over: a move draws nothing";
        MouseRelease(*Split, 160, 75, Each.Button);
        EXPECT_EQ(Split->Posic(), 120) << "nor does the late release move the bar";
        Other.Hide();
    }
}

TEST_F(VSplitTest, AStackedDragClampsTheLineAndTheRelease) {
    AddPanes();
    AsTheFormsUseIt(false, 60);
    ASSERT_TRUE(ShowAndActivate(*Form));
    const TPoint Origin = Split->ClientToScreen(Point(0, 0));
    // Stacked at 60, y 62 is on the bar, so the vertical split cursor shows.
    MouseMove(*Split, 150, 62);
    EXPECT_EQ(Split->Cursor(), crVSplit);
    MousePress(*Split, 150, 62);
    // Over the second pane and on past the bottom: the mouse is the splitter's while pressed.
    MouseMove(*Split, 150, 400);
    EXPECT_TRUE(PumpUntil([&] { return Split->DragLine().Top == Origin.Y + 143 - 5; }))
        << "the line stops one bar short of the edge";
    EXPECT_EQ(Split->DragLine(), Rect(Origin.X + 1, Origin.Y + 138, Origin.X + 299, Origin.Y + 144));
    MouseRelease(*Split, 150, 400);
    EXPECT_EQ(Split->Posic(), 150) << "a release beyond the far edge gives the extent";
    // The second pane is left 0 high, not negative.
    EXPECT_EQ(B->Height(), 0);
    EXPECT_EQ(Alteras, 1);
}

TEST_F(VSplitTest, ContrarioDragsMeasureFromTheFarEdge) {
    AddPanes();
    Split->SetContrario(true);
    AsTheFormsUseIt(true, 100);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // The bar is at 300 - 100 = 200; the press at 201 grabs it and the release at 240 gives Posic
    // 300 - 240 = 60, so B runs from 243 to 299, 56 wide.
    MousePress(*Split, 201, 75);
    MouseRelease(*Split, 240, 75);
    EXPECT_EQ(Split->Posic(), 60);
    EXPECT_EQ(B->Width(), 56);
    MousePress(*Split, 241, 75);
    MouseRelease(*Split, 500, 75);
    // 0 from the far edge, then the layout's minimum: the bar stays inside the splitter.
    EXPECT_EQ(Split->Posic(), 7);
    // Posic 7 puts the bar at 300 - 7 = 293, so A runs from 1 to 291, 290 wide.
    EXPECT_EQ(A->Width(), 290);
}

TEST_F(VSplitTest, APercentDragSetsThePercentage) {
    AddPanes();
    // With Largura 5 set, the extent is 292 and 50 percent gives 146 exactly.
    Split->SetLargura(5);
    Split->SetHorizontal(true);
    Split->SetPercentual(true);
    Split->SetPosicPercentual(50.0);
    ASSERT_EQ(Split->Posic(), 146);
    ASSERT_TRUE(ShowAndActivate(*Form));
    MousePress(*Split, 147, 75);
    // The release at 73 gives 73 x 100 / 292 = 25 percent and Posic 73, so A is 73 - 3 = 70 wide.
    MouseRelease(*Split, 73, 75);
    EXPECT_DOUBLE_EQ(Split->PosicPercentual(), 73 * 100.0 / 292);
    EXPECT_EQ(Split->Posic(), 73);
    EXPECT_EQ(A->Width(), 70);
    EXPECT_EQ(Alteras, 1);
}

TEST_F(VSplitTest, APercentDragOnASplitterNoWiderThanItsBarGivesHalf) {
    AddPanes();
    Split->SetLargura(5);
    Split->SetHorizontal(true);
    Split->SetWidth(8);
    Split->SetPercentual(true);
    Split->SetPosicPercentual(20.0);
    // 8 - 7 - 1 = 0: no percentage can be taken from a release.
    Split->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 75));
    Split->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 75));
    // With no extent left the percentage falls back to 50, and Posic and A's width are both 0.
    EXPECT_EQ(Split->PosicPercentual(), 50.0);
    EXPECT_EQ(Split->Posic(), 0);
    EXPECT_EQ(A->Width(), 0) << "never a negative width";
    EXPECT_EQ(Alteras, 1);
}

TEST_F(VSplitTest, ABlockedBarNeitherMovesNorReports) {
    AddPanes();
    AsTheFormsUseIt(true, 120);
    // Bloqueado stops the whole drag: no bar cursor, no line, no move and no report.
    Split->SetBloqueado(true);
    ASSERT_TRUE(ShowAndActivate(*Form));
    MouseMove(*Split, 121, 75);
    EXPECT_EQ(Split->Cursor(), crDefault);
    MousePress(*Split, 121, 75);
    MouseMove(*Split, 200, 75);
    PumpEvents();
    EXPECT_TRUE(Split->DragLine().IsEmpty());
    MouseRelease(*Split, 200, 75);
    EXPECT_EQ(Split->Posic(), 120);
    EXPECT_EQ(A->Width(), 117);
    EXPECT_EQ(Alteras, 0);
}

TEST_F(VSplitTest, EveryReleaseReportsButOnlyTheBarDrags) {
    AddPanes();
    AsTheFormsUseIt(true, 120);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // Each button presses and releases at 119, next to the bar at 120, and each release adds one
    // report.
    for (const int Button : {mbLeft, mbRight}) {
        SCOPED_TRACE(Button == mbLeft ? "left button" : "right button");
        const int Before = Alteras;
        MousePress(*Split, 119, 75, static_cast<TMouseButton>(Button));
        MouseRelease(*Split, 119, 75, static_cast<TMouseButton>(Button));
        EXPECT_EQ(Alteras, Before + 1);
    }
    EXPECT_EQ(Split->Posic(), 119) << "any button grabs the bar";
    // The bar's own strip lies between the panes: a press far from it drags nothing.
    Split->SetPosic(120);
    // 40 and 60 are far from the bar at 120, so nothing moves, yet the release still makes the
    // third report.
    Split->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(40, 75));
    Split->Perform(WM_LBUTTONUP, 0, MakeLParam(60, 75));
    EXPECT_EQ(Split->Posic(), 120);
    EXPECT_EQ(Alteras, 3);
}

TEST_F(VSplitTest, TheKeysPassTheSplitterBy) {
    AddPanes();
    bool Seen = false;
    Split->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { Seen = true; };
    Split->OnKeyPress = [&](TObject*, char&) { Seen = true; };
    // TabStop lets the splitter take the focus; once focused, neither the arrow key nor 'A'
    // reaches OnKeyDown or OnKeyPress.
    Split->SetTabStop(true);
    ASSERT_TRUE(ShowAndActivate(*Form));
    Split->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Split->Focused(); }));
    KeyClick(VK_LEFT);
    KeyClick('A');
    PumpEvents();
    EXPECT_FALSE(Seen);
}

} // namespace
