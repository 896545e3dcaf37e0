// The editor's own steps on the scene of 1,000 elements at 800 x 600: one pick under the mouse
// (the surface point, the element under it, the state kept for a drag) and one step of a
// ground drag of twenty selected elements (ground pick, steps, adjustments, the moved elements
// compiled again and the scene shown). Each should fit in a frame of the replay (SceneBench's
// BM_DesenhaCenaCameraMovida). BM_PassoDoArrastoCenaInteira is the same step compiling the
// whole scene again, for comparison.
#include "editor3d/Desenho3DTextura.h"
#include "editor3d/editor/Documento3D.h"
#include "editor3d/editor/Edicao3D.h"
#include "editor3d/lopengl1.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "platform/gui/Application.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr int Largura = 800, Altura = 600, Elementos = 1000;

void Aplicacao() {
    static TApplication* App = nullptr;
    if (App)
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int Argc = 1;
    static char Nome[] = "editor3d_editor_bench";
    static char* Argv[] = {Nome, nullptr};
    App = new TApplication(Argc, Argv);
}

struct TEditor {
    TBitmap Tela{Largura, Altura};
    TView3D View;
    TDocumento3D Doc;

    bool Abre(benchmark::State& State) {
        Aplicacao();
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
        AplicaCamera(View, 0);
        ViewLookAt(View);
        Doc.Cena.View = &View;
        Doc.Cena.Tela = &Tela.Canvas();
        Doc.Cena.AlturaTela = Altura;
        for (int I = 0; I < Elementos; ++I) {
            TElemento3D E = ModeloPadrao(I % 4, RGB(static_cast<std::uint8_t>(I * 37), 120, 160));
            E.DX = E.DZ = 0.8;
            E.DY = 0.6 + (I % 5) * 0.3;
            E.X = I % 32 - 16 + 0.5;
            E.Z = I / 32 % 32 - 16 + 0.5;
            E.Y = E.DY / 2;
            Doc.NomeAutomatico(E);
        }
        for (int I = 0; I < 20; ++I)
            Doc.SelecionaElemento(I * 49);
        ReconstroiCena(Doc.Cena);
        return true;
    }
    ~TEditor() {
        ApagaLista(Doc.Cena);
        ViewDestroy(View);
        LiberaTexturas();
    }
};

void BM_EscolhaSobOMouse(benchmark::State& State) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    const TPoint P = ViewProject(Editor.View, 0.5, 0.3, 0.5);
    int Achados = 0;
    for (auto _ : State) {
        const TVector3 Ponto = ViewUnProject(Editor.View, P.X, P.Y);
        Achados += ElementoNoPonto(Editor.Doc.Elementos(), Ponto) >= 0;
        Editor.Doc.IniciaGesto();
    }
    if (Achados != static_cast<int>(State.iterations()))
        State.SkipWithError("the pick missed the element under the mouse");
}
BENCHMARK(BM_EscolhaSobOMouse)->Unit(benchmark::kMillisecond)->UseRealTime();

void PassosDoArrasto(benchmark::State& State, bool SoASelecao) {
    TEditor Editor;
    if (!Editor.Abre(State))
        return;
    if (SoASelecao) {
        // As the form does at a drag's first step.
        Editor.Doc.Cena.SelecaoSeparada = true;
        ReconstroiCena(Editor.Doc.Cena);
    }
    TVector3 Referencia{0, -0.5, 0};
    const TPasso3D G;
    int Coluna = 300;
    for (auto _ : State) {
        Coluna = Coluna == 300 ? 340 : 300; // back and forth across whole steps
        const TVector3 Q = PontoDoArrastoXZ(ViewPickGround(Editor.View, Coluna, 300), G, Editor.View.OrthoMin,
                                            Editor.View.OrthoMax);
        const TPassosArrasto Passos = PassosXZ(Referencia, Q);
        for (int I : Editor.Doc.IndicesSelecionados())
            AjustaArrasto(Editor.Doc.Elemento(I), movMover, eixoXZ, Passos, G);
        Editor.Doc.GestoMudou();
        if (SoASelecao)
            ReconstroiSelecao(Editor.Doc.Cena);
        else
            ReconstroiCena(Editor.Doc.Cena);
    }
    State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_PassoDoArrasto(benchmark::State& State) { PassosDoArrasto(State, true); }
BENCHMARK(BM_PassoDoArrasto)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PassoDoArrastoCenaInteira(benchmark::State& State) { PassosDoArrasto(State, false); }
BENCHMARK(BM_PassoDoArrastoCenaInteira)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
