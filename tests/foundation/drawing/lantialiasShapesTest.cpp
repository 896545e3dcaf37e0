// lantialias shapes: the ellipse outline, the shaded solids and the state they leave, the
// depth handle's percent and the 3 x 3 downsample.
#include "foundation/drawing/lantialias.h"

#include "foundation/drawing/AMGB.h"
#include "tests/foundation/drawing/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using DrawingTest::Fill;
using DrawingTest::Grey;
using DrawingTest::Picture;

class AntialiasShapeTest : public DrawingTest::Fixture {};

// Pixels that differ from Background, as a count, and whether any lies outside Box.
struct Footprint {
    int Changed = 0;
    bool Outside = false;
};

// Scans every pixel of the canvas, row by row, against one background colour. An untouched canvas
// gives {0, false}. What counts as outside depends on TRect::Contains, so the boxes passed in are
// sized to its edge rule.
Footprint Changes(const TCanvas& Canvas, TColor Background, const TRect& Box) {
    Footprint F;
    const TSize Size = Canvas.Size();
    for (int Y = 0; Y < Size.cy; ++Y)
        for (int X = 0; X < Size.cx; ++X)
            if (Canvas.Pixels(X, Y) != Background) {
                ++F.Changed;
                // The flag is only ever or-ed in, so one stray pixel anywhere keeps Outside true.
                F.Outside |= !Box.Contains({X, Y});
            }
    return F;
}

// The plain canvas draws the same box with a clear pen, so the two pictures can only match if the
// smoothed call fills in the canvas brush and draws no outline at this height. The lime and navy
// arguments then leave no trace.
TEST_F(AntialiasShapeTest, EllipseOfOnePixelHeightDrawsOnlyItsFill) {
    TBitmap Smooth(12, 6), Plain(12, 6);
    for (TBitmap* B : {&Smooth, &Plain}) {
        Fill(*B, clWhite);
        B->Canvas().Brush().SetColor(clRed);
        B->Canvas().Pen().SetColor(clBlue);
    }
    AntialiasEllipse(Smooth.Canvas(), 1, 2, 10, 3, 0, 0, clLime, clNavy, 0, 0);
    // Only the reference loses its pen. The smoothed canvas keeps a solid pen, and the last check
    // shows the call hands that style back after suppressing the outline.
    Plain.Canvas().Pen().SetStyle(psClear);
    Plain.Canvas().Ellipse(1, 2, 10, 3);
    const std::vector<DrawingTest::Key> Legend = {{clWhite, '.'}, {clRed, 'r'}, {clBlue, 'b'}};
    EXPECT_EQ(Picture(Smooth.Canvas(), Legend), Picture(Plain.Canvas(), Legend));
    EXPECT_EQ(Smooth.Canvas().Pen().Style(), psSolid) << "the pen comes back";
}

TEST_F(AntialiasShapeTest, EllipseOutlineIsSampledAndBlendedInsideItsBox) {
    TBitmap Bitmap(24, 16);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Pen().SetColor(clBlack);
    // The corners are given bottom-right first. Gradient switch 0 means the two colour arguments
    // are not meant to be used for the outline.
    AntialiasEllipse(Canvas, 22, 14, 2, 2, 0, 0, clRed, clBlue, 0, 0); // corners in any order
    // AntialiasWidth is a global that the call sets from the pen. Here it maps pen width 1 to 0.
    EXPECT_EQ(AntialiasWidth, 0) << "pen width 1 gives one ring";
    // Shrunk to (3, 2, 21, 13): centre (12, 7.5), radii 9 and 5.5.
    EXPECT_EQ(Canvas.Pixels(21, 7), clBlack) << "t = 0 lands on the right end";
    EXPECT_LT(Grey(Canvas, 12, 13), 10) << "the bottom, blended from samples just above it";
    EXPECT_EQ(Canvas.Pixels(12, 7), clWhite) << "the inside is not filled with a clear brush";
    // Rect(2, 1, 23, 15) runs from one pixel outside the shrunk box (3, 2, 21, 13) on the left and
    // top to two past it on the right and bottom. This allows for the blended neighbours and for
    // Contains leaving out its far edges.
    const Footprint F = Changes(Canvas, clWhite, Rect(2, 1, 23, 15));
    EXPECT_FALSE(F.Outside) << "samples and their neighbours stay within a pixel of the box";
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 24; ++X)
            ASSERT_GE(Grey(Canvas, X, Y), 0) << "blends of black over white only";
}

TEST_F(AntialiasShapeTest, EllipseRingsFollowThePenAndStopAtTheCentre) {
    TBitmap Bitmap(20, 20);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Pen().SetWidth(3);
    AntialiasEllipse(Canvas, 0, 0, 19, 19, 0, 0, clRed, clBlue, 0, 0);
    // The global width is one less than the pen width. The test counts the rings as the pen width,
    // 3.
    EXPECT_EQ(AntialiasWidth, 2) << "pen width 3: width 2, three rings";
    // Shrinking (0, 0, 19, 19) as in the test above puts the outer ring's right end at column 18,
    // so column 17 on the centre row is the next ring in.
    EXPECT_EQ(Canvas.Pixels(17, 9), clBlack) << "the second ring";
    // Three rings stop far short of the centre, and the clear brush leaves it white.
    EXPECT_EQ(Canvas.Pixels(9, 9), clWhite);

    // A pen wider than the ellipse: the original's radii went below 0 and the perimeter's
    // square root became NaN; the rings stop once a radius is used up.
    TBitmap Small(8, 8);
    Fill(Small, clWhite);
    Small.Canvas().Brush().SetStyle(bsClear);
    // Pen width 40 is far wider than the 6 x 4 box, so the ring loop must stop when a radius runs
    // out rather than draw at a negative one.
    Small.Canvas().Pen().SetWidth(40);
    AntialiasEllipse(Small.Canvas(), 1, 1, 7, 5, 0, 0, clRed, clBlue, 0, 0);
    EXPECT_FALSE(Changes(Small.Canvas(), clWhite, Rect(0, 0, 8, 6)).Outside);
}

TEST_F(AntialiasShapeTest, EllipsePastTheLeftEdgeBlendsByItsTrueFraction) {
    // Sample points left of 0 take the floor: their pixels are off the canvas, and the
    // neighbours that reach column 0 blend by a fraction in 0..1, as the same ellipse does
    // further right (the integer part gave negative fractions there).
    TBitmap Left(12, 14), Right(32, 14);
    for (TBitmap* B : {&Left, &Right}) {
        Fill(*B, clWhite);
        B->Canvas().Brush().SetStyle(bsClear);
    }
    // The left ellipse spans -10..10 and the right one 10..30. They have the same size and height,
    // so column X of the first should match column X + 20 of the second.
    AntialiasEllipse(Left.Canvas(), -10, 1, 10, 13, 0, 0, clRed, clBlue, 0, 0);
    AntialiasEllipse(Right.Canvas(), 10, 1, 30, 13, 0, 0, clRed, clBlue, 0, 0);
    for (int Y = 0; Y < 14; ++Y)
        for (int X = 0; X < 12; ++X) {
            SCOPED_TRACE(testing::Message() << X << "," << Y);
            // A tolerance of 8 grey levels absorbs small rounding differences between the two
            // placements.
            EXPECT_NEAR(Grey(Left.Canvas(), X, Y), Grey(Right.Canvas(), X + 20, Y), 8);
        }
}

TEST_F(AntialiasShapeTest, EllipseWithGradientFillsRimToCentreAndOutlinesInTheRimColour) {
    TBitmap Bitmap(22, 22);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Pen().SetColor(clBlack);
    // The last argument, 1, turns the gradient on. The rim colour (0, 0, 200) is the second colour
    // and the centre colour is near white.
    AntialiasEllipse(Canvas, 1, 1, 21, 21, 0, 0, RGB(250, 250, 250), RGB(0, 0, 200), 0, 1);
    EXPECT_EQ(Canvas.Pixels(20 - 1, 10), RGB(0, 0, 200)) << "outline in the rim colour, right edge 2 in";
    const TColor Centre = Canvas.Pixels(11, 11);
    EXPECT_GT(GetRValue(Centre), 200) << "the centre nears the centre colour";
    // The black pen is checked at every pixel, so the outline must come only from the gradient
    // colours.
    for (int Y = 0; Y < 22; ++Y)
        for (int X = 0; X < 22; ++X)
            ASSERT_NE(Canvas.Pixels(X, Y), clBlack) << "the pen colour is not used";
}

TEST_F(AntialiasShapeTest, EllipseIgnoresThePenMode) {
    TBitmap Bitmap(14, 14);
    Fill(Bitmap, clWhite);
    Bitmap.Canvas().Brush().SetStyle(bsClear);
    Bitmap.Canvas().Pen().SetMode(pmNot);
    Bitmap.Canvas().Pen().SetColor(clRed);
    // pmNot would invert the white background to black. A red pixel on the outline shows it is
    // written directly in the pen colour instead.
    AntialiasEllipse(Bitmap.Canvas(), 1, 1, 13, 13, 0, 0, clLime, clNavy, 0, 0);
    EXPECT_EQ(Bitmap.Canvas().Pixels(12, 6), clRed) << "pixels written in the outline colour";
}

TEST_F(AntialiasShapeTest, ArrowHeadIsATriangleBehindItsTip) {
    TBitmap Bitmap(24, 20);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    SetAntialiasColors(clBlack, clWhite);
    Canvas.Pen().SetColor(clBlack);
    // From (-1, 5): the original drew nothing when the start had a negative coordinate.
    DrawArrowHead(Canvas, -1, 9, 20, 9);
    // Unit vector (1, 0): the corners are (10, 16) and (10, 2).
    EXPECT_EQ(Canvas.Pixels(20, 9), clBlack) << "the tip";
    EXPECT_EQ(Canvas.Pixels(12, 9), clBlack) << "inside";
    EXPECT_EQ(Canvas.Pixels(10, 3), clBlack) << "the back edge";
    EXPECT_EQ(Canvas.Pixels(5, 9), clWhite) << "nothing along the shaft";
    // Rect(9, 1, 22, 18) holds the triangle's corners with a pixel of margin, so nothing may be
    // drawn on the shaft or past the tip.
    EXPECT_FALSE(Changes(Canvas, clWhite, Rect(9, 1, 22, 18)).Outside);
    EXPECT_EQ(Canvas.Brush().Color(), clBlack) << "the brush is left in the line colour";

    TBitmap Empty(10, 10);
    Fill(Empty, clWhite);
    // A zero-length segment has no direction, so the call must draw nothing at all.
    DrawArrowHead(Empty.Canvas(), 5, 5, 5, 5);
    EXPECT_EQ(Changes(Empty.Canvas(), clWhite, Rect(0, 0, 0, 0)).Changed, 0) << "a segment of length 0";
}

TEST_F(AntialiasShapeTest, ArrowHeadWithPenModeNotIsTheCanvasPolygon) {
    TBitmap Smooth(24, 20), Plain(24, 20);
    for (TBitmap* B : {&Smooth, &Plain}) {
        Fill(*B, clWhite);
        B->Canvas().Pen().SetMode(pmNot);
    }
    SetAntialiasColors(clBlue, clWhite);
    DrawArrowHead(Smooth.Canvas(), 2, 2, 18, 14);
    // (16, 12) / 20: u = (0.8, 0.6); corners (18 - 8 - 4.2, 14 - 6 + 5.6), (18 - 8 + 4.2, 14 - 6 - 5.6).
    const TPoint Triangle[] = {{18, 14}, {6, 14}, {14, 2}};
    Plain.Canvas().Brush().SetColor(clBlue);
    Plain.Canvas().Polygon(Triangle);
    // Black and yellow are the inverses of white and blue, the colours that pmNot can produce
    // here.
    const std::vector<DrawingTest::Key> Legend = {{clWhite, '.'}, {clBlack, '#'}, {clYellow, 'y'}};
    EXPECT_EQ(Picture(Smooth.Canvas(), Legend), Picture(Plain.Canvas(), Legend));
}

TEST_F(AntialiasShapeTest, CubeFacesDarkenTheBrushInTurn) {
    TBitmap Bitmap(30, 30);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    const TColor Face = RGB(200, 120, 60);
    Canvas.Brush().SetColor(Face);
    Canvas.Pen().SetStyle(psClear);
    DrawCube(Canvas, 2, 2, 27, 27, 40, 0, Face, clBlue, 0, 0);
    // Depth MulDiv(25, 40, 100) = 10: front (2, 12)-(17, 27), top and side 10 deep.
    EXPECT_EQ(Canvas.Pixels(9, 20), Face) << "front in the brush as given";
    // (200, 120, 60) less 30 per channel gives (170, 90, 30). Colour 1 equals the brush colour
    // here, so only the darkening is seen.
    EXPECT_EQ(Canvas.Pixels(13, 7), RGB(170, 90, 30)) << "top in colour 1 darkened by 30";
    // Less 50 per channel gives (150, 70, 10).
    EXPECT_EQ(Canvas.Pixels(22, 16), RGB(150, 70, 10)) << "side darkened by 50";
    EXPECT_EQ(Canvas.Brush().Color(), SomaCor(Face, -50, -50, -50)) << "and the brush stays so";
    EXPECT_EQ(Canvas.Pen().Style(), psClear);
    // Rect(1, 1, 29, 29) is the call's box (2, 2, 27, 27) with a pixel of margin.
    EXPECT_FALSE(Changes(Canvas, clWhite, Rect(1, 1, 29, 29)).Outside);
}

TEST_F(AntialiasShapeTest, CubeWithGradientSwitchOneKeepsTheBrush) {
    TBitmap Bitmap(30, 30);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Brush().SetColor(clGray);
    // With gradient switch 1 the shown faces are expected to keep the caller's grey brush and not
    // take the red or blue arguments.
    DrawCube(Canvas, 2, 2, 27, 27, 40, 0, RGB(200, 0, 0), RGB(0, 0, 200), 0, 1);
    EXPECT_EQ(Canvas.Brush().Color(), clGray);
    EXPECT_EQ(Canvas.Pixels(9, 20), clGray) << "the front face has no gradient";
    EXPECT_EQ(Canvas.Pen().Width(), 1) << "the pen is put back after each face";
}

TEST_F(AntialiasShapeTest, CubeWithPenModeNotIsThreeCanvasPolygons) {
    TBitmap Smooth(30, 30), Plain(30, 30);
    const TColor Face = RGB(200, 120, 60);
    for (TBitmap* B : {&Smooth, &Plain}) {
        Fill(*B, clWhite);
        B->Canvas().Pen().SetMode(pmNot);
        B->Canvas().Brush().SetColor(Face);
    }
    DrawCube(Smooth.Canvas(), 2, 2, 27, 27, 40, 0, Face, clBlue, 0, 0);
    TCanvas& C = Plain.Canvas();
    // The corners follow from a depth of 10. The front is the box with 10 taken off its top and
    // right, and the top and side faces join it to the box's top-right corner (27, 2).
    const TPoint Front[] = {{2, 12}, {2, 27}, {17, 27}, {17, 12}};
    const TPoint Top[] = {{12, 2}, {2, 12}, {17, 12}, {27, 2}};
    const TPoint Side[] = {{27, 2}, {17, 12}, {17, 27}, {27, 17}};
    C.Polygon(Front);
    // The reference brush steps through the same darkenings the previous test measured: 30 for the
    // top and 50 for the side.
    C.Brush().SetColor(SomaCor(Face, -30, -30, -30));
    C.Polygon(Top);
    C.Brush().SetColor(SomaCor(Face, -50, -50, -50));
    C.Polygon(Side);
    for (int Y = 0; Y < 30; ++Y)
        for (int X = 0; X < 30; ++X)
            ASSERT_EQ(Smooth.Canvas().Pixels(X, Y), Plain.Canvas().Pixels(X, Y)) << X << "," << Y;
}

TEST_F(AntialiasShapeTest, CylinderBodyAndDarkerTopCap) {
    TBitmap Bitmap(30, 40);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    const TColor Body = RGB(100, 150, 200);
    Canvas.Brush().SetColor(Body);
    Canvas.Pen().SetColor(clBlack);
    Canvas.Pen().SetWidth(1);
    DrawCylinder(Canvas, 2, 2, 28, 38, 40, 0, Body, clBlue, 0, 0);
    // Cap height MulDiv(26, 40, 100) = 10: top cap (2, 2)-(28, 12), body from 7 to 33.
    EXPECT_EQ(Canvas.Pixels(15, 20), Body) << "the body in the brush";
    // (100, 150, 200) less 13 per channel gives (87, 137, 187).
    EXPECT_EQ(Canvas.Pixels(15, 7), RGB(87, 137, 187)) << "the top cap 13 darker";
    EXPECT_EQ(Canvas.Pixels(15, 35), Body) << "the bottom cap's lower half in the brush";
    EXPECT_EQ(Canvas.Pixels(2, 20), clBlack) << "the left side line";
    // The right side line falls at 27, one column left of X2 = 28.
    EXPECT_EQ(Canvas.Pixels(27, 20), clBlack) << "the right side line, on the caps' last column";
    EXPECT_EQ(Canvas.Pen().Width(), 0) << "the pen is left one pixel wide";
    EXPECT_EQ(Canvas.Brush().Color(), SomaCor(Body, -13, -13, -13)) << "the brush is left darkened";
}

TEST_F(AntialiasShapeTest, CylinderWithGradientShadesTheBody) {
    TBitmap Bitmap(30, 40);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Pen().SetStyle(psClear);
    Canvas.Brush().SetColor(clGray);
    DrawCylinder(Canvas, 2, 2, 28, 38, 40, 0, RGB(250, 250, 250), RGB(0, 0, 0), 0, 1);
    const int Side = Grey(Canvas, 3, 20), Middle = Grey(Canvas, 15, 20);
    // The body is measured at column 3 near its side and column 15 at its middle. This shows the
    // gradient runs from colour 2 at the edges to colour 1 in the centre.
    EXPECT_LT(Side, 40) << "colour 2 at the sides";
    EXPECT_GT(Middle, 210) << "colour 1 in the middle";
    EXPECT_EQ(Canvas.Brush().Style(), bsSolid) << "the clear brush of the bottom cap's outline is undone";
}

TEST_F(AntialiasShapeTest, RoundRectGradientLeavesTheBrushClear) {
    TBitmap Bitmap(30, 20);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Pen().SetColor(clRed);
    // The corners are given bottom-right first, with a corner size of 8 x 8.
    GradientRoundRect(Canvas, 28, 18, 2, 2, 8, 8, RGB(250, 250, 250), RGB(0, 0, 0), 0, 1);
    EXPECT_EQ(Canvas.Brush().Style(), bsClear);
    EXPECT_GT(Grey(Canvas, 15, 10), 210) << "colour 1 in the middle";
    EXPECT_LT(Grey(Canvas, 3, 10), 40) << "colour 2 at the sides";
    EXPECT_EQ(Canvas.Pixels(2, 2), clWhite) << "the corner is rounded off";
    EXPECT_EQ(Canvas.Pixels(15, 2), clRed) << "the outline";
    // The call must leave no clip region behind, since none was set before it.
    EXPECT_FALSE(Canvas.HasClipRegion());
}

TEST_F(AntialiasShapeTest, PipeIsShadedFromDarkToLightAndLeavesItsState) {
    TBitmap Bitmap(30, 20);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Pen().SetColor(RGB(100, 100, 100));
    Canvas.Pen().SetWidth(2);
    Canvas.Brush().SetColor(clYellow);
    const TPoint Points[] = {{3, 10}, {26, 10}};
    DrawPipe(Canvas, Points);
    // Width 6, half 3: edges at y 7 and 13 in dark (0, 0, 0), body from 6 wide down to 1.
    EXPECT_EQ(Canvas.Pixels(15, 10), clWhite) << "the centre line in the light colour (300 clamped)";
    EXPECT_EQ(Canvas.Pixels(15, 7), clBlack) << "the upper edge";
    EXPECT_EQ(Canvas.Pixels(15, 13), clBlack) << "the lower edge";
    EXPECT_EQ(AntialiasWidth, 0);
    // The & 0xFFFFFF compares only the colour's three low bytes.
    EXPECT_EQ(AntialiasLineColor(), SomaCor(RGB(100, 100, 100), -100, -100, -100) & 0xFFFFFF);
    // The background colour is taken from the canvas brush, yellow here.
    EXPECT_EQ(AntialiasBackgroundColor(), clYellow);
    EXPECT_EQ(Canvas.Pen().Width(), 1);
    // The pen is left in the last colour drawn, the light centre colour.
    EXPECT_EQ(Canvas.Pen().Color(), clWhite);
}

struct PercentCase {
    int X1, Y1, X2, Y2, PX, PY, Expected;
    const char* Why;
};

// For (0, 0, 100, 40) the height is the shorter side, so PY = 10 gives 10 x 100 / 40 = 25, and PY
// = 1 gives 2.5, which rounds up to 3. The last case gives (2 - 10) x 100 / 40 = -20, measured
// from the left edge.
TEST(PercentTest, PercentFromPointAlongTheShorterSide) {
    const PercentCase Cases[] = {
        {0, 0, 0, 0, 5, 5, 30, "a 0 x 0 rectangle"},
        {0, 0, 100, 0, 5, 5, 30, "wider than tall with no height"},
        {0, 0, 100, 40, 0, 10, 25, "wider: along the height"},
        {0, 0, 100, 40, 0, 1, 3, "2.5 goes away from zero (MulDiv)"},
        {100, 40, 0, 0, 0, 1, 3, "corners in any order"},
        {0, 0, 40, 100, 10, 0, 25, "taller: along the width"},
        {0, 0, 40, 40, 10, 30, 25, "square: along the width"},
        {10, 10, 50, 110, 2, 0, -20, "left of the rectangle: negative"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // -999 is the preset, so an output the call never writes would show up as a mismatch.
        int Percent = -999;
        PercentFromPoint(C.X1, C.Y1, C.X2, C.Y2, Percent, C.PX, C.PY);
        EXPECT_EQ(Percent, C.Expected);
    }
}

TEST(PercentTest, PointFromPercentIsTheInverse) {
    struct Case {
        int X1, Y1, X2, Y2, Percent;
        TPoint Expected;
        bool RoundTrip;
        const char* Why;
    };
    // In (0, 0, 100, 5) at 50%, 2.5 becomes 3, and 3 x 100 / 5 is 60, not 50, so that case skips
    // the round trip. (50, 60, 10, 20) normalises to the square (10, 20)-(50, 60), where 50% of 40
    // along the width is x = 30 on the top edge y = 20.
    const Case Cases[] = {
        {0, 0, 100, 40, 25, {0, 10}, true, "height the shorter: down from the top"},
        {0, 0, 100, 5, 50, {0, 3}, false, "2.5 rounds away from zero"},
        {0, 0, 40, 100, 30, {12, 0}, true, "width the shorter"},
        {50, 60, 10, 20, 50, {30, 20}, true, "corners in any order"},
        {0, 0, 40, 40, 100, {40, 0}, true, "square: along the width"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TPoint P{-1, -1};
        PointFromPercent(C.X1, C.Y1, C.X2, C.Y2, C.Percent, P.X, P.Y);
        EXPECT_EQ(P, C.Expected);
        if (!C.RoundTrip)
            continue;
        int Back = 0;
        PercentFromPoint(C.X1, C.Y1, C.X2, C.Y2, Back, P.X, P.Y);
        EXPECT_EQ(Back, C.Percent) << "and back";
    }
}

TEST(Downsample3xTest, AveragesEachBlock) {
    TBitmap Source(72, 72), Target(24, 24);
    // Red is X and green is Y, so each 3 x 3 block averages exactly to 3X + 1 and 3Y + 1. Blue
    // varies within the block and tests truncating division.
    for (int Y = 0; Y < 72; ++Y)
        for (int X = 0; X < 72; ++X)
            Source.Canvas().SetPixels(X, Y, RGB(static_cast<std::uint8_t>(X), static_cast<std::uint8_t>(Y),
                                                static_cast<std::uint8_t>((X * 7 + Y * 3) % 256)));
    Downsample3x(Source, Target);
    for (int Y = 0; Y < 24; ++Y)
        for (int X = 0; X < 24; ++X) {
            int Blue = 0;
            for (int J = 0; J < 3; ++J)
                for (int I = 0; I < 3; ++I)
                    Blue += ((3 * X + I) * 7 + (3 * Y + J) * 3) % 256;
            ASSERT_EQ(Target.Canvas().Pixels(X, Y),
                      RGB(static_cast<std::uint8_t>(3 * X + 1), static_cast<std::uint8_t>(3 * Y + 1),
                          static_cast<std::uint8_t>(Blue / 9)))
                << X << "," << Y;
        }
}

TEST(Downsample3xTest, ASourceTooSmallRepeatsItsEdges) {
    // The original read past the source's rows when it was under three times the target.
    TBitmap Source(4, 2), Target(24, 24);
    Fill(Source, clBlack);
    Source.Canvas().SetPixels(3, 1, clWhite);
    Downsample3x(Source, Target);
    EXPECT_EQ(Target.Canvas().Pixels(0, 0), clBlack);
    // 6 x 255 / 9 = 170, from the single white pixel at (3, 1) counted twice in each of three
    // columns.
    EXPECT_EQ(Target.Canvas().Pixels(1, 0), RGB(170, 170, 170))
        << "columns 3, 3, 3 of rows 0, 1, 1: six white pixels of nine";
    EXPECT_EQ(Target.Canvas().Pixels(23, 23), clWhite) << "the last pixel repeated";

    // A default-constructed bitmap is empty. Target keeps the pixels from the call before.
    TBitmap Nothing;
    Downsample3x(Nothing, Target);
    EXPECT_EQ(Target.Canvas().Pixels(23, 23), clWhite) << "an empty source leaves the target";
}

} // namespace
