// The frame a rebuild draws over the last one: the places of the elements and of their boxes,
// spheres projected into window rectangles, and scenes rebuilt after a change read back
// pixel for pixel against the scene compiled whole, with a mark left in the surface showing
// which rebuilds drew only the part that changed.
#include "editor3d/Desenho3DQuadro.h"

#include "editor3d/Desenho3DCena.h"
#include "tests/editor3d/CenaTeste.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using namespace CenaTeste;

// How many pixels differ between two frames of Largura columns, and the box around them.
std::string Diferenca(const std::vector<TColor>& A, const std::vector<TColor>& B, int Largura) {
    if (A.size() != B.size())
        return "frames of different sizes";
    int N = 0, X0 = Largura, Y0 = 1 << 30, X1 = -1, Y1 = -1;
    for (std::size_t I = 0; I < A.size(); ++I) {
        if (A[I] == B[I])
            continue;
        ++N;
        const int X = static_cast<int>(I) % Largura, Y = static_cast<int>(I) / Largura;
        X0 = std::min(X0, X);
        Y0 = std::min(Y0, Y);
        X1 = std::max(X1, X);
        Y1 = std::max(Y1, Y);
    }
    return std::to_string(N) + " pixels differ, in " + std::to_string(X0) + ".." + std::to_string(X1) + " x " +
           std::to_string(Y0) + ".." + std::to_string(Y1);
}

constexpr double Infinito = std::numeric_limits<double>::infinity();

TEST(EsferaDoElemento, HoldsWhatEachKindDraws) {
    struct Row {
        const char* Why;
        std::int32_t Tipo;
        double DX, DY, DZ, Chanfro, Superior;
        double Raio; // at least; < 0: nothing drawn
    } Rows[] = {
        {"a box: half its diagonal", tipoCubo, 2, 4, 2, 0, 100, std::sqrt(3.0) * 2},
        {"a top wider than the bottom", tipoCubo, 2, 2, 2, 0, 300, std::sqrt(3.0) * 3},
        {"a chamfer wider than the box", tipoCubo, 1, 1, 1, 2, 100, std::sqrt(3.0) * 2.5},
        {"negative sizes", tipoEsfera, -6, 2, 2, 0, 100, std::sqrt(3.0) * 3},
        {"a cylinder", tipoCilindro, 2, 6, 2, 0, 100, std::sqrt(3.0) * 3},
        {"a panel", tipoPainel, 8, 1, 1, 0, 100, std::sqrt(3.0) * 4},
        {"a kind that draws nothing", 9, 2, 2, 2, 0, 100, -1},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        TElemento3D E = Elemento(R.Tipo, 1, 2, 3, R.DX, R.DY, R.DZ, clRed);
        E.Chanfro = R.Chanfro;
        E.Superior = R.Superior;
        const TEsfera S = EsferaDoElemento(E, TModoDesenho::Editor);
        if (R.Raio < 0) {
            EXPECT_LT(S.Raio, 0);
            continue;
        }
        EXPECT_EQ(S.X, 1);
        EXPECT_EQ(S.Y, 2);
        EXPECT_EQ(S.Z, 3);
        EXPECT_GE(S.Raio, R.Raio);
        EXPECT_LT(S.Raio, R.Raio * 1.001);
    }

    TElemento3D E = Elemento(tipoCubo, 0, 0, 0, 1, 1, 1, clRed);
    E.Invisivel = 1;
    EXPECT_LT(EsferaDoElemento(E, TModoDesenho::Editor).Raio, 0) << "an invisible element draws nothing";
    EXPECT_GT(EsferaDaCaixa(E).Raio, 0) << "its box is drawn";
    E.Invisivel = 0;
    E.X = std::nan("");
    EXPECT_LT(EsferaDoElemento(E, TModoDesenho::Editor).Raio, 0) << "nor one that is nowhere";
    EXPECT_EQ(EsferaDaCaixa(E).Raio, Infinito) << "its box may be anywhere";
    E = Elemento(tipoCubo, 0, 0, 0, 1, 1, 1, clRed, "#bomba.lobj3d|0|T1|0|2|1|0|bomba|1");
    EXPECT_EQ(EsferaDoElemento(E, TModoDesenho::Visualizador).Raio, Infinito) << "a sub-object's file says its shape";
    EXPECT_LT(EsferaDoElemento(E, TModoDesenho::Editor).Raio, std::sqrt(3.0)) << "in the editor, a box";
}

// An orthographic view of 20 x 10 units on a window of 200 x 100 pixels, 10 pixels a unit,
// looking down -z from the origin.
TChaveDoQuadro Ortogonal() {
    TChaveDoQuadro C;
    for (int I = 0; I < 4; ++I)
        C.Modelo[I * 5] = 1;
    C.Projecao[0] = 2.0 / 20;
    C.Projecao[5] = 2.0 / 10;
    C.Projecao[10] = -2.0 / 499;
    C.Projecao[14] = -501.0 / 499;
    C.Projecao[15] = 1;
    C.Vista[2] = 200;
    C.Vista[3] = 100;
    return C;
}

TEST(TProjecao, GivesThePixelsASphereMayTouch) {
    const TChaveDoQuadro Chave = Ortogonal();
    const TProjecao P(Chave);
    // The rectangle holds the sphere's pixels and 4 more on each side (smoothed lines), and
    // at most 2 beyond that for the rounding; the window's edges cut it exactly.
    struct Row {
        const char* Why;
        TEsfera Esfera;
        bool Limitada;
        TRetanguloGL R; // the sphere's pixels, the margin and the cut
    } Rows[] = {
        {"a unit sphere at the centre: 10 pixels around (100, 50)", {0, 0, -10, 1}, true, {86, 36, 114, 64}},
        {"cut by the window's edge", {-10, 0, -10, 1}, true, {0, 36, 14, 64}},
        {"wholly outside", {50, 0, -10, 1}, true, {200, 36, 200, 64}},
        {"nothing drawn", {0, 0, -10, -1}, true, {}},
        {"anywhere", {0, 0, -10, Infinito}, false, {}},
        {"not a number", {std::nan(""), 0, -10, 1}, false, {}},
    };
    // A start may lie up to 2 pixels before the expected one, an end up to 2 after; on the
    // window's edge (0 or 200 across), exactly there.
    const auto Inicio = [](int Visto, int Esperado) {
        return Esperado == 0 || Esperado == 200 ? Visto == Esperado : Visto <= Esperado && Visto >= Esperado - 2;
    };
    const auto Fim = [](int Visto, int Esperado) {
        return Esperado == 200 ? Visto == Esperado : Visto >= Esperado && Visto <= Esperado + 2;
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        TRetanguloGL Onde{1, 1, 2, 2};
        ASSERT_EQ(P.Retangulo(R.Esfera, Onde), R.Limitada);
        if (!R.Limitada)
            continue;
        if (R.Esfera.Raio < 0) {
            EXPECT_TRUE(Onde.Vazio());
            continue;
        }
        EXPECT_TRUE(Inicio(Onde.X0, R.R.X0)) << Onde.X0;
        EXPECT_TRUE(Inicio(Onde.Y0, R.R.Y0)) << Onde.Y0;
        EXPECT_TRUE(Fim(Onde.X1, R.R.X1)) << Onde.X1;
        EXPECT_TRUE(Fim(Onde.Y1, R.R.Y1)) << Onde.Y1;
    }

    // In perspective, a sphere that reaches behind the eye has no rectangle.
    TChaveDoQuadro Perspectiva = Chave;
    Perspectiva.Projecao[11] = -1;
    Perspectiva.Projecao[15] = 0;
    const TProjecao Q(Perspectiva);
    TRetanguloGL Onde;
    EXPECT_TRUE(Q.Retangulo({0, 0, -10, 1}, Onde));
    EXPECT_FALSE(Onde.Vazio());
    EXPECT_FALSE(Q.Retangulo({0, 0, -0.5, 1}, Onde));
    EXPECT_FALSE(Q.Retangulo({0, 0, 5, 1}, Onde));
}

TEST(TRetanguloGL, JoinsAndMeets) {
    TRetanguloGL A{0, 0, 10, 10}, B{20, 5, 30, 8}, Vazio;
    EXPECT_FALSE(A.Cruza(B));
    EXPECT_FALSE(A.Cruza(Vazio));
    TRetanguloGL U = Vazio;
    U.Junta(A);
    U.Junta(Vazio);
    U.Junta(B);
    EXPECT_EQ(U.X0, 0);
    EXPECT_EQ(U.Y0, 0);
    EXPECT_EQ(U.X1, 30);
    EXPECT_EQ(U.Y1, 10);
    EXPECT_EQ(U.Area(), 300);
    EXPECT_TRUE(U.Cruza(B));
    EXPECT_TRUE((TRetanguloGL{9, 9, 11, 11}).Cruza(A));
    EXPECT_FALSE((TRetanguloGL{10, 0, 11, 10}).Cruza(A)) << "the end is past the rectangle";
}

class QuadroParcial : public Fixture {
protected:
    void SetUp() override {
        Largura = 320;
        Altura = 240;
        Fixture::SetUp();
    }

    // A mark of its own colour in the surface's top right corner, where no element of these
    // scenes reaches: a frame drawn whole paints over it, one drawn in part leaves it.
    void Marca() {
        glEnable(GL_SCISSOR_TEST);
        glScissor(Largura - 4, Altura - 4, 4, 4);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    bool Marcado() { return Pixel({Largura - 2, 1}) == clFuchsia; }
    // The frame without the mark's corner.
    std::vector<TColor> SemMarca() {
        std::vector<TColor> Q = Quadro();
        for (int Y = 0; Y < 4; ++Y)
            for (int X = Largura - 4; X < Largura; ++X)
                Q[static_cast<std::size_t>(Y * Largura + X)] = clBlack;
        return Q;
    }

    // The frame of the scene compiled from nothing, and the mark put back.
    std::vector<TColor> Inteira() {
        ApagaLista(Cena);
        DesenhaCena(Cena);
        std::vector<TColor> Q = SemMarca();
        Marca();
        return Q;
    }

    // A row of ten elements of every kind, a few chamfered, tapered or turned, one selected.
    void Monta() {
        for (int I = 0; I < 10; ++I) {
            TElemento3D E = Elemento(I % 4, -9 + 2 * I, 1 + I % 3, I % 2 * 3, 1.4, 1 + I % 3, 1.2,
                                     RGB(static_cast<std::uint8_t>(40 + 20 * I), 200, static_cast<std::uint8_t>(250 - 20 * I)));
            E.Chanfro = I % 3 == 0 ? 0.2 : 0;
            E.Superior = I % 5 == 1 ? 60 : 100;
            E.Axz = I * 17;
            Adiciona(E);
        }
        Seleciona(4);
    }
};

// After each change the rebuilt frame is the whole scene's; the changes that touch one part of
// the window leave the mark, the others draw the whole frame.
TEST_F(QuadroParcial, ARebuildDrawsAsTheSceneCompiledWholeAndOnlyWhereItChanged) {
    Monta();
    ReconstroiCena(Cena);
    Inteira();
    struct Mudanca {
        const char* Why;
        std::function<void()> Faz;
        bool EmParte;
    };
    const auto E = [&](int I) -> TElemento3D& { return Elemento3D(Cena.Elementos, I); };
    const Mudanca Mudancas[] = {
        {"nothing", [] {}, true},
        {"a colour", [&] { E(2).Cor = clRed; }, true},
        {"a move", [&] { E(3).Y += 1.5; }, true},
        {"a size", [&] { E(5).DX *= 1.8; }, true},
        {"a turn", [&] { E(6).Axy = 35; }, true},
        {"a chamfer and a taper", [&] { E(7).Chanfro = 0.3, E(7).Superior = 140; }, true},
        {"hidden", [&] { E(8).Invisivel = 1; }, true},
        {"shown", [&] { E(8).Invisivel = 0; }, true},
        {"the selected element moves with its box", [&] { E(4).X += 1; }, true},
        {"another selected", [&] { Seleciona(1); }, true},
        {"the selection cleared", [&] { Cena.Selecao.DefineTotal(0); }, true},
        {"an element comes", [&] { Adiciona(Elemento(tipoEsfera, 2, 5, 0, 1, 1, 1, clLime)); }, true},
        {"the last goes", [&] { Cena.Elementos.DefineTotal(Cena.Elementos.Total - 1); }, true},
        {"the element being inserted", [&] {
             Cena.Inserindo = true;
             Cena.Modelo = Elemento(tipoCubo, -4, 6, 0, 1, 1, 1, clYellow);
         }, true},
        {"it moves", [&] { Cena.Modelo.X = 4; }, true},
        {"no more", [&] { Cena.Inserindo = false; }, true},
        {"a change that covers most of the window", [&] { E(0).DX = E(0).DY = 30; }, false},
        {"and back", [&] { E(0).DX = E(0).DY = 1.4; }, false},
        {"every element moves", [&] {
             for (int I = 0; I < Cena.Elementos.Total; ++I)
                 E(I).Y += 4;
         }, false},
        {"the camera", [&] {
             View.Eye = {1, 4, -21};
             ViewLookAt(View);
             E(2).Cor = clBlue;
         }, false},
        {"an element reaching behind the eye", [&] { E(2).Z = -21; }, false},
        {"back in front", [&] { E(2).Z = 0; }, false},
        {"the ground grid's size", [&] { View.OrthoMax.Y = 8; }, false},
        {"the window's size", [&] {
             Bitmap->SetSize(300, 240);
             ViewResize(View, 300, 240);
             Largura = 300;
         }, false},
        {"then a colour again, far from the mark", [&] { E(9).Cor = clAqua; }, true},
    };
    for (const Mudanca& M : Mudancas) {
        SCOPED_TRACE(M.Why);
        M.Faz();
        ReconstroiCena(Cena);
        EXPECT_EQ(Marcado(), M.EmParte);
        const std::vector<TColor> Depois = SemMarca();
        const std::vector<TColor> Todo = Inteira();
        EXPECT_TRUE(Depois == Todo) << Diferenca(Depois, Todo, Largura);
    }
}

// Wireframe polygons are smoothed lines, a pixel or so wider than the polygons' outlines;
// perspective brings the near elements' rectangles out. The frames still match.
TEST_F(QuadroParcial, WireframeAndPerspectiveRebuildAsCompiledWhole) {
    for (const bool Perspectiva : {false, true}) {
        SCOPED_TRACE(Perspectiva ? "perspective" : "orthographic");
        View.Perspective = Perspectiva;
        View.Fill = 0;
        Abre(Largura, Altura);
        Cena.Elementos.DefineTotal(0);
        Cena.Selecao.DefineTotal(0);
        Monta();
        ReconstroiCena(Cena);
        Inteira();
        for (int I = 0; I < 10; ++I) {
            SCOPED_TRACE(I);
            Elemento3D(Cena.Elementos, I).Axy += 20;
            ReconstroiCena(Cena);
            const std::vector<TColor> Depois = SemMarca();
            const std::vector<TColor> Todo = Inteira();
            EXPECT_TRUE(Depois == Todo) << Diferenca(Depois, Todo, Largura);
        }
    }
}

// While a drag moves the selection compiled apart, each step draws again where the selection
// was and is; the frame is the one the whole scene compiles.
TEST_F(QuadroParcial, ADragStepDrawsOnlyWhereTheSelectionWasAndIs) {
    Monta();
    ReconstroiCena(Cena);
    Marca();
    Cena.SelecaoSeparada = true;
    ReconstroiCena(Cena);
    EXPECT_FALSE(Marcado()) << "the selection goes apart: drawn whole";
    Inteira();
    for (int Passo = 0; Passo < 4; ++Passo) {
        SCOPED_TRACE(Passo);
        Elemento3D(Cena.Elementos, 4).Y += 0.5;
        ReconstroiSelecao(Cena);
        EXPECT_TRUE(Marcado());
        const std::vector<TColor> Depois = SemMarca();
        const std::vector<TColor> Todo = Inteira();
        EXPECT_TRUE(Depois == Todo) << "the scene and the selection compiled apart from nothing: "
                                    << Diferenca(Depois, Todo, Largura);
    }
    Cena.SelecaoSeparada = false;
    ReconstroiCena(Cena);
    EXPECT_FALSE(Marcado()) << "one list again: drawn whole";
}

} // namespace
