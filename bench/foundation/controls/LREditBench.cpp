// The text editor on a 100,000-line text: a typed character (which also takes the undo copy
// of the whole text), a line split by Enter, a full repaint coloured character by character
// by an OnEscreveChar handler as the script editors colour names, and Page Down and Up near the end.
#include "foundation/controls/LREdit.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int LineCount = 100000;

struct TBench {
    TBench() {
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        App = std::make_unique<TApplication>(Argc, Argv);
        Main = std::make_unique<TForm>(nullptr);
        Main->SetBounds(0, 0, 800, 600);
        Ed = new TLREdit(Main.get());
        Ed->SetParent(Main.get());
        Ed->SetBounds(0, 0, 780, 560);
        Ed->Loaded();
        Ed->HandleNeeded();
        TStringList Text;
        for (int I = 0; I < LineCount; ++I)
            Text.Add("Valor := Tag" + std::to_string(I) + " * 2 + \"texto\"; { linha de exemplo }");
        Ed->SetLines(Text);
    }
    static inline int Argc = 1;
    static inline char Name[] = "foundation_controls_bench";
    static inline char* Argv[] = {Name, nullptr};
    std::unique_ptr<TApplication> App;
    std::unique_ptr<TForm> Main;
    TLREdit* Ed = nullptr;
};

TBench& Bench() {
    static TBench B;
    return B;
}

void Colour(TLREdit& Ed) {
    Ed.OnEscreveChar = [](TObject*, char c, bool&, TCanvas& cnv) {
        const bool Letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        cnv.Font().SetColor(Letter ? clNavy : (c == '"' ? clMaroon : clBlack));
        cnv.Brush().SetColor(clWindow);
    };
}

void BM_TypeCharacter(benchmark::State& State) {
    TLREdit& Ed = *Bench().Ed;
    Ed.LinhaCursor = LineCount / 2;
    Ed.ColunaCursor = 3;
    for (auto _ : State) {
        char C = 'x';
        Ed.DoKeyPress(C);
        char Back = 8;
        Ed.DoKeyPress(Back);
    }
    State.SetItemsProcessed(2 * State.iterations());
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond);

void BM_EnterAndJoin(benchmark::State& State) {
    TLREdit& Ed = *Bench().Ed;
    Ed.LinhaCursor = LineCount / 2;
    Ed.ColunaCursor = 5;
    for (auto _ : State) {
        char Enter = 13;
        Ed.DoKeyPress(Enter);
        char Back = 8;
        Ed.DoKeyPress(Back);
    }
}
BENCHMARK(BM_EnterAndJoin)->Unit(benchmark::kMicrosecond);

void BM_ColouredRepaint(benchmark::State& State) {
    TLREdit& Ed = *Bench().Ed;
    Colour(Ed);
    for (auto _ : State) {
        Ed.Invalidate();
        Ed.Update();
    }
    Ed.OnEscreveChar = nullptr;
}
BENCHMARK(BM_ColouredRepaint)->Unit(benchmark::kMicrosecond);

void BM_PageDownAndUpNearTheEnd(benchmark::State& State) {
    TLREdit& Ed = *Bench().Ed;
    for (auto _ : State) {
        std::uint16_t Next = VK_NEXT, Prior = VK_PRIOR;
        Ed.LinhaCursor = LineCount - 10;
        Ed.DoKeyDown(Next, {});
        Ed.DoKeyDown(Prior, {});
    }
}
BENCHMARK(BM_PageDownAndUpNearTheEnd)->Unit(benchmark::kMicrosecond);

} // namespace
