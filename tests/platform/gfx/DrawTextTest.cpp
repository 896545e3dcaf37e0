// DrawText's flags and TextRect, measured against the font's own metrics.
#include "platform/gfx/Canvas.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Each test draws on a 120 x 80 white bitmap in an 11-pixel Arial, black over a clear brush.
// LineHeight, the height of "Hj", is the unit that line counts and vertical positions are checked
// against.
class DrawTextTest : public testing::Test {
protected:
    void SetUp() override {
        Bitmap.SetSize(120, 80);
        GfxTest::Fill(Bitmap, clWhite);
        Canvas().Font().SetName("Arial");
        Canvas().Font().SetHeight(-11);
        Canvas().Font().SetColor(clBlack);
        Canvas().Brush().SetStyle(bsClear);
        LineHeight = Canvas().TextHeight("Hj");
    }
    TCanvas& Canvas() { return Bitmap.Canvas(); }
    // The box of the pixels that are not white.
    TRect Ink() { return GfxTest::InkBox(Bitmap); }
    TBitmap Bitmap;
    int LineHeight = 0;
};

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
    const struct {
        const char* Text;
        std::uint32_t Flags;
        int Width;
        int Lines;
        const char* Why;
    } Cases[] = {
        {"Hello", DT_SINGLELINE, -1, 1, "one line: as wide as the text"},
        {"Hello\r\nWorld!", 0, -1, 2, "CR LF breaks the line"},
        {"Hello\nWorld!", DT_SINGLELINE, -1, 1, "single line ignores breaks"},
        {"one two three four five six", DT_WORDBREAK, 60, 0, "word break: lines within 60 pixels"},
        {"&File", DT_SINGLELINE, -1, 1, "the prefix character takes no room"},
        {"&&", DT_SINGLELINE, -1, 1, "\"&&\" is one \"&\""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Cases with a Width get a box exactly that wide and the rest a 100-pixel box. Every box
        // starts at (10, 10) and is 60 high.
        TRect R = Rect(10, 10, 10 + (Case.Width > 0 ? Case.Width : 100), 70);
        // With DT_CALCRECT, DrawText returns the text height and resizes R to the text, keeping
        // its top-left corner. A Lines of 0 leaves the count unchecked; the word-break case checks
        // only that it took more than one line.
        const int Height = Canvas().DrawText(Case.Text, R, Case.Flags | DT_CALCRECT);
        EXPECT_EQ(Height, R.Height());
        EXPECT_EQ(R.Top, 10);
        EXPECT_EQ(R.Left, 10);
        if (Case.Lines > 0) {
            EXPECT_EQ(Height, Case.Lines * LineHeight);
        }
        if (Case.Width > 0) {
            EXPECT_LE(R.Width(), Case.Width);
            EXPECT_GT(Height, LineHeight) << "the words took more than one line";
        }
    }
    // InkBox leaves Right at -1 when it finds no ink, so none of the measuring calls drew.
    EXPECT_EQ(Ink().Right, -1) << "nothing drawn";
    // The prefix '&' takes no width, so "&File" measures as "File". With DT_NOPREFIX the '&' is an
    // ordinary character, and the line is as wide as TextWidth says.
    TRect Prefixed = Rect(0, 0, 100, 20), Plain = Prefixed, Amp = Prefixed;
    Canvas().DrawText("&File", Prefixed, DT_CALCRECT | DT_SINGLELINE);
    Canvas().DrawText("File", Plain, DT_CALCRECT | DT_SINGLELINE);
    Canvas().DrawText("&File", Amp, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(Prefixed.Width(), Plain.Width());
    EXPECT_EQ(Amp.Width(), Canvas().TextWidth("&File"));
    TRect Empty = Rect(5, 5, 50, 50);
    // Empty text collapses R to its top-left corner and returns 0.
    EXPECT_EQ(Canvas().DrawText("", Empty, DT_CALCRECT), 0) << "empty text has no height";
    EXPECT_EQ(Empty, Rect(5, 5, 5, 5));
}

TEST_F(DrawTextTest, AlignmentPlacesTheLineInItsBox) {
    // The box is 100 wide and 60 high from (10, 10). The expected left for right and centre comes
    // from W: with W of 12, centre is 10 + 88 / 2 = 54. The ink may start up to two pixels right
    // of that.
    const TRect Box = Rect(10, 10, 110, 70);
    const int W = Canvas().TextWidth("Hi");
    const struct {
        std::uint32_t Flags;
        int Left, Top;
        const char* Why;
    } Cases[] = {
        {DT_SINGLELINE, 10, 10, "left, top"},
        {DT_SINGLELINE | DT_RIGHT, 110 - W, 10, "right"},
        {DT_SINGLELINE | DT_CENTER, 10 + (100 - W) / 2, 10, "centre"},
        {DT_SINGLELINE | DT_VCENTER, 10, 10 + (60 - 0) / 2, "vertical centre"},
        {DT_SINGLELINE | DT_BOTTOM, 10, 70, "bottom"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        GfxTest::Fill(Bitmap, clWhite);
        Canvas().Brush().SetStyle(bsClear);
        TRect R = Box;
        const int Result = Canvas().DrawText("Hi", R, Case.Flags);
        const TRect Drawn = Ink();
        EXPECT_GE(Drawn.Left, Case.Left);
        EXPECT_LE(Drawn.Left, Case.Left + 2);
        // A vertically centred line's top is 10 + (60 - LineHeight) / 2, and DrawText returns the
        // text's bottom measured from the box top. With LineHeight 13 the top is 33 and the result
        // 23 + 13 = 36.
        if (Case.Flags & DT_VCENTER) {
            const int Top = 10 + (60 - LineHeight) / 2;
            EXPECT_GE(Drawn.Top, Top);
            EXPECT_LE(Drawn.Bottom, Top + LineHeight);
            EXPECT_EQ(Result, Top - 10 + LineHeight) << "the offset of the text's bottom";
        } else if (Case.Flags & DT_BOTTOM) {
            EXPECT_LE(Drawn.Bottom, 70);
            EXPECT_GE(Drawn.Top, 70 - LineHeight);
            EXPECT_EQ(Result, 60);
        } else {
            // Top-aligned text returns one line height.
            EXPECT_GE(Drawn.Top, 10);
            EXPECT_EQ(Result, LineHeight);
        }
    }
}

TEST_F(DrawTextTest, ClipsToTheBoxUnlessNoClip) {
    // The first call uses the fixture's clear brush. Eight W's are wider than the 10-pixel box, so
    // with clipping no ink passes x 20, and with DT_NOCLIP the ink runs past 40.
    TRect R = Rect(10, 10, 20, 20);
    Canvas().DrawText("WWWWWWWW", R, DT_SINGLELINE);
    EXPECT_LE(Ink().Right, 20);
    GfxTest::Fill(Bitmap, clWhite);
    // Fill leaves the brush solid, so the clear style is set again.
    Canvas().Brush().SetStyle(bsClear);
    R = Rect(10, 10, 20, 20);
    Canvas().DrawText("WWWWWWWW", R, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(Ink().Right, 40);
}

TEST_F(DrawTextTest, EndEllipsisFitsTheBox) {
    TRect R = Rect(0, 0, 40, 20);
    TRect Measure = R;
    // DT_CALCRECT with DT_END_ELLIPSIS reports the shortened line: no wider than the 40-pixel box
    // and at least as wide as "...".
    Canvas().DrawText("A long caption here", Measure, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    EXPECT_LE(Measure.Width(), 40);
    EXPECT_GE(Measure.Width(), Canvas().TextWidth("..."));
    Canvas().DrawText("A long caption here", R, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(Ink().Right, 40) << "the shortened text fits even without clipping";
}

TEST_F(DrawTextTest, PrefixUnderlinesItsCharacter) {
    TRect R = Rect(10, 10, 110, 40);
    // The underline under the prefixed character reaches below the glyphs. The '&' adds no width,
    // so only the bottom of the ink changes.
    Canvas().DrawText("&Abc", R, DT_SINGLELINE);
    const TRect WithUnderline = Ink();
    GfxTest::Fill(Bitmap, clWhite);
    Canvas().Brush().SetStyle(bsClear);
    R = Rect(10, 10, 110, 40);
    Canvas().DrawText("Abc", R, DT_SINGLELINE);
    const TRect Without = Ink();
    EXPECT_GT(WithUnderline.Bottom, Without.Bottom) << "a line under the A";
    EXPECT_EQ(WithUnderline.Right, Without.Right);
}

TEST_F(DrawTextTest, ExpandTabsMovesToTabStops) {
    TRect A = Rect(0, 0, 200, 20), B = A;
    // Only the expanded tab moves to a tab stop, so that line must be the wider one.
    Canvas().DrawText("a\tb", A, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    Canvas().DrawText("a\tb", B, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_GT(A.Width(), B.Width());
    EXPECT_GE(A.Width(), 8 * 4) << "a tab stop every eight average characters";
}

TEST_F(DrawTextTest, OpaqueBackgroundFillsBehindTheText) {
    // Setting a colour after the fixture's clear style makes the brush opaque, as the red at (10,
    // 10) shows. Only the text's own cell is filled, not the whole box.
    Canvas().Brush().SetColor(clRed);
    TRect R = Rect(10, 10, 110, 40);
    Canvas().DrawText("Hi", R, DT_SINGLELINE);
    EXPECT_EQ(Canvas().Pixels(10, 10), clRed) << "the text cell";
    EXPECT_EQ(Canvas().Pixels(100, 10), clWhite) << "the rest of the box stays";
}

TEST_F(DrawTextTest, TextRectFillsItsRectangleAndClipsTheText) {
    Canvas().Brush().SetColor(clRed);
    // Rect(10, 10, 30, 25) ends before column 30 and row 25, so (29, 24) is its last pixel. Text
    // starting at (12, 12) must be cut at column 30 on every one of the 80 rows.
    Canvas().TextRect(Rect(10, 10, 30, 25), 12, 12, "WWWWWWWW");
    EXPECT_EQ(Canvas().Pixels(29, 24), clRed) << "ETO_OPAQUE fills the whole rectangle";
    for (int Y = 0; Y < 80; ++Y)
        EXPECT_EQ(Canvas().Pixels(30, Y), clWhite) << "clipped at the right edge, row " << Y;
    GfxTest::Fill(Bitmap, clWhite);
    // Fill leaves the brush solid, so the clear style is set again for the second half.
    Canvas().Brush().SetStyle(bsClear);
    Canvas().TextRect(Rect(10, 10, 30, 25), 12, 12, "W");
    EXPECT_EQ(Canvas().Pixels(29, 24), clWhite) << "a clear brush leaves the rectangle";
}

TEST_F(DrawTextTest, VerticalTextRunsUpwards) {
    // Orientation is in tenths of a degree, so 900 turns the text a quarter turn and it runs up
    // from (20, 70).
    Canvas().Font().SetOrientation(900);
    Canvas().TextOut(20, 70, "WWWW");
    const TRect Drawn = Ink();
    EXPECT_GT(Drawn.Height(), Drawn.Width()) << "taller than wide";
    EXPECT_LE(Drawn.Bottom, 71);
    EXPECT_GE(Drawn.Left, 19) << "the cell lies to the right of the point, turned";
    EXPECT_LE(Drawn.Right, 20 + LineHeight + 1);
}

TEST_F(DrawTextTest, TextAlignMovesTheReferencePoint) {
    const int W = Canvas().TextWidth("Hi");
    // TA_RIGHT | TA_BOTTOM makes (60, 40) the bottom-right of the text. The ink then lies at or
    // left of 60, within W of it, and above 40.
    Canvas().SetTextAlign(TA_RIGHT | TA_BOTTOM);
    Canvas().TextOut(60, 40, "Hi");
    const TRect Drawn = Ink();
    EXPECT_LE(Drawn.Right, 60);
    EXPECT_GE(Drawn.Left, 60 - W);
    EXPECT_LE(Drawn.Bottom, 40);
}

} // namespace
