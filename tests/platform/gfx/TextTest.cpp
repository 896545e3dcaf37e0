// Canvas text: metrics in the mapped faces, TextOut's reference point and background modes.
#include "platform/gfx/Canvas.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

class TextTest : public testing::Test {
protected:
    void SetUp() override {
        Bitmap.SetSize(60, 30);
        GfxTest::Fill(Bitmap, clWhite);
        Canvas().Font().SetName("Arial");
        Canvas().Font().SetHeight(-13);
        Canvas().Font().SetColor(clBlack);
    }
    TCanvas& Canvas() { return Bitmap.Canvas(); }
    // The box of the pixels that are not Background.
    TRect Ink(TColor Background = clWhite) { return GfxTest::InkBox(Bitmap, Background); }
    TBitmap Bitmap;
};

TEST_F(TextTest, MetricsFollowTheFont) {
    const int W = Canvas().TextWidth("W");
    const int H = Canvas().TextHeight("Hj");
    EXPECT_GT(W, 8);
    EXPECT_LT(W, 16);
    EXPECT_GE(H, 13) << "the cell holds the 13-pixel character height and the descent";
    EXPECT_LE(H, 17);
    EXPECT_EQ(Canvas().TextWidth("WW"), 2 * W) << "no kerning, as GDI's TextOut";
    EXPECT_EQ(Canvas().TextExtent("Hj"), (TSize{Canvas().TextWidth("Hj"), H}));
    EXPECT_EQ(Canvas().TextWidth(""), 0);
    Canvas().Font().SetStyle({fsBold});
    EXPECT_GE(Canvas().TextWidth("WWWW"), 4 * W) << "bold is at least as wide";
}

TEST_F(TextTest, SizeAndHeightConvertAt96PixelsPerInch) {
    TFont Font;
    EXPECT_EQ(Font.Name(), "MS Sans Serif");
    EXPECT_EQ(Font.Size(), 8);
    EXPECT_EQ(Font.Height(), -11);
    Font.SetSize(10);
    EXPECT_EQ(Font.Height(), -13);
    Font.SetHeight(-16);
    EXPECT_EQ(Font.Size(), 12);
}

TEST_F(TextTest, TextOutDrawsBelowAndRightOfItsPointAndMovesThePen) {
    Canvas().Brush().SetStyle(bsClear);
    Canvas().TextOut(10, 5, "Hj");
    const TRect Box = Ink();
    EXPECT_GE(Box.Left, 10);
    EXPECT_GE(Box.Top, 5);
    EXPECT_LE(Box.Right, 10 + Canvas().TextWidth("Hj"));
    EXPECT_LE(Box.Bottom, 5 + Canvas().TextHeight("Hj"));
    EXPECT_EQ(Canvas().PenPos(), Point(10 + Canvas().TextWidth("Hj"), 5));
}

TEST_F(TextTest, SolidBrushGivesAnOpaqueBackgroundClearBrushATransparentOne) {
    Canvas().Brush().SetColor(clRed);
    Canvas().TextOut(2, 2, "x");
    EXPECT_EQ(Canvas().Pixels(2, 2), clRed) << "opaque: the text cell takes the brush colour";
    GfxTest::Fill(Bitmap, clWhite);
    Canvas().Brush().SetStyle(bsClear);
    Canvas().TextOut(2, 2, "x");
    EXPECT_EQ(Canvas().Pixels(2, 2), clWhite) << "transparent: the cell keeps the surface";
    GfxTest::Fill(Bitmap, clWhite);
    Canvas().Brush().SetColor(clRed);
    Canvas().SetBkMode(TRANSPARENT);
    Canvas().TextOut(2, 2, "x");
    EXPECT_EQ(Canvas().Pixels(2, 2), clWhite) << "SetBkMode holds until the brush changes";
    Canvas().Brush().SetColor(clBlue);
    Canvas().TextOut(30, 2, "x");
    EXPECT_EQ(Canvas().Pixels(30, 2), clBlue);
}

TEST_F(TextTest, UnknownFacesFallBackToTheDefaultFace) {
    TCanvas& C = Canvas();
    C.Font().SetName("Arial");
    const int Arial = C.TextWidth("Sample text");
    C.Font().SetName("No Such Face 123");
    EXPECT_EQ(C.TextWidth("Sample text"), Arial);
    C.Font().SetName("Courier New");
    EXPECT_EQ(C.TextWidth("iiii"), C.TextWidth("WWWW")) << "Courier New maps to a fixed-pitch face";
}

} // namespace
