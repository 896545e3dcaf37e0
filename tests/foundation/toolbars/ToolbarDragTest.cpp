// Dragging toolbars with real mouse events: undocking, floating, moving, docking again on a
// dock, Ctrl, Esc, the floating window's resize and close button; the buttons' hot tracking
// and drop-down menu; pictures of a dock with three toolbars and of a floating toolbar.
#include "foundation/toolbars/DockFloat.h"
#include "foundation/toolbars/ToolbarButtonFloat.h"
#include "foundation/toolbars/ToolbarFloat.h"
#include "foundation/toolbars/ToolbarFloatWindow.h"
#include "foundation/toolbars/ToolbarSepFloat.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "platform/rtl/Rounding.h"
#include "tests/foundation/toolbars/ToolbarFixture.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZentTest;

constexpr int F = 4;  // the floating frame
constexpr int C = 16; // the floating caption

class DragTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 500, 360);
        ASSERT_TRUE(ShowAndActivate(*Form));
        Top = new TDockFloat(Form.get());
        Top->SetParent(Form.get());
        Left = new TDockFloat(Form.get());
        Left->SetParent(Form.get());
        Left->SetPosition(dpLeft);
    }

    TToolbarFloat* Bar(std::vector<int> Groups, const char* Caption, TColor Glyph = clNavy) {
        return ToolbarOfGroups(Form.get(), Groups, Caption, [Glyph](TToolbarButtonFloat& Button, int I) {
            TBitmap Picture(16, 16);
            Picture.Canvas().Brush().SetColor(RGB(128, 128, 0));
            Picture.Canvas().FillRect(Rect(0, 0, 16, 16));
            Picture.Canvas().Brush().SetColor(Glyph);
            Picture.Canvas().Ellipse(2 + I, 2, 14, 14 - I);
            Button.SetGlyph(Picture);
        });
    }

    // A press at P (client coordinates of Where), moves to Q (client coordinates of the form)
    // and a release there. The moves go to the window pressed, as the mouse's do while it
    // holds the capture; its points are reckoned through the suite's screen coordinates.
    void Drag(TControl& Where, TPoint P, TPoint Q, TShiftState Shift = {}) {
        MousePress(Where, P.X, P.Y, mbLeft, Shift);
        const TPoint To = Where.ScreenToClient(Form->ClientToScreen(Q));
        MouseMove(Where, (P.X + To.X) / 2, (P.Y + To.Y) / 2, Shift);
        MouseMove(Where, To.X, To.Y, Shift);
        MouseRelease(Where, To.X, To.Y, mbLeft, Shift);
    }

    std::unique_ptr<TForm> Form;
    TDockFloat* Top = nullptr;
    TDockFloat* Left = nullptr;
};

TEST_F(DragTest, DragOffTheDockFloatsAtTheOutlineAndBackDocks) {
    TToolbarFloat* T = Bar({2, 2}, "Ferramentas");
    T->SetDockedTo(Top);
    const TSize Docked{T->Width(), T->Height()};
    const TSize Floating = TToolbarFloat::FloatingWindowSize({106, 25});
    MousePress(*T, 5, 5);
    ASSERT_TRUE(T->Moving());
    MouseMove(*Form, 250, 200);
    // The outline has the floating shape and keeps the grab point's relative place.
    const TPoint S = Form->ClientToScreen(Point(250, 200));
    const int X = S.X - static_cast<int>(Round(Floating.cx * 5.0 / Docked.cx));
    const int Y = S.Y - static_cast<int>(Round(Floating.cy * 5.0 / Docked.cy));
    EXPECT_EQ(T->MoveOutline(), Rect(X, Y, X + Floating.cx, Y + Floating.cy));
    EXPECT_EQ(T->MoveTarget(), nullptr);
    MouseRelease(*Form, 250, 200);
    EXPECT_FALSE(T->Moving());
    ASSERT_EQ(T->DockedTo(), nullptr);
    TToolbarFloatWindow* W = T->FloatWindow();
    ASSERT_TRUE(W && W->Visible());
    EXPECT_EQ(W->BoundsRect(), Rect(X, Y, X + Floating.cx, Y + Floating.cy));
    EXPECT_EQ(Top->Height(), 0);
    Grab(*W).SavePng(ArtifactPath("ToolbarDragTest-floating.png").string());

    // The caption moves it; dropped on the (empty) top dock it docks there.
    Drag(*W, Point(F + 20, F + 5), Point(60, 1));
    EXPECT_EQ(T->DockedTo(), Top);
    EXPECT_FALSE(W->Visible());
    EXPECT_EQ(T->DockRow(), 0);
    EXPECT_EQ(T->Height(), 26);
    EXPECT_EQ(Top->Height(), 26);
}

TEST_F(DragTest, CtrlDropsFloatingAndEscapeCancels) {
    TToolbarFloat* T = Bar({3}, "A");
    T->SetDockedTo(Top);
    // Over the dock itself, but with Ctrl held: a floating outline.
    MousePress(*T, 5, 5, mbLeft, {ssCtrl});
    MouseMove(*Form, 80, 10, {ssCtrl});
    EXPECT_EQ(T->MoveTarget(), nullptr);
    MouseMove(*Form, 81, 10);
    EXPECT_EQ(T->MoveTarget(), Top) << "letting Ctrl go switches back";
    MouseMove(*Form, 82, 10, {ssCtrl});
    MouseRelease(*Form, 82, 10, mbLeft, {ssCtrl});
    EXPECT_EQ(T->DockedTo(), nullptr);

    // Esc ends a drag where it started.
    const TRect Before = T->FloatWindow()->BoundsRect();
    MousePress(*T->FloatWindow(), F + 10, F + 5);
    MouseMove(*Form, 300, 250);
    KeyClick(VK_ESCAPE);
    EXPECT_FALSE(T->Moving());
    MouseRelease(*Form, 300, 250);
    EXPECT_EQ(T->FloatWindow()->BoundsRect(), Before);
    EXPECT_EQ(T->DockedTo(), nullptr);
}

TEST_F(DragTest, LeftRightDocksTakeOnlyToolbarsAllowedThere) {
    TToolbarFloat* T = Bar({3}, "A");
    T->SetDockedTo(Top);
    T->SetCanDockLeftRight(false);
    Drag(*T, Point(5, 5), Point(1, 150));
    EXPECT_EQ(T->DockedTo(), nullptr);
    T->SetCanDockLeftRight(true);
    Drag(*T->FloatWindow(), Point(F + 10, F + 5), Point(1, 150));
    ASSERT_EQ(T->DockedTo(), Left);
    EXPECT_EQ(T->Width(), 27);
    EXPECT_EQ(T->Height(), 11 + 3 * 22 + 2);
    EXPECT_EQ(Left->Width(), 27);
}

TEST_F(DragTest, DroppingOnARowBoundaryOpensANewRow) {
    TToolbarFloat* A = Bar({2}, "A");
    TToolbarFloat* B = Bar({2}, "B");
    TToolbarFloat* M = Bar({2}, "M");
    A->SetDockRow(0);
    A->SetDockedTo(Top);
    B->SetDockRow(1);
    B->SetDockedTo(Top);
    M->SetDockRow(0);
    M->SetDockPos(200);
    M->SetDockedTo(Top);
    ASSERT_EQ(Top->Height(), 52);
    // Grabbed at its vertical centre, M's outline centre follows the pointer: 3 pixels below
    // the boundary between rows 0 and 1 opens a new row 1.
    const int Centre = M->Height() / 2;
    Drag(*M, Point(5, Centre), Point(300, 26 + 3));
    EXPECT_EQ(M->DockedTo(), Top);
    EXPECT_EQ(M->DockRow(), 1);
    EXPECT_EQ(B->DockRow(), 2);
    EXPECT_EQ(Top->Height(), 78);
}

TEST_F(DragTest, TheFloatingWindowResizesInStepsOfItsWrapLayouts) {
    TToolbarFloat* T = Bar({2, 2}, "Ferramentas");
    T->SetDockedTo(nullptr);
    TToolbarFloatWindow* W = T->FloatWindow();
    ASSERT_EQ(W->Width(), 106 + 2 * F);
    const int Right = W->Width() - 2;
    EXPECT_EQ(W->HitTest(Right, 30), fhRight);
    EXPECT_EQ(W->HitTest(20, 1), fhTop);
    EXPECT_EQ(W->HitTest(20, F + 3), fhClient) << "the caption row moves the toolbar";
    // A drag shorter than the snap distance changes nothing.
    MousePress(*W, Right, 30);
    ASSERT_TRUE(W->Resizing());
    MouseMove(*W, Right - 8, 30);
    EXPECT_EQ(W->ResizeOutline(), W->BoundsRect());
    MouseRelease(*W, Right - 8, 30);
    EXPECT_EQ(W->Width(), 114);
    // Narrower by 50: the two-line layout, exactly as outlined.
    MousePress(*W, Right, 30);
    MouseMove(*W, Right - 50, 30);
    const TRect Outline = W->ResizeOutline();
    EXPECT_EQ(Outline.Width(), 54 + 2 * F);
    MouseRelease(*W, Right - 50, 30);
    EXPECT_EQ(W->BoundsRect(), Outline);
    EXPECT_EQ(T->Width(), 54);
    EXPECT_EQ(T->Height(), 53);
    ASSERT_EQ(T->LineBreaks().size(), 1u);
    Grab(*W).SavePng(ArtifactPath("ToolbarDragTest-floating-wrapped.png").string());
    // Wider again: back to one line.
    const int NewRight = W->Width() - 2;
    MousePress(*W, NewRight, 30);
    MouseMove(*W, NewRight + 30, 30);
    MouseRelease(*W, NewRight + 30, 30);
    EXPECT_EQ(T->Width(), 106);
}

TEST_F(DragTest, TheCloseButtonClosesOnlyWhenReleasedOverIt) {
    TToolbarFloat* T = Bar({2}, "A caption far too long for this narrow window");
    T->SetDockedTo(nullptr);
    int Closed = 0;
    T->OnClose = [&](TObject*) { ++Closed; };
    TToolbarFloatWindow* W = T->FloatWindow();
    const TRect Box = W->CloseRect();
    const TPoint Mid = Point((Box.Left + Box.Right) / 2, (Box.Top + Box.Bottom) / 2);
    EXPECT_EQ(W->HitTest(Mid.X, Mid.Y), fhClose);
    MousePress(*W, Mid.X, Mid.Y);
    EXPECT_TRUE(W->ClosePressed());
    MouseMove(*W, Mid.X - 30, Mid.Y);
    EXPECT_FALSE(W->ClosePressed());
    MouseRelease(*W, Mid.X - 30, Mid.Y);
    EXPECT_TRUE(T->Visible());
    EXPECT_EQ(Closed, 0);
    MouseClick(*W, Mid.X, Mid.Y);
    EXPECT_FALSE(T->Visible());
    EXPECT_FALSE(W->Visible());
    EXPECT_EQ(Closed, 1);
}

TEST(CaptionFit, ALongCaptionIsCutDownToOneCharacterAndDots) {
    TBitmap B(10, 10);
    TCanvas& Cv = B.Canvas();
    EXPECT_EQ(TToolbarFloatWindow::FitCaption(Cv, "Ferramentas", 1000), "Ferramentas");
    const AnsiString Cut = TToolbarFloatWindow::FitCaption(Cv, "Ferramentas", Cv.TextWidth("Ferr..."));
    EXPECT_EQ(Cut, "Ferr...");
    EXPECT_EQ(TToolbarFloatWindow::FitCaption(Cv, "Ferramentas", 2), "F...");
}

TEST_F(DragTest, ButtonsTrackTheMouse) {
    TToolbarFloat* T = Bar({3}, "A");
    T->SetDockedTo(Top);
    auto* B0 = static_cast<TToolbarButtonFloat*>(T->Controls(0));
    auto* B1 = static_cast<TToolbarButtonFloat*>(T->Controls(1));
    MouseMove(*B0, 5, 5);
    EXPECT_TRUE(B0->Hot());
    EXPECT_EQ(TToolbarButtonFloat::HotButton(), B0);
    MouseMove(*B1, 5, 5);
    EXPECT_FALSE(B0->Hot());
    EXPECT_TRUE(B1->Hot());
    Grab(*Form).SavePng(ArtifactPath("ToolbarDragTest-hot.png").string());
    MouseMove(*Form, 300, 200);
    EXPECT_FALSE(B1->Hot());

}

TEST_F(DragTest, GroupButtonsLatchExclusively) {
    TToolbarFloat* T = Bar({3}, "A");
    T->SetDockedTo(Top);
    auto* B0 = static_cast<TToolbarButtonFloat*>(T->Controls(0));
    auto* B1 = static_cast<TToolbarButtonFloat*>(T->Controls(1));
    auto* B2 = static_cast<TToolbarButtonFloat*>(T->Controls(2));
    B0->SetGroupIndex(1);
    B1->SetGroupIndex(1);
    MouseClick(*B2, 5, 5);
    EXPECT_FALSE(B2->Down()) << "GroupIndex 0 never stays down";
    MouseClick(*B0, 5, 5);
    EXPECT_TRUE(B0->Down());
    MouseClick(*B1, 5, 5);
    EXPECT_TRUE(B1->Down());
    EXPECT_FALSE(B0->Down());
    MouseClick(*B1, 5, 5);
    EXPECT_TRUE(B1->Down()) << "AllowAllUp off: the down button stays down";
    B0->SetAllowAllUp(true);
    MouseClick(*B1, 5, 5);
    EXPECT_FALSE(B1->Down()) << "the group shares AllowAllUp";
}

TEST_F(DragTest, ADockWithThreeToolbars) {
    Top->SetBoundLines({blTop, blBottom, blLeft, blRight});
    TToolbarFloat* A = Bar({3, 2}, "A", clNavy);
    TToolbarFloat* B = Bar({2}, "B", clMaroon);
    TToolbarFloat* D = Bar({4}, "C", clGreen);
    A->SetDockedTo(Top);
    B->SetDockedTo(Top);
    D->SetDockRow(1);
    D->SetDockedTo(Top);
    EXPECT_EQ(A->Left(), B->Left() + B->Width()) << "a new toolbar at DockPos -1 goes to the front";
    EXPECT_EQ(D->Top(), 1 + 26);
    EXPECT_EQ(Top->Height(), 2 * 26 + 2);
    const TPicture P = Grab(*Form);
    P.SavePng(ArtifactPath("ToolbarDragTest-dock-three.png").string());
    // The grip's first bar: highlight on its left edge, shadow on its right.
    const TPoint G = Form->ScreenToClient(A->ClientToScreen(Point(4, 10)));
    EXPECT_EQ(ColorToRGB(P.Pixel(G.X, G.Y)), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(ColorToRGB(P.Pixel(G.X + 2, G.Y)), ColorToRGB(clBtnShadow));
    // The dock's top border line.
    const TPoint L = Form->ScreenToClient(Top->ClientToScreen(Point(200, 0)));
    EXPECT_EQ(ColorToRGB(P.Pixel(L.X, L.Y)), ColorToRGB(clBtnShadow));
}

} // namespace
