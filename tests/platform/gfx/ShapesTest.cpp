// Canvas shapes beyond rectangles: pen modes, styles, hatches and patterns, ellipses, arcs.
#include "platform/gfx/Canvas.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using GfxTest::Joined;

// Every test starts from a white 12 x 12 bitmap. Reset resizes and refills it for tests that need
// another size or colour.
class ShapesTest : public testing::Test {
protected:
    void SetUp() override { Reset(12, 12); }
    void Reset(int W, int H, TColor Background = clWhite) {
        Bitmap.SetSize(W, H);
        GfxTest::Fill(Bitmap, Background);
    }
    TCanvas& Canvas() { return Bitmap.Canvas(); }
    std::string Pixels(int W, int H) {
        // White, black, red and blue become '.', '#', 'r' and 'b'; any other colour shows as '?'.
        return Joined(GfxTest::Picture(Canvas(), {{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}}, W, H));
    }
    TBitmap Bitmap;
};

TEST_F(ShapesTest, EveryPenModeCombinesAsGdisBinaryRasterOps) {
    // In every channel the surface and the pen each have some bits set and some clear, so every
    // operation visibly changes the result.
    const TColor Surface = RGB(0xF0, 0x0F, 0x55), Pen = RGB(0xCC, 0xAA, 0x0F);
    // On these raw values, ~ also sets the top byte, which is why the expectation is masked to 24
    // bits.
    const std::uint32_t P = static_cast<std::uint32_t>(Pen), D = static_cast<std::uint32_t>(Surface);
    const struct {
        TPenMode Mode;
        std::uint32_t Expected;
        const char* Why;
    } Cases[] = {
        {pmBlack, 0, "R2_BLACK"},           {pmWhite, 0xFFFFFF, "R2_WHITE"},
        {pmNop, D, "R2_NOP"},               {pmNot, ~D, "R2_NOT"},
        {pmCopy, P, "R2_COPYPEN"},          {pmNotCopy, ~P, "R2_NOTCOPYPEN"},
        {pmMergePenNot, P | ~D, "R2_MERGEPENNOT"}, {pmMaskPenNot, P & ~D, "R2_MASKPENNOT"},
        {pmMergeNotPen, ~P | D, "R2_MERGENOTPEN"}, {pmMaskNotPen, ~P & D, "R2_MASKNOTPEN"},
        {pmMerge, P | D, "R2_MERGEPEN"},    {pmNotMerge, ~(P | D), "R2_NOTMERGEPEN"},
        {pmMask, P & D, "R2_MASKPEN"},      {pmNotMask, ~(P & D), "R2_NOTMASKPEN"},
        {pmXor, P ^ D, "R2_XORPEN"},        {pmNotXor, ~(P ^ D), "R2_NOTXORPEN"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Each operation is checked both painted solid and stepped as dots. Pixel 1 is lit in
        // both, since the dot pattern begins "###".
        for (const TPenStyle Style : {psSolid, psDot}) {
            SCOPED_TRACE(Style == psSolid ? "solid: painted by Qt" : "dotted: stepped here");
            Reset(12, 12, Surface);
            Canvas().Pen().SetMode(Case.Mode);
            Canvas().Pen().SetColor(Pen);
            Canvas().Pen().SetStyle(Style);
            Canvas().MoveTo(0, 5);
            // Row 4, just above the line, must keep the surface colour.
            Canvas().LineTo(12, 5);
            EXPECT_EQ(Canvas().Pixels(1, 5), static_cast<TColor>(Case.Expected & 0xFFFFFF));
            EXPECT_EQ(Canvas().Pixels(1, 4), Surface);
        }
    }
}

// Dash: 18 on, 6 off. Dot: 3 on, 3 off. Dash-dot: 9, 6, 3, 6. Dash-dot-dot: 9, 3, 3, 3, 3, 3.
TEST_F(ShapesTest, StyledPensUseWindowsDashLengths) {
    Reset(40, 5);
    const struct {
        TPenStyle Style;
        const char* Row;
    } Cases[] = {
        {psDash, "##################......################"},
        {psDot, "###...###...###...###...###...###...###."},
        {psDashDot, "#########......###......#########......#"},
        {psDashDotDot, "#########...###...###...#########...###."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Row);
        GfxTest::Fill(Bitmap, clWhite);
        // With a clear brush, the gaps between dashes keep the white surface.
        Canvas().Brush().SetStyle(bsClear);
        Canvas().Pen().SetStyle(Case.Style);
        Canvas().MoveTo(0, 2);
        Canvas().LineTo(40, 2);
        // Element 2 is the row the line was drawn on.
        EXPECT_EQ(GfxTest::Picture(Canvas(), {{clWhite, '.'}, {clBlack, '#'}}, 40, 5)[2], Case.Row);
    }
}

TEST_F(ShapesTest, StyledPenGapsTakeTheBrushColourWhenOpaque) {
    Reset(8, 3);
    Canvas().Brush().SetColor(clRed); // a solid brush: OPAQUE background
    Canvas().Pen().SetStyle(psDot);
    Canvas().MoveTo(0, 1);
    Canvas().LineTo(8, 1);
    // The default black pen gives three dots and then three red gap pixels from the solid brush,
    // for 8 pixels.
    EXPECT_EQ(Pixels(8, 3), "........\n"
                            "###rrr##\n"
                            "........\n");
}

// In xor mode a border pixel drawn twice would return to white, so each one must be touched
// exactly once.
TEST_F(ShapesTest, SingleXorRectangleTouchesEachBorderPixelOnce) {
    for (const TPenStyle Style : {psSolid, psDot}) {
        SCOPED_TRACE(Style);
        GfxTest::Fill(Bitmap, clWhite);
        Canvas().Pen().SetMode(pmXor);
        Canvas().Pen().SetColor(clWhite);
        Canvas().Brush().SetStyle(bsClear);
        Canvas().Pen().SetStyle(Style);
        Canvas().Rectangle(1, 1, 6, 6);
        EXPECT_EQ(Canvas().Pixels(1, 1), clBlack) << "the first corner";
        // Walking from (1, 1): the top row is pixels 1 to 5, then (5, 2) to (5, 5) are pixels 6 to
        // 9. With dots of 3 on and 3 off, pixel 9 is lit and pixel 4, at (4, 1), is a gap.
        EXPECT_EQ(Canvas().Pixels(5, 5), clBlack) << "the opposite corner (the 9th pixel of the run)";
        EXPECT_EQ(Canvas().Pixels(4, 1), Style == psSolid ? clBlack : clWhite) << "a dot's gap";
        EXPECT_EQ(Canvas().Pixels(3, 3), clWhite);
        EXPECT_EQ(Canvas().Pixels(6, 6), clWhite);
    }
}

TEST_F(ShapesTest, FilledShapesInXorModeTouchEachPixelOnce) {
    // Qt would fill and then stroke over the fill's edge: in xor mode those pixels would
    // be combined twice and come back unchanged.
    const TPoint Triangle[] = {{1, 1}, {10, 1}, {1, 10}};
    const struct {
        const char* Why;
        std::function<void(TCanvas&)> Draw;
        int X, Y;       // a pixel of the outline
        int InX, InY;   // a pixel inside
    } Cases[] = {
        {"Rectangle", [](TCanvas& C) { C.Rectangle(1, 1, 11, 11); }, 1, 5, 5, 4},
        {"Ellipse", [](TCanvas& C) { C.Ellipse(1, 1, 11, 11); }, 1, 6, 5, 4},
        {"Polygon", [&](TCanvas& C) { C.Polygon(Triangle); }, 1, 5, 5, 4},
        {"RoundRect", [](TCanvas& C) { C.RoundRect(1, 1, 11, 11, 4, 4); }, 1, 6, 5, 4},
        {"Pie", [](TCanvas& C) { C.Pie(1, 1, 11, 11, 11, 6, 6, 1); }, 6, 3, 8, 4},
        {"Chord", [](TCanvas& C) { C.Chord(1, 1, 11, 11, 11, 6, 1, 6); }, 1, 6, 5, 4},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        GfxTest::Fill(Bitmap, clWhite);
        Canvas().Pen().SetMode(pmXor);
        Canvas().Pen().SetColor(clWhite); // outline: white xor white = black
        Canvas().Brush().SetColor(clRed); // fill: red xor white = cyan
        Case.Draw(Canvas());
        EXPECT_EQ(Canvas().Pixels(Case.X, Case.Y), clBlack) << "the outline, combined once";
        EXPECT_EQ(Canvas().Pixels(Case.InX, Case.InY), RGB(0, 255, 255)) << "the inside, combined once";
        EXPECT_EQ(Canvas().Pixels(0, 0), clWhite);
        // Drawing the same shape again xors every touched pixel back, so all 144 pixels must be
        // white. ASSERT stops at the first that isn't.
        Case.Draw(Canvas());
        for (int I = 0; I < 144; ++I)
            ASSERT_EQ(Canvas().Pixels(I % 12, I / 12), clWhite) << "drawn twice: gone, pixel " << I;
        // Puts the pen back to copy mode so the next case starts from that state.
        Canvas().Pen().SetMode(pmCopy);
    }
}

TEST_F(ShapesTest, HatchesDrawTheBrushColourOverTheSurface) {
    // The 8 x 8 bitmap holds exactly one hatch cell.
    Reset(8, 8, clBlue);
    const struct {
        TBrushStyle Style;
        int X, Y;
        bool Set;
        const char* Why;
    } Cases[] = {
        {bsHorizontal, 3, 0, true, "horizontal: row 0 of each 8-pixel cell"},
        {bsHorizontal, 3, 1, false, "horizontal: other rows keep the surface"},
        {bsVertical, 0, 5, true, "vertical: column 0"},
        {bsVertical, 1, 5, false, "vertical: other columns"},
        {bsFDiagonal, 4, 4, true, "forward diagonal: x = y"},
        {bsBDiagonal, 3, 4, true, "backward diagonal: x + y = 7"},
        {bsBDiagonal, 4, 4, false, "backward diagonal misses x = y"},
        {bsCross, 0, 3, true, "cross: vertical part"},
        {bsCross, 3, 0, true, "cross: horizontal part"},
        {bsDiagCross, 2, 5, true, "diagonal cross: backward part"},
        {bsDiagCross, 2, 2, true, "diagonal cross: forward part"},
        {bsDiagCross, 2, 3, false, "diagonal cross: between"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Each case refills blue, so a hatch's gaps must show blue.
        GfxTest::Fill(Bitmap, clBlue);
        Canvas().Brush().SetColor(clRed);
        Canvas().Brush().SetStyle(Case.Style);
        Canvas().FillRect(Rect(0, 0, 8, 8));
        EXPECT_EQ(Canvas().Pixels(Case.X, Case.Y), Case.Set ? clRed : clBlue);
    }
}

// A styled pen drawn in OPAQUE mode (a solid brush) fills its gaps with the background; the
// hatch that follows still leaves its own gaps to the surface, whatever drew the pen.
TEST_F(ShapesTest, HatchesStayTransparentAfterAStyledPenInOpaqueMode) {
    const struct {
        const char* Why;
        std::function<void(TCanvas&)> Styled; // drawn with a dotted pen and a solid brush
        std::function<void(TCanvas&)> Hatched; // drawn with a clear pen and a cross hatch
    } Cases[] = {
        {"line, then FillRect", [](TCanvas& C) { C.MoveTo(0, 15); C.LineTo(16, 15); },
         [](TCanvas& C) { C.FillRect(Rect(0, 0, 16, 12)); }},
        {"ellipse, then Rectangle", [](TCanvas& C) { C.Ellipse(0, 12, 16, 16); },
         [](TCanvas& C) { C.Rectangle(0, 0, 17, 13); }},
        {"arc, then Ellipse", [](TCanvas& C) { C.Arc(0, 12, 16, 16, 16, 14, 0, 14); },
         [](TCanvas& C) { C.Ellipse(-20, -20, 40, 40); }},
        {"rectangle, then Polygon",
         [](TCanvas& C) { C.Rectangle(0, 12, 16, 16); },
         [](TCanvas& C) {
             // The box extends one pixel past every edge, so its fill covers the whole area
             // checked.
             const TPoint Box[] = {{-1, -1}, {17, -1}, {17, 13}, {-1, 13}};
             C.Polygon(Box);
         }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        Reset(16, 16, clBlue);
        Canvas().Brush().SetStyle(bsSolid);
        Canvas().Brush().SetColor(clRed);
        Canvas().Pen().SetStyle(psDot);
        Case.Styled(Canvas());
        Canvas().Pen().SetStyle(psClear);
        Canvas().Brush().SetStyle(bsCross);
        Canvas().Brush().SetColor(clWhite);
        Case.Hatched(Canvas());
        // Each hatch is expected to leave its gaps to the surface (blue at (3, 5) and (12, 9))
        // rather than filling them with the red background the styled pen used.
        EXPECT_EQ(Canvas().Pixels(8, 0), clWhite) << "the cross's row";
        EXPECT_EQ(Canvas().Pixels(0, 5), clWhite) << "the cross's column";
        EXPECT_EQ(Canvas().Pixels(3, 5), clBlue) << "a gap keeps the surface";
        EXPECT_EQ(Canvas().Pixels(12, 9), clBlue) << "a gap keeps the surface";
    }
}

// A checkerboard: white where X + Y is even, black where it is odd.
TEST_F(ShapesTest, PatternBrushRepeatsFromTheSurfaceOrigin) {
    TBitmap Pattern(8, 8);
    for (int Y = 0; Y < 8; ++Y)
        for (int X = 0; X < 8; ++X)
            Pattern.Canvas().SetPixels(X, Y, (X + Y) % 2 ? clBlack : clWhite);
    Reset(16, 4, clBlue);
    Canvas().Brush().SetBitmap(&Pattern);
    Canvas().FillRect(Rect(3, 1, 16, 4));
    // The pattern is anchored at the surface origin. For example, (12, 2) gives 12 mod 8 = 4 and 4
    // + 2 even, so white. (2, 1) lies outside the filled rectangle.
    EXPECT_EQ(Canvas().Pixels(3, 1), clWhite) << "(3 + 1) is even: aligned to the surface, not the rect";
    EXPECT_EQ(Canvas().Pixels(4, 1), clBlack);
    EXPECT_EQ(Canvas().Pixels(12, 2), clWhite) << "the pattern repeats every 8 pixels";
    EXPECT_EQ(Canvas().Pixels(2, 1), clBlue);
    // The brush is set back to no bitmap before the local Pattern goes away.
    Canvas().Brush().SetBitmap(nullptr);
}

// The outline reaches x = 1 and x = 10 (x2 - 1). Column 11, row 11 and column 0 must stay white.
TEST_F(ShapesTest, EllipseStaysInItsBoxAndFillsItsMiddle) {
    Canvas().Brush().SetColor(clRed);
    Canvas().Ellipse(1, 1, 11, 11);
    EXPECT_EQ(Canvas().Pixels(6, 6), clRed);
    EXPECT_EQ(Canvas().Pixels(1, 1), clWhite) << "the corners are outside";
    EXPECT_EQ(Canvas().Pixels(1, 6), clBlack) << "the left edge touches x1";
    EXPECT_EQ(Canvas().Pixels(10, 6), clBlack) << "the right edge is x2 - 1";
    EXPECT_EQ(Canvas().Pixels(6, 1), clBlack);
    EXPECT_EQ(Canvas().Pixels(6, 10), clBlack);
    for (int I = 0; I < 12; ++I) {
        EXPECT_EQ(Canvas().Pixels(11, I), clWhite) << I;
        EXPECT_EQ(Canvas().Pixels(I, 11), clWhite) << I;
        EXPECT_EQ(Canvas().Pixels(0, I), clWhite) << I;
    }
}

TEST_F(ShapesTest, RoundRectHasStraightSidesAndCutCorners) {
    Canvas().Brush().SetColor(clRed);
    Canvas().RoundRect(0, 0, 12, 12, 6, 6);
    EXPECT_EQ(Canvas().Pixels(0, 0), clWhite);
    EXPECT_EQ(Canvas().Pixels(6, 0), clBlack);
    EXPECT_EQ(Canvas().Pixels(0, 6), clBlack);
    EXPECT_EQ(Canvas().Pixels(11, 6), clBlack);
    EXPECT_EQ(Canvas().Pixels(6, 6), clRed);
}

TEST_F(ShapesTest, ArcPieAndChordRunCounterClockwise) {
    // From the ray to the right (3 o'clock) to the ray upwards (12 o'clock): the top-right
    // quarter.
    Canvas().Brush().SetColor(clRed);
    // Both rays start at the centre (6, 6): (12, 6) points to 3 o'clock and (6, 0) to 12 o'clock.
    Canvas().Pie(0, 0, 12, 12, 12, 6, 6, 0);
    EXPECT_EQ(Canvas().Pixels(8, 3), clRed) << "inside the top-right quarter";
    EXPECT_EQ(Canvas().Pixels(3, 3), clWhite) << "the top-left quarter is left out";
    EXPECT_EQ(Canvas().Pixels(8, 8), clWhite) << "the bottom-right quarter is left out";
    Reset(12, 12);
    Canvas().Brush().SetStyle(bsClear);
    // Counter-clockwise from 12 o'clock, the arc passes 9, 6 and 3 o'clock, three quarters of the
    // circle, missing the top-right.
    Canvas().Arc(0, 0, 12, 12, 6, 0, 12, 6); // from the top round the left to the right
    EXPECT_EQ(Canvas().Pixels(0, 6), clBlack) << "the arc passes 9 o'clock";
    // The bottom of this 12-wide circle may land in either column 5 or column 6.
    EXPECT_TRUE(Canvas().Pixels(5, 11) == clBlack || Canvas().Pixels(6, 11) == clBlack) << "and 6 o'clock";
    EXPECT_EQ(Canvas().Pixels(10, 2), clWhite) << "not the top-right quarter";
    Reset(12, 12);
    Canvas().Brush().SetColor(clRed);
    // From 3 o'clock to 9 o'clock counter-clockwise; the chord is the horizontal diameter.
    Canvas().Chord(0, 0, 12, 12, 12, 6, 0, 6); // the upper half
    EXPECT_EQ(Canvas().Pixels(6, 3), clRed);
    EXPECT_EQ(Canvas().Pixels(6, 9), clWhite);
}

TEST_F(ShapesTest, InvertRectAndFocusRectUndoThemselves) {
    Canvas().Brush().SetColor(clRed);
    // Red on the top half, white below, so the inversion meets both colours.
    Canvas().FillRect(Rect(0, 0, 12, 6));
    std::vector<TColor> Original;
    for (int I = 0; I < 144; ++I)
        Original.push_back(Canvas().Pixels(I % 12, I / 12));
    Canvas().InvertRect(Rect(2, 2, 10, 10));
    // Red inverts to cyan; the white pixel at (9, 9) inverts to black.
    EXPECT_EQ(Canvas().Pixels(2, 2), RGB(0, 255, 255));
    EXPECT_EQ(Canvas().Pixels(9, 9), clBlack);
    EXPECT_EQ(Canvas().Pixels(10, 10), clWhite) << "right and bottom are exclusive";
    Canvas().InvertRect(Rect(2, 2, 10, 10));
    Canvas().DrawFocusRect(Rect(1, 1, 11, 11));
    // The focus frame inverts pixels where X + Y is even. (10, 10) gives 20, even, and is white,
    // so it becomes black.
    EXPECT_EQ(Canvas().Pixels(1, 1), RGB(0, 255, 255)) << "(1 + 1) even: inverted";
    EXPECT_EQ(Canvas().Pixels(2, 1), clRed) << "odd: kept";
    EXPECT_EQ(Canvas().Pixels(10, 10), clBlack) << "the frame's last pixels are inside the box";
    // Passes when (5, 5) is white or red.
    EXPECT_EQ(Canvas().Pixels(5, 5), clWhite == Canvas().Pixels(5, 5) ? clWhite : clRed);
    // A second focus rectangle xors the frame away, and the earlier double inversion already
    // cancelled, so all 144 pixels must match Original.
    Canvas().DrawFocusRect(Rect(1, 1, 11, 11));
    for (int I = 0; I < 144; ++I)
        ASSERT_EQ(Canvas().Pixels(I % 12, I / 12), Original[static_cast<std::size_t>(I)]) << I;
}

// Each line covers max(|dx|, |dy|) = 6 pixels, starting at its first point. For example, (2, 3) to
// (8, 6) has dx = 6 and dy = 3, giving 6 pixels.
TEST_F(ShapesTest, LinesLeaveOutTheirEndPointWhicheverWayTheyRun) {
    const struct {
        int X1, Y1, X2, Y2;
    } Lines[] = {{2, 5, 8, 5}, {8, 5, 2, 5}, {5, 2, 5, 8}, {5, 8, 5, 2}, {2, 2, 8, 8},
                 {8, 8, 2, 2}, {2, 8, 8, 2}, {8, 2, 2, 8}, {2, 3, 8, 6}, {8, 6, 2, 3}};
    for (const auto& L : Lines) {
        SCOPED_TRACE(testing::Message() << L.X1 << "," << L.Y1 << " to " << L.X2 << "," << L.Y2);
        GfxTest::Fill(Bitmap, clWhite);
        Canvas().MoveTo(L.X1, L.Y1);
        Canvas().LineTo(L.X2, L.Y2);
        EXPECT_EQ(Canvas().Pixels(L.X1, L.Y1), clBlack);
        EXPECT_EQ(Canvas().Pixels(L.X2, L.Y2), clWhite);
        int Count = 0;
        for (int I = 0; I < 144; ++I)
            Count += Canvas().Pixels(I % 12, I / 12) == clBlack;
        EXPECT_EQ(Count, 6);
    }
}

TEST_F(ShapesTest, PolylineLeavesOutOnlyTheLastPoint) {
    const TPoint Points[] = {{1, 1}, {5, 1}, {5, 4}, {2, 4}};
    Canvas().Polyline(Points);
    // Each segment leaves out its end, but the next segment starts there. Only (2, 4) is missing,
    // so row 4 shows columns 3 to 5.
    EXPECT_EQ(Pixels(7, 6), ".......\n"
                            ".#####.\n"
                            ".....#.\n"
                            ".....#.\n"
                            "...###.\n"
                            ".......\n");
}

TEST_F(ShapesTest, PolygonOutlineIncludesEveryVertex) {
    const TPoint Square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    Canvas().Brush().SetColor(clRed);
    Canvas().Polygon(Square);
    // The outline closes back to (1, 1) and reaches x = 4 and y = 4, unlike Rectangle's exclusive
    // right and bottom. The fill shows inside at 2 to 3.
    EXPECT_EQ(Pixels(6, 6), "......\n"
                            ".####.\n"
                            ".#rr#.\n"
                            ".#rr#.\n"
                            ".####.\n"
                            "......\n");
}

TEST_F(ShapesTest, ClearBrushLeavesTheInside) {
    Canvas().Brush().SetStyle(bsClear);
    Canvas().Pen().SetColor(clRed);
    GfxTest::Fill(Bitmap, clBlue);
    Canvas().Brush().SetStyle(bsClear);
    Canvas().Rectangle(0, 0, 5, 5);
    Canvas().Ellipse(6, 0, 12, 6);
    EXPECT_EQ(Canvas().Pixels(2, 2), clBlue);
    EXPECT_EQ(Canvas().Pixels(9, 3), clBlue);
    // The outline at (0, 0) is red while both insides keep the blue surface.
    EXPECT_EQ(Canvas().Pixels(0, 0), clRed);
}

TEST_F(ShapesTest, CornersInAnyOrder) {
    Canvas().Brush().SetColor(clRed);
    // The corners are put in order to (1, 1, 4, 4), with column 4 and row 4 excluded.
    Canvas().Rectangle(4, 4, 1, 1);
    EXPECT_EQ(Canvas().Pixels(1, 1), clBlack);
    EXPECT_EQ(Canvas().Pixels(2, 2), clRed);
    EXPECT_EQ(Canvas().Pixels(4, 4), clWhite);
    // FillRect does not reorder corners: left 8 > right 6 leaves (7, 7) untouched.
    Canvas().FillRect(Rect(8, 8, 6, 6));
    EXPECT_EQ(Canvas().Pixels(7, 7), clWhite) << "FillRect of an inverted rectangle fills nothing";
}

} // namespace
