// The sample document of samples/panorel/: one shape of every kind. The generator below wrote
// the checked-in shapes file with the model's own writer (run with ZENT_WRITE_SAMPLE set to
// write it again); the test reads it back and renders it to a PNG under the build folder.
#include "editor2d/canvas/AObjPropy.h"
#include "platform/gui/Form.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

namespace {

using namespace ZentTest;

// One row of the sample: kind and subkind, the percent points, the shape's text, the line colour,
// two fill colours and the gradient flag.
struct Forma {
    int Tipo, SubTipo;
    std::vector<TPontoVetorial> P;
    const char* Texto;
    int CorLinha, Cor, Cor2;
    int Gradiente;
};

// Builds 21 shapes in a fixed order, and the indices matter. The blocks must be 6 and 7 and the
// connector 8 for the links set at the end, and the redraw tests pick the cube as 3 and the
// gradient rectangle as 5.
void Monta(ShapeModel& M) {
    const Forma Formas[] = {
        {tvPoligono, stPoligono, {{3, 5}, {14, 3}, {17, 14}, {6, 17}}, "poligono1", 0x000000, 0x00C0FF, 0x0060A0, 1},
        {tvPoligono, stCano, {{20, 5}, {30, 5}, {30, 15}, {38, 15}}, "cano1", 0x404040, 0xC0C0C0, 0x808080, 0},
        {tvElipse, 0, {{42, 3}, {56, 17}}, "elipse1", 0x800000, 0xFFFFFF, 0xFF8000, 1},
        {tvCubo, 0, {{60, 3}, {74, 17}}, "cubo1", 0x000000, 0x00A000, 0x80FF80, 1},
        {tvCilindro, 0, {{78, 3}, {88, 20}}, "cilindro1", 0x000000, 0xA0A0FF, 0x4040A0, 1},
        {tvRetanguloGradiente, 0, {{3, 24}, {20, 36}}, "degrade1", 0x000000, 0xFFFF00, 0x808000, 1},
        {tvBloco, stBlocoGeral7, {{24, 24}, {36, 38}}, "bloco1", 0x000000, 0xE0E0E0, 0xE0E0E0, 0},
        {tvBloco, stBlocoGeral7, {{52, 24}, {64, 38}}, "bloco2", 0x000000, 0xE0E0E0, 0xE0E0E0, 0},
        {tvConector, stConector, {{36, 31}, {52, 31}}, "conector1", 0x000080, 0xFFFFFF, 0xFFFFFF, 0},
        {tvBloco, stSeta, {{68, 26}, {80, 26}, {80, 36}}, "seta1", 0x800000, 0x800000, 0x800000, 0},
        {tvEscala, 0, {{84, 24}, {96, 60}}, "escala1|100|0|10|5", 0x000000, 0, 0, 0},
        {tvTexto, 0, {{3, 42}, {30, 48}}, "texto1|3.14159|Esquerda|Arial,8,B|0.2", 0x000080, 0xFFFFFF, 0, 0},
        {tvRetangulo3D, 0, {{34, 42}, {50, 52}}, "moldura1", 0x000000, 0xC0C0C0, 0, 0},
        {tvLinha3D, 0, {{54, 44}, {78, 44}}, "linha3d1", 0x000000, 0xC0C0C0, 0, 0},
        {tvRetangulo, 0, {{3, 56}, {20, 70}}, "retangulo1", 0x0000FF, 0xFFE0E0, 0, 0},
        {tvPolilinha, 0, {{24, 56}, {30, 70}, {36, 56}, {42, 70}}, "polilinha1", 0x008000, 0, 0, 0},
        {tvPoligonoTexto, 0, {{46, 56}, {62, 56}, {58, 72}}, "Bomba", 0x000000, 0xA0FFA0, 0x40A040, 0},
        {tvBloco3D, 0, {{66, 64}, {80, 76}}, "bloco3d1", 0x000000, 0xD0D0D0, 0, 0},
        {tvRetanguloTexto, 0, {{3, 76}, {24, 90}}, "Tanque", 0x000000, 0xFFFFC0, 0, 0},
        {tvLinhas, 0, {{28, 78}, {40, 92}, {52, 78}}, "linhas1", 0xFF0000, 0, 0, 0},
        {tvSegmento, 0, {{56, 82}, {92, 94}}, "segmento1", 0x000000, 0, 0, 0},
    };
    for (const Forma& F : Formas) {
        // Points go in through the template and AdicionaObjeto. The text, colours and flags are
        // then set on the object just added, the last in the list.
        TObjetoVetorial& T = M.Template();
        T.Tipo = F.Tipo;
        T.SubTipo = F.SubTipo;
        for (std::size_t k = 0; k < F.P.size(); ++k)
            PoePonto(static_cast<int>(k), T, 0, 0, F.P[k].x, F.P[k].y);
        M.AdicionaObjeto();
        TObjetoVetorial& O = *M.PegaObjeto(M.NumeroDeObjetos() - 1);
        DefineTextoDoObjeto(O, F.Texto); // over the name the model gives a new shape
        O.CorLinha = F.CorLinha;
        O.CorPreenchimento = F.Cor;
        O.CorPreenchimento2 = F.Cor2;
        O.Gradiente = static_cast<std::uint8_t>(F.Gradiente);
        O.Espessura = F.Tipo == tvPoligono && F.SubTipo == stCano ? 3 : 1;
        O.Preenchimento = F.Tipo == tvPolilinha || F.Tipo == tvLinhas || F.Tipo == tvEscala ? 1 : 0;
    }
    TObjetoVetorial& B1 = *M.PegaObjeto(6);
    TObjetoVetorial& B2 = *M.PegaObjeto(7);
    B1.NumEntradas = 1; B1.NumSaidas = 1;
    B2.NumEntradas = 1; B2.NumSaidas = 1;
    // The connector's points (36, 31) and (52, 31) are bloco1's right edge and bloco2's left edge,
    // both at the middle of their 24 to 38 height. It is glued from bloco1's output port 0 to
    // bloco2's input port 0.
    TObjetoVetorial& K = *M.PegaObjeto(8);
    K.LigaInicio = 6; K.PortaInicio = 0; K.LadoInicio = ldSaida;
    K.LigaFim = 7; K.PortaFim = 0; K.LadoFim = ldEntrada;
    M.LimpaSelecao();
}

std::filesystem::path SamplePath() {
    // Fixed at build time: each test runs in a temporary home with its own ZENT_* variables.
    return std::filesystem::path(ZENT_SAMPLES_DIR) / "amostra.lobjp";
}

TEST(SampleDocumentTest, TheGeneratorWritesTheSampleWithTheModelsWriter) {
    ShapeModel M;
    Monta(M);
    const char* Write = std::getenv("ZENT_WRITE_SAMPLE");
    // Without ZENT_WRITE_SAMPLE the file is written under the build folder, so an ordinary run
    // leaves the checked-in sample as it is. The read-back checks only that the number of shapes
    // survives the round trip.
    const std::filesystem::path Target = Write ? SamplePath() : ArtifactPath("amostra.lobjp");
    ASSERT_TRUE(M.GravaObjetos(Target.string()));
    ShapeModel Back;
    Back.LeObjetos(Target.string());
    EXPECT_EQ(Back.NumeroDeObjetos(), M.NumeroDeObjetos());
}

TEST(SampleDocumentTest, TheSampleHoldsEveryKindAndRendersToAPng) {
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 660, 500);
    auto* C = new TObjPropy(&Form);
    C->SetParent(&Form);
    C->SetBounds(0, 0, 640, 480);
    C->LeObjetos(SamplePath().string());
    std::set<std::pair<int, int>> Kinds;
    // The unary plus promotes both fields to int, so each pair is stored and compared as plain
    // numbers.
    for (int I = 0; I < C->NumeroDeObjetos(); ++I)
        Kinds.insert({+C->PegaObjeto(I)->Tipo, +C->PegaObjeto(I)->SubTipo});
    // Each listed Tipo must occur in the file. Polygon and block kinds share one Tipo across
    // subkinds, so those pairs are checked separately.
    for (const int Tipo : {0, 2, 3, 4, 5, 6, 8, 9, 17, 18, 27, 100, 101, 102, 105, 117})
        EXPECT_TRUE(std::any_of(Kinds.begin(), Kinds.end(), [&](auto K) { return K.first == Tipo; })) << Tipo;
    EXPECT_TRUE(Kinds.count({tvPoligono, stPoligono}) && Kinds.count({tvPoligono, stCano}) &&
                Kinds.count({tvBloco, stSeta}) && Kinds.count({tvBloco, stBlocoGeral7}));
    C->LimpaSelecao();
    // The control is shown before the redraw. PumpUntil then waits until the pixel inside the cube
    // differs from the background, so the grab is taken only once the paint has reached the
    // window.
    ASSERT_TRUE(ShowAndActivate(Form));
    C->ReDesenha();
    // The cube's front face is drawn in its fill colour's shades: something other than the
    // background shows at its centre.
    ASSERT_TRUE(PumpUntil([&] { return Grab(*C).Pixel(C->PixelX(67), C->PixelY(12)) != C->Color(); }));
    const TPicture Picture = Grab(*C);
    EXPECT_TRUE(Picture.SavePng(ArtifactPath("panorel-amostra.png").string()));
}

} // namespace
