// TSBM on a real form with real mouse and key events: groups, the pressed and flat looks in
// pixels, the accelerator, the glyph's background, and its hint bubble.
#include "foundation/controls/ASBM.h"

#include "foundation/controls/Alhint.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/RecordingCanvas.h"
#include "platform/gui/Form.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Edit.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;

class SBMTest : public testing::Test {
protected:
    // Each test gets its own form, shown and activated; the ASSERT ends the test in SetUp if the
    // window never becomes active, since the grabs and real input below act on that window.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 420, 300);
        ASSERT_TRUE(ShowAndActivate(*Form));
    }
    // Runs after every test, so a bubble one test leaves up is never what HintBubbleWindow finds
    // in the next.
    void TearDown() override { HideHintBubble(); }

    // Owned by the form, so only GroupScenarios frees buttons itself; the 60 x 30 size is what the
    // pixel offsets below rely on, such as 10 + 59 for the right edge of a button at x 10.
    TSBM* Button(int X, int Y, int GroupIndex = 0, TWinControl* Parent = nullptr) {
        auto* B = new TSBM(Form.get());
        B->SetBounds(X, Y, 60, 30);
        B->SetGroupIndex(GroupIndex);
        B->SetParent(Parent ? Parent : Form.get());
        return B;
    }
    // The events a button fires, in order.
    void Log(TSBM& B, const std::string& Name) {
        // Name is captured by value so each handler keeps its own label;
        // APlainButtonClicksAndComesBackUp shows the order they fire in: Down, then Click, then
        // Up.
        B.OnClick = [this, Name](TObject*) { Events.push_back(Name + " Click"); };
        B.OnMouseDown = [this, Name](TObject*, TMouseButton, TShiftState, int, int) {
            Events.push_back(Name + " Down");
        };
        B.OnMouseUp = [this, Name](TObject*, TMouseButton, TShiftState, int, int) {
            Events.push_back(Name + " Up");
        };
    }

    std::unique_ptr<TForm> Form;
    std::vector<std::string> Events;
};

TEST_F(SBMTest, StartsAsTheOriginalDid) {
    // Made with no owner and no parent, so the defaults are read from a button never placed; 200 x
    // 150 is its size before any SetBounds.
    TSBM B(nullptr);
    EXPECT_EQ(B.Width(), 200);
    EXPECT_EQ(B.Height(), 150);
    EXPECT_EQ(B.Caption(), "");
    EXPECT_EQ(B.TextoAlinhamento(), 0);
    EXPECT_TRUE(B.Glyph().Empty());
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(B.GroupIndex(), 0);
    EXPECT_FALSE(B.AllowAllUp() || B.ExecutaEventoDown() || B.EstadoDuplo() || B.W98() || B.MostraHint());
    EXPECT_EQ(B.Layout, blGlyphLeft);
    EXPECT_EQ(B.Margin, -1);
    EXPECT_EQ(B.NumGlyphs, 1);
    EXPECT_EQ(B.Spacing, 4);
    EXPECT_TRUE(B.ParentFont());
    EXPECT_EQ(B.Perform(WM_ERASEBKGND), 0);
}

TEST_F(SBMTest, APlainButtonClicksAndComesBackUp) {
    TSBM* B = Button(10, 10);
    Log(*B, "B");
    // Pressed is the sunken look, on from the left press; after the release the group-0 button is
    // neither pressed nor Down.
    MousePress(*B, 5, 5);
    EXPECT_TRUE(B->Pressed());
    MouseRelease(*B, 5, 5);
    EXPECT_FALSE(B->Pressed());
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(Events, (std::vector<std::string>{"B Down", "B Click", "B Up"}));
}

TEST_F(SBMTest, GroupScenarios) {
    struct Row {
        const char* Why;
        bool AllowAllUp;
        bool StartDown;
        int ReleaseX; // in the button's client coordinates
        bool DownAfter;
        bool OtherDownAfter;
    };
    // The buttons are 60 wide, so x 10 releases inside A and x 200 outside it; StartDown picks
    // whether A or B, the other member of group 1, is down before the click.
    const Row Rows[] = {
        {"a click puts an up group button down and releases the other", false, false, 10, true, false},
        {"clicking a down button with AllowAllUp off leaves it down", false, true, 10, true, false},
        {"clicking a down button with AllowAllUp on releases it", true, true, 10, false, false},
        {"releasing outside an up button leaves it up", false, false, 200, false, true},
        {"releasing outside a down button keeps it down", true, true, 200, true, false},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        TSBM* A = Button(10, 10, 1);
        TSBM* B = Button(80, 10, 1);
        A->SetAllowAllUp(R.AllowAllUp);
        (R.StartDown ? A : B)->SetDown(true);
        // The move to the release point comes first, so a release outside follows a move out of
        // the button, as in a real drag.
        MousePress(*A, 10, 10);
        MouseMove(*A, R.ReleaseX, 10);
        MouseRelease(*A, R.ReleaseX, 10);
        EXPECT_EQ(A->Down(), R.DownAfter);
        EXPECT_EQ(A->Pressed(), R.DownAfter) << "the pressed look follows Down";
        EXPECT_EQ(B->Down(), R.OtherDownAfter);
        // Both are freed each row so the next row's pair starts alone in group 1 at the same
        // places.
        A->Free();
        B->Free();
    }
}

TEST_F(SBMTest, OnlyButtonsOfOneParentAndGroupReleaseEachOther) {
    // The panel starts at y 100, so OtherParent sits at y 110 on the form, clear of A at y 10 to
    // 40, and the click lands on A.
    auto* Panel = new TPanel(Form.get());
    Panel->SetBounds(0, 100, 300, 100);
    Panel->SetParent(Form.get());
    TSBM* A = Button(10, 10, 1);
    TSBM* OtherParent = Button(10, 10, 1, Panel);
    TSBM* OtherGroup = Button(80, 10, 2);
    OtherParent->SetDown(true);
    OtherGroup->SetDown(true);
    // A goes down in group 1; neither the group-1 button on the panel nor the group-2 button on
    // the form is released.
    MouseClick(*A, 5, 5);
    EXPECT_TRUE(A->Down());
    EXPECT_TRUE(OtherParent->Down()) << "another parent";
    EXPECT_TRUE(OtherGroup->Down()) << "another group";
}

TEST_F(SBMTest, TwoUnnamedButtonsOfOneGroupAreNeverBothDown) {
    // The original compared names, so two buttons made at run time without one never
    // released each other.
    TSBM* A = Button(10, 10, 1);
    TSBM* B = Button(80, 10, 1);
    // Both are made without a name, so they share one; the clicks below still release each other,
    // so the group does not tell its buttons apart by name.
    ASSERT_EQ(A->Name(), B->Name());
    MouseClick(*A, 5, 5);
    MouseClick(*B, 5, 5);
    EXPECT_TRUE(B->Down());
    EXPECT_FALSE(A->Down());
    // SetDown releases the other group member too, not only a click.
    A->SetDown(true);
    EXPECT_FALSE(B->Down());
}

TEST_F(SBMTest, TheDownSetterAndFDownaux) {
    TSBM* A = Button(10, 10, 1);
    TSBM* B = Button(80, 10, 1);
    Log(*A, "A");
    // ExecutaEventoDown is still off, so this change of Down fires no click.
    A->SetDown(true);
    EXPECT_TRUE(Events.empty()) << "no click without ExecutaEventoDown";
    A->SetExecutaEventoDown(true);
    A->SetDown(true);
    EXPECT_TRUE(Events.empty()) << "the same value fires nothing";
    // With the flag on, a change from down to up calls OnClick with no mouse event at all.
    A->SetDown(false);
    EXPECT_EQ(Events, std::vector<std::string>{"A Click"});
    Events.clear();

    B->SetDown(true);
    // A was left up by SetDown(false); FDownaux sets Down and the look directly while B stays
    // down, so two group-1 buttons are down at once.
    A->FDownaux(true);
    EXPECT_TRUE(A->Down());
    EXPECT_TRUE(A->Pressed());
    EXPECT_TRUE(B->Down()) << "FDownaux has no group effect";
    EXPECT_TRUE(Events.empty()) << "nor events";

    TSBM* Plain = Button(150, 10);
    Plain->FDownaux(true);
    EXPECT_TRUE(Plain->Down());
    EXPECT_FALSE(Plain->Pressed()) << "outside a group the look stays up";
    Plain->SetGroupIndex(3);
    EXPECT_TRUE(Plain->Pressed()) << "a positive group index shows Down";
}

TEST_F(SBMTest, EstadoDuploKeepsThePressedLookOfADownButton) {
    TSBM* B = Button(10, 10);
    // A group-0 button set down shows up again after a click, until EstadoDuplo keeps its sunken
    // look while it is Down.
    B->SetDown(true);
    MouseClick(*B, 5, 5);
    EXPECT_FALSE(B->Pressed());
    B->SetEstadoDuplo(true);
    MouseClick(*B, 5, 5);
    EXPECT_TRUE(B->Pressed());
}

TEST_F(SBMTest, MovingOutWhilePressedRaisesTheLookAndMovesFireOnlyWhileTracking) {
    // Counts OnMouseMove calls; the three after the press are (60, 30), (61, 30) and (20, 20),
    // while the move before the press counts for nothing.
    TSBM* B = Button(10, 10);
    int Moves = 0;
    B->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++Moves; };
    MouseMove(*B, 5, 5);
    EXPECT_EQ(Moves, 0) << "no mouse-move event without tracking";
    MousePress(*B, 5, 5);
    // The button spans x 0 to 59 and y 0 to 29, yet (60, 30) still counts as inside; x 61 is the
    // first point out.
    MouseMove(*B, 60, 30);
    EXPECT_TRUE(B->Pressed()) << "the right and bottom edges count as inside";
    MouseMove(*B, 61, 30);
    EXPECT_FALSE(B->Pressed());
    MouseMove(*B, 20, 20);
    EXPECT_TRUE(B->Pressed());
    EXPECT_EQ(Moves, 3);
    // Released inside, so the test ends with the button up and the mouse free.
    MouseRelease(*B, 20, 20);
}

TEST_F(SBMTest, OnlyTheLeftButtonPresses) {
    TSBM* B = Button(10, 10);
    Log(*B, "B");
    MousePress(*B, 5, 5, mbRight);
    EXPECT_FALSE(B->Pressed());
    MouseRelease(*B, 5, 5, mbRight);
    EXPECT_EQ(Events, std::vector<std::string>{"B Up"}) << "no mouse-down event, no click";
}

TEST_F(SBMTest, TheFrameInPixels) {
    TSBM* B = Button(10, 10);
    B->SetCaption("X");
    // ColorToRGB turns the system colour names into the RGB values the screenshot holds, so plain
    // colours are compared.
    const TColor Face = ColorToRGB(clBtnFace);
    const TColor Light = ColorToRGB(clBtnHighlight);
    const TColor Shadow = ColorToRGB(clBtnShadow);
    struct Edges {
        TColor Top, Left, Right, Bottom;
    };
    // Samples the middle of each edge of the 60 x 30 button at (10, 10): top (40, 10), left (10,
    // 25), right (69, 25) and bottom (40, 39) on the form.
    auto Look = [&] {
        const TPicture Shot = Grab(*Form);
        return Edges{Shot.Pixel(10 + 30, 10), Shot.Pixel(10, 10 + 15), Shot.Pixel(10 + 59, 10 + 15),
                     Shot.Pixel(10 + 30, 10 + 29)};
    };
    Edges E = Look();
    EXPECT_EQ(E.Top, Light);
    EXPECT_EQ(E.Left, Light);
    EXPECT_EQ(E.Right, Shadow);
    EXPECT_EQ(E.Bottom, Shadow);

    MousePress(*B, 5, 5);
    E = Look();
    EXPECT_EQ(E.Top, Shadow) << "pressed: the colours swap";
    EXPECT_EQ(E.Right, Light);
    // Released before W98 is set, so the flat checks start from the up look.
    MouseRelease(*B, 5, 5);

    B->SetW98(true);
    // Form point (300, 200) is far outside the button at 10 to 70 and 10 to 40, so the flat look
    // is checked with no hover.
    MouseMove(*Form, 300, 200);
    ASSERT_FALSE(B->Hovering());
    E = Look();
    EXPECT_EQ(E.Top, Face) << "flat, mouse elsewhere: no frame";
    EXPECT_EQ(E.Left, Face);
    EXPECT_EQ(E.Right, Face);
    EXPECT_EQ(E.Bottom, Face);
    MouseMove(*B, 20, 20);
    ASSERT_TRUE(B->Hovering());
    E = Look();
    EXPECT_EQ(E.Top, Light) << "flat, mouse over it: the frame shows";
    EXPECT_EQ(E.Bottom, Shadow);
    // Saves the hovered flat look as a PNG artifact for viewing; no check reads it.
    Grab(*Form).SavePng(ArtifactPath("SBMTest-flat-hover.png").string());
}

TEST_F(SBMTest, TheCaptionIsDrawnInTheButtonFont) {
    TSBM* B = Button(10, 10);
    B->SetBounds(10, 10, 100, 40);
    B->Font().SetColor(clRed);
    B->SetCaption("WWW");
    const TPicture Shot = Grab(*Form);
    // Counts red pixels inside the 100 x 40 button and finds the leftmost; more than 10 means the
    // caption used the red font, and a leftmost x past 30 means it did not start at the left edge.
    int Red = 0, LeftmostRed = 1000;
    for (int Y = 10; Y < 50; ++Y)
        for (int X = 10; X < 110; ++X)
            if (Shot.Pixel(X, Y) == clRed) {
                ++Red;
                LeftmostRed = std::min(LeftmostRed, X);
            }
    EXPECT_GT(Red, 10);
    EXPECT_GT(LeftmostRed, 10 + 20) << "centred";
    B->SetTextoAlinhamento(1);
    const TPicture Left = Grab(*Form);
    int LeftmostNow = 1000;
    for (int Y = 10; Y < 50; ++Y)
        for (int X = 10; X < 110; ++X)
            if (Left.Pixel(X, Y) == clRed)
                LeftmostNow = std::min(LeftmostNow, X);
    // Left-aligned text begins 3 pixels into the button at x 10, so at 13; up to two more pixels
    // are allowed for where the first red pixel of the W falls.
    EXPECT_LE(LeftmostNow, 10 + 3 + 2) << "left-aligned, 3 pixels in";
    EXPECT_GE(LeftmostNow, 10 + 3);
}

TEST_F(SBMTest, TheAcceleratorClicksAnEnabledButton) {
    TSBM* B = Button(10, 10);
    B->SetCaption("&OK");
    Log(*B, "B");
    KeyClick('O', {ssAlt});
    EXPECT_EQ(Events, std::vector<std::string>{"B Click"});
    Events.clear();
    B->SetEnabled(false);
    KeyClick('O', {ssAlt});
    EXPECT_TRUE(Events.empty());
}

TEST_F(SBMTest, TheGlyphsGreyTakesTheFaceColour) {
    // If the face colour were this very grey, a replaced pixel could not be told from an untouched
    // one, so the test stops.
    ASSERT_NE(ColorToRGB(clBtnFace), RGB(192, 192, 192));
    TBitmap Glyph(4, 4);
    Glyph.Canvas().Brush().SetColor(RGB(192, 192, 192));
    Glyph.Canvas().FillRect(Rect(0, 0, 4, 4));
    Glyph.Canvas().SetPixels(1, 1, clRed);
    Glyph.Canvas().SetPixels(2, 2, RGB(192, 192, 193));
    TSBM* B = Button(10, 10);
    B->SetGlyph(Glyph);
    EXPECT_EQ(Glyph.Canvas().Pixels(0, 0), RGB(192, 192, 192)) << "the caller's picture is copied";
    // The cast gives access to Canvas(), through which the copy's pixels are read.
    TBitmap& Copy = const_cast<TBitmap&>(B->Glyph());
    EXPECT_EQ(Copy.Canvas().Pixels(0, 0), ColorToRGB(clBtnFace));
    EXPECT_EQ(Copy.Canvas().Pixels(1, 1), clRed);
    EXPECT_EQ(Copy.Canvas().Pixels(2, 2), RGB(192, 192, 193)) << "only the exact grey";
    // Centred both ways with alignment 0: the red pixel lands at the centre less 1.
    const TPicture Shot = Grab(*Form);
    // (60 - 4) / 2 = 28 and (30 - 4) / 2 = 13, so the glyph's pixel (1, 1) lands at (29, 14) in
    // the button, (39, 24) on the form.
    EXPECT_EQ(Shot.Pixel(10 + 28 + 1, 10 + 13 + 1), clRed);
}

TEST_F(SBMTest, TheGlyphsPlaceByAlignmentAndPress) {
    TBitmap Glyph(4, 4);
    Glyph.Canvas().Brush().SetColor(clRed);
    Glyph.Canvas().FillRect(Rect(0, 0, 4, 4));
    TSBM* B = Button(10, 10);
    B->SetGlyph(Glyph);
    TCanvas Measure;
    Measure.Font().Assign(B->Font());
    // Line is the height of one line in the button's font; the alignment-3 row expects the glyph
    // half of it above the centre.
    const int Line = Measure.TextHeight("W");
    struct Row {
        const char* Why;
        int Alignment;
        bool Pressed;
        int X, Y; // the glyph's top-left in the button
    };
    const Row Rows[] = {
        {"centred both ways", 0, false, 28, 13},
        {"pressed: one pixel right and down", 0, true, 29, 14},
        {"alignment 1: 3 pixels in, centred vertically", 1, false, 3, 13},
        {"alignment 1 pressed: 5 pixels in, and one more", 1, true, 6, 14},
        {"alignment 3: half a line above the centre", 3, false, 28, 13 - Line / 2},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        B->SetTextoAlinhamento(R.Alignment);
        // Pressed rows hold the button down at its centre (50, 25) during the grab and release
        // after it, so the next row starts up.
        if (R.Pressed)
            MousePress(*B, 50, 25);
        const TPicture Shot = Grab(*Form);
        if (R.Pressed)
            MouseRelease(*B, 50, 25);
        int FirstX = -1, FirstY = -1;
        // Scans row by row over the button; as the glyph is solid red, the first red pixel is its
        // top-left, and the FirstY test ends the outer loop once it is found.
        for (int Y = 10; Y < 40 && FirstY < 0; ++Y)
            for (int X = 10; X < 70; ++X)
                if (Shot.Pixel(X, Y) == clRed) {
                    FirstX = X - 10;
                    FirstY = Y - 10;
                    break;
                }
        EXPECT_EQ(FirstX, R.X);
        EXPECT_EQ(FirstY, R.Y);
    }
}

TEST_F(SBMTest, WhatThePaintDraws) {
    TSBM* B = Button(10, 10);
    B->SetCaption("X");
    TBitmap Glyph(4, 4);
    const TBitmap NoGlyph;
    TCanvas Measure;
    Measure.Font().Assign(B->Font());
    const int L = Measure.TextHeight("W");
    // Top is where a vertically centred caption begins; with a line height of 13 it would be (30 -
    // 13) / 2 = 8.
    const int Top = (30 - L) / 2;
    constexpr int Tabs = 0x40, VCentre = 0x4; // DT_EXPANDTABS, DT_VCENTER
    struct Row {
        const char* Why;
        int Alignment;
        bool WithGlyph;
        bool Arial7;
        bool Pressed;
        std::vector<int> Text;  // the DrawText rectangle and flags
        std::vector<int> Glyph; // where the glyph goes (empty: none)
    };
    // Each Text vector is the left, top, right and bottom of DrawText and then its flags; centred
    // rows add 0x1 and the right row 0x2 to the tab and centre flags, left adds nothing. The
    // glyph-left row puts the text at 10: the glyph's 3, its width 4, and 3 more.
    const std::vector<Row> Rows = {
        {"centred", 0, false, false, false, {3, Top, 60, 30, Tabs | VCentre | 0x1}, {}},
        {"left", 1, false, false, false, {3, Top, 60, 30, Tabs | VCentre}, {}},
        {"right", 2, false, false, false, {3, Top, 60, 30, Tabs | VCentre | 0x2}, {}},
        {"pressed: 5 in and 1 down", 0, false, false, true, {5, Top + 1, 60, 30, Tabs | VCentre | 0x1}, {}},
        {"glyph at the left moves the text past it", 1, true, false, false, {4 + 2 * 3, Top, 60, 30, Tabs | VCentre},
         {3, 13, 4, 4}},
        {"glyph above, text below it", 3, true, false, false, {3, 13 - L / 2 + 4, 60, 30, Tabs | VCentre | 0x1},
         {28, 13 - L / 2, 4, 4}},
        {"Arial 7 below a glyph: 4 more down", 3, true, true, false, {3, 0, 60, 34, Tabs | VCentre | 0x1}, {}},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        B->SetTextoAlinhamento(R.Alignment);
        // Glyph is a blank 4 x 4 bitmap and NoGlyph an empty one; the font is set on every row, so
        // no row depends on the one before.
        B->SetGlyph(R.WithGlyph ? Glyph : NoGlyph);
        B->Font().SetName(R.Arial7 ? "Arial" : "MS Sans Serif");
        B->Font().SetSize(R.Arial7 ? 7 : 8);
        if (R.Pressed)
            MousePress(*B, 5, 5);
        // PaintOn draws into a recording canvas of the button's size, so the calls and their
        // arguments are checked instead of pixels.
        TRecordingCanvas Rec(60, 30);
        B->PaintOn(Rec);
        if (R.Pressed)
            MouseRelease(*B, 5, 5);
        const auto Fills = Rec.CallsNamed("FillRect");
        ASSERT_FALSE(Fills.empty());
        // The first fill covers the whole 60 x 30 client in the face colour in every row, glyph or
        // not.
        EXPECT_EQ(Fills[0].Args, (std::vector<int>{0, 0, 60, 30}));
        EXPECT_EQ(Fills[0].BrushColor, clBtnFace);
        const auto Texts = Rec.CallsNamed("DrawText");
        ASSERT_EQ(Texts.size(), 1u);
        EXPECT_EQ(Texts[0].Text, "X");
        EXPECT_EQ(Texts[0].BrushStyle, bsClear);
        // The Arial 7 row is checked field by field, as its top depends on that font's height: the
        // glyph top 13 - L7 / 2, plus the glyph's 4, plus 4 more, with the bottom at 34, 4 past
        // the client; its Text vector is not compared.
        if (R.Arial7) {
            TCanvas Small;
            Small.Font().SetName("Arial");
            Small.Font().SetSize(7);
            const int L7 = Small.TextHeight("W");
            EXPECT_EQ(Texts[0].Args[1], 13 - L7 / 2 + 4 + 4);
            EXPECT_EQ(Texts[0].Args[3], 34);
            EXPECT_EQ(Texts[0].FontName, "Arial");
        } else {
            EXPECT_EQ(Texts[0].Args, R.Text);
        }
        const auto Draws = Rec.CallsNamed("Draw");
        // Rows with no glyph rectangle check only the count: one Draw when a glyph was set, none
        // without.
        if (R.Glyph.empty())
            EXPECT_EQ(Draws.size(), R.WithGlyph ? 1u : 0u);
        else {
            ASSERT_EQ(Draws.size(), 1u);
            EXPECT_EQ(Draws[0].Args, R.Glyph);
        }
    }
}

TEST_F(SBMTest, APressCancelledByTheLayerDoesNotStaySunken) {
    auto* Edit = new TEdit(Form.get());
    Edit->SetBounds(10, 200, 100, 21);
    Edit->SetParent(Form.get());
    TSBM* B = Button(10, 10);
    Log(*B, "B");
    // Set after Log, this replaces the logged OnMouseDown, so no "B Down" is expected; it moves
    // the focus to the edit during the press.
    B->OnMouseDown = [Edit](TObject*, TMouseButton, TShiftState, int, int) { Edit->SetFocus(); };
    MousePress(*B, 5, 5);
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    EXPECT_FALSE(B->Pressed()) << "the change of focus took the mouse away";
    MouseRelease(*B, 5, 5);
    EXPECT_FALSE(B->Pressed());
    // Cancel mode ends the held press with a release outside the button, as the class
    // library does; the real release follows. Neither clicks.
    EXPECT_EQ(Events, (std::vector<std::string>{"B Up", "B Up"})) << "and the press does not click";
}

TEST_F(SBMTest, TheHintBubbleFollowsTheMouse) {
    TSBM* B = Button(10, 10);
    // With a hint text and MostraHint on, the bubble comes after a delay, which PumpUntil waits
    // out by running the event loop.
    B->SetHint("Ponteiro");
    B->SetMostraHint(true);
    MouseMove(*B, 20, 20);
    EXPECT_EQ(HintBubbleWindow(), nullptr) << "not before the delay";
    ASSERT_TRUE(PumpUntil([] { return HintBubbleWindow() != nullptr; }));
    MousePress(*B, 20, 20);
    EXPECT_EQ(HintBubbleWindow(), nullptr) << "a press takes it away";
    MouseRelease(*B, 20, 20);
    ASSERT_TRUE(PumpUntil([] { return HintBubbleWindow() != nullptr; })) << "a release inside shows it again";
    MouseMove(*Form, 300, 200);
    EXPECT_EQ(HintBubbleWindow(), nullptr) << "leaving takes it away";
}

} // namespace
