// lantialias lines, polylines and polygons: Wu's lines pixel by pixel, the wide lines, the
// switches and the fall-backs to the canvas's own drawing.
#include "foundation/drawing/lantialias.h"

#include "tests/foundation/drawing/DrawingTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DrawingTest::Fill;
using DrawingTest::Grey;
using DrawingTest::Picture;

class AntialiasLineTest : public DrawingTest::Fixture {
protected:
    // Black lines on white: every pixel's grey level is the blend intensity w it got.
    void Line(TBitmap& Bitmap, TPoint From, TPoint To) {
        SetAntialiasColors(clBlack, clWhite);
        AntialiasMoveTo(Bitmap.Canvas(), From.X, From.Y);
        AntialiasLineTo(Bitmap.Canvas(), To.X, To.Y);
    }
    // Reads every pixel's grey level, row by row. The const_cast only lets Canvas() be reached,
    // and pixels are read, not written.
    std::vector<std::vector<int>> Greys(const TBitmap& Bitmap) {
        std::vector<std::vector<int>> Rows;
        TBitmap& B = const_cast<TBitmap&>(Bitmap);
        for (int Y = 0; Y < B.Height(); ++Y) {
            Rows.emplace_back();
            for (int X = 0; X < B.Width(); ++X)
                Rows.back().push_back(Grey(B.Canvas(), X, Y));
        }
        return Rows;
    }
};

TEST_F(AntialiasLineTest, StraightLinesAreFullColourEndToEnd) {
    struct Case {
        TPoint From, To;
        const char* Expected;
        const char* Why;
    };
    const Case Cases[] = {
        {{1, 1}, {5, 1}, ".......\n.#####.\n.......\n.......\n.......\n", "horizontal, both ends in"},
        {{5, 1}, {1, 1}, ".......\n.#####.\n.......\n.......\n.......\n", "drawn right to left alike"},
        {{2, 0}, {2, 4}, "..#....\n..#....\n..#....\n..#....\n..#....\n", "vertical"},
        {{1, 0}, {5, 4}, ".#.....\n..#....\n...#...\n....#..\n.....#.\n", "45 degrees"},
        {{5, 0}, {1, 4}, ".....#.\n....#..\n...#...\n..#....\n.#.....\n", "45 degrees the other way"},
        {{3, 2}, {3, 2}, ".......\n.......\n...#...\n.......\n.......\n", "a point"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBitmap Bitmap(7, 5);
        Fill(Bitmap, clWhite);
        Line(Bitmap, C.From, C.To);
        EXPECT_EQ(Picture(Bitmap.Canvas(), {{clWhite, '.'}, {clBlack, '#'}}), C.Expected);
        // The pen ends at To even when the line is drawn from right to left or is a single point.
        EXPECT_EQ(AntialiasPenPos(), C.To);
    }
}

// (0, 0) to (8, 2): 8 major steps, 2 minor; the accumulator grows by 2 x 65536 div 8 = 16384
// a step and wraps at the fourth, so the pair (on the line, below it) gets w and 255 - w with
// w = accumulator shr 8 = 64, 128, 192, 0, 64, 128, 192; the ends are full colour (0).
const std::vector<std::vector<int>> GentleSlope = {
    {0, 64, 128, 192, 255, 255, 255, 255, 255},
    {255, 191, 127, 63, 0, 64, 128, 192, 255},
    {255, 255, 255, 255, 255, 191, 127, 63, 0},
};

TEST_F(AntialiasLineTest, WuLineWithTheSixteenBitAccumulator) {
    TBitmap Bitmap(9, 3);
    Fill(Bitmap, clWhite);
    Line(Bitmap, {0, 0}, {8, 2});
    EXPECT_EQ(Greys(Bitmap), GentleSlope);

    Fill(Bitmap, clWhite);
    // Drawn backwards, the line is swapped to run top-down, so the blend weights match pixel for
    // pixel.
    Line(Bitmap, {8, 2}, {0, 0});
    EXPECT_EQ(Greys(Bitmap), GentleSlope) << "the ends are ordered so that y grows";
}

TEST_F(AntialiasLineTest, SteepWuLinesBlendTowardsTheSideTheyLean) {
    TBitmap Right(3, 9), Left(3, 9);
    Fill(Right, clWhite);
    Fill(Left, clWhite);
    Line(Right, {0, 0}, {2, 8});
    Line(Left, {2, 0}, {0, 8});
    for (int Y = 0; Y < 9; ++Y) {
        for (int X = 0; X < 3; ++X) {
            SCOPED_TRACE(testing::Message() << "x " << X << ", y " << Y);
            // GentleSlope is indexed [X][Y], so the steep line is the gentle one with its axes
            // swapped.
            EXPECT_EQ(Grey(Right.Canvas(), X, Y), GentleSlope[X][Y]) << "the gentle slope, transposed";
            EXPECT_EQ(Grey(Left.Canvas(), 2 - X, Y), GentleSlope[X][Y]) << "and mirrored";
        }
    }
}

TEST_F(AntialiasLineTest, BlendsWithThePixelAlreadyThere) {
    TBitmap Bitmap(9, 3);
    Fill(Bitmap, clWhite);
    Line(Bitmap, {0, 0}, {8, 2});
    Line(Bitmap, {0, 0}, {8, 2});
    // The second pass blends over 64, not 255: 64 x 64 / 255 = 16. Likewise 127 x 127 / 255 = 63.
    EXPECT_EQ(Grey(Bitmap.Canvas(), 1, 0), 64 * 64 / 255) << "w of what the first pass left";
    EXPECT_EQ(Grey(Bitmap.Canvas(), 2, 1), 127 * 127 / 255);

    TBitmap Coloured(9, 3);
    Fill(Coloured, RGB(0, 0, 200));
    SetAntialiasColors(RGB(255, 100, 0), clWhite); // the background colour is not what blends
    AntialiasMoveTo(Coloured.Canvas(), 0, 0);
    AntialiasLineTo(Coloured.Canvas(), 8, 2);
    // CorEntre(0, 255, 64, line, pixel) per channel: 255 - 255 x 64 div 255, 100 - 100 x 64
    // div 255, 0 + 200 x 64 div 255.
    EXPECT_EQ(Coloured.Canvas().Pixels(1, 0), RGB(191, 75, 50));
}

TEST_F(AntialiasLineTest, LinesOffTheCanvasOnlyMoveThePen) {
    TBitmap Bitmap(4, 4);
    Fill(Bitmap, clWhite);
    // The first line lies entirely off the 4 x 4 canvas and must draw nothing. The second starts
    // at (-1, -1), and only its on-canvas diagonal shows.
    Line(Bitmap, {-50, -20}, {-3, 90});
    Line(Bitmap, {-1, -1}, {4, 4});
    EXPECT_EQ(Picture(Bitmap.Canvas(), {{clWhite, '.'}, {clBlack, '#'}}), "#...\n.#..\n..#.\n...#\n");
    EXPECT_EQ(AntialiasPenPos(), Point(4, 4));
}

TEST_F(AntialiasLineTest, WideLinesAreSolidRunsWithBlendedEnds) {
    TBitmap Bitmap(12, 9);
    Fill(Bitmap, clWhite);
    AntialiasWidth = 3;
    // Width 3 around row 4 fills rows 3 to 5 from x = 1 to x = 9.
    Line(Bitmap, {1, 4}, {9, 4});
    EXPECT_EQ(Picture(Bitmap.Canvas(), {{clWhite, '.'}, {clBlack, '#'}}),
              "............\n............\n............\n.#########..\n.#########..\n.#########..\n"
              "............\n............\n............\n");

    Fill(Bitmap, clWhite);
    AntialiasWidth = 4;
    // Width 4 around x = 5 covers columns 3 to 6: two pixels before the line and one after.
    Line(Bitmap, {5, 1}, {5, 6});
    EXPECT_EQ(Picture(Bitmap.Canvas(), {{clWhite, '.'}, {clBlack, '#'}}),
              "............\n...####.....\n...####.....\n...####.....\n...####.....\n...####.....\n"
              "...####.....\n............\n............\n")
        << "an even width puts the extra pixel before the line";

    // (0, 4) to (8, 6) at width 3: the gentle slope's accumulator; each column is a run of
    // three around y, with w above the run and 255 - w below it.
    Fill(Bitmap, clWhite);
    AntialiasWidth = 3;
    Line(Bitmap, {0, 4}, {8, 6});
    const int Ys[] = {4, 4, 4, 4, 5, 5, 5, 5, 6};
    const int Ws[] = {0, 64, 128, 192, 0, 64, 128, 192, 0};
    for (int X = 0; X <= 8; ++X) {
        SCOPED_TRACE(testing::Message() << "column " << X);
        for (int Y = 0; Y < 9; ++Y) {
            int Expected = 255;
            // The run covers y - 1..y + 1, with the blended pixels one beyond on each side. For
            // example, at column 1 y is 4, so row 2 gets 64 and row 6 gets 191.
            if (Y >= Ys[X] - 1 && Y <= Ys[X] + 1)
                Expected = 0;
            else if (Y == Ys[X] - 2)
                Expected = Ws[X];
            else if (Y == Ys[X] + 2)
                Expected = 255 - Ws[X];
            EXPECT_EQ(Grey(Bitmap.Canvas(), X, Y), Expected) << "row " << Y;
        }
    }
}

TEST_F(AntialiasLineTest, ForceWideTakesTheWideMethodAtWidthOne) {
    TBitmap Bitmap(9, 4);
    Fill(Bitmap, clWhite);
    AntialiasForceWide = true;
    AntialiasWidth = 1;
    Line(Bitmap, {0, 1}, {8, 2});
    // Runs of one on the line, a blended pixel above and below each: the accumulator grows
    // by 65536 div 8 = 8192 a step, so at x = 2 w is 64; at x = 0 it is 0, and the pixel
    // above the run is then full colour (the run and its ends cover width + 1).
    EXPECT_EQ(Grey(Bitmap.Canvas(), 0, 1), 0);
    EXPECT_EQ(Grey(Bitmap.Canvas(), 0, 0), 0);
    EXPECT_EQ(Grey(Bitmap.Canvas(), 0, 2), 255);
    EXPECT_EQ(Grey(Bitmap.Canvas(), 2, 0), 64);
    EXPECT_EQ(Grey(Bitmap.Canvas(), 2, 1), 0);
    // 255 - 64 = 191 below the run.
    EXPECT_EQ(Grey(Bitmap.Canvas(), 2, 2), 191);
    EXPECT_EQ(Grey(Bitmap.Canvas(), 8, 2), 0) << "the accumulator wraps at the last step";
}

TEST_F(AntialiasLineTest, LongWideLinesAreDrawnToTheirEnd) {
    // The original stopped a horizontal-major wide line after 2000 steps.
    TBitmap Bitmap(3100, 6);
    Fill(Bitmap, clWhite);
    AntialiasWidth = 2;
    Line(Bitmap, {10, 2}, {3010, 3});
    EXPECT_EQ(Grey(Bitmap.Canvas(), 2500, 2), 0);
    // 65536 div 3000 is 21: the 16-bit accumulator reaches 63000 and never wraps, so the line
    // ends on its first row, as Wu's lines with this accumulator do.
    EXPECT_EQ(Grey(Bitmap.Canvas(), 3010, 2), 0) << "the last step";
    // 63000 >> 8 is 246, so the pixel below ends at 9.
    EXPECT_EQ(Grey(Bitmap.Canvas(), 3010, 3), 255 - (63000 >> 8));
    EXPECT_EQ(Grey(Bitmap.Canvas(), 3011, 2), 255);
}

TEST_F(AntialiasLineTest, SwitchedOffTheyAreTheCanvasLines) {
    TBitmap Smooth(9, 4), Plain(9, 4);
    Fill(Smooth, clWhite);
    Fill(Plain, clWhite);
    // Turning AntialiasEnabled off routes both calls to the canvas's own MoveTo and LineTo, in the
    // pen's red.
    AntialiasEnabled = false;
    Smooth.Canvas().Pen().SetColor(clRed);
    AntialiasMoveTo(Smooth.Canvas(), 0, 0);
    AntialiasLineTo(Smooth.Canvas(), 8, 3);
    Plain.Canvas().Pen().SetColor(clRed);
    Plain.Canvas().MoveTo(0, 0);
    Plain.Canvas().LineTo(8, 3);
    const std::vector<DrawingTest::Key> Legend = {{clWhite, '.'}, {clRed, 'r'}};
    EXPECT_EQ(Picture(Smooth.Canvas(), Legend), Picture(Plain.Canvas(), Legend));
    // The canvas's own pen position moves as well, not just the global antialias one.
    EXPECT_EQ(Smooth.Canvas().PenPos(), Point(8, 3));
}

struct CorEntreCase {
    int Lo, Hi, X;
    TColor A, B, Expected;
    const char* Why;
};

// Each channel is A + (B - A) x (X - Lo) / (Hi - Lo), truncated toward zero. For example, 255 + (0
// - 255) x 2 / 3 = 255 - 170 = 85. When Lo equals Hi the result is 0, not a division by zero.
TEST(CorEntreTest, InterpolatesPerChannelWithTruncation) {
    const CorEntreCase Cases[] = {
        {0, 255, 0, RGB(10, 20, 30), RGB(200, 100, 0), RGB(10, 20, 30), "x at Lo: colour A"},
        {0, 255, 255, RGB(10, 20, 30), RGB(200, 100, 0), RGB(200, 100, 0), "x at Hi: colour B"},
        {0, 3, 1, clBlack, clWhite, RGB(85, 85, 85), "a third of 255"},
        {0, 3, 2, clWhite, clBlack, RGB(85, 85, 85), "255 - 170: truncation toward zero"},
        {10, 20, 15, RGB(0, 0, 0), RGB(101, 1, 255), RGB(50, 0, 127), "halves truncated"},
        {5, 5, 5, clWhite, clWhite, 0, "Lo = Hi: 0"},
        {-1, 255, 3, clWhite, clWhite, 0, "a negative Lo: 0"},
        {0, -255, 3, clWhite, clWhite, 0, "a negative Hi: 0"},
        {0, 255, 64, PaletteRGB(255, 0, 0), clBtnFace, RGB(195, 0, 0),
         "the three low bytes as they stand: 255 + (15 - 255) x 64 / 255 truncates to 195"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(CorEntre(C.Lo, C.Hi, C.X, C.A, C.B), C.Expected);
    }
}

class AntialiasShapeOutlineTest : public DrawingTest::Fixture {};

TEST_F(AntialiasShapeOutlineTest, PolylineTakesThePenAndPutsItsStyleBack) {
    TBitmap Bitmap(10, 10);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Pen().SetColor(clBlue);
    Canvas.Pen().SetWidth(1);
    const TPoint Points[] = {{1, 1}, {8, 1}, {8, 8}};
    AntialiasPolyline(Canvas, true, Points);
    EXPECT_EQ(AntialiasLineColor(), clBlue);
    // Unlike the ellipse, which maps pen width 1 to 0, the polyline keeps 1.
    EXPECT_EQ(AntialiasWidth, 1);
    EXPECT_EQ(Canvas.Pen().Style(), psSolid);
    EXPECT_EQ(Canvas.Pixels(1, 1), clBlue);
    EXPECT_EQ(Canvas.Pixels(8, 1), clBlue);
    EXPECT_EQ(Canvas.Pixels(8, 8), clBlue);
    // The closing segment from (8, 8) back to (1, 1) passes through (5, 5). (1, 8), off every
    // segment, stays white.
    EXPECT_EQ(Canvas.Pixels(5, 5), clBlue) << "closed: back along the diagonal";
    EXPECT_EQ(Canvas.Pixels(1, 8), clWhite);
}

// With pen mode pmNot the shapes are the canvas's own: the same calls on a second canvas
// give the same pixels.
TEST_F(AntialiasShapeOutlineTest, PenModeNotFallsBackToTheCanvas) {
    const TPoint Points[] = {{1, 1}, {9, 3}, {4, 9}};
    struct Case {
        void (*Smooth)(TCanvas&, std::span<const TPoint>);
        void (*Plain)(TCanvas&, std::span<const TPoint>);
        const char* Why;
    };
    // The lambdas capture nothing, so they convert to the plain function pointers in Case.
    const Case Cases[] = {
        {[](TCanvas& C, std::span<const TPoint> P) { AntialiasPolyline(C, true, P); },
         [](TCanvas& C, std::span<const TPoint> P) { C.Polyline(P); }, "polyline: the points as given"},
        {[](TCanvas& C, std::span<const TPoint> P) { AntialiasPolygon(C, true, P, clRed, clBlue, 4, true); },
         [](TCanvas& C, std::span<const TPoint> P) { C.Polygon(P); }, "polygon: a plain filled polygon"},
        {[](TCanvas& C, std::span<const TPoint> P) { DrawPipe(C, P); },
         [](TCanvas& C, std::span<const TPoint> P) { C.Polyline(P); }, "pipe: a plain polyline"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBitmap Smooth(11, 11), Plain(11, 11);
        for (TBitmap* B : {&Smooth, &Plain}) {
            Fill(*B, clWhite);
            B->Canvas().Pen().SetMode(pmNot);
            B->Canvas().Brush().SetColor(clYellow);
        }
        const std::span<const TPoint> Shape(Points);
        C.Smooth(Smooth.Canvas(), Shape);
        C.Plain(Plain.Canvas(), Shape);
        const std::vector<DrawingTest::Key> Legend = {{clWhite, '.'}, {clBlack, '#'}, {clBlue, 'b'}};
        EXPECT_EQ(Picture(Smooth.Canvas(), Legend), Picture(Plain.Canvas(), Legend));
    }
}

TEST_F(AntialiasShapeOutlineTest, MasterSwitchOffDrawsTheCanvasLine) {
    // The original cleared the pen before copying the master switch, so with the switch off
    // the outline went through the cleared pen and vanished.
    TBitmap Smooth(10, 10), Plain(10, 10);
    const TPoint Points[] = {{1, 1}, {8, 4}, {2, 8}};
    for (TBitmap* B : {&Smooth, &Plain}) {
        Fill(*B, clWhite);
        B->Canvas().Pen().SetColor(clRed);
    }
    AntialiasDefault = false;
    // AntialiasDefault is the master switch. The polyline copies it into AntialiasEnabled before
    // drawing, so with it off the canvas Polyline draws the outline.
    AntialiasPolyline(Smooth.Canvas(), false, Points);
    Plain.Canvas().Polyline(Points);
    const std::vector<DrawingTest::Key> Legend = {{clWhite, '.'}, {clRed, 'r'}};
    EXPECT_EQ(Picture(Smooth.Canvas(), Legend), Picture(Plain.Canvas(), Legend));
    EXPECT_FALSE(AntialiasEnabled) << "the master switch was copied";
    EXPECT_EQ(Smooth.Canvas().Pen().Style(), psSolid);
}

TEST_F(AntialiasShapeOutlineTest, PolygonWithoutPenSmoothsItsFillInTheBrushColour) {
    TBitmap Bitmap(12, 12);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    Canvas.Pen().SetStyle(psClear);
    Canvas.Pen().SetWidth(3);
    Canvas.Brush().SetColor(clBlack);
    const TPoint Points[] = {{1, 1}, {10, 4}, {3, 10}};
    AntialiasPolygon(Canvas, true, Points, clRed, clBlue, 0, false);
    // With the pen cleared, the edge is drawn at width 0 in the brush's black, whatever width 3
    // the pen had.
    EXPECT_EQ(AntialiasWidth, 0) << "the edge is drawn one pixel wide";
    EXPECT_EQ(AntialiasLineColor(), clBlack);
    EXPECT_EQ(Canvas.Pen().Style(), psClear);
    bool Blended = false;
    for (int Y = 0; Y < 12; ++Y)
        for (int X = 0; X < 12; ++X) {
            const int Level = Grey(Canvas, X, Y);
            ASSERT_GE(Level, 0) << "only the brush colour over white";
            // Any level strictly between 0 and 255 counts as a partially covered edge pixel.
            Blended |= Level > 0 && Level < 255;
        }
    EXPECT_TRUE(Blended) << "the edge has partial pixels";
    EXPECT_EQ(Canvas.Pixels(4, 5), clBlack);
}

TEST_F(AntialiasShapeOutlineTest, GradientFillStaysInsideThePolygonAndTheCallersClip) {
    TBitmap Bitmap(16, 16);
    Fill(Bitmap, clWhite);
    TCanvas& Canvas = Bitmap.Canvas();
    // The caller's clip keeps only columns 0 to 9, so the fill must respect it as well as the
    // polygon.
    const TRegion CallerClip = TRegion::FromRect(Rect(0, 0, 10, 16));
    Canvas.SetClipRegion(CallerClip);
    Canvas.Pen().SetStyle(psClear);
    Canvas.Brush().SetColor(clGray);
    const TPoint Points[] = {{2, 2}, {14, 3}, {8, 14}, {2, 12}};
    AntialiasPolygon(Canvas, true, Points, clRed, clBlue, 4, true);
    ASSERT_TRUE(Canvas.HasClipRegion());
    // The clip in force after the call must equal the caller's region, not the polygon clip used
    // for the gradient.
    EXPECT_TRUE(Canvas.ClipRegion() == CallerClip) << "the caller's clip is put back";
    Canvas.ClearClipRegion();
    const TRegion Polygon = TRegion::FromPolygon(Points, fmWinding);
    int Painted = 0;
    for (int Y = 0; Y < 16; ++Y)
        for (int X = 0; X < 16; ++X) {
            if (Canvas.Pixels(X, Y) == clWhite)
                continue;
            ++Painted;
            // Every painted pixel must lie in the winding-rule polygon and left of column 10.
            EXPECT_TRUE(Polygon.Contains(X, Y) && X < 10) << X << "," << Y;
        }
    // More than 40 painted pixels rules out the check passing on an almost empty fill.
    EXPECT_GT(Painted, 40);
    EXPECT_EQ(Canvas.Pixels(6, 13), clBlue) << "near the box's edge: the start colour";
}

} // namespace
