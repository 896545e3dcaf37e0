// The sample scene of samples/panorel3D/: every kind of element, textured boxes, a text and a
// ruler, with its textures. The generator below wrote the checked-in files with the suite's
// own writers (run with ZENT_WRITE_SAMPLE set to write them again); the test copies the sample
// into the program folder as the run script does, reads it back and renders it to a PNG
// under the build folder.
#include "editor3d/Desenho3DCena.h"
#include "editor3d/Objeto3D.h"

#include "foundation/IMem32.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "tests/support/FileBytes.h"
#include "tests/editor3d/CenaTeste.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

using namespace CenaTeste;

std::filesystem::path PastaDaAmostra() {
    // Fixed at build time: each test runs in a temporary home with its own ZENT_* variables.
    return std::filesystem::path(ZENT_SAMPLES_DIR);
}

struct Peca {
    std::int32_t Tipo;
    const char* Nome;
    double X, Y, Z, DX, DY, DZ;
    TColor Cor;
    double Chanfro, Superior;
    const char* Textura;
    double Axz;
};

// Laid out on the ground grid around the origin, seen from the editor's first camera preset.
constexpr Peca Pecas[] = {
    {tipoPainel, "piso", 0, 0.1, 0, 16, 0.2, 10, clWhite, 0, 100, "piso.bmp", 0},
    {tipoCubo, "cubo1", -5, 1.7, -1, 3, 3, 3, RGB(200, 60, 40), 0.27, 100, "tijolo.bmp", 0},
    {tipoCubo, "cubo2", -1.5, 1.7, 2, 2.5, 3, 2.5, RGB(60, 90, 200), 0.2, 60, "", 30},
    {tipoCilindro, "cilindro1", 2, 2.7, 0, 2.5, 5, 2.5, RGB(40, 170, 70), 0.2, 100, "", 0},
    {tipoCilindro, "cilindro2", 5.5, 1.7, 2.5, 2.5, 3, 2.5, RGB(230, 200, 40), 0, 0, "", 0},
    {tipoEsfera, "esfera1", 2, 6.4, 0, 2.4, 2.4, 2.4, RGB(240, 130, 30), 0, 100, "", 0},
    {tipoPainel, "painel1", -1.5, 5, -3, 7, 2, 0.2, RGB(90, 90, 110), 0, 100, "", 0},
    {tipoCubo, "@Bomba 1", -1.5, 5, -3.2, 6, 1.6, 0.1, RGB(20, 40, 120), 0, 100, "", 0},
    {tipoCubo, "@escala|v|100|0|10|5|", 6, 3.6, -2, 1.4, 6.8, 0.2, clWhite, 0, 100, "", 0},
    {tipoCubo, "@N\xEDvel", 6, 7.6, -2, 2.4, 0.8, 0.2, RGB(240, 240, 200), 0, 100, "", 0},
};

void Monta(TIMem32& Elementos) {
    Elementos.TamElemento = TamElemento3D;
    for (const Peca& P : Pecas) {
        TElemento3D E = Elemento(P.Tipo, P.X, P.Y, P.Z, P.DX, P.DY, P.DZ, P.Cor, P.Nome);
        E.Chanfro = P.Chanfro;
        E.Superior = P.Superior;
        E.Textura = P.Textura;
        E.Axz = P.Axz;
        Elementos.DefineTotal(Elementos.Total + 1);
        std::memcpy(Elementos.PonteiroDe(Elementos.Total - 1), &E, sizeof E);
    }
}

// A 64 x 64 brick wall: mortar lines every 16 rows, joints offset by half a brick.
void DesenhaTijolos(TCanvas& C) {
    for (int Y = 0; Y < 64; ++Y)
        for (int X = 0; X < 64; ++X) {
            const bool Junta = Y % 16 == 0 || (X + (Y / 16 % 2) * 16) % 32 == 0;
            const int Tom = ((X * 7 + Y * 13) % 9) * 4;
            C.SetPixels(X, Y, Junta ? RGB(210, 205, 195) : RGB(170 + Tom, 70 + Tom / 2, 50));
        }
}

// A 64 x 64 floor of four tiles.
void DesenhaPiso(TCanvas& C) {
    for (int Y = 0; Y < 64; ++Y)
        for (int X = 0; X < 64; ++X)
            C.SetPixels(X, Y, (X / 32 + Y / 32) % 2 ? RGB(110, 110, 120) : RGB(200, 200, 190));
}

void GravaTextura(const std::filesystem::path& Arquivo, void (*Desenha)(TCanvas&)) {
    TBitmap B(64, 64);
    B.SetPixelFormat(pf24bit);
    Desenha(B.Canvas());
    B.SaveToFile(Arquivo.string());
}

// Writes the sample into the build folder's artifacts and compares it with the checked-in
// files, so the generator and the sample never drift apart; with ZENT_WRITE_SAMPLE set it
// writes the checked-in files themselves.
TEST(Amostra3D, GeneratorWritesTheCheckedInSample) {
    const bool Grava = std::getenv("ZENT_WRITE_SAMPLE") != nullptr;
    const std::filesystem::path Pasta = (Grava ? PastaDaAmostra() : ZentTest::ArtifactPath("panorel3D")) / "Plan3D";
    std::filesystem::create_directories(Pasta / "TEX");
    TIMem32 Elementos;
    Monta(Elementos);
    GravaObjeto3D((Pasta / "amostra.lobj3d").string(), Elementos);
    GravaTextura(Pasta / "TEX" / "tijolo.bmp", DesenhaTijolos);
    GravaTextura(Pasta / "TEX" / "piso.bmp", DesenhaPiso);
    for (const char* Arquivo : {"amostra.lobj3d", "TEX/tijolo.bmp", "TEX/piso.bmp"}) {
        SCOPED_TRACE(Arquivo);
        const std::string Feito = ZentTest::ReadFileBytes(Pasta / Arquivo);
        EXPECT_FALSE(Feito.empty());
        EXPECT_EQ(Feito, ZentTest::ReadFileBytes(PastaDaAmostra() / "Plan3D" / Arquivo)) << "run with ZENT_WRITE_SAMPLE=1";
    }
    const std::string Bitmap = ZentTest::ReadFileBytes(Pasta / "TEX" / "piso.bmp");
    ASSERT_GE(Bitmap.size(), 30u);
    EXPECT_EQ(Bitmap.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<int>(Bitmap[28]), 24) << "24 bits a pixel";
}

class Amostra3DRender : public Fixture {};

TEST_F(Amostra3DRender, SampleSceneLoadsAndRenders) {
    // As the run script lays it out: the sample is the program folder's first content.
    std::filesystem::copy(PastaDaAmostra(), HostPath(ProgramFolder()),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    LeObjeto3D(ProgramFolder() + "Plan3D\\amostra.lobj3d", Cena.Elementos);
    ASSERT_EQ(Cena.Elementos.Total, static_cast<int>(std::size(Pecas)));
    std::set<std::int32_t> Tipos;
    bool Texto = false, Regua = false, Textura = false;
    for (int I = 0; I < Cena.Elementos.Total; ++I) {
        const TElemento3D& E = Elemento3D(Cena.Elementos, I);
        const std::int32_t Tipo = E.Tipo; // packed fields: by value
        Tipos.insert(Tipo);
        const AnsiString Nome = E.Nome.Str();
        Regua = Regua || Nome.starts_with("@escala|");
        Texto = Texto || (Nome.starts_with("@") && !Nome.starts_with("@escala|"));
        Textura = Textura || E.Textura.Length() > 0;
    }
    EXPECT_EQ(Tipos, (std::set<std::int32_t>{tipoCubo, tipoCilindro, tipoEsfera, tipoPainel}));
    EXPECT_TRUE(Texto && Regua && Textura);

    Abre(480, 360);
    View.Eye = {-9.5, 9, -17};
    View.Centre = {0, 3, 0};
    ViewLookAt(View);
    Desenha();
    for (const Peca& P : Pecas) {
        SCOPED_TRACE(P.Nome);
        EXPECT_FALSE(Fundo(Pixel(P.X, P.Y, P.Z))) << "drawn where it stands";
    }
    // The floor's texture: both tile colours show.
    std::set<bool> Ladrilhos;
    for (double X = -7; X <= 7; X += 0.5) {
        const TColor C = Pixel(X, 0.2, -4.9);
        Ladrilhos.insert(GetRValue(C) > 160);
    }
    EXPECT_EQ(Ladrilhos.size(), 2u) << "light and dark tiles";
    SalvaPng("panorel3D-amostra.png");
}

} // namespace
