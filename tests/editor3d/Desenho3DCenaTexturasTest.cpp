// Textures, texts and rulers on the elements' faces, read back from the pixels: a bitmap of the
// texture folder (found whatever the case of its name), a missing one, an element's text and
// a ruler drawn on the text bitmap over the element's colour.
#include "editor3d/Desenho3DCena.h"
#include "editor3d/Desenho3DTextura.h"

#include "tests/editor3d/CenaTeste.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace CenaTeste;

class Desenho3DTextura : public Fixture {
protected:
    // The pixels of the -z face of a box at (X, Y, Z) of sizes DX, DY, DZ, its edges left out.
    std::vector<TColor> Face(double X, double Y, double Z, double DX, double DY, double DZ) {
        const TPoint A = ViewProject(View, X + DX * 0.4, Y + DY * 0.4, Z - DZ / 2);
        const TPoint B = ViewProject(View, X - DX * 0.4, Y - DY * 0.4, Z - DZ / 2);
        std::vector<TColor> Pixels;
        for (int PY = std::min(A.Y, B.Y); PY <= std::max(A.Y, B.Y); ++PY)
            for (int PX = std::min(A.X, B.X); PX <= std::max(A.X, B.X); ++PX)
                Pixels.push_back(Pixel({PX, PY}));
        return Pixels;
    }
};

long Quantos(const std::vector<TColor>& Pixels, TColor Cor) {
    return std::count_if(Pixels.begin(), Pixels.end(), [Cor](TColor C) { return Parece(C, Cor); });
}

TEST_F(Desenho3DTextura, TexturedElementShowsItsBitmapUpright) {
    // On disk in one folder spelled otherwise than the drawing spells it ("PLAN3D\TEX\").
    GravaBitmap("plan3d/tex/Faixas.BMP", 4, {clRed, clRed, clBlue, clBlue});
    struct Row {
        std::int32_t Tipo;
        const char* Textura;
        const char* Why;
    } Rows[] = {
        {tipoPainel, "faixas.bmp", "a panel"},
        {tipoCubo, "FAIXAS.bmp", "a box, the name in another case"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        Cena.Elementos.DefineTotal(0);
        TElemento3D E = Elemento(R.Tipo, 0, 3, 0, 4, 4, 1, clWhite);
        E.Textura = R.Textura;
        Adiciona(E);
        Desenha();
        EXPECT_TRUE(Parece(Pixel(0.5, 4.2, -0.5), clRed)) << "the top row on top: " << Descreve(Pixel(0.5, 4.2, -0.5));
        EXPECT_TRUE(Parece(Pixel(-0.5, 1.8, -0.5), clBlue)) << Descreve(Pixel(-0.5, 1.8, -0.5));
    }
}

TEST_F(Desenho3DTextura, MissingTextureLeavesTheElementInItsColour) {
    GravaBitmap("Plan3D/TEX/faixas.bmp", 4, {clRed, clRed, clBlue, clBlue});
    TElemento3D Com = Elemento(tipoPainel, 4, 3, 0, 3, 3, 1, clWhite);
    Com.Textura = "faixas.bmp";
    TElemento3D Sem = Elemento(tipoPainel, -4, 3, 0, 3, 3, 1, clLime);
    Sem.Textura = "nao-existe.bmp";
    Adiciona(Com);
    Adiciona(Sem);
    Desenha();
    EXPECT_TRUE(Parece(Pixel(4, 4, -0.5), clRed));
    for (double Y : {2.0, 3.0, 4.0})
        EXPECT_TRUE(Parece(Pixel(-4, Y, -0.5), clLime))
            << "not the previous element's picture: " << Descreve(Pixel(-4, Y, -0.5));
}

TEST_F(Desenho3DTextura, EachElementShowsItsOwnPictureInAnyOrder) {
    // Elements of one texture in a row upload it once; a text or another texture in between
    // takes the slot, and the next element of the first texture must bring it back.
    GravaBitmap("Plan3D/TEX/faixas.bmp", 4, {clRed, clRed, clBlue, clBlue});
    GravaBitmap("Plan3D/TEX/verde.bmp", 2, {clLime, clLime});
    struct Row {
        const char* Textura;
        const char* Nome;
        TColor Cor, Topo;
    } Rows[] = {
        {"faixas.bmp", "", clWhite, clRed},  {"faixas.bmp", "", clWhite, clRed},
        {"", "@Bomba", clBlue, clBlue},      {"faixas.bmp", "", clWhite, clRed},
        {"verde.bmp", "", clWhite, clLime},  {"faixas.bmp", "", clWhite, clRed},
        {"", "", clYellow, clYellow},        {"faixas.bmp", "", clWhite, clRed},
    };
    double X = 7;
    for (const Row& R : Rows) {
        TElemento3D E = Elemento(tipoPainel, X, 3, 0, 1.6, 3, 1, R.Cor, R.Nome);
        E.Tipo = *R.Nome ? tipoCubo : tipoPainel;
        E.Textura = R.Textura;
        Adiciona(E);
        X -= 2;
    }
    for (int Vez = 0; Vez < 2; ++Vez) {
        SCOPED_TRACE(Vez == 0 ? "compiled" : "replayed from another eye");
        if (Vez == 0) {
            Desenha();
        } else {
            View.Eye = {1, 4, -21};
            ViewLookAt(View);
            DesenhaCena(Cena);
        }
        X = 7;
        for (const Row& R : Rows) {
            SCOPED_TRACE(X);
            EXPECT_TRUE(Parece(Pixel(X, 4.2, -0.5), R.Topo)) << Descreve(Pixel(X, 4.2, -0.5));
            X -= 2;
        }
    }
}

// A rebuild compiles again only the elements that changed, and the elements after one whose
// texture slot changed with it (an element of the texture the slot held skipped its upload):
// after each change the frame is the whole scene's compiled from nothing.
TEST_F(Desenho3DTextura, ARebuildAfterAChangeDrawsAsTheSceneCompiledWhole) {
    GravaBitmap("Plan3D/TEX/faixas.bmp", 4, {clRed, clRed, clBlue, clBlue});
    GravaBitmap("Plan3D/TEX/verde.bmp", 2, {clLime, clLime});
    const struct {
        const char* Textura;
        const char* Nome;
        TColor Cor;
    } Inicio[] = {{"faixas.bmp", "", clWhite}, {"", "", clYellow}, {"faixas.bmp", "", clWhite},
                  {"", "@Bomba", clBlue},      {"faixas.bmp", "", clWhite}};
    double X = 6;
    for (const auto& R : Inicio) {
        TElemento3D E = Elemento(*R.Nome ? tipoCubo : tipoPainel, X, 3, 0, 2, 3, 1, R.Cor, R.Nome);
        E.Textura = R.Textura;
        Adiciona(E);
        X -= 3;
    }
    Desenha();
    const auto Inteira = [&] {
        ApagaLista(Cena);
        ReconstroiCena(Cena);
        return Quadro();
    };
    struct Mudanca {
        const char* Why;
        std::function<void()> Faz;
    };
    const Mudanca Mudancas[] = {
        {"the first element takes another texture: the next one of the first texture uploads it again",
         [&] { Elemento3D(Cena.Elementos, 0).Textura = "verde.bmp"; }},
        {"the first element loses its texture", [&] { Elemento3D(Cena.Elementos, 0).Textura = ""; }},
        {"it takes the first texture back", [&] { Elemento3D(Cena.Elementos, 0).Textura = "faixas.bmp"; }},
        {"a plain element's colour", [&] { Elemento3D(Cena.Elementos, 1).Cor = clAqua; }},
        {"the text", [&] { Elemento3D(Cena.Elementos, 3).Nome = "@Motor"; }},
        {"an element moves", [&] { Elemento3D(Cena.Elementos, 2).Y = 6; }},
        {"an angle out of range, written back", [&] { Elemento3D(Cena.Elementos, 4).Axy = 400; }},
        {"the last element goes", [&] { Cena.Elementos.DefineTotal(Cena.Elementos.Total - 1); }},
        {"one comes", [&] { Adiciona(Elemento(tipoEsfera, -6, 3, 0, 2, 2, 2, clRed)); }},
        {"one selected", [&] { Seleciona(1); }},
        {"the element being inserted, of the first texture", [&] {
             Cena.Inserindo = true;
             Cena.Modelo = Elemento(tipoPainel, 0, 7, 0, 2, 2, 1, clWhite);
             Cena.Modelo.Textura = "faixas.bmp";
         }},
        {"the ground grid's size", [&] { View.OrthoMax.Y = 8; }},
        {"and back", [&] { View.OrthoMax.Y = 20; }},
    };
    for (const Mudanca& M : Mudancas) {
        SCOPED_TRACE(M.Why);
        M.Faz();
        ReconstroiCena(Cena);
        const std::vector<TColor> Depois = Quadro();
        EXPECT_TRUE(Depois == Inteira());
    }
    EXPECT_TRUE(Parece(Pixel(0, 6 + 1.2, -0.5), clRed)) << "the moved element keeps its own picture";

    // Texture files read again after the cache is freed show their new pictures.
    GravaBitmap("Plan3D/TEX/faixas.bmp", 4, {clBlue, clBlue, clBlue, clBlue});
    LiberaTexturas();
    ReconstroiCena(Cena);
    EXPECT_TRUE(Parece(Pixel(0, 6 + 1.2, -0.5), clBlue)) << Descreve(Pixel(0, 6 + 1.2, -0.5));
    EXPECT_TRUE(Quadro() == Inteira());
}

TEST_F(Desenho3DTextura, RulerIsDrawnWhiteWithInkOverTheColour) {
    struct Row {
        const char* Nome;
        TColor Cor, Fundo, Tinta;
        const char* Why;
    } Rows[] = {
        {"@escala|v|100|0|10|5|", clWhite, clWhite, clBlack, "white with black ink"},
        {"@escala|v|100|0|10|5|", clRed, clRed, clAqua, "the colour under white light, its contrast as ink"},
        {"@Bomba", clBlue, clBlue, clYellow, "a text"},
        {"@v=1", clRed, clRed, clBlack, "a name with \"=\" keeps the colour: the ink darkens"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        Cena.Elementos.DefineTotal(0);
        Adiciona(Elemento(tipoCubo, 0, 3, 0, 3, 5, 0.5, R.Cor, R.Nome));
        Desenha();
        const std::vector<TColor> Pixels = Face(0, 3, 0, 3, 5, 0.5);
        ASSERT_GT(Pixels.size(), 400u);
        EXPECT_GT(Quantos(Pixels, R.Fundo), static_cast<long>(Pixels.size() / 2)) << "the colour fills the face";
        EXPECT_GT(Quantos(Pixels, R.Tinta), 10) << "the ink shows";
    }
}

TEST_F(Desenho3DTextura, TagBoundTextShowsOnlyInTheViewer) {
    TElemento3D E = Elemento(tipoCubo, 0, 3, 0, 4, 3, 0.5, clBlue, "!bomba|T1");
    E.Texto = "123";
    Adiciona(E);
    Cena.Modo = TModoDesenho::Visualizador;
    Desenha();
    std::vector<TColor> Pixels = Face(0, 3, 0, 4, 3, 0.5);
    EXPECT_GT(Quantos(Pixels, clYellow), 10) << "the element's Texto in the contrast colour";

    Cena.Modo = TModoDesenho::Editor;
    Desenha();
    Pixels = Face(0, 3, 0, 4, 3, 0.5);
    EXPECT_EQ(Quantos(Pixels, clBlue), static_cast<long>(Pixels.size())) << "the editor draws a plain box";
}

} // namespace
