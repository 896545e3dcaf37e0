/*
 * Helpers and a fixture for the scene tests: colour predicates that judge read-back pixels by
 * per-channel thresholds, builders for elements, and writers of scene and bitmap files under the
 * program folder. Fixture owns a view, a scene and a bitmap. SetUp clears the sub-object and
 * texture caches, sets a camera and calls Abre. Abre drops the old list and context before making
 * a context on a new bitmap and pointing the scene at it. Pixels are read from that bitmap's
 * canvas, with scene points mapped through ViewProject.
 */
#include "tests/editor3d/CenaTeste.h"

#include "editor3d/Desenho3DSubobjeto.h"
#include "editor3d/Desenho3DTextura.h"
#include "foundation/IMem32.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "tests/support/gui/GuiHarness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace CenaTeste {

namespace {

// 0 is red, 1 is green, and any other index is blue.
int Canal(TColor C, int I) { return I == 0 ? GetRValue(C) : I == 1 ? GetGValue(C) : GetBValue(C); }

} // namespace

// Each channel must be within 1 of 179: rgb(178, 180, 179) passes, while rgb(181, 179, 179) fails.
bool Fundo(TColor C) {
    for (int I = 0; I < 3; ++I)
        if (std::abs(Canal(C, I) - 179) > 1)
            return false;
    return true;
}

bool Parece(TColor Visto, TColor Esperado) {
    for (int I = 0; I < 3; ++I) {
        const int V = Canal(Visto, I);
        // The expected channel picks the test. For clRed (255, 0, 0), rgb(200, 40, 30) passes, but
        // rgb(200, 120, 30) fails on green because 120 ≥ 100. Seen values from 100 to 140 never
        // pass.
        if (Canal(Esperado, I) >= 128 ? V <= 140 : V >= 100)
            return false;
    }
    return true;
}

bool Magenta(TColor C) { return GetRValue(C) > GetGValue(C) + 50 && GetBValue(C) > GetGValue(C) + 50; }

std::string Descreve(TColor C) {
    // 32 bytes hold the longest form, "rgb(255, 255, 255)".
    char Texto[32];
    std::snprintf(Texto, sizeof Texto, "rgb(%d, %d, %d)", GetRValue(C), GetGValue(C), GetBValue(C));
    return Texto;
}

TElemento3D Elemento(std::int32_t Tipo, double X, double Y, double Z, double DX, double DY, double DZ,
                     TColor Cor, const char* Nome) {
    // E{} zeroes every field not set below; Superior is given 100 explicitly.
    TElemento3D E{};
    E.Tipo = Tipo;
    E.Nome = Nome;
    E.X = X;
    E.Y = Y;
    E.Z = Z;
    E.DX = DX;
    E.DY = DY;
    E.DZ = DZ;
    E.Cor = Cor;
    E.Superior = 100;
    return E;
}

void GravaCena(const std::string& Nome, std::initializer_list<TElemento3D> Elementos) {
    TIMem32 Lista;
    // Set before the first record is added, as Monta does in the sample test.
    Lista.TamElemento = TamElemento3D;
    for (const TElemento3D& E : Elementos) {
        Lista.DefineTotal(Lista.Total + 1);
        std::memcpy(Lista.PonteiroDe(Lista.Total - 1), &E, sizeof E);
    }
    const AnsiString Caminho = ProgramFolder() + AnsiString(Nome);
    // A fatal assertion in a void helper returns from the helper only, so the calling test goes
    // on.
    ASSERT_TRUE(ForceDirectories(ExtractFilePath(Caminho)));
    GravaObjeto3D(Caminho, Lista);
}

void GravaBitmap(const std::string& Nome, int Largura, const std::vector<TColor>& Linhas) {
    TBitmap B(Largura, static_cast<int>(Linhas.size()));
    B.SetPixelFormat(pf24bit);
    for (int Y = 0; Y < static_cast<int>(Linhas.size()); ++Y)
        for (int X = 0; X < Largura; ++X)
            B.Canvas().SetPixels(X, Y, Linhas[Y]);
    const AnsiString Caminho = ProgramFolder() + AnsiString(Nome);
    ASSERT_TRUE(ForceDirectories(ExtractFilePath(Caminho)));
    B.SaveToFile(Caminho);
}

void Fixture::SetUp() {
    // The caches are keyed by file names, and every test has a program folder of its own.
    LiberaSubobjetos();
    LiberaTexturas();
    View.LightSide = 0;
    View.OrthoMin = {-20, -20, -20};
    View.OrthoMax = {20, 20, 20};
    View.Eye = {0, 3, -20};
    View.Centre = {0, 2, 0};
    Abre(Largura, Altura);
}

void Fixture::Abre(int NovaLargura, int NovaAltura) {
    // The old list is deleted while its context still exists, since a display list lives in the
    // context it was compiled in.
    ApagaLista(Cena);
    ViewDestroy(View);
    Largura = NovaLargura;
    Altura = NovaAltura;
    Bitmap = std::make_unique<TBitmap>(Largura, Altura);
    ViewCreateContext(View, &Bitmap->Canvas(), Largura, Altura);
    // On failure this returns from Abre only, skipping the texture, size and scene setup below.
    ASSERT_NE(View.Context, nullptr) << "no OpenGL context: " << GLLastError();
    ViewGenTextures(View, 8);
    ViewResize(View, Largura, Altura);
    ViewLookAt(View);
    // The scene holds pointers to the fixture's own view and canvas.
    Cena.View = &View;
    Cena.Tela = &Bitmap->Canvas();
    Cena.AlturaTela = Altura;
}

void Fixture::TearDown() {
    ApagaLista(Cena);
    ViewDestroy(View);
    LiberaSubobjetos();
    LiberaTexturas();
}

TElemento3D& Fixture::Adiciona(const TElemento3D& E) {
    Cena.Elementos.DefineTotal(Cena.Elementos.Total + 1);
    std::memcpy(Cena.Elementos.PonteiroDe(Cena.Elementos.Total - 1), &E, sizeof E);
    // The reference points into Cena.Elementos' storage.
    return Elemento3D(Cena.Elementos, Cena.Elementos.Total - 1);
}

void Fixture::Seleciona(std::int32_t Indice) {
    Cena.Selecao.DefineTotal(Cena.Selecao.Total + 1);
    // Stored as a raw 4-byte record without a range check; the tests select index 7 with two
    // elements.
    std::memcpy(Cena.Selecao.PonteiroDe(Cena.Selecao.Total - 1), &Indice, 4);
}

TColor Fixture::Pixel(double X, double Y, double Z) { return Pixel(ViewProject(View, X, Y, Z)); }

bool Fixture::Perto(double X, double Y, double Z, int Raio, bool (*Teste)(TColor)) {
    const TPoint P = ViewProject(View, X, Y, Z);
    for (int DY = -Raio; DY <= Raio; ++DY)
        for (int DX = -Raio; DX <= Raio; ++DX) {
            const int PX = P.X + DX, PY = P.Y + DY;
            // Scans the (2·Raio+1)² square (9 pixels for Raio 1), skips pixels off the bitmap and
            // stops at the first one that passes.
            if (PX >= 0 && PY >= 0 && PX < Largura && PY < Altura && Teste(Pixel({PX, PY})))
                return true;
        }
    return false;
}

std::vector<TColor> Fixture::Quadro() {
    std::vector<TColor> Pixels;
    for (int Y = 0; Y < Altura; ++Y)
        for (int X = 0; X < Largura; ++X)
            Pixels.push_back(Pixel({X, Y}));
    return Pixels;
}

void Fixture::SalvaPng(const std::string& Nome) {
    ZentTest::TPicture Picture;
    Picture.Width = Largura;
    Picture.Height = Altura;
    Picture.Pixels = Quadro();
    // EXPECT rather than ASSERT: a failed write is recorded, but the test goes on.
    EXPECT_TRUE(Picture.SavePng(ZentTest::ArtifactPath(Nome).string()));
}

} // namespace CenaTeste
