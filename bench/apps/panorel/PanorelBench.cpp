// The editor's main form on the offscreen platform: opening a 10,000-shape document and
// painting it with 250 associations applied, beside the same document with none; and the time
// from start (the form made) to the first paint of the sample document.
#include "apps/panorel/panorel1.h"

#include "data/grid/GEX.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/aleph.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gui/Application.h"
#include "platform/gui/testing/GuiTesting.h"
#include "platform/rtl/IniFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int Formas = 10000;
constexpr int Associacoes = 250;

void Prepara() {
    static bool Feito = false;
    if (Feito)
        return;
    Feito = true;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int Argc = 1;
    static char Nome[] = "panorel_bench";
    static char* Argv[] = {Nome, nullptr};
    static TApplication* Aplicacao = new TApplication(Argc, Argv);
    (void)Aplicacao;
    IniciaAleph();
}

fs::path Pasta() {
    static const fs::path P = [] {
        fs::path D = fs::temp_directory_path() / ("panorel_bench_" + std::to_string(::getpid()));
        fs::create_directories(D);
        return D;
    }();
    return P;
}

// The document once: 10,000 rectangles, ellipses and texts, and two INI files, one with 250
// associations (edges, colours through SE, texts) and one with none.
AnsiString Documento(bool ComAssociacoes) {
    const fs::path Base = Pasta() / (ComAssociacoes ? "com" : "sem");
    const AnsiString Nome = (Base.string() + ".lobjp");
    if (fs::exists(Nome.c_str()))
        return Nome;
    TObjPropy C(nullptr);
    std::mt19937 Gen(11);
    std::uniform_real_distribution<double> Pos(0, 90), Tam(1, 8);
    const int Tipos[3] = {tvRetangulo, tvElipse, tvTexto};
    for (int I = 0; I < Formas; ++I) {
        TObjetoVetorial& T = C.Template();
        T.Tipo = Tipos[I % 3];
        T.SubTipo = 0;
        const double x = Pos(Gen), y = Pos(Gen);
        PoePonto(0, T, 0, 0, x, y);
        PoePonto(1, T, 0, 0, x + Tam(Gen), y + Tam(Gen));
        C.AdicionaObjeto();
        DefineTextoDoObjeto(*C.PegaObjeto(I), "f" + std::to_string(I) + (T.Tipo == tvTexto ? "|0" : ""));
    }
    if (!C.GravaObjetos(Nome))
        std::abort();
    TMemIniFile Ini(Base.string() + ".ini");
    const int N = ComAssociacoes ? Associacoes : 0;
    Ini.WriteInteger("ASSOCIA", "Num", N);
    const char* Atributos[5] = {"largura", "CorPreenchimento", "texto", "y1", "CorLinha"};
    for (int I = 1; I <= N; ++I) {
        const int Forma = (I * 37) % Formas;
        const int K = I % 5;
        const std::string Objeto = "f" + std::to_string(Forma - Forma % 3 + (K == 2 ? 2 : 0)) + "." + Atributos[K];
        const std::string Valor = K == 1 ? "=SE(VALOR>50;255;65280)" : K == 4 ? "=SOMACOR(COR DA FRENTE;10;20;30)" : "Valor";
        Ini.WriteString("ASSOCIA", "Item1 de " + std::to_string(I), Objeto);
        Ini.WriteString("ASSOCIA", "Item2 de " + std::to_string(I), Valor);
    }
    Ini.UpdateFile();
    return Nome;
}

void BM_AbreEPinta(benchmark::State& State) {
    Prepara();
    const AnsiString Nome = Documento(State.range(0) != 0);
    TFEditorDeObjetos1 Form(nullptr);
    TBitmap Quadro(617, 280);
    for (auto _ : State) {
        Form.AbreObjetoVisual(Nome);
        Form.objs->Pinta(Quadro.Canvas());
    }
    State.counters["associacoes"] = Form.NumAssociacoes();
}
BENCHMARK(BM_AbreEPinta)->Arg(0)->Arg(Associacoes)->Unit(benchmark::kMillisecond);

// The paint alone, the associations copied from the grids and applied and the design given
// back, beside the same paint with none: the cost the associations add to every repaint.
void BM_Pinta(benchmark::State& State) {
    Prepara();
    TFEditorDeObjetos1 Form(nullptr);
    Form.AbreObjetoVisual(Documento(State.range(0) != 0));
    TBitmap Quadro(617, 280);
    for (auto _ : State)
        Form.objs->Pinta(Quadro.Canvas());
    State.counters["associacoes"] = Form.NumAssociacoes();
}
BENCHMARK(BM_Pinta)->Arg(0)->Arg(Associacoes)->Unit(benchmark::kMillisecond);

// From the form's making to its canvas's first paint on the screen, with the sample document.
void BM_InicioAtePrimeiraPintura(benchmark::State& State) {
    Prepara();
    const AnsiString Amostra = ZENT_SAMPLES_DIR "/amostra.lobjp";
    for (auto _ : State) {
        bool Pintou = false;
        auto* Form = new TFEditorDeObjetos1(nullptr);
        Form->AbreArgumentos({Amostra});
        const auto Antes = Form->objs->OnDepoisDesenha;
        Form->objs->OnDepoisDesenha = [&, Antes](TObject* S) {
            Antes(S);
            Pintou = true;
        };
        GuiTesting::ShowAndActivate(*Form, std::chrono::seconds(10));
        GuiTesting::PumpUntil([&] { return Pintou; }, std::chrono::seconds(10));
        State.PauseTiming();
        if (!Pintou)
            State.SkipWithError("the canvas never painted");
        delete Form;
        GuiTesting::ProcessEvents();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_InicioAtePrimeiraPintura)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
