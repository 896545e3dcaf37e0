// The ruler texture's scale on a real 256 x 256 bitmap: the ticks where a ruler of 100 to 0
// puts them, its labels at the top and bottom, and hostile ruler names that must neither
// divide by zero nor stall the drawing.
#include "editor3d/Desenho3DEscala.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr TColor Preto = RGB(0, 0, 0);
constexpr TColor Branco = RGB(255, 255, 255);

class Escala : public testing::Test {
protected:
    void SetUp() override {
        Bitmap.SetPixelFormat(pf24bit);
        Bitmap.SetSize(256, 256);
        Bitmap.Canvas().Brush().SetColor(Branco);
        Bitmap.Canvas().FillRect(Rect(0, 0, 256, 256));
        Bitmap.Canvas().Font().SetName("Arial");
        Bitmap.Canvas().Font().SetHeight(-8);
    }
    // The texture's geometry: left 21, ticks 95 long, from row 6 to row 250.
    void Desenha(double Maximo, double Minimo, int P, int S) {
        DesenhaEscala(Bitmap.Canvas(), Preto, 21, 95, 6, 250, Maximo, Minimo, P, S);
    }
    int Escuros(int X1, int Y1, int X2, int Y2) {
        int N = 0;
        for (int Y = Y1; Y < Y2; ++Y)
            for (int X = X1; X < X2; ++X)
                N += ColorToDisplayRGB(Bitmap.Canvas().Pixels(X, Y)) == Preto;
        return N;
    }

    TBitmap Bitmap;
};

TEST_F(Escala, TicksAndLabelsOfARulerFrom100To0) {
    Desenha(100, 0, 5 + 1, 10 + 1);
    // Major ticks every (250 - 6) / 10 = 24.4 rows, 95 pixels long from x = 21.
    for (const int Y : {6, 250, 128}) {
        SCOPED_TRACE(Y);
        EXPECT_EQ(ColorToDisplayRGB(Bitmap.Canvas().Pixels(21, Y)), Preto);
        EXPECT_EQ(ColorToDisplayRGB(Bitmap.Canvas().Pixels(115, Y)), Preto);
        EXPECT_EQ(ColorToDisplayRGB(Bitmap.Canvas().Pixels(116, Y)), Branco) << "the end point is left out";
    }
    // Subdivisions between rows 6 and 30.4: four, the middle one (j = 3) longer.
    EXPECT_EQ(ColorToDisplayRGB(Bitmap.Canvas().Pixels(21 + 50, 16)), Preto) << "0.6 of the tick";
    EXPECT_EQ(ColorToDisplayRGB(Bitmap.Canvas().Pixels(21 + 40, 11)), Branco) << "0.4 of the tick";
    EXPECT_EQ(ColorToDisplayRGB(Bitmap.Canvas().Pixels(21 + 30, 11)), Preto);
    // Labels right of 0.6 of the tick, on rows no tick reaches there: "100" moved down to the
    // top, "0" moved up above the bottom.
    EXPECT_GT(Escuros(80, 7, 116, 11), 3);
    EXPECT_GT(Escuros(80, 243, 116, 250), 2);
    EXPECT_EQ(Escuros(80, 17, 256, 21), 0) << "no label between the ticks";
    EXPECT_EQ(Escuros(0, 0, 21, 256), 0) << "nothing left of the ruler";
}

TEST_F(Escala, HostileRulersDrawWhatTheyCanAndReturn) {
    const double Inf = std::numeric_limits<double>::infinity();
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        double Maximo, Minimo;
        int P, S;
        bool Algo;
        const char* Why;
    } Rows[] = {
        {100, 0, 6, 0, false, "no ticks at all"},
        {100, 0, 6, -5, false, "a negative count"},
        {100, 0, 6, 1, true, "zero divisions: one tick"},
        {100, 0, 0, 11, true, "zero and minus subdivisions"},
        {100, 0, -3, 11, true, "negative subdivisions"},
        {100, 100, 6, 11, true, "maximum equals minimum"},
        {1e300, -1e300, 6, 11, true, "values beyond any integer"},
        {Inf, NaN, 6, 11, true, "not numbers"},
        {100, 0, 2000000000, 2000000000, true, "billions of ticks"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        SetUp();
        Desenha(R.Maximo, R.Minimo, R.P, R.S);
        EXPECT_EQ(Escuros(0, 0, 256, 256) > 0, R.Algo);
    }
}

} // namespace
