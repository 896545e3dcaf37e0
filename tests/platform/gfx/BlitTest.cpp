// Copying between canvases: Draw, StretchDraw, CopyRect, BitBlt and PatBlt through raster ops.
#include "platform/gfx/Canvas.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test starts with a 2 x 2 source of red and lime over blue and white, and an 8 x 8 target
// filled with Surface.
class BlitTest : public testing::Test {
protected:
    void SetUp() override {
        Source.SetSize(2, 2);
        Source.Canvas().SetPixels(0, 0, clRed);
        Source.Canvas().SetPixels(1, 0, clLime);
        Source.Canvas().SetPixels(0, 1, clBlue);
        Source.Canvas().SetPixels(1, 1, clWhite);
        Target.SetSize(8, 8);
        GfxTest::Fill(Target, Surface);
    }
    TCanvas& Canvas() { return Target.Canvas(); }
    static constexpr TColor Surface = RGB(0x33, 0x66, 0x99);
    TBitmap Source, Target;
};

// Expected values are computed bitwise on the colour values, with S the red source, D the surface
// and P the yellow brush; only the low 24 bits are compared.
TEST_F(BlitTest, CopyModesCombineSourceAndSurface) {
    const std::uint32_t S = static_cast<std::uint32_t>(clRed), D = static_cast<std::uint32_t>(Surface),
                        P = static_cast<std::uint32_t>(clYellow);
    const struct {
        std::int32_t Mode;
        std::uint32_t Expected;
        const char* Why;
    } Cases[] = {
        {cmSrcCopy, S, "SRCCOPY"},         {cmSrcInvert, S ^ D, "SRCINVERT: xor"},
        {cmSrcAnd, S & D, "SRCAND"},       {cmSrcPaint, S | D, "SRCPAINT: or"},
        {cmNotSrcCopy, ~S, "NOTSRCCOPY"},  {cmSrcErase, S & ~D, "SRCERASE"},
        {cmNotSrcErase, ~(S | D), "NOTSRCERASE"}, {cmMergePaint, ~S | D, "MERGEPAINT"},
        {cmDstInvert, ~D, "DSTINVERT"},    {cmBlackness, 0, "BLACKNESS"},
        {cmWhiteness, 0xFFFFFF, "WHITENESS"}, {cmMergeCopy, P & S, "MERGECOPY: brush and source"},
        {cmPatCopy, P, "PATCOPY"},         {cmPatInvert, P ^ D, "PATINVERT"},
        {cmPatPaint, P | ~S | D, "PATPAINT"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        GfxTest::Fill(Target, Surface);
        Canvas().Brush().SetColor(clYellow);
        Canvas().SetCopyMode(Case.Mode);
        // The 2 x 2 source lands on columns and rows 3 to 4, so (2,3) and (5,5) fall just outside
        // it.
        Canvas().CopyRect(Rect(3, 3, 5, 5), Source.Canvas(), Rect(0, 0, 2, 2));
        EXPECT_EQ(Canvas().Pixels(3, 3), static_cast<TColor>(Case.Expected & 0xFFFFFF));
        EXPECT_EQ(Canvas().Pixels(2, 3), Surface) << "outside the destination";
        EXPECT_EQ(Canvas().Pixels(5, 5), Surface);
    }
}

TEST_F(BlitTest, SrcInvertTwiceRestores) {
    Canvas().SetCopyMode(cmSrcInvert);
    Canvas().Draw(1, 1, Source);
    // Pixel (2,2) receives source pixel (1,1), white, XORed with the surface.
    EXPECT_EQ(Canvas().Pixels(2, 2), static_cast<TColor>(0xFFFFFF ^ Surface));
    Canvas().Draw(1, 1, Source);
    // Checks all 64 pixels, in row-major order, after the second XOR.
    for (int I = 0; I < 64; ++I)
        ASSERT_EQ(Canvas().Pixels(I % 8, I / 8), Surface) << I;
}

// Scaling 2 to 8 turns each source pixel into a 4 x 4 block.
TEST_F(BlitTest, StretchDrawScalesByNearestPixel) {
    Canvas().StretchDraw(Rect(0, 0, 8, 8), Source);
    EXPECT_EQ(Canvas().Pixels(0, 0), clRed);
    EXPECT_EQ(Canvas().Pixels(3, 3), clRed);
    EXPECT_EQ(Canvas().Pixels(4, 0), clLime);
    EXPECT_EQ(Canvas().Pixels(0, 7), clBlue);
    EXPECT_EQ(Canvas().Pixels(7, 7), clWhite);
    GfxTest::Fill(Target, Surface);
    // Rect(4, 0, 0, 2) has a width of -4, so lime ends up on the left and red on the right.
    Canvas().StretchDraw(Rect(4, 0, 0, 2), Source); // a negative width mirrors
    EXPECT_EQ(Canvas().Pixels(0, 0), clLime);
    EXPECT_EQ(Canvas().Pixels(3, 0), clRed);
}

TEST_F(BlitTest, CopyRectWithinOneCanvas) {
    Canvas().Draw(0, 0, Source);
    // The source and destination overlap in one canvas; (2,2) must come from the old (1,1), white.
    Canvas().CopyRect(Rect(1, 1, 3, 3), Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(Canvas().Pixels(1, 1), clRed) << "the overlap is read before it is written";
    EXPECT_EQ(Canvas().Pixels(2, 1), clLime);
    EXPECT_EQ(Canvas().Pixels(2, 2), clWhite);
}

TEST_F(BlitTest, BitBltAndPatBltRespectTheClip) {
    Canvas().SetClipRegion(TRegion::FromRect(Rect(0, 0, 4, 8)));
    // The blit covers columns 3 and 4, but the clip ends before 4, so only column 3 changes.
    Canvas().BitBlt(3, 0, 2, 2, &Source.Canvas(), 0, 0, SRCCOPY);
    EXPECT_EQ(Canvas().Pixels(3, 0), clRed);
    Canvas().ClearClipRegion();
    EXPECT_EQ(Canvas().Pixels(4, 0), Surface) << "clipped";
    Canvas().Brush().SetColor(clWhite);
    // PATINVERT with a white brush inverts the band; the second call restores it.
    Canvas().PatBlt(0, 4, 8, 2, PATINVERT);
    EXPECT_EQ(Canvas().Pixels(0, 4), static_cast<TColor>(0xFFFFFF ^ Surface));
    Canvas().PatBlt(0, 4, 8, 2, PATINVERT);
    EXPECT_EQ(Canvas().Pixels(0, 4), Surface);
    // BLACKNESS reads no source, so a null canvas is passed.
    Canvas().BitBlt(0, 0, 8, 8, nullptr, 0, 0, BLACKNESS);
    EXPECT_EQ(Canvas().Pixels(7, 7), clBlack);
}

// Drawing or stretching an empty bitmap must leave the target untouched.
TEST_F(BlitTest, DrawIgnoresAnEmptyGraphic) {
    TBitmap Empty;
    Canvas().Draw(0, 0, Empty);
    Canvas().StretchDraw(Rect(0, 0, 8, 8), Empty);
    EXPECT_EQ(Canvas().Pixels(0, 0), Surface);
}

} // namespace
