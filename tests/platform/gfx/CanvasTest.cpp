// TCanvas pixels on small images: the conventions of GDI that the suite's drawing relies on.
#include "platform/gfx/Canvas.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using GfxTest::Joined;

// Each test starts from an 8 x 8 white bitmap. Pixels pictures the top-left W x H corner of the
// canvas, one line per row: white is '.', black '#', red 'r', blue 'b' and any other colour '?'.
class CanvasTest : public testing::Test {
protected:
    void SetUp() override {
        Bitmap.SetSize(8, 8);
        GfxTest::Fill(Bitmap, clWhite);
    }
    TCanvas& Canvas() { return Bitmap.Canvas(); }
    std::string Pixels(int W = 8, int H = 8) {
        return Joined(GfxTest::Picture(Canvas(), {{clWhite, '.'}, {clBlack, '#'}, {clRed, 'r'}, {clBlue, 'b'}}, W, H));
    }
    TBitmap Bitmap;
};

// With the default pen, Rectangle(1, 1, 4, 4) outlines columns and rows 1 to 3, which leaves the
// brush only the centre pixel (2, 2).
TEST_F(CanvasTest, RectangleCoversItsBoxWithoutRightAndBottomEdges) {
    Canvas().Brush().SetColor(clRed);
    Canvas().Rectangle(1, 1, 4, 4);
    EXPECT_EQ(Pixels(6, 6), "......\n"
                            ".###..\n"
                            ".#r#..\n"
                            ".###..\n"
                            "......\n"
                            "......\n");
}

// With a pen, the box 1..4 keeps 1 to 3 as in the test above. With psClear the fill alone stops at
// 2.
TEST_F(CanvasTest, RectangleWithoutPenFillsOnePixelLessEachWay) {
    Canvas().Pen().SetStyle(psClear);
    Canvas().Brush().SetColor(clRed);
    Canvas().Rectangle(1, 1, 4, 4);
    EXPECT_EQ(Pixels(6, 6), "......\n"
                            ".rr...\n"
                            ".rr...\n"
                            "......\n"
                            "......\n"
                            "......\n");
}

// FillRect fills its box without the right and bottom edges, 0 to 1 here. FrameRect draws a
// one-pixel border in the brush colour on columns and rows 3 to 6 of Rect(3, 3, 7, 7).
TEST_F(CanvasTest, FillRectAndFrameRectUseTheBrushOnTheirBox) {
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect(Rect(0, 0, 2, 2));
    Canvas().Brush().SetColor(clBlack);
    Canvas().FrameRect(Rect(3, 3, 7, 7));
    EXPECT_EQ(Pixels(), "rr......\n"
                        "rr......\n"
                        "........\n"
                        "...####.\n"
                        "...#..#.\n"
                        "...#..#.\n"
                        "...####.\n"
                        "........\n");
}

// Each LineTo leaves out its end point, but the next line starts there. The first line covers x 1
// to 4 on row 1. The second starts at (5, 1) and covers rows 1 to 4 of column 5, and PenPos ends
// at (5, 5).
TEST_F(CanvasTest, LineToLeavesOutTheEndPointAndMovesThePen) {
    Canvas().MoveTo(1, 1);
    Canvas().LineTo(5, 1);
    Canvas().LineTo(5, 5);
    EXPECT_EQ(Canvas().PenPos(), Point(5, 5));
    EXPECT_EQ(Pixels(7, 7), ".......\n"
                            ".#####.\n"
                            ".....#.\n"
                            ".....#.\n"
                            ".....#.\n"
                            ".......\n"
                            ".......\n");
}

// Both widths must draw the same one-pixel line, x 0 to 3 on row 2. The bitmap is whitened on each
// pass, so each width is checked on its own.
TEST_F(CanvasTest, PenWidthZeroAndOneAreOnePixel) {
    for (const int Width : {0, 1}) {
        SCOPED_TRACE(Width);
        GfxTest::Fill(Bitmap, clWhite);
        Canvas().Pen().SetWidth(Width);
        Canvas().MoveTo(0, 2);
        Canvas().LineTo(4, 2);
        EXPECT_EQ(Pixels(5, 4), ".....\n"
                                ".....\n"
                                "####.\n"
                                ".....\n");
    }
}

// psInsideFrame keeps the 3-pixel pen within the box 1 to 8: it takes rows and columns 1 to 3 and
// 6 to 8, leaving the brush only 4 to 5.
TEST_F(CanvasTest, InsideFramePenStaysWithinTheBox) {
    Bitmap.SetSize(10, 10);
    GfxTest::Fill(Bitmap, clWhite);
    Canvas().Pen().SetStyle(psInsideFrame);
    Canvas().Pen().SetWidth(3);
    Canvas().Brush().SetColor(clRed);
    Canvas().Rectangle(1, 1, 9, 9);
    EXPECT_EQ(Pixels(10, 10), "..........\n"
                              ".########.\n"
                              ".########.\n"
                              ".########.\n"
                              ".###rr###.\n"
                              ".###rr###.\n"
                              ".########.\n"
                              ".########.\n"
                              ".########.\n"
                              "..........\n");
}

// A 3-pixel pen on row 4 covers rows 3 to 5. Only columns 2 to 7 are compared, so the shape of the
// line's ends is not pinned down, while rows 2 and 6 must stay white across the whole width.
TEST_F(CanvasTest, WidePenIsCentredOnTheOutline) {
    Bitmap.SetSize(10, 10);
    GfxTest::Fill(Bitmap, clWhite);
    Canvas().Pen().SetWidth(3);
    Canvas().MoveTo(0, 4);
    Canvas().LineTo(10, 4);
    const auto Rows = GfxTest::Picture(Canvas(), {{clWhite, '.'}, {clBlack, '#'}}, 10, 10);
    EXPECT_EQ(Rows[2], "..........");
    EXPECT_EQ(Rows[3].substr(2, 6), "######");
    EXPECT_EQ(Rows[4].substr(2, 6), "######");
    EXPECT_EQ(Rows[5].substr(2, 6), "######");
    EXPECT_EQ(Rows[6], "..........");
}

TEST_F(CanvasTest, WindingPolygonFillsTheHoleAlternateLeavesIt) {
    // An outer square and an inner one traced the same way round: winding counts the
    // inner square twice (filled), alternate counts it as a hole.
    const TPoint Star[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}, {2, 2}, {6, 2}, {6, 6}, {2, 6}, {2, 2}};
    // The clear pen leaves only the fill, so each check reads the fill rule's result: (1, 1) is in
    // the ring and (4, 4) in the inner square.
    Canvas().Pen().SetStyle(psClear);
    Canvas().Brush().SetColor(clRed);
    Canvas().SetPolyFillMode(fmAlternate);
    Canvas().Polygon(Star);
    EXPECT_EQ(Canvas().Pixels(1, 1), clRed);
    EXPECT_EQ(Canvas().Pixels(4, 4), clWhite) << "alternate: the inner square is a hole";
    // Fill sets the brush to white, so red is set again before the second polygon.
    GfxTest::Fill(Bitmap, clWhite);
    Canvas().Brush().SetColor(clRed);
    Canvas().SetPolyFillMode(fmWinding);
    Canvas().Polygon(Star);
    EXPECT_EQ(Canvas().Pixels(1, 1), clRed);
    EXPECT_EQ(Canvas().Pixels(4, 4), clRed) << "winding: the inner square is filled";
}

TEST_F(CanvasTest, XorTwiceRestoresTheImage) {
    Canvas().Brush().SetColor(clBtnFace);
    // Columns 0 to 3 get the face colour and 4 to 7 stay white, so the xor figures cross both. All
    // 64 colours are kept to compare after the second pass.
    Canvas().FillRect(Rect(0, 0, 4, 8));
    const std::string Before = Pixels();
    std::vector<TColor> Original;
    for (int I = 0; I < 64; ++I)
        Original.push_back(Canvas().Pixels(I % 8, I / 8));
    Canvas().Pen().SetMode(pmXor);
    Canvas().Pen().SetColor(clWhite);
    Canvas().Brush().SetStyle(bsClear);
    // Each pass repeats the same outline and diagonal, so the second pass xors every pixel the
    // first one changed back to its old colour.
    for (int Pass = 0; Pass < 2; ++Pass) {
        Canvas().Rectangle(1, 1, 7, 7);
        Canvas().MoveTo(0, 0);
        Canvas().LineTo(8, 8);
        if (Pass == 0) {
            // (1, 3) lies on the rectangle's left edge, inside the face fill and off the diagonal.
            // It holds white xor the face colour, channel by channel: 255 ^ 212, 255 ^ 208, 255 ^
            // 200.
            EXPECT_EQ(Canvas().Pixels(1, 3), RGB(255 ^ 212, 255 ^ 208, 255 ^ 200));
        }
    }
    for (int I = 0; I < 64; ++I)
        ASSERT_EQ(Canvas().Pixels(I % 8, I / 8), Original[static_cast<std::size_t>(I)]) << I;
}

TEST_F(CanvasTest, NotXorRubberBandIsErasedByDrawingItAgain) {
    Canvas().Brush().SetColor(clRed);
    // Rows 0 to 3 turn red and rows 4 to 7 stay white, so the band crosses both colours.
    Canvas().FillRect(Rect(0, 0, 8, 4));
    std::vector<TColor> Original;
    for (int I = 0; I < 64; ++I)
        Original.push_back(Canvas().Pixels(I % 8, I / 8));
    // The rubber band of the editors: not-xor with a black pen shows the band inverted
    // (black on white) and a second identical call takes it away.
    Canvas().Pen().SetMode(pmNotXor);
    // Not-xor with black gives the inverse of what lies under the pen: red, 0x0000FF, becomes
    // RGB(0, 255, 255) and white becomes black. Gaps of the dotted pen leave their pixels as they
    // were.
    Canvas().Pen().SetColor(clBlack);
    Canvas().Pen().SetStyle(psDot);
    Canvas().Brush().SetStyle(bsClear);
    Canvas().Rectangle(1, 1, 7, 7);
    EXPECT_EQ(Canvas().Pixels(1, 1), RGB(0, 255, 255)) << "red inverted";
    EXPECT_EQ(Canvas().Pixels(4, 6), clBlack) << "white inverted: the pattern runs on clockwise";
    EXPECT_EQ(Canvas().Pixels(5, 6), clWhite) << "a gap on the bottom edge";
    EXPECT_EQ(Canvas().Pixels(4, 1), clRed) << "a gap of the dotted pen";
    // The same call again inverts the same pixels back, so all 64 colours match the originals.
    Canvas().Rectangle(1, 1, 7, 7);
    for (int I = 0; I < 64; ++I)
        ASSERT_EQ(Canvas().Pixels(I % 8, I / 8), Original[static_cast<std::size_t>(I)]) << I;
}

TEST_F(CanvasTest, ClipToAPolygonKeepsDrawingInside) {
    // The triangle (0, 0), (8, 0), (0, 8) keeps 8 - y pixels of row y: row 0 has all 8, row 7 only
    // column 0.
    const TPoint Triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    Canvas().SetClipRegion(TRegion::FromPolygon(Triangle, fmWinding));
    Canvas().Brush().SetColor(clRed);
    Canvas().FillRect(Rect(0, 0, 8, 8));
    EXPECT_EQ(Canvas().Pixels(7, 7), CLR_INVALID) << "GetPixel outside the clip region";
    Canvas().SetPixels(7, 7, clBlack);
    // Kept holds the region as it was before ClearClipRegion. After clearing, (7, 7) reads white,
    // which shows the clipped SetPixels left it alone.
    const TRegion Kept = Canvas().ClipRegion();
    Canvas().ClearClipRegion();
    EXPECT_EQ(Canvas().Pixels(7, 7), clWhite) << "SetPixel outside the clip region does nothing";
    EXPECT_TRUE(Kept.Contains(0, 7) && !Kept.Contains(1, 7));
    EXPECT_EQ(Pixels(), "rrrrrrrr\n"
                        "rrrrrrr.\n"
                        "rrrrrr..\n"
                        "rrrrr...\n"
                        "rrrr....\n"
                        "rrr.....\n"
                        "rr......\n"
                        "r.......\n");
}

// A clip region holds whatever the canvas drew before it: unclipped drawing, other regions,
// a region cleared again. Qt's painter lost a region of many rectangles that was set after
// its clipping had been switched off, and drew everywhere.
TEST_F(CanvasTest, AClipRegionHoldsWhateverWasDrawnBeforeIt) {
    const TPoint Triangle[] = {{0, 0}, {8, 0}, {0, 8}};
    const TRegion Clip = TRegion::FromPolygon(Triangle, fmWinding);
    const auto Unclipped = [](TCanvas& C) {
        C.Brush().SetColor(clWhite);
        C.FillRect(Rect(0, 0, 8, 8));
    };
    const auto OtherClip = [](TCanvas& C, const TRegion& R) {
        C.SetClipRegion(R);
        C.Brush().SetColor(clBlue);
        C.FillRect(Rect(0, 0, 8, 8));
    };
    const TPoint Other[] = {{8, 8}, {0, 8}, {8, 0}};
    const TRegion OtherTriangle = TRegion::FromPolygon(Other, fmWinding);
    // Each history leaves the canvas in a different clip state before the triangle is set. Each
    // one ends with a white fill over whatever it drew in blue, so any blue or missing red in the
    // picture comes from the clip.
    const struct {
        const char* Why;
        std::function<void(TCanvas&)> Before;
    } Histories[] = {
        {"nothing drawn before", [](TCanvas&) {}},
        {"an unclipped fill before", Unclipped},
        {"another region, cleared, then unclipped drawing",
         [&](TCanvas& C) { OtherClip(C, OtherTriangle); C.ClearClipRegion(); Unclipped(C); }},
        {"a rectangle, cleared", [&](TCanvas& C) { OtherClip(C, TRegion::FromRect(Rect(2, 2, 4, 4))); C.ClearClipRegion(); Unclipped(C); }},
        {"a region, cleared twice over",
         [&](TCanvas& C) {
             for (int I = 0; I < 2; ++I) { OtherClip(C, OtherTriangle); C.ClearClipRegion(); Unclipped(C); }
         }},
        {"a region replaced by this one", [&](TCanvas& C) { Unclipped(C); OtherClip(C, OtherTriangle); Unclipped(C); }},
    };
    // Without a clip, each drawing would cover the whole image in red. Rectangle to 9 without a
    // pen fills 0 to 7, the polygon's red outline matches its fill at -1 to 9, and each line to x
    // 8 stops at 7. Pen settings a drawing changes are set back, so the next pair starts from the
    // defaults.
    const struct {
        const char* Why;
        std::function<void(TCanvas&)> Draw;
    } Drawings[] = {
        {"FillRect", [](TCanvas& C) { C.FillRect(Rect(0, 0, 8, 8)); }},
        {"Rectangle", [](TCanvas& C) { C.Pen().SetStyle(psClear); C.Rectangle(0, 0, 9, 9); C.Pen().SetStyle(psSolid); }},
        {"Polygon", [](TCanvas& C) {
             const TPoint Box[] = {{-1, -1}, {9, -1}, {9, 9}, {-1, 9}};
             C.Pen().SetColor(clRed);
             C.Polygon(Box);
             C.Pen().SetColor(clBlack);
         }},
        {"lines", [](TCanvas& C) {
             C.Pen().SetColor(clRed);
             for (int Y = 0; Y < 8; ++Y) { C.MoveTo(0, Y); C.LineTo(8, Y); }
             C.Pen().SetColor(clBlack);
         }},
    };
    // All 6 x 4 = 24 pairs run on a freshly whitened bitmap and must give the same triangle. The
    // brush is set to red and solid after the history, which may have left it white or blue.
    for (const auto& H : Histories)
        for (const auto& D : Drawings) {
            SCOPED_TRACE(std::string(H.Why) + ", " + D.Why);
            GfxTest::Fill(Bitmap, clWhite);
            H.Before(Canvas());
            Canvas().SetClipRegion(Clip);
            Canvas().Brush().SetColor(clRed);
            Canvas().Brush().SetStyle(bsSolid);
            D.Draw(Canvas());
            Canvas().ClearClipRegion();
            EXPECT_EQ(Pixels(), "rrrrrrrr\n"
                                "rrrrrrr.\n"
                                "rrrrrr..\n"
                                "rrrrr...\n"
                                "rrrr....\n"
                                "rrr.....\n"
                                "rr......\n"
                                "r.......\n");
        }
}

TEST_F(CanvasTest, PixelsReadAndWrite) {
    // SetPixels takes any TColor. As the reads show, the system colour reads back as its table
    // RGB, and the palette-relative value as its RGB without the flag byte.
    Canvas().SetPixels(2, 3, clBlue);
    Canvas().SetPixels(3, 3, clBtnFace);
    Canvas().SetPixels(4, 3, 0x020000C0);
    EXPECT_EQ(Canvas().Pixels(2, 3), clBlue);
    EXPECT_EQ(Canvas().Pixels(3, 3), RGB(212, 208, 200)) << "system colours are resolved";
    EXPECT_EQ(Canvas().Pixels(4, 3), 0x0000C0) << "palette-relative shows its RGB";
    // (-1, 0) and (8, 0) lie just outside the 8 x 8 image.
    EXPECT_EQ(Canvas().Pixels(-1, 0), CLR_INVALID);
    EXPECT_EQ(Canvas().Pixels(8, 0), CLR_INVALID);
    Canvas().SetPixels(100, 100, clRed); // outside: nothing happens
}

} // namespace
