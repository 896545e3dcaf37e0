// The editor's own steps on the scene of 1,000 elements at 800 x 600: one pick under the mouse
// (the surface point, the element under it, the state kept for a drag) and one step of a
// ground drag of twenty selected elements (ground pick, steps, adjustments, the moved elements
// compiled again and the scene shown). Each should fit in a frame of the replay (SceneBench's
// BM_DesenhaCenaCameraMovida). BM_PassoDoArrastoCenaInteira is the same step compiling the
// whole scene again, for comparison. And the editor as a user meets it: the form itself, its
// panel 800 x 600, a scene file opened through it, and an arrow key that moves one selected
// element, until the panel has shown the frame.
#include "apps/panorel3D/FEditorDeObjetos1.h"
#include "editor3d/Desenho3DTextura.h"
#include "editor3d/editor/Documento3D.h"
#include "editor3d/editor/Edicao3D.h"
#include "editor3d/lopengl1.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Color.h"
#include "foundation/drawing/MPanel.h"
#include "platform/gui/Application.h"
#include "platform/gui/testing/GuiTesting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int Largura = 800, Altura = 600, Elementos = 1000;

// The benchmarks' scene: Elementos elements of the four kinds on a 32 x 32 floor.
void PoeElementos(TDocumento3D& Doc) {
    for (int I = 0; I < Elementos; ++I) {
        TElemento3D E = ModeloPadrao(I % 4, RGB(static_cast<std::uint8_t>(I * 37), 120, 160));
        E.DX = E.DZ = 0.8;
        E.DY = 0.6 + (I % 5) * 0.3;
        E.X = I % 32 - 16 + 0.5;
        E.Z = I / 32 % 32 - 16 + 0.5;
        E.Y = E.DY / 2;
        Doc.NomeAutomatico(E);
    }
}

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
        PoeElementos(Doc);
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

// The scene of EditorBench's other steps as a scene file in the temporary folder, made once
// and removed when the benchmarks end.
struct TArquivoDaCena {
    std::string Caminho =
        (std::filesystem::temp_directory_path() / ("editor3d-bench-" + std::to_string(::getpid()) + ".lobj3d")).string();
    TArquivoDaCena() {
        TDocumento3D Doc;
        PoeElementos(Doc);
        Doc.Salva(Caminho);
    }
    ~TArquivoDaCena() {
        std::error_code Ignorado;
        std::filesystem::remove(Caminho, Ignorado);
    }
};

const std::string& ArquivoDaCena() {
    static const TArquivoDaCena Arquivo;
    return Arquivo.Caminho;
}

std::vector<TColor> PixelsDaTela(TFEditorDeObjetos1& F) {
    std::vector<TColor> P;
    for (int Y = 0; Y < Altura; ++Y)
        for (int X = 0; X < Largura; ++X)
            P.push_back(F.Tela1->Canvas().Pixels(X, Y));
    return P;
}

// The form sized so that its panel is 800 x 600: the panels around it keep their sizes.
bool TelaDoTamanho(TFEditorDeObjetos1& F) {
    for (int Tentativa = 0; Tentativa < 4; ++Tentativa) {
        GuiTesting::ProcessEvents();
        const int DX = Largura - F.Tela1->Width(), DY = Altura - F.Tela1->Height();
        if (DX == 0 && DY == 0)
            return true;
        F.SetBounds(0, 0, F.Width() + DX, F.Height() + DY);
    }
    return F.Tela1->Width() == Largura && F.Tela1->Height() == Altura;
}

// A user's change of one element: the right and left arrows in turn move the selected
// element a step along the chosen axis (the form adjusts it, keeps the undo step, shows its
// angles and rebuilds the scene); each iteration lasts until the event loop has shown the
// panel's frame. Once, the frame shown is checked against the scene drawn whole.
void BM_FormularioSetaMoveUmElemento(benchmark::State& State) {
    Aplicacao();
    auto F = std::make_unique<TFEditorDeObjetos1>(nullptr);
    F->SetWindowState(wsNormal);
    F->SetBounds(0, 0, 1100, 800);
    if (!GuiTesting::ShowAndActivate(*F, std::chrono::seconds(30)) || !F->View || !F->View->Context) {
        State.SkipWithError("the form has no OpenGL view");
        return;
    }
    if (!TelaDoTamanho(*F)) {
        State.SkipWithError("the panel cannot be made 800 x 600");
        return;
    }
    F->AbreArquivo(ArquivoDaCena());
    if (F->Doc.Elementos().Total != Elementos) {
        State.SkipWithError("the scene file did not open");
        return;
    }
    F->SelecionaElemento(500);
    F->ReconstroiCena();
    F->Tela1->SetFocus();
    GuiTesting::PumpUntil([&] { return F->Tela1->Focused(); }, std::chrono::seconds(30));
    const auto Tecla = [](std::uint16_t K) {
        GuiTesting::KeyDown(K, {});
        GuiTesting::KeyUp(K, {});
        GuiTesting::ProcessEvents();
    };
    const double X0 = F->Doc.Elemento(500).X;
    Tecla(VK_RIGHT);
    const bool Moveu = F->Doc.Elemento(500).X != X0;
    Tecla(VK_LEFT);
    if (!Moveu || F->Doc.Elemento(500).X != X0) {
        State.SkipWithError("the arrow keys do not move the selected element");
        return;
    }
    bool Direita = true;
    for (auto _ : State) {
        Tecla(Direita ? VK_RIGHT : VK_LEFT);
        Direita = !Direita;
    }
    const std::vector<TColor> Mostrado = PixelsDaTela(*F);
    ApagaLista(F->Doc.Cena);
    F->DesenhaCena();
    if (Mostrado != PixelsDaTela(*F))
        State.SkipWithError("the frame shown is not the scene drawn whole");
    State.counters["fps"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
    F->Doc.Abre(""); // nothing left to ask about
}
BENCHMARK(BM_FormularioSetaMoveUmElemento)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
