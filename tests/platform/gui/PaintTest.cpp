// Painting: a custom control's canvas works outside paint and what it draws reaches the
// screen; windowless controls paint over their parent, inside their bounds, in z-order.
#include "platform/gfx/Canvas.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicControl.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZentTest;

// Counts its Paint calls, so tests can tell a real repaint from showing drawing done outside
// Paint. It fills its whole client area with one colour, so any other colour on screen came from
// elsewhere.
class TFilled : public TCustomControl {
public:
    TFilled(TComponent* AOwner, TColor Fill) : TCustomControl(AOwner), FFill(Fill) {}
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        Canvas().Brush().SetColor(FFill);
        Canvas().FillRect(ClientRect());
    }

private:
    TColor FFill;
};

// A windowless control whose Paint fills far beyond its own bounds; the tests check that only its
// bounds change.
class TSquare : public TGraphicControl {
public:
    TSquare(TComponent* AOwner, TColor Fill) : TGraphicControl(AOwner), FFill(Fill) {}

protected:
    void Paint() override {
        Canvas().Brush().SetColor(FFill);
        // Far beyond the bounds: the parent's store is clipped to the control.
        Canvas().FillRect(Rect(-50, -50, 500, 500));
    }

private:
    TColor FFill;
};

class PaintTest : public testing::Test {
protected:
    // SetUp waits until the host's red is actually on screen, so every test starts from a host
    // that is painted and shown.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 250);
        Host = new TFilled(Form.get(), clRed);
        Host->SetBounds(10, 10, 200, 150);
        Host->SetParent(Form.get());
        ASSERT_TRUE(ShowAndActivate(*Form));
        // GrabScreen reads the screen rather than the control's store, so this waits until the
        // first paint has been shown, not just run.
        ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(5, 5) == clRed; }));
    }

    std::unique_ptr<TForm> Form;
    TFilled* Host = nullptr;
};

TEST_F(PaintTest, DrawingOutsidePaintReachesTheScreen) {
    const int PaintsBefore = Host->Paints;
    // The handler draws on the host's canvas from a mouse event, outside any Paint.
    Host->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) {
        Host->Canvas().Brush().SetColor(clBlue);
        Host->Canvas().FillRect(Rect(X, Y, X + 10, Y + 10));
    };
    MousePress(*Host, 40, 50);
    MouseRelease(*Host, 40, 50);
    // The check polls, since the drawing reaches the screen only after the event loop shows it.
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(45, 55) == clBlue; }));
    const TPicture Shown = GrabScreen(*Host);
    // Pixel 39,49 is just above and left of the 40,50 corner; 50,60 is the first pixel past
    // Rect(40,50,50,60).
    EXPECT_EQ(Shown.Pixel(39, 49), clRed) << "only the square changed";
    EXPECT_EQ(Shown.Pixel(50, 60), clRed) << "right and bottom edges are exclusive";
    EXPECT_EQ(Host->Paints, PaintsBefore) << "presenting is not painting again";
}

TEST_F(PaintTest, XorDrawnTwiceLeavesTheScreenAsItWas) {
    auto Xor = [&] {
        TCanvas& C = Host->Canvas();
        C.Pen().SetMode(pmXor);
        C.Pen().SetColor(clWhite);
        C.MoveTo(0, 20);
        C.LineTo(200, 20);
    };
    Xor();
    // With pmXor, white over red gives clRed ^ clWhite along the line; a second pass with the same
    // pen turns it back to red.
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(100, 20) == (clRed ^ clWhite); }));
    Xor();
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(100, 20) == clRed; }));
}

TEST_F(PaintTest, AGraphicControlPaintsOverItsParentWithinItsBounds) {
    // The square is owned by the form but parented to Host, so it paints into the host and its
    // bounds are in the host's client coordinates.
    auto* Square = new TSquare(Form.get(), clLime);
    Square->SetBounds(50, 40, 30, 20);
    Square->SetParent(Host);
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(60, 50) == clLime; }));
    const TPicture Shown = GrabScreen(*Host);
    // Bounds 50,40 and 30x20 cover columns 50 to 79 and rows 40 to 59, so these two pixels are its
    // corners; column 80, column 49 and row 60 lie just outside.
    EXPECT_EQ(Shown.Pixel(50, 40), clLime);
    EXPECT_EQ(Shown.Pixel(79, 59), clLime);
    EXPECT_EQ(Shown.Pixel(80, 50), clRed) << "the parent shows beyond the control's right edge";
    EXPECT_EQ(Shown.Pixel(49, 40), clRed);
    EXPECT_EQ(Shown.Pixel(60, 60), clRed);

    // In z-order: a later sibling covers an earlier one; BringToFront changes who is on top.
    auto* Over = new TSquare(Form.get(), clYellow);
    Over->SetBounds(70, 50, 30, 20);
    Over->SetParent(Host);
    // Over is parented later and shares columns 70 to 79 and rows 50 to 59 with Square; 75,55 lies
    // in that shared part.
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(75, 55) == clYellow; }));
    Square->BringToFront();
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(75, 55) == clLime; }));

    // Moving it repaints the place it left.
    Square->SetLeft(120);
    // 55,45 was inside the square's old place; at Left 120 the square now covers columns 120 to
    // 149.
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(55, 45) == clRed; }));
    EXPECT_EQ(GrabScreen(*Host).Pixel(125, 45), clLime);
    Square->Hide();
    // Hiding must also repaint the host where the square was.
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(125, 45) == clRed; }));
}

TEST_F(PaintTest, AGraphicControlsCanvasOutsidePaintDrawsInItsBounds) {
    auto* Square = new TSquare(Form.get(), clLime);
    Square->SetBounds(100, 100, 20, 20);
    Square->SetParent(Host);
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(105, 105) == clLime; }));
    Square->Canvas().Brush().SetColor(clBlack);
    // The fill reaches 100x100 in the square's own coordinates, but only its 20x20 area, host
    // columns 100 to 119, may change, so 121 keeps the host's red.
    Square->Canvas().FillRect(Rect(0, 0, 100, 100));
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(105, 105) == clBlack; }));
    EXPECT_EQ(GrabScreen(*Host).Pixel(121, 105), clRed) << "clipped to the control's bounds";
}

TEST_F(PaintTest, KeptCanvasesDrawInTurnAndReachTheScreen) {
    auto* Square = new TSquare(Form.get(), clLime);
    Square->SetBounds(100, 100, 20, 20);
    Square->SetParent(Host);
    // Canvases taken once and kept, as a view keeps its window's: later drawing through them
    // asks for nothing else, yet must be shown, and the two share one store in turn.
    TCanvas& Own = Host->Canvas();
    TCanvas& Child = Square->Canvas();
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Host).Pixel(105, 105) == clLime; }));
    const int PaintsBefore = Host->Paints;
    // The draws alternate, host then child then host again, so each switch must hand the shared
    // store over without losing what the other canvas drew.
    Own.Brush().SetColor(clBlue);
    Own.FillRect(Rect(0, 0, 20, 20));
    Child.Brush().SetColor(clBlack);
    Child.FillRect(Rect(0, 0, 10, 10));
    Own.FillRect(Rect(30, 0, 40, 10));
    ASSERT_TRUE(PumpUntil([&] {
        const TPicture Shown = GrabScreen(*Host);
        return Shown.Pixel(5, 5) == clBlue && Shown.Pixel(105, 105) == clBlack && Shown.Pixel(35, 5) == clBlue;
    }));
    // The child filled only 0..10 in its own space, which is host 100..109, so 115,115 keeps the
    // lime from its Paint.
    EXPECT_EQ(GrabScreen(*Host).Pixel(115, 115), clLime) << "the child drew only where it was asked";
    EXPECT_EQ(Host->Paints, PaintsBefore) << "presenting is not painting again";
}

TEST_F(PaintTest, InvalidateAndUpdatePaintAgainNow) {
    const int Before = Host->Paints;
    // Nothing is pumped before the check, so Repaint must paint before it returns.
    Host->Repaint();
    EXPECT_GT(Host->Paints, Before) << "Update paints before it returns";
}

TEST_F(PaintTest, ACustomControlErasesNothing) {
    // What was drawn outside paint stays under a paint that does not cover it.
    class THalf : public TCustomControl {
    public:
        using TCustomControl::TCustomControl;
        int Paints = 0;

    protected:
        // Only the left half is covered here, so the right half keeps whatever was drawn outside
        // Paint.
        void Paint() override {
            ++Paints;
            Canvas().Brush().SetColor(clNavy);
            Canvas().FillRect(Rect(0, 0, Width() / 2, Height()));
        }
    };
    auto* Half = new THalf(Form.get());
    Half->SetBounds(0, 170, 100, 40);
    Half->SetParent(Form.get());
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Half).Pixel(10, 10) == clNavy; }));
    Half->Canvas().Brush().SetColor(clFuchsia);
    Half->Canvas().FillRect(Half->ClientRect());
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Half).Pixel(80, 10) == clFuchsia; }));
    const int Before = Half->Paints;
    Half->Invalidate();
    // This waits for the paint that Invalidate asks for; the extra PumpEvents lets it be shown
    // before the grab.
    ASSERT_TRUE(PumpUntil([&] { return Half->Paints > Before; }));
    PumpEvents();
    // 10,10 lies in the half that Paint redraws navy; 80,10 lies in the right half and still holds
    // the fuchsia drawn outside Paint.
    EXPECT_EQ(GrabScreen(*Half).Pixel(10, 10), clNavy);
    EXPECT_EQ(GrabScreen(*Half).Pixel(80, 10), clFuchsia);
}

} // namespace
