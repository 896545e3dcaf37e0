// The scene's display list read back from the pixels: the empty scene's background, grid,
// axes and gizmo; each element kind in its colour; selection boxes and the element being
// inserted; angles written back; the list reused while only the camera moves.
#include "editor3d/Desenho3DCena.h"

#include "foundation/IMem32.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "tests/editor3d/CenaTeste.h"

#include <GL/gl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

using namespace CenaTeste;

class Desenho3DCena : public Fixture {};

bool Avermelhado(TColor C) { return GetRValue(C) > GetBValue(C) + 8 && GetRValue(C) > GetGValue(C) + 8; }
bool Azulado(TColor C) { return GetBValue(C) > GetRValue(C) + 8 && GetBValue(C) > GetGValue(C) + 8; }
bool Esverdeado(TColor C) { return GetGValue(C) > GetRValue(C) + 8 && GetGValue(C) > GetBValue(C) + 8; }
bool Vermelho(TColor C) { return GetRValue(C) > GetGValue(C) + 40 && GetRValue(C) > GetBValue(C) + 40; }
bool Verde(TColor C) { return GetGValue(C) > GetRValue(C) + 40 && GetGValue(C) > GetBValue(C) + 40; }
bool Azul(TColor C) { return GetBValue(C) > GetRValue(C) + 40 && GetBValue(C) > GetGValue(C) + 40; }

// The editor's first camera preset, which shows the ground, the axes and the vertical line.
void VisaoXYZ(TView3D& View) {
    View.Eye = {13.79199047, 20.902968, -38.10131};
    View.Centre = {0, 0, 0};
    View.Up = {-0.17101007, 0.86602540378, 0.4698463};
    ViewLookAt(View);
}

TEST_F(Desenho3DCena, EmptySceneShowsBackgroundGridAxesAndGizmo) {
    VisaoXYZ(View);
    Desenha();
    ASSERT_NE(Cena.Lista, 0u);
    EXPECT_TRUE(glIsList(Cena.Lista));
    EXPECT_TRUE(Fundo(Pixel({2, 2}))) << Descreve(Pixel({2, 2})) << ": the 0.7 grey background";

    // Lines along z are bluish, lines along x reddish, the vertical line greenish.
    int Azuis = 0, Vermelhas = 0, Verdes = 0;
    for (int Y = 0; Y < Altura - 60; ++Y)
        for (int X = 0; X < Largura; ++X) {
            const TColor C = Pixel({X, Y});
            Azuis += Azulado(C);
            Vermelhas += Avermelhado(C);
            Verdes += Esverdeado(C);
        }
    EXPECT_GT(Azuis, 200);
    EXPECT_GT(Vermelhas, 200);
    EXPECT_GT(Verdes, 20);
    // A line along z at x = 1 (odd), none at x = 2 (even) away from the chevrons.
    EXPECT_TRUE(Perto(1, 0, 10.2, 1, Azulado));
    EXPECT_TRUE(Perto(-1, 0, -9.8, 1, Azulado));
    EXPECT_TRUE(Perto(10.2, 0, 3, 1, Avermelhado));

    EXPECT_TRUE(Perto(-0.5, 0, 0, 1, Vermelho)) << "the x axis runs to -1";
    EXPECT_TRUE(Perto(0, 0.5, 0, 1, Verde));
    EXPECT_TRUE(Perto(0, 0, 0.6, 1, Azul));

    bool Gizmo[3] = {};
    for (int Y = Altura - 60; Y < Altura; ++Y)
        for (int X = 0; X < 60; ++X) {
            const TColor C = Pixel({X, Y});
            Gizmo[0] = Gizmo[0] || C == clRed;
            Gizmo[1] = Gizmo[1] || C == clLime;
            Gizmo[2] = Gizmo[2] || C == clBlue;
        }
    EXPECT_TRUE(Gizmo[0] && Gizmo[1] && Gizmo[2]) << "the gizmo at (27, height - 27)";
    SalvaPng("editor3d-cena-vazia.png");
}

TEST_F(Desenho3DCena, GridSpansTheOrthographicHeight) {
    // b = round(|max y|): 6.4 gives a grid over -6..6, lines along z on x = -5, -3, ..., 5.
    View.OrthoMax.Y = -6.4;
    View.Eye = {0, 31, -1e-8}; // the editor's "XZ" preset, looking down
    View.Centre = {0, 0, 0};
    View.Up = {0, 0, 1};
    ViewLookAt(View);
    Desenha();
    struct Row {
        double X, Z;
        bool Linha;
        const char* Why;
    } Rows[] = {
        {5, 2.3, true, "the last odd line inside"},
        {-5, -2.3, true, "and on the other side"},
        {3, 2.3, true, "an odd line"},
        {4, 2.3, false, "no line on even x"},
        {7, 2.3, false, "none past b"},
        {5, 6.6, false, "lines end at b"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(Perto(R.X, 0, R.Z, 1, Azulado), R.Linha) << Descreve(Pixel(R.X, 0, R.Z));
    }
}

TEST_F(Desenho3DCena, EachKindDrawsInItsColour) {
    struct Row {
        std::int32_t Tipo;
        TColor Cor;
        double X;
        const char* Why;
    } Rows[] = {
        {tipoCubo, clRed, 8, "a box with chamfer and taper"},
        {tipoCilindro, clLime, 4, "a cylinder"},
        {tipoEsfera, clBlue, 0, "a sphere"},
        {tipoPainel, clYellow, -4, "a panel, a plain box"},
        {5, clFuchsia, -8, "any other kind draws nothing"},
    };
    for (const Row& R : Rows) {
        TElemento3D& E = Adiciona(Elemento(R.Tipo, R.X, 2, 0, 2.5, 2.5, 2.5, R.Cor));
        E.Chanfro = R.Tipo == tipoCubo ? 0.2 : 0;
        E.Superior = R.Tipo == tipoCubo ? 80 : 100;
    }
    Desenha();
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        const TColor Visto = Pixel(R.X, 2, -1.25);
        if (R.Tipo == 5)
            EXPECT_TRUE(Fundo(Visto)) << Descreve(Visto);
        else
            EXPECT_TRUE(Parece(Visto, R.Cor)) << Descreve(Visto);
    }
}

TEST_F(Desenho3DCena, InvisibleElementShowsOnlyItsSelectionBox) {
    Adiciona(Elemento(tipoPainel, -4, 2, 0, 4, 4, 4, clRed)).Invisivel = 1;
    Adiciona(Elemento(tipoPainel, 6, 2, 0, 2, 2, 2, clBlue));
    Desenha();
    EXPECT_TRUE(Fundo(Pixel(-4, 2, -2))) << "not drawn: " << Descreve(Pixel(-4, 2, -2));
    EXPECT_FALSE(Perto(-4, 4, -2, 2, Magenta)) << "not selected, no box";
    EXPECT_FALSE(Perto(6, 3, -1, 2, Magenta));

    Seleciona(0);
    Seleciona(7); // past the end (a deleted element): selects nothing
    Desenha();
    EXPECT_TRUE(Fundo(Pixel(-4, 2, -2))) << "still not drawn";
    EXPECT_TRUE(Perto(-4, 4, -2, 1, Magenta)) << "the box's top edge";
    EXPECT_TRUE(Perto(-6, 2, -2, 1, Magenta)) << "and its side";
    EXPECT_FALSE(Perto(6, 3, -1, 2, Magenta)) << "the other element has none";
}

TEST_F(Desenho3DCena, TemplateIsDrawnWithItsBoxWhileInserting) {
    Adiciona(Elemento(tipoPainel, -5, 2, 0, 2, 2, 2, clBlue));
    Seleciona(0);
    Cena.Modelo = Elemento(tipoCubo, 3, 2, 0, 2, 2, 2, clLime);
    Cena.Inserindo = true;
    Desenha();
    EXPECT_TRUE(Parece(Pixel(3, 2, -1), clLime)) << Descreve(Pixel(3, 2, -1));
    EXPECT_TRUE(Perto(3, 3, -1, 1, Magenta)) << "the template's box";
    EXPECT_FALSE(Perto(-5, 3, -1, 2, Magenta)) << "no selection boxes while inserting";

    Cena.Inserindo = false;
    Desenha();
    EXPECT_TRUE(Fundo(Pixel(3, 2, -1))) << "the template is gone with the tool";
    EXPECT_TRUE(Perto(-5, 3, -1, 1, Magenta)) << "the selection shows again";
}

TEST_F(Desenho3DCena, AnglesAreDrawnNormalisedAndWrittenBack) {
    struct Row {
        double Axy, Ayz, Axz;
        double EAxy, EAyz, EAxz;
        const char* Why;
    } Rows[] = {
        {370, 0, 0, 10, 0, 0, "370 is drawn as 10"},
        {-190, 540, 720.5, 170, 180, 0.5, "each angle on its own"},
        {-180, 180, -360, -180, 180, 0, "both ends of the range stay"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        Cena.Elementos.DefineTotal(0);
        TElemento3D E = Elemento(tipoPainel, 0, 2, 0, 6, 2, 1, clRed);
        E.Axy = R.Axy;
        E.Ayz = R.Ayz;
        E.Axz = R.Axz;
        Adiciona(E);
        Desenha();
        const std::vector<TColor> Girado = Quadro();
        const TElemento3D Lido = Elemento3D(Cena.Elementos, 0);
        const double Axy = Lido.Axy, Ayz = Lido.Ayz, Axz = Lido.Axz; // packed fields: by value
        EXPECT_EQ(Axy, R.EAxy);
        EXPECT_EQ(Ayz, R.EAyz);
        EXPECT_EQ(Axz, R.EAxz);

        Cena.Elementos.DefineTotal(0);
        E.Axy = R.EAxy;
        E.Ayz = R.EAyz;
        E.Axz = R.EAxz;
        Adiciona(E);
        Desenha();
        EXPECT_EQ(Quadro(), Girado) << "the same picture as the normalised angles";
    }

    // A 10 degree turn about z lifts the bar's left end (x > 0 on the left, seen from -z).
    Cena.Elementos.DefineTotal(0);
    Adiciona(Elemento(tipoPainel, 0, 2, 0, 6, 0.5, 1, clRed)).Axy = 370;
    Desenha();
    EXPECT_TRUE(Parece(Pixel(2.8, 2 + 2.8 * std::tan(10 * M_PI / 180), -0.5), clRed));
    EXPECT_TRUE(Fundo(Pixel(2.8, 2 - 0.3, -0.5)));

    Cena.Elementos.DefineTotal(0);
    TElemento3D& Escondido = Adiciona(Elemento(tipoPainel, 0, 2, 0, 1, 1, 1, clRed));
    Escondido.Invisivel = 1;
    Escondido.Axy = 370;
    Desenha();
    const double Guardado = Elemento3D(Cena.Elementos, 0).Axy;
    EXPECT_EQ(Guardado, 370) << "an element that is not drawn keeps its angles";
}

TEST_F(Desenho3DCena, ListIsReusedWhileTheCameraMovesAndRebuiltOnChange) {
    Adiciona(Elemento(tipoPainel, 0, 2, 0, 2, 2, 2, clRed));
    Desenha();
    const std::uint32_t Lista = Cena.Lista;
    ASSERT_NE(Lista, 0u);
    EXPECT_TRUE(Parece(Pixel(0, 2, -1), clRed));

    // Only the camera moves: the same list, the element seen from elsewhere.
    View.Eye = {6, 3, -20};
    ViewLookAt(View);
    Elemento3D(Cena.Elementos, 0).Cor = clBlue; // a change nobody told the scene about
    DesenhaCena(Cena);
    EXPECT_EQ(Cena.Lista, Lista);
    EXPECT_TRUE(Parece(Pixel(0, 2, -1), clRed)) << "replayed as compiled: " << Descreve(Pixel(0, 2, -1));

    View.Eye = {0, 3, -20};
    ViewLookAt(View);
    DesenhaCena(Cena);
    EXPECT_TRUE(Parece(Pixel(0, 2, -1), clRed)) << "ViewLookAt comes before the list";

    ReconstroiCena(Cena);
    EXPECT_NE(Cena.Lista, 0u);
    EXPECT_TRUE(Parece(Pixel(0, 2, -1), clBlue)) << "compiled again: " << Descreve(Pixel(0, 2, -1));
    if (Cena.Lista != Lista) {
        EXPECT_FALSE(glIsList(Lista)) << "the old list was deleted";
    }

    ApagaLista(Cena);
    EXPECT_EQ(Cena.Lista, 0u);
    ApagaLista(Cena); // no list: nothing to do
    EXPECT_EQ(Cena.Lista, 0u);
}

// A drag compiles the selection apart: the picture is the scene's, a step compiles only the
// selection's list, and the rest is replayed as it was compiled.
TEST_F(Desenho3DCena, ASelectionCompiledApartDrawsTheSameSceneAndMovesAlone) {
    Adiciona(Elemento(tipoPainel, -5, 2, 0, 2, 2, 2, clBlue));
    Adiciona(Elemento(tipoCubo, 0, 2, 0, 2, 2, 2, clRed));
    Adiciona(Elemento(tipoEsfera, 5, 2, 0, 2, 2, 2, clLime));
    Seleciona(1);
    Desenha();
    const std::vector<TColor> Inteira = Quadro();
    EXPECT_EQ(Cena.ListaMovel, 0u);

    Cena.SelecaoSeparada = true;
    ReconstroiCena(Cena);
    ASSERT_NE(Cena.ListaMovel, 0u);
    EXPECT_TRUE(Quadro() == Inteira);
    EXPECT_TRUE(Perto(0, 3, -1, 1, Magenta)) << "the box goes with its element";

    const std::uint32_t Fixa = Cena.Lista;
    Elemento3D(Cena.Elementos, 1).Y = 7;
    Elemento3D(Cena.Elementos, 0).Cor = clYellow; // not the selection's: nobody told the scene
    ReconstroiSelecao(Cena);
    EXPECT_EQ(Cena.Lista, Fixa);
    EXPECT_TRUE(Parece(Pixel(0, 7, -1), clRed)) << Descreve(Pixel(0, 7, -1));
    EXPECT_FALSE(Parece(Pixel(0, 2, -1), clRed)) << "moved away: " << Descreve(Pixel(0, 2, -1));
    EXPECT_TRUE(Parece(Pixel(-5, 2, -1), clBlue)) << "replayed as compiled";
    EXPECT_TRUE(Perto(0, 8, -1, 1, Magenta)) << "the box moved too";

    // One list again: the elements' order, and every change shows.
    Cena.SelecaoSeparada = false;
    ReconstroiCena(Cena);
    EXPECT_EQ(Cena.ListaMovel, 0u);
    EXPECT_TRUE(Parece(Pixel(-5, 2, -1), clYellow));
    const std::vector<TColor> Junta = Quadro();
    Cena.SelecaoSeparada = true;
    ReconstroiCena(Cena);
    EXPECT_TRUE(Quadro() == Junta);

    // Without the rest compiled there is nothing to keep: the whole scene is compiled.
    ApagaLista(Cena);
    EXPECT_EQ(Cena.Lista, 0u);
    EXPECT_EQ(Cena.ListaMovel, 0u);
    ReconstroiSelecao(Cena);
    EXPECT_NE(Cena.Lista, 0u);
    EXPECT_TRUE(Quadro() == Junta);
}

// The box is lit the same whatever was drawn before it: the last normal of the element before
// (the foot of a sphere, the last face of a box, a text panel) is not the box's.
TEST_F(Desenho3DCena, ASelectionBoxLooksTheSameWhateverCameBeforeIt) {
    struct Row {
        std::int32_t Tipo;
        const char* Nome;
    } Rows[] = {{tipoEsfera, "a sphere"}, {tipoCilindro, "a cylinder"}, {tipoPainel, "@a text panel"}};
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Nome);
        Cena.Elementos.DefineTotal(0);
        Cena.Selecao.DefineTotal(0);
        Cena.SelecaoSeparada = false;
        Adiciona(Elemento(tipoCubo, -3, 2, 0, 2, 2, 2, clRed));
        Adiciona(Elemento(R.Tipo, 4, 2, 0, 2, 2, 2, clLime, R.Nome));
        Seleciona(0);
        Desenha();
        const std::vector<TColor> Depois = Quadro();
        Cena.SelecaoSeparada = true; // the box now follows its own box element
        ReconstroiCena(Cena);
        EXPECT_TRUE(Quadro() == Depois);
    }
}

TEST_F(Desenho3DCena, FailureWhileCompilingStillClosesAndCallsTheList) {
    // The template is drawn outside the per-element guard: a damaged sub-object file there
    // raises out of the compilation itself.
    GravaCena("Plan3D/danificado.lobj3d", {Elemento(tipoPainel, 0, 1, 0, 2, 2, 2, clBlue)});
    {
        std::ofstream Corta(HostPath(ProgramFolder() + "Plan3D/danificado.lobj3d"),
                            std::ios::binary | std::ios::in | std::ios::out);
        Corta.seekp(14);
        Corta.write("\x10\0\0\0", 4); // 16 records promised, one there
    }
    Adiciona(Elemento(tipoPainel, 4, 2, 0, 2, 2, 2, clRed));
    Cena.Modo = TModoDesenho::Visualizador;
    Cena.Inserindo = true;
    Cena.Modelo = Elemento(tipoPainel, -4, 3, 0, 2, 6, 2, clLime, "#danificado|0||0|0|1|0|d|1");
    Desenha();
    GLint Aberta = -1;
    glGetIntegerv(GL_LIST_INDEX, &Aberta);
    EXPECT_EQ(Aberta, 0) << "the list was closed";
    EXPECT_TRUE(glIsList(Cena.Lista));
    EXPECT_TRUE(Parece(Pixel(4, 2, -1), clRed)) << "what was compiled before the failure shows";
    EXPECT_FALSE(Perto(-4, 6, -1, 2, Magenta)) << "the compilation ended at the failure";
}

TEST_F(Desenho3DCena, EmptyTextureIsNoneOfTheViewsNames) {
    Adiciona(Elemento(tipoPainel, 0, 2, 0, 2, 2, 2, clRed));
    for (int Vez = 0; Vez < 2; ++Vez) {
        SCOPED_TRACE(Vez == 0 ? "first context" : "a context made again (perspective switch)");
        Desenha();
        const std::uint32_t Vazia = TexturaVazia(View);
        EXPECT_NE(Vazia, 0u);
        EXPECT_TRUE(glIsTexture(Vazia));
        ASSERT_NE(View.Textures, nullptr);
        for (int I = 0; I < View.Textures->Total; ++I)
            EXPECT_NE(static_cast<std::uint32_t>(*static_cast<std::int32_t*>(View.Textures->PonteiroDe(I))), Vazia);
        GLint LarguraDaImagem = -1;
        glBindTexture(GL_TEXTURE_2D, Vazia);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &LarguraDaImagem);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(LarguraDaImagem, 0) << "never given an image";
        EXPECT_TRUE(Parece(Pixel(0, 2, -1), clRed)) << "the vertex colour shows";

        Cena.Lista = 0; // the list went with the old context
        ViewCreateContext(View, &Bitmap->Canvas(), Largura, Altura);
        ASSERT_NE(View.Context, nullptr);
        ViewGenTextures(View, 8);
        ViewResize(View, Largura, Altura);
        ViewLookAt(View);
    }
}

TEST_F(Desenho3DCena, ViewWithoutContextDrawsNothing) {
    TView3D SemContexto;
    TCena3D Outra;
    Outra.View = &SemContexto;
    TElemento3D E = Elemento(tipoPainel, 0, 0, 0, 1, 1, 1, clRed);
    Outra.Elementos.DefineTotal(1);
    Elemento3D(Outra.Elementos, 0) = E;
    ReconstroiCena(Outra);
    EXPECT_EQ(Outra.Lista, 0u);
    TCena3D SemVista;
    DesenhaCena(SemVista);
    EXPECT_EQ(SemVista.Lista, 0u);
}

} // namespace
