// What the paint leaves out must not show: shapes and selection marks wholly off the canvas
// are passed over, group frames are found in one pass, and outlines whose points come in runs
// on one pixel draw each run once. The paint of a view is compared pixel by pixel with the
// same paint on a canvas three times as large each way, where those shapes lie on the canvas
// and are drawn in full.
#include "editor2d/canvas/AObjPropy.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr int W = 160, H = 120;

struct Case {
    const char* Name;
    double Zoom;
    int Pen;
    bool Selected; // editing, with every shape selected
    bool Grouped;  // shapes in groups of three, whose frames are drawn
};

// A drawing twice the view's size each way at zoom 100, of every kind of point shape and of
// boxes, some of them long outlines of a small random walk (runs of points on one pixel).
void Monta(TObjPropy& C, const Case& K) {
    std::mt19937 Gen(23);
    std::uniform_real_distribution<double> Pos(-30, 230), Size(0.5, 12), Step(-0.2, 0.2);
    const struct { int Tipo, SubTipo, Pontos; } Kinds[] = {
        {tvRetangulo, 0, 2},  {tvElipse, 0, 2},          {tvPoligono, stPoligono, 5},
        {tvPolilinha, 0, 4},  {tvSegmento, 0, 2},        {tvPoligono, stCano, 4},
        {tvLinhas, 0, 3},     {tvBloco, stSeta, 3},      {tvPoligonoTexto, 0, 4},
        {tvPolilinha, 0, 3000}, {tvPoligono, stPoligono, 3000},
    };
    int N = 0;
    for (int I = 0; I < 400; ++I) {
        const auto& Kind = Kinds[I % std::size(Kinds)];
        TObjetoVetorial& T = C.Template();
        T.Tipo = Kind.Tipo;
        T.SubTipo = Kind.SubTipo;
        double X = Pos(Gen), Y = Pos(Gen);
        for (int P = 0; P < Kind.Pontos; ++P) {
            if (Kind.Pontos > 100) {
                X += Step(Gen) / 4 + 0.02;
                Y += Step(Gen);
            } else if (P > 0) {
                X += Size(Gen) * (P % 2 ? 1 : -0.5);
                Y += Size(Gen) * (P % 3 ? 1 : -0.7);
            }
            PoePonto(P, T, 0, 0, X, Y);
        }
        C.AdicionaObjeto();
        TObjetoVetorial& O = *C.PegaObjeto(N++);
        O.CorLinha = static_cast<std::int32_t>(Gen() & 0xFFFFFF);
        O.CorPreenchimento = static_cast<std::int32_t>(Gen() & 0xFFFFFF);
        O.Espessura = K.Pen;
        O.Bloco = K.Grouped ? I / 3 + 1 : 0;
    }
    C.LimpaSelecao();
    if (K.Selected) {
        C.SetEditing(true);
        C.SelecionaRegiao(-100, -100, 400, 400);
    }
    C.SetZoom(K.Zoom);
}

std::string FirstDifference(TCanvas& View, TCanvas& Whole) {
    int Count = 0;
    std::ostringstream First;
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            if (View.Pixels(X, Y) != Whole.Pixels(X, Y) && Count++ == 0)
                First << "(" << X << ", " << Y << "): " << std::hex << View.Pixels(X, Y) << " against "
                      << Whole.Pixels(X, Y);
    return Count == 0 ? std::string() : std::to_string(Count) + " pixels differ, first " + First.str();
}

TEST(CanvasCullTest, ThePaintOfTheViewIsThePaintOfTheWholeDrawingWithinIt) {
    const Case Cases[] = {
        {"zoom 100, one-pixel pens", 100, 1, false, false},
        {"zoom 100, pens of 3", 100, 3, false, false},
        {"zoom 250, pens of 2, all selected", 250, 2, true, false},
        {"zoom 100, all selected in groups", 100, 1, true, true},
        {"zoom 400, pens of 3, all selected in groups", 400, 3, true, true},
    };
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.Name);
        TObjPropy C(nullptr);
        C.SetBounds(0, 0, W, H);
        C.Largura = W;
        C.Altura = H;
        Monta(C, K);
        TBitmap View(W, H), Whole(3 * W, 3 * H);
        C.Pinta(View.Canvas());
        C.Pinta(Whole.Canvas());
        EXPECT_EQ(FirstDifference(View.Canvas(), Whole.Canvas()), "");
        int Drawn = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                Drawn += View.Canvas().Pixels(X, Y) != C.Color();
        EXPECT_GT(Drawn, W * H / 4) << "the shapes cover the view";
    }
}

// A wide pen reaches half its width past a shape's points, a pipe three times its thickness:
// shapes just off the view whose outlines reach into it are drawn (they were left out when
// their points lay more than 16 pixels off).
TEST(CanvasCullTest, WidePensJustOffTheViewReachIntoIt) {
    struct Row { const char* Why; int Tipo, SubTipo, Pen; double X; };
    const Row Rows[] = {
        {"a rectangle with a pen of 60", tvRetangulo, 0, 60, 100.0 * (W + 24) / (2 * W)},
        {"a polyline with a pen of 50", tvPolilinha, 0, 50, 100.0 * (W + 20) / (2 * W)},
        {"a pipe of thickness 20", tvPoligono, stCano, 20, 100.0 * (W + 22) / (2 * W)},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        TObjPropy C(nullptr);
        C.SetBounds(0, 0, W, H);
        C.Largura = W;
        C.Altura = H;
        TObjetoVetorial& T = C.Template();
        T.Tipo = R.Tipo;
        T.SubTipo = R.SubTipo;
        // At zoom 200 the view shows the drawing's top-left quarter: these points lie 20 to
        // 24 pixels right of it.
        PoePonto(0, T, 0, 0, R.X, 10);
        PoePonto(1, T, 0, 0, R.X + 10, 25);
        PoePonto(2, T, 0, 0, R.X + 5, 40);
        C.AdicionaObjeto();
        TObjetoVetorial& O = *C.PegaObjeto(0);
        O.CorLinha = 0x2040C0;
        O.Espessura = R.Pen;
        O.Preenchimento = bsClear;
        C.LimpaSelecao();
        C.SetZoom(200);
        TBitmap View(W, H), Whole(3 * W, 3 * H);
        C.Pinta(View.Canvas());
        C.Pinta(Whole.Canvas());
        EXPECT_EQ(FirstDifference(View.Canvas(), Whole.Canvas()), "");
        int Reached = 0;
        for (int Y = 0; Y < H; ++Y)
            Reached += View.Canvas().Pixels(W - 1, Y) != View.Canvas().Pixels(0, 0); // the background
        EXPECT_GT(Reached, 0) << "the outline reaches the view's right edge";
    }
}

} // namespace
