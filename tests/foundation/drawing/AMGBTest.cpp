// AMGB: colour arithmetic, frames, boxes, etched lines and gradients, pixel by pixel.
#include "foundation/drawing/AMGB.h"

#include "tests/foundation/drawing/DrawingTestSupport.h"

#include <gtest/gtest.h>

namespace {

using DrawingTest::Fill;
using DrawingTest::Picture;

// One case pairs a colour computed by the code under test with the colour expected and the reason
// shown on failure.
struct ColourCase {
    TColor Got, Expected;
    const char* Why;
};

// SomaCor adds an offset to each channel, clamps it to 0..255 and sets the 0x02000000 flag, so 250
// + 20 gives 255 and 10 - 20 gives 0. MisturaCor moves each channel from A toward B by the given
// percent, truncating, so for example 200 + (0 - 200) x 1 div 100 gives 198.
TEST(AMGBTest, ColourArithmetic) {
    const ColourCase Cases[] = {
        {SomaCor(RGB(250, 10, 128), 20, -20, 0), 0x02000000 | RGB(255, 0, 128),
         "each channel clamped to 0..255, palette-relative flag added"},
        {SomaCor(clBtnFace, 0, 0, 0), 0x02000000 | RGB(212, 208, 200),
         "a system colour is turned into RGB first"},
        {SomaCor(PaletteRGB(1, 2, 3), 1, 1, 1), 0x02000000 | RGB(2, 3, 4), "the flag is not added twice"},
        {MisturaCor(clBlack, clWhite, 50), RGB(127, 127, 127), "(50 x 255 + 0) div 100 truncates"},
        {MisturaCor(RGB(10, 20, 30), RGB(110, 220, 130), 0), RGB(10, 20, 30), "0 percent is A"},
        {MisturaCor(RGB(10, 20, 30), RGB(110, 220, 130), 100), RGB(110, 220, 130), "100 percent is B"},
        {MisturaCor(RGB(200, 0, 0), RGB(0, 0, 0), 1), RGB(198, 0, 0), "199.99 truncates down"},
        {MisturaCor(PaletteRGB(0, 0, 0), RGB(100, 100, 100), 10), RGB(10, 10, 10),
         "plain RGB result; the low bytes are read as they stand"},
        {MisturaCor(RGB(0, 100, 200), RGB(255, 100, 0), 150), RGB(255, 100, 0),
         "past 100 percent each channel is clamped, none spills into the next"},
        {MisturaCor(RGB(0, 100, 200), RGB(255, 100, 0), -50), RGB(0, 100, 255),
         "below 0 percent likewise"},
    };
    // The trace carries each case's reason, because the cases are all built before any check runs.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(Case.Got, Case.Expected);
    }
    // Interpola gives the value at the last argument on the line through (x1, y1) and (x2, y2).
    // For (1, 10) and (3, 30) at 2 it gives 20. Equal x values give 0.
    EXPECT_EQ(Interpola(0, 0, 0, 5, 3), 0) << "a vertical line has no value";
    EXPECT_DOUBLE_EQ(Interpola(1, 10, 3, 30, 2), 20);
    EXPECT_DOUBLE_EQ(Interpola(1, 0, 5, 200, 5), 200);
}

struct ScaleCase {
    int PixelsPerInch, N, Expected;
    const char* Why;
};

TEST(AMGBTest, EscalaTelaRoundsHalvesToEven) {
    // FatorTela is a global shared with other tests, so it is saved here and restored at the end.
    const double Saved = FatorTela;
    const ScaleCase Cases[] = {
        {120, 10, 12, "factor 1.25 gives 12.5: to even"},
        {120, 6, 8, "7.5 goes to 8"},
        {96, 10, 10, "96 dpi is factor 1"},
        {72, 10, 10, "below 96 dpi the factor stays 1"},
        {144, 3, 4, "factor 1.5 gives 4.5: to even"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // AjustaFatorTela sets the factor to dpi / 96, never below 1. At 120 dpi the factor is
        // 1.25, so 10 scales to 12.5, which rounds to the even 12.
        AjustaFatorTela(Case.PixelsPerInch);
        EXPECT_EQ(EscalaTela(Case.N), Case.Expected);
    }
    FatorTela = Saved;
}

// Frames on a 6 x 6 white canvas, brush grey 100: light 164 (L), dark 36 (D).
class FrameTest : public testing::Test {
protected:
    // A red pen is set before each drawing, so after the drawing a check can tell whether the pen
    // colour was restored.
    FrameTest() : Bitmap(6, 6) {
        Fill(Bitmap, clWhite);
        Bitmap.Canvas().Brush().SetColor(RGB(100, 100, 100));
        Bitmap.Canvas().Pen().SetColor(clRed);
    }
    std::string Drawn() {
        // Picture turns each pixel into the character mapped to its colour, one text row per
        // canvas row, with each row ending in a newline.
        return Picture(Bitmap.Canvas(), {{clWhite, '.'}, {RGB(164, 164, 164), 'L'}, {RGB(36, 36, 36), 'D'}});
    }
    TBitmap Bitmap;
};

TEST_F(FrameTest, Moldura3DStyles) {
    struct Case {
        int Style;
        const char* Expected;
        const char* Why;
    };
    const Case Cases[] = {
        {1, "LLLLD.\nL...D.\nL...D.\nL...D.\nDDDDD.\n......\n",
         "raised: light left and top, dark right and bottom, which own two corners"},
        {2, "DDDDL.\nD...L.\nD...L.\nD...L.\nLLLLL.\n......\n", "any other style is sunken"},
        {0, "DDDL..\nDLLLD.\nDL.LD.\nLLLLD.\n.DDDD.\n......\n",
         "etched: a sunken ring one pixel smaller and a raised one a pixel down and right"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // The canvas and brush are reset for each case, so every picture holds one style alone.
        Fill(Bitmap, clWhite);
        Bitmap.Canvas().Brush().SetColor(RGB(100, 100, 100));
        // Width 0 is set first, so the later width check shows that the frame restored the width
        // it found.
        Bitmap.Canvas().Pen().SetWidth(0);
        // The corners (0, 0) and (4, 4) are both drawn, giving a 5 x 5 frame inside the 6 x 6
        // canvas.
        Moldura3D(Bitmap.Canvas(), 0, 0, 4, 4, C.Style);
        EXPECT_EQ(Drawn(), C.Expected);
        EXPECT_EQ(Bitmap.Canvas().Pen().Color(), clRed) << "pen colour restored";
        EXPECT_EQ(Bitmap.Canvas().Pen().Width(), 0) << "pen width restored";
    }
}

TEST_F(FrameTest, Moldura3DRingsFollowThePenWidth) {
    // With a 2-pixel pen the frame becomes two nested rings in the same light and dark colours,
    // each owning the same corners.
    Bitmap.Canvas().Pen().SetWidth(2);
    Moldura3D(Bitmap.Canvas(), 4, 4, 0, 0, 1); // corners in any order
    EXPECT_EQ(Drawn(), "LLLLD.\nLLLDD.\nLL.DD.\nLDDDD.\nDDDDD.\n......\n");
    EXPECT_EQ(Bitmap.Canvas().Pen().Width(), 2);
}

TEST(AMGBTest, Caixa3DRaisedBoxAndThePenItLeaves) {
    TBitmap Bitmap(7, 7);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    const TColor C = RGB(100, 100, 100);
    Canvas.Brush().SetColor(C);
    Canvas.Pen().SetColor(clRed);
    Canvas.Pen().SetWidth(1);
    // Style 0 draws a raised box: two rings around a fill in the brush colour. Clamping makes the
    // outer dark edge 100 - 150 come out as black.
    Caixa3D(Canvas, 0, 0, 5, 5, 0);
    // Outer ring: c + 64 (L) over c - 150 (K); inner ring c + 32 (l) over c - 64 (d); each
    // ring's left and top edges come last and own three corners.
    EXPECT_EQ(Picture(Canvas, {{clWhite, '.'}, {C, 'c'}, {RGB(164, 164, 164), 'L'}, {clBlack, 'K'},
                               {RGB(132, 132, 132), 'l'}, {RGB(36, 36, 36), 'd'}}),
              "LLLLLL.\nLllllK.\nLlccdK.\nLlccdK.\nLldddK.\nLKKKKK.\n.......\n");
    EXPECT_EQ(Canvas.Pen().Color(), SomaCor(C, 32, 32, 32)) << "the pen keeps the last edge's colour";
    // The width is left as it was, 1, even though the colour is not.
    EXPECT_EQ(Canvas.Pen().Width(), 1);
}

TEST(AMGBTest, Caixa3DOutlinedSunkenBox) {
    TBitmap Bitmap(7, 6);
    Fill(Bitmap, clGreen);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Brush().SetColor(RGB(250, 250, 250));
    Canvas.Pen().SetWidth(0);
    // Style 3 adds the outline and sinks the rings. 250 + 150 clamps to 255, which is white, and
    // 250 - 240 gives 10.
    Caixa3D(Canvas, 0, 0, 5, 5, 3);
    // Outline c - 240 (o); outer ring c - 64 (d) over c + 150 (W); inner c - 150 (k) over c + 64.
    EXPECT_EQ(Picture(Canvas, {{clGreen, '.'}, {RGB(10, 10, 10), 'o'}, {RGB(186, 186, 186), 'd'},
                               {clWhite, 'W'}, {RGB(100, 100, 100), 'k'}}),
              "oooooo.\noddddo.\nodkkWo.\nodkWWo.\nodWWWo.\noooooo.\n");
}

TEST(AMGBTest, LinhaGravadaOffsetsTheHighlightAcrossTheLine) {
    struct Case {
        int X1, Y1, X2, Y2;
        const char* Expected;
        const char* Why;
    };
    const Case Cases[] = {
        {1, 1, 5, 1, "......\n.SSSS.\n.HHHH.\n......\n", "wider than tall: highlight one pixel down"},
        {1, 0, 1, 3, ".SH...\n.SH...\n.SH...\n......\n", "taller than wide: one pixel right"},
        {1, 0, 4, 3, ".S....\n.HS...\n..HS..\n...H..\n", "as wide as tall counts as wide"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBitmap Bitmap(6, 4);
        Fill(Bitmap, clBlue);
        Bitmap.Canvas().Pen().SetColor(clRed);
        // The line is drawn in clBtnShadow from the first point up to but not including the
        // second. The highlight copy is shifted one pixel across the line's longer direction, and
        // the pen colour is put back afterwards.
        LinhaGravada(Bitmap.Canvas(), C.X1, C.Y1, C.X2, C.Y2);
        EXPECT_EQ(Picture(Bitmap.Canvas(), {{clBlue, '.'}, {clBtnShadow, 'S'}, {clBtnHighlight, 'H'}}),
                  C.Expected);
        EXPECT_EQ(Bitmap.Canvas().Pen().Color(), clRed);
    }
}

// The red channel of row Y, pixel by pixel.
std::vector<int> Reds(const TCanvas& Canvas, int Y, int Width) {
    std::vector<int> Row;
    for (int X = 0; X < Width; ++X)
        Row.push_back(GetRValue(Canvas.Pixels(X, Y)));
    return Row;
}

// Used to read one column of a gradient as red values, for the top-to-bottom directions.
std::vector<int> RedColumn(const TCanvas& Canvas, int X, int Height) {
    std::vector<int> Column;
    for (int Y = 0; Y < Height; ++Y)
        Column.push_back(GetRValue(Canvas.Pixels(X, Y)));
    return Column;
}

TEST(AMGBTest, DegradeSteps) {
    // Start black, end red 250: step i of n has red 250 (i - 1) / (n - 1); each step's
    // rectangle edges are interpolated the same way and rounded halves to even.
    TBitmap Bitmap(6, 6);
    TCanvas& Canvas = Bitmap.Canvas();
    const TColor End = RGB(250, 0, 0);

    Fill(Bitmap, clWhite);
    // In these calls the end colour comes before the start colour, and (3, 0) is the point the
    // sides move toward.
    Degrade(Canvas, 3, 0, Rect(0, 0, 6, 6), End, clBlack, 0);
    EXPECT_EQ(Reds(Canvas, 2, 6), (std::vector<int>{0, 100, 200, 200, 100, 0}))
        << "direction 0: the sides move in to the point; the last step is empty";

    Fill(Bitmap, clWhite);
    Degrade(Canvas, 0, 3, Rect(0, 0, 6, 6), End, clBlack, 1);
    EXPECT_EQ(RedColumn(Canvas, 2, 6), (std::vector<int>{0, 100, 200, 200, 100, 0}))
        << "direction 1: top and bottom move in";

    Fill(Bitmap, clWhite);
    // With a 5 x 3 rectangle, pixel 5 lies outside it and stays white, reading as 255.
    Degrade(Canvas, 0, 0, Rect(0, 0, 5, 3), RGB(200, 0, 0), clBlack, 2);
    // Left edges 0, 1.25, 2.5, 3.75, 5 round to 0, 1, 2, 4, 5: the end colour's own step is
    // empty, as in the original.
    EXPECT_EQ(Reds(Canvas, 1, 6), (std::vector<int>{0, 50, 100, 100, 150, 255}))
        << "direction 2: a sweep from left to right";

    Fill(Bitmap, clWhite);
    Degrade(Canvas, 0, 0, Rect(0, 0, 3, 5), RGB(200, 0, 0), clBlack, 3);
    EXPECT_EQ(RedColumn(Canvas, 1, 6), (std::vector<int>{0, 50, 100, 100, 150, 255}))
        << "direction 3: a sweep from top to bottom";

    Fill(Bitmap, clWhite);
    // Direction 7 is not one of the directions 0 to 3, so the canvas stays white.
    Degrade(Canvas, 3, 3, Rect(0, 0, 6, 6), End, clBlack, 7);
    EXPECT_EQ(Reds(Canvas, 2, 6), (std::vector<int>(6, 255))) << "an unknown direction draws nothing";
}

TEST(AMGBTest, DegradeRestoresPenAndBrush) {
    TBitmap Bitmap(4, 4);
    TCanvas& Canvas = Bitmap.Canvas();
    // Pen colour, pen width and brush style are all set away from their defaults before drawing,
    // so the checks can show each one restored after both gradient routines.
    Canvas.Pen().SetColor(clLime);
    Canvas.Pen().SetWidth(3);
    Canvas.Brush().SetStyle(bsClear);
    Degrade(Canvas, 2, 2, Rect(0, 0, 4, 4), clRed, clBlue, 4);
    ElipseDegrade(Canvas, 2, 2, Rect(0, 0, 4, 4), clRed, clBlue);
    EXPECT_EQ(Canvas.Pen().Color(), clLime);
    EXPECT_EQ(Canvas.Pen().Width(), 3);
    EXPECT_EQ(Canvas.Brush().Style(), bsClear);
}

TEST(AMGBTest, OneStepGradientsFillTheirPixelInTheStartColour) {
    // With one step the line through (1, a) and (1, b) has no value: the original drew that
    // step black on the rectangle (0, 0, 0, 0), leaving the area unfilled.
    struct Case {
        TRect R;
        int Direction;
        const char* Why;
    };
    // Each rectangle is one pixel thick in the direction the gradient runs, so it has exactly one
    // step.
    const Case Cases[] = {
        {Rect(2, 1, 3, 5), 0, "one column wide, sides to the point"},
        {Rect(1, 2, 5, 3), 1, "one row high, top and bottom to the point"},
        {Rect(2, 1, 3, 5), 2, "one column, left-to-right sweep"},
        {Rect(1, 2, 5, 3), 3, "one row, top-to-bottom sweep"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBitmap Bitmap(6, 6);
        Fill(Bitmap, clWhite);
        Degrade(Bitmap.Canvas(), 2, 2, C.R, clBlue, clRed, C.Direction);
        // Every pixel inside the rectangle must be red, the second colour argument, which is the
        // start colour, and every pixel outside must stay white.
        for (int Y = 0; Y < 6; ++Y)
            for (int X = 0; X < 6; ++X)
                EXPECT_EQ(Bitmap.Canvas().Pixels(X, Y), C.R.Contains({X, Y}) ? clRed : clWhite)
                    << X << "," << Y;
    }
}

TEST(AMGBTest, ElipseDegradeRunsFromTheRimToTheCentre) {
    TBitmap Bitmap(13, 13);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    // The rim colour is the second argument, black, and the centre colour is the first, grey 240.
    // The ellipses shrink from the rectangle's edge toward (6, 6).
    ElipseDegrade(Canvas, 6, 6, Rect(1, 1, 12, 12), RGB(240, 240, 240), RGB(0, 0, 0));
    EXPECT_EQ(Canvas.Pixels(1, 1), clWhite) << "the rectangle's corners lie outside every ellipse";
    EXPECT_EQ(Canvas.Pixels(6, 1), RGB(0, 0, 0)) << "the first ellipse is the rim colour";
    EXPECT_EQ(Canvas.Pixels(0, 6), clWhite) << "nothing outside the rectangle";
    int Previous = -1;
    // Walking row 6 from the rim to the centre, the grey level must never fall.
    for (int X = 1; X <= 6; ++X) {
        const int Level = DrawingTest::Grey(Canvas, X, 6);
        EXPECT_GE(Level, Previous) << "lighter towards the centre, at x " << X;
        Previous = Level;
    }
    EXPECT_GT(Previous, 180) << "the centre nears the centre colour";
}

} // namespace
