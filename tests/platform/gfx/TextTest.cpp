// Canvas text: metrics in the mapped faces, TextOut's reference point and background modes.
#include "platform/gfx/Canvas.h"
#include "tests/platform/gfx/GfxTestSupport.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

// A transparent text leaves the pen after it however the font changes before the pen is read:
// by the width of the text in the face it was drawn in, each time, and the next text of a
// TA_UPDATECP canvas starts there.
TEST_F(TextTest, ThePenStandsAfterATextInItsOwnFaceWhateverFontComesNext) {
    Canvas().Brush().SetStyle(bsClear);
    const char* const Faces[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono"};
    for (int Round = 0; Round < 100; ++Round) {
        SCOPED_TRACE("round " + std::to_string(Round));
        TFont& Font = Canvas().Font();
        Font.SetName(Faces[Round % 3]);
        Font.SetSize(8 + Round % 9);
        const std::string Text = "Wm " + std::to_string(Round);
        const int Width = Canvas().TextWidth(Text);
        Canvas().SetTextAlign(TA_LEFT | TA_TOP);
        Canvas().TextOut(3, Round % 40, Text);
        Font.SetName(Faces[(Round + 1) % 3]);
        Font.SetSize(20 + Round % 5);
        ASSERT_EQ(Canvas().PenPos(), Point(3 + Width, Round % 40));

        Canvas().SetTextAlign(TA_UPDATECP);
        const int Next = Canvas().TextWidth("ab");
        Canvas().TextOut(0, 0, "ab");
        Font.SetSize(30);
        Canvas().TextOut(0, 0, "c");
        Font.SetSize(9);
        const int Last = Canvas().TextWidth("d");
        Canvas().TextOut(0, 0, "d");
        Canvas().SetTextAlign(TA_LEFT | TA_TOP);
        Font.SetSize(30);
        const int C = Canvas().TextWidth("c");
        ASSERT_EQ(Canvas().PenPos(), Point(3 + Width + Next + C + Last, Round % 40));
    }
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

// One canvas that goes from face to face, size to size and style to style, measuring and
// drawing the same texts again, gives what a canvas that only ever had each font gives: what
// it keeps of one font (advances, the painter's font) never answers for another.
TEST_F(TextTest, AFontKeepsNothingOfTheFontBefore) {
    struct Face {
        const char* Name;
        int Height;
        bool Bold;
    };
    const Face Faces[] = {{"Arial", -13, false},      {"Courier New", -13, false}, {"Tahoma", -13, false},
                          {"Arial", -20, false},      {"Arial", -13, true},        {"Times New Roman", -13, false},
                          {"MS Sans Serif", -13, false}, {"Courier New", 16, false}};
    const char* const Texts[] = {"Tag 12", "WiW", "i", "Press\xE3o 3,5 bar", ""};
    const auto Use = [](TCanvas& C, const Face& F) {
        C.Font().SetName(F.Name);
        C.Font().SetHeight(F.Height);
        C.Font().SetStyle(F.Bold ? TFontStyles{fsBold} : TFontStyles{});
    };
    // The shared canvas draws every case in a band of its own without being read in between,
    // so its painter (and the font it holds) lives on from case to case.
    constexpr int Band = 30, Wide = 120;
    const int Cases = 3 * static_cast<int>(std::size(Faces) * std::size(Texts));
    TBitmap Shared(Wide, Band * Cases);
    GfxTest::Fill(Shared, clWhite);
    Shared.Canvas().Brush().SetStyle(bsClear);
    std::vector<std::unique_ptr<TBitmap>> Alone;
    std::vector<std::string> Names;
    int Case = 0;
    for (int Round = 0; Round < 3; ++Round)
        for (const Face& F : Faces)
            for (const char* Text : Texts) {
                Names.push_back(std::string(F.Name) + " " + std::to_string(F.Height) + (F.Bold ? " bold" : "") +
                                ", \"" + Text + "\", round " + std::to_string(Round));
                SCOPED_TRACE(Names.back());
                TBitmap& Own = *Alone.emplace_back(std::make_unique<TBitmap>(Wide, Band));
                GfxTest::Fill(Own, clWhite);
                Own.Canvas().Brush().SetStyle(bsClear);
                for (TCanvas* C : {&Shared.Canvas(), &Own.Canvas()}) {
                    C->Font().SetColor(Round == 1 ? clRed : clBlack);
                    Use(*C, F);
                }
                EXPECT_EQ(Shared.Canvas().TextExtent(Text), Own.Canvas().TextExtent(Text));
                Shared.Canvas().TextOut(3, Band * Case + 4, Text);
                Own.Canvas().TextOut(3, 4, Text);
                EXPECT_EQ(Shared.Canvas().PenPos(), Point(Own.Canvas().PenPos().X, Band * Case + 4));
                ++Case;
            }
    for (Case = 0; Case < Cases; ++Case) {
        int Differ = 0;
        for (int Y = 0; Y < Band; ++Y)
            for (int X = 0; X < Wide; ++X)
                Differ += Shared.Canvas().Pixels(X, Band * Case + Y) != Alone[static_cast<std::size_t>(Case)]->Canvas().Pixels(X, Y);
        EXPECT_EQ(Differ, 0) << Names[static_cast<std::size_t>(Case)];
    }
}

} // namespace
