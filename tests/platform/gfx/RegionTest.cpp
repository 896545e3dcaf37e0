// TRegion: the pixels GDI's regions cover, their combinations, and clipping with them.
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Region.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionTest, ShapesCoverTheirBoxWithoutRightAndBottom) {
    // Rect(1, 1, 4, 3) covers columns 1 to 3 and rows 1 to 2, so (3, 2) is inside and (4, 2) is
    // not.
    const TRegion R = TRegion::FromRect(Rect(1, 1, 4, 3));
    EXPECT_EQ(R.BoundingBox(), Rect(1, 1, 4, 3));
    EXPECT_TRUE(R.Contains(3, 2));
    EXPECT_FALSE(R.Contains(4, 2));
    // The ellipse inscribed in the 10 x 10 box touches column 0 at mid-height but misses the box's
    // corner pixels.
    const TRegion E = TRegion::FromEllipse(Rect(0, 0, 10, 10));
    EXPECT_TRUE(E.Contains(5, 5));
    EXPECT_FALSE(E.Contains(0, 0));
    EXPECT_FALSE(E.Contains(9, 9));
    EXPECT_TRUE(E.Contains(0, 5));
    const TRegion RR = TRegion::FromRoundRect(Rect(0, 0, 10, 10), 6, 6);
    EXPECT_FALSE(RR.Contains(0, 0)) << "the corner is cut";
    EXPECT_TRUE(RR.Contains(5, 0)) << "the straight top edge";
    // Either pixel may carry the curve's first inner point, so both are accepted.
    EXPECT_TRUE(RR.Contains(1, 1) || RR.Contains(2, 1));
    EXPECT_TRUE(TRegion().IsEmpty());
    // A box 0 pixels wide (5 to 5) covers nothing.
    EXPECT_TRUE(TRegion::FromRect(Rect(5, 5, 5, 9)).IsEmpty());
    const TPoint Line[] = {{0, 0}, {5, 5}};
    EXPECT_TRUE(TRegion::FromPolygon(Line, fmAlternate).IsEmpty()) << "two points enclose nothing";
}

TEST(RegionTest, CombineModes) {
    // A covers 0 to 3 and B covers 2 to 5 on both axes. (1, 1) is only in A, (3, 3) is in both,
    // and (5, 5) is only in B, which yields each row of the table below.
    const TRegion A = TRegion::FromRect(Rect(0, 0, 4, 4)), B = TRegion::FromRect(Rect(2, 2, 6, 6));
    const struct {
        TRegionCombine Mode;
        bool At11, At33, At55;
        const char* Why;
    } Cases[] = {
        {RGN_AND, false, true, false, "intersection"}, {RGN_OR, true, true, true, "union"},
        {RGN_XOR, true, false, true, "either but not both"}, {RGN_DIFF, true, false, false, "A without B"},
        {RGN_COPY, true, true, false, "A"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        const TRegion C = A.Combined(B, Case.Mode);
        EXPECT_EQ(C.Contains(1, 1), Case.At11);
        EXPECT_EQ(C.Contains(3, 3), Case.At33);
        EXPECT_EQ(C.Contains(5, 5), Case.At55);
    }
    TRegion Moved = A;
    Moved.Offset(10, 0);
    EXPECT_EQ(Moved.BoundingBox(), Rect(10, 0, 14, 4));
    // Offsetting by 10 moves the box to (10, 0, 14, 4), so the moved region no longer equals A.
    EXPECT_FALSE(Moved == A);
}

TEST(RegionTest, CanvasClipsToCombinedAndRoundRegions) {
    TBitmap Bitmap(10, 10);
    GfxTest::Fill(Bitmap, clWhite);
    TCanvas& C = Bitmap.Canvas();
    // The large ellipse minus the inner one leaves a ring with a hole in the middle.
    const TRegion Ring = TRegion::FromEllipse(Rect(0, 0, 10, 10)).Combined(TRegion::FromEllipse(Rect(3, 3, 7, 7)), RGN_DIFF);
    C.SetClipRegion(Ring);
    EXPECT_TRUE(C.HasClipRegion());
    // For a clip region, ClipRect reports its bounding box.
    EXPECT_EQ(C.ClipRect(), Rect(0, 0, 10, 10));
    C.Brush().SetColor(clRed);
    C.FillRect(Rect(0, 0, 10, 10));
    C.ClearClipRegion();
    EXPECT_EQ(C.Pixels(5, 5), clWhite) << "the hole";
    EXPECT_EQ(C.Pixels(1, 5), clRed) << "the ring";
    EXPECT_EQ(C.Pixels(0, 0), clWhite) << "outside the ellipse";
    // The region was cleared first, so these act on the whole surface. Columns 0 to 4 minus rows 0
    // to 1 leaves (0, 2, 5, 10).
    C.IntersectClipRect(Rect(0, 0, 5, 10));
    C.ExcludeClipRect(Rect(0, 0, 5, 2));
    EXPECT_EQ(C.ClipRect(), Rect(0, 2, 5, 10));
    C.Brush().SetColor(clBlue);
    C.FillRect(Rect(0, 0, 10, 10));
    C.ClearClipRegion();
    EXPECT_EQ(C.Pixels(4, 4), clBlue);
    EXPECT_EQ(C.Pixels(4, 1), clRed);
    EXPECT_EQ(C.Pixels(6, 4), clRed);
}

TEST(RegionTest, FillRegionUsesTheBrush) {
    TBitmap Bitmap(6, 6);
    GfxTest::Fill(Bitmap, clWhite);
    TCanvas& C = Bitmap.Canvas();
    C.Brush().SetColor(clRed);
    // Two 2 x 2 squares. (3, 3) lies outside both because right and bottom are exclusive.
    C.FillRegion(TRegion::FromRect(Rect(1, 1, 3, 3)).Combined(TRegion::FromRect(Rect(4, 4, 6, 6)), RGN_OR));
    EXPECT_EQ(C.Pixels(2, 2), clRed);
    EXPECT_EQ(C.Pixels(3, 3), clWhite);
    EXPECT_EQ(C.Pixels(5, 5), clRed);
}

} // namespace
