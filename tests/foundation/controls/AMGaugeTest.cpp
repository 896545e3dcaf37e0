// The gauge's pixels: the face, the sunken frame, the bar's right edge (rounded as the class
// library rounds), the XORed percentage, and MM drawing at once without a paint.
#include "foundation/controls/AMGauge.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ZentTest;

constexpr int GaugeWidth = 217;
constexpr int GaugeHeight = 19;

class AMGaugeTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 100);
        Gauge = new TMGauge(Form.get());
        Gauge->SetParent(Form.get());
        Gauge->SetBounds(10, 10, GaugeWidth, GaugeHeight);
    }

    // The gauge drawn into a bitmap of its size.
    TBitmap& Drawn(int Max, int Min, int Posicao) {
        Gauge->DefineMM(Max, Min, Posicao);
        Picture.SetSize(GaugeWidth, GaugeHeight);
        Gauge->DrawOn(Picture.Canvas());
        return Picture;
    }

    // Pixels of row Y from X0 to X1 (exclusive) equal to Color.
    int Count(TBitmap& B, TColor Color, int X0, int X1) {
        int N = 0;
        for (int Y = 1; Y < GaugeHeight - 1; ++Y)
            for (int X = X0; X < X1; ++X)
                N += B.Canvas().Pixels(X, Y) == Color;
        return N;
    }

    std::unique_ptr<TForm> Form;
    TMGauge* Gauge = nullptr;
    TBitmap Picture;
    const TColor Face = ColorToRGB(clBtnFace);
};

TEST_F(AMGaugeTest, StartsAsTheOriginalDid) {
    TMGauge Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 200);
    EXPECT_EQ(Fresh.Height(), 150);
    EXPECT_EQ(Fresh.Max(), 100);
    EXPECT_EQ(Fresh.Min(), 0);
    EXPECT_EQ(Fresh.Posic(), 0);
    EXPECT_FALSE(Fresh.Perc());
    EXPECT_TRUE(Fresh.ParentFont());
}

TEST_F(AMGaugeTest, SunkenFrameAroundTheFace) {
    TBitmap& B = Drawn(100, 0, 0);
    const TColor Grey = RGB(128, 128, 128);
    EXPECT_EQ(B.Canvas().Pixels(0, 9), Grey) << "left edge";
    EXPECT_EQ(B.Canvas().Pixels(100, 0), Grey) << "top edge";
    EXPECT_EQ(B.Canvas().Pixels(GaugeWidth - 1, 9), clWhite) << "right edge";
    EXPECT_EQ(B.Canvas().Pixels(100, GaugeHeight - 1), clWhite) << "bottom edge";
    EXPECT_EQ(B.Canvas().Pixels(100, 9), Face) << "an empty bar shows the face";
}

TEST_F(AMGaugeTest, TheBarEndsWhereThePositionSays) {
    // The bar covers x = 1 up to (w - 2) * fraction + 1, w the width less one: 214 * f + 1.
    struct Case { const char* Why; int Max, Min, Posicao, Right; };
    const Case Cases[] = {
        {"at the minimum the bar is empty", 100, 0, 0, 1},
        {"half", 100, 0, 50, 108},
        {"full", 100, 0, 100, 215},
        {"53.5 + 1 rounds to the even 54", 100, 0, 25, 54},
        {"a range that does not start at 0", 60, 20, 40, 108},
        {"max = min: empty, no division", 5, 5, 5, 1},
        {"max < min: empty", 0, 10, 5, 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBitmap& B = Drawn(C.Max, C.Min, C.Posicao);
        if (C.Right > 1) {
            EXPECT_EQ(B.Canvas().Pixels(C.Right - 1, 9), clBlack);
        }
        EXPECT_EQ(B.Canvas().Pixels(C.Right, 9), Face);
        EXPECT_EQ(B.Canvas().Pixels(1, 1), C.Right > 1 ? clBlack : Face) << "the bar starts inside the frame";
        EXPECT_EQ(B.Canvas().Pixels(1, GaugeHeight - 1), clWhite) << "and leaves the bottom edge";
    }
}

TEST_F(AMGaugeTest, ThePercentageReadsOverTheBarAndOverTheFace) {
    Gauge->SetPerc(true);
    TBitmap& B = Drawn(100, 0, 50);
    const TColor Inverted = Face ^ 0xFFFFFF;
    // "50%" stands in the middle, across the bar's end at x = 108.
    EXPECT_GT(Count(B, clWhite, 1, 108), 0) << "white where it lies on the bar";
    EXPECT_GT(Count(B, Inverted, 108, GaugeWidth - 1), 0) << "the face inverted where it lies on the face";
    EXPECT_EQ(Count(B, Inverted, 1, 108), 0);
    EXPECT_EQ(Count(B, clWhite, 1, 80), 0) << "nothing outside the text's middle";

    TBitmap& Empty = Drawn(7, 7, 7);
    EXPECT_EQ(Count(Empty, Inverted, 1, GaugeWidth - 1), 0) << "max = min shows no percentage";
    Gauge->SetPerc(false);
    TBitmap& Plain = Drawn(100, 0, 50);
    EXPECT_EQ(Count(Plain, clWhite, 1, GaugeWidth - 1), 0);
    EXPECT_EQ(Count(Plain, Inverted, 1, GaugeWidth - 1), 0);
}

TEST_F(AMGaugeTest, MMDrawsAtOnceWithoutAPaint) {
    ASSERT_TRUE(ShowAndActivate(*Form));
    PumpEvents();
    Gauge->MM(10, 0, 10);
    // No paint runs before the screen is read: only what MM put in the window's store.
    ASSERT_TRUE(PumpUntil([&] { return GrabScreen(*Gauge).Pixel(100, 9) == clBlack; }));
    EXPECT_EQ(Gauge->Max(), 10);
    EXPECT_EQ(Gauge->Posic(), 10);
    // The setters repaint through a paint.
    Gauge->SetPosic(0);
    EXPECT_EQ(Grab(*Gauge).Pixel(100, 9), Face);
}

} // namespace
