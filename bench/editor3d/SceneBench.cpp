// The editor's scene of 1,000 elements (boxes, chamfered and tapered boxes, cylinders,
// spheres, panels; one in ten textured, one in fifty a text) at 800 x 600 through the
// offscreen context: frames compiled into the display lists from nothing and after one
// element changed (ReconstroiCena), frames replayed
// from it while the camera moves (DesenhaCena), the parts of a replayed frame (the list alone,
// the read-back into the window's canvas), and one pick of the surface and of the ground.
#include "editor3d/Desenho3DCena.h"
#include "editor3d/Desenho3DSubobjeto.h"
#include "editor3d/Desenho3DTextura.h"
#include "editor3d/lopengl1.h"

#include "foundation/IMem32.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <chrono>

#include <time.h>

namespace {

constexpr int Largura = 800, Altura = 600, Elementos = 1000;

// Texts and the gizmo's letters need fonts, so an application object. It lives until the
// process ends: destroying it among the static destructors would outlive Qt's globals.
void PreparaAplicacao() {
    static TApplication* Aplicacao = nullptr;
    if (Aplicacao)
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int Argc = 1;
    static char Nome[] = "editor3d_bench";
    static char* Argv[] = {Nome, nullptr};
    Aplicacao = new TApplication(Argc, Argv);
}

// A program folder of its own with the texture the scene names.
void PreparaPasta() {
    PreparaAplicacao();
    static const std::filesystem::path Pasta =
        std::filesystem::temp_directory_path() /
        ("editor3d-scene-bench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(Pasta / "PLAN3D" / "TEX");
    setenv("ZENT_HOME", Pasta.c_str(), 1);
    TBitmap Textura(64, 64);
    Textura.SetPixelFormat(pf24bit);
    for (int Y = 0; Y < 64; ++Y)
        for (int X = 0; X < 64; ++X)
            Textura.Canvas().SetPixels(X, Y, (X / 8 + Y / 8) % 2 ? RGB(180, 60, 40) : RGB(220, 210, 200));
    Textura.SaveToFile(ProgramFolder() + "PLAN3D\\TEX\\tijolo.bmp");
}

void Monta(TCena3D& Cena) {
    Cena.Elementos.DefineTotal(Elementos);
    std::memset(Cena.Elementos.Dados, 0, static_cast<std::size_t>(Elementos) * TamElemento3D);
    for (int I = 0; I < Elementos; ++I) {
        TElemento3D& E = Elemento3D(Cena.Elementos, I);
        E.Tipo = I % 4;
        E.Nome = I % 50 == 7 ? "@Bomba" : "elemento";
        E.DX = E.DZ = 0.8;
        E.DY = 0.6 + (I % 5) * 0.3;
        E.X = I % 32 - 16 + 0.5;
        E.Z = I / 32 % 32 - 16 + 0.5;
        E.Y = E.DY / 2;
        E.Axz = (I % 7) * 15;
        E.Cor = RGB(static_cast<std::uint8_t>(I * 37), static_cast<std::uint8_t>(I * 91), 160);
        E.Chanfro = I % 8 < 4 ? 0.08 : 0;
        E.Superior = I % 3 == 0 ? 70 : 100;
        if (I % 10 == 3)
            E.Textura = "tijolo.bmp";
    }
    for (std::int32_t I = 0; I < 20; ++I) {
        Cena.Selecao.DefineTotal(I + 1);
        const std::int32_t Indice = I * 49;
        std::memcpy(Cena.Selecao.PonteiroDe(I), &Indice, 4);
    }
}

// The editor's view on a window of 800 x 600: light side 0, bounds -20..20, the first camera
// preset.
struct TEditor {
    TBitmap Tela{Largura, Altura};
    TView3D View;
    TCena3D Cena;

    // The scene in a fresh context; without one the benchmark is skipped with the reason.
    bool Abre(benchmark::State& State) {
        PreparaPasta();
        View.LightSide = 0;
        View.OrthoMin = {-20, -20, -20};
        View.OrthoMax = {20, 20, 20};
        ViewCreateContext(View, &Tela.Canvas(), Largura, Altura);
        if (!View.Context) {
            State.SkipWithError("no OpenGL context");
            return false;
        }
        ViewGenTextures(View, 8);
        ViewResize(View, Largura, Altura);
        View.Eye = {13.79199047, 20.902968, -38.10131};
        View.Centre = {0, 0, 0};
        View.Up = {-0.17101007, 0.86602540378, 0.4698463};
        ViewLookAt(View);
        Cena.View = &View;
        Cena.Tela = &Tela.Canvas();
        Cena.AlturaTela = Altura;
        Monta(Cena);
        ReconstroiCena(Cena);
        return true;
    }
    ~TEditor() {
        ApagaLista(Cena);
        ViewDestroy(View);
        LiberaTexturas();
        LiberaBitmapTexto();
        LiberaSubobjetos();
    }
};

void Quadros(benchmark::State& State) {
    State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

// The whole scene compiled again from nothing (texture uploads and text bitmaps included),
// called, read back, the gizmo painted.
void BM_ReconstroiCena(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    for (auto _ : State) {
        ApagaLista(Editor.Cena);
        DesenhaCena(Editor.Cena);
    }
    Quadros(State);
}
BENCHMARK(BM_ReconstroiCena)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<TColor> Pixels(TBitmap& Tela) {
    std::vector<TColor> P;
    P.reserve(static_cast<std::size_t>(Largura) * Altura);
    for (int Y = 0; Y < Altura; ++Y)
        for (int X = 0; X < Largura; ++X)
            P.push_back(Tela.Canvas().Pixels(X, Y));
    return P;
}

// The editor's rebuild after one element changed (its colour, then back; a textured and a
// text element among them): called, read back, the gizmo painted (goal: 30 frames a second).
// Once, the frame is checked against the whole scene compiled from nothing.
void BM_ReconstroiCenaUmElementoMudado(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    const int Mudados[] = {500, 503, 507}; // plain, textured, text
    const auto Muda = [&](int I, TColor Cor) { Elemento3D(Editor.Cena.Elementos, I).Cor = Cor; };
    for (const int I : Mudados) {
        const TColor Antes = Elemento3D(Editor.Cena.Elementos, I).Cor;
        Muda(I, clYellow);
        ReconstroiCena(Editor.Cena);
        const std::vector<TColor> Partes = Pixels(Editor.Tela);
        ApagaLista(Editor.Cena);
        DesenhaCena(Editor.Cena);
        if (Partes != Pixels(Editor.Tela)) {
            State.SkipWithError("the rebuilt frame differs from the scene compiled whole");
            return;
        }
        Muda(I, Antes);
        ReconstroiCena(Editor.Cena);
    }
    std::int64_t N = 0;
    for (auto _ : State) {
        const int I = Mudados[N % 3];
        Muda(I, N % 2 ? clYellow : clAqua);
        ReconstroiCena(Editor.Cena);
        ++N;
    }
    Quadros(State);
}
BENCHMARK(BM_ReconstroiCenaUmElementoMudado)->Unit(benchmark::kMillisecond)->UseRealTime();

double MsDaThread() {
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) * 1e3 + static_cast<double>(T.tv_nsec) * 1e-6;
}

// A camera move: the list replayed from a new eye, read back, the gizmo painted (goal: under
// 15 ms of this thread's CPU a frame, llvmpipe's own threads aside). Once, the replayed frame
// is checked against the scene compiled from nothing at the same eye.
void BM_DesenhaCenaCameraMovida(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    ViewOrbit(Editor.View, 0, 7, 0);
    DesenhaCena(Editor.Cena);
    const std::vector<TColor> Replayed = Pixels(Editor.Tela);
    ApagaLista(Editor.Cena);
    DesenhaCena(Editor.Cena);
    if (Replayed != Pixels(Editor.Tela)) {
        State.SkipWithError("the replayed frame differs from the scene compiled whole");
        return;
    }
    std::vector<double> Cpu;
    for (auto _ : State) {
        const double T0 = MsDaThread();
        ViewOrbit(Editor.View, 0, 1, 0);
        DesenhaCena(Editor.Cena);
        Cpu.push_back(MsDaThread() - T0);
    }
    Quadros(State);
    std::sort(Cpu.begin(), Cpu.end());
    if (!Cpu.empty()) {
        State.counters["main_cpu_ms_min"] = Cpu.front();
        State.counters["main_cpu_ms_median"] = Cpu[Cpu.size() / 2];
        State.counters["main_cpu_ms_max"] = Cpu.back();
    }
}
BENCHMARK(BM_DesenhaCenaCameraMovida)->Unit(benchmark::kMillisecond)->UseRealTime();

// The replayed list alone, finished on the GPU side (llvmpipe: the CPU), without the read-back.
void BM_ListaSemLeitura(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    for (auto _ : State) {
        ViewOrbit(Editor.View, 0, 1, 0);
        ViewLookAt(Editor.View);
        glCallList(Editor.Cena.Lista);
        glFinish();
    }
    Quadros(State);
}
BENCHMARK(BM_ListaSemLeitura)->Unit(benchmark::kMillisecond)->UseRealTime();

// The read-back of one 800 x 600 frame into the window's canvas.
void BM_LeituraDoQuadro(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    for (auto _ : State)
        ViewSwapBuffers(Editor.View);
    Quadros(State);
}
BENCHMARK(BM_LeituraDoQuadro)->Unit(benchmark::kMillisecond)->UseRealTime();

// A left click: the surface under the mouse from the depth buffer.
void BM_ViewUnProject(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    int Coluna = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(ViewUnProject(Editor.View, 100 + Coluna, 300));
        Coluna = (Coluna + 7) % 600;
    }
}
BENCHMARK(BM_ViewUnProject)->Unit(benchmark::kMicrosecond);

// A mouse move with an insertion tool: the ground under the mouse.
void BM_ViewPickGround(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    int Coluna = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(ViewPickGround(Editor.View, 100 + Coluna, 400));
        Coluna = (Coluna + 7) % 600;
    }
}
BENCHMARK(BM_ViewPickGround)->Unit(benchmark::kMicrosecond);

} // namespace
