// The text editor on a 100,000-line text: a typed character and its Backspace (goal: under
// 1 ms a key, the one-step undo included), a line split by Enter and joined again by
// Backspace in view (goal: under 1 ms a key), a full repaint coloured
// character by character by an OnEscreveChar handler as the script editors colour names, and
// Page Down and Up near the end. Each checks once that it did its work.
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
        // Shown, so that Update paints: a hidden control has nothing to paint.
        Main->Show();
        App->ProcessMessages();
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
    // The line typed on is brought into view as the user sees it (Down scrolls to it): a
    // line out of view is not painted, and a key there would measure no painting.
    Ed.LinhaCursor = LineCount / 2 + 9;
    Ed.ColunaCursor = 3;
    std::uint16_t Down = VK_DOWN;
    Ed.DoKeyDown(Down, {});
    Ed.LinhaCursor = LineCount / 2;
    const AnsiString Line = Ed.Lines()[LineCount / 2];
    {
        int Painted = 0;
        Ed.OnEscreveLinha = [&](TObject*, const AnsiString&, TCanvas&) { ++Painted; };
        char C = 'x';
        Ed.DoKeyPress(C);
        const bool Typed = Ed.Lines()[LineCount / 2] == AnsiString(Line).insert(3, "x");
        const int PaintedByKey = Painted;
        char Back = 8;
        Ed.DoKeyPress(Back);
        Ed.OnEscreveLinha = nullptr;
        if (!Typed || Ed.Lines()[LineCount / 2] != Line || Ed.Lines().Count() != LineCount) {
            State.SkipWithError("the key did not edit the line");
            return;
        }
        if (Ed.LinhaCursor != LineCount / 2 || PaintedByKey < 1 || Painted < 2) {
            State.SkipWithError("the edited line was not painted");
            return;
        }
    }
    for (auto _ : State) {
        char C = 'x';
        Ed.DoKeyPress(C);
        char Back = 8;
        Ed.DoKeyPress(Back);
    }
    State.SetItemsProcessed(2 * State.iterations());
    State.counters["per_key"] = benchmark::Counter(2.0 * static_cast<double>(State.iterations()),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert) ;
}
BENCHMARK(BM_TypeCharacter)->Unit(benchmark::kMicrosecond);

void BM_EnterAndJoin(benchmark::State& State) {
    TLREdit& Ed = *Bench().Ed;
    // In view, as the user sees the line (Down scrolls to it): the keys move the lines below
    // it on the screen.
    Ed.LinhaCursor = LineCount / 2 + 9;
    Ed.ColunaCursor = 5;
    std::uint16_t Down = VK_DOWN;
    Ed.DoKeyDown(Down, {});
    Ed.LinhaCursor = LineCount / 2;
    const AnsiString Line = Ed.Lines()[LineCount / 2];
    {
        int Painted = 0;
        Ed.OnEscreveLinha = [&](TObject*, const AnsiString&, TCanvas&) { ++Painted; };
        char Enter = 13;
        Ed.DoKeyPress(Enter);
        const bool Split = Ed.Lines().Count() == LineCount + 1 && Ed.Lines()[LineCount / 2 + 1] == Line.substr(5);
        const int PaintedByEnter = Painted;
        char Back = 8;
        Ed.DoKeyPress(Back);
        Ed.OnEscreveLinha = nullptr;
        if (!Split || Ed.Lines().Count() != LineCount || Ed.Lines()[LineCount / 2] != Line) {
            State.SkipWithError("Enter did not split the line, or Backspace did not join it again");
            return;
        }
        // Enter paints the split line and the new one; the join the joined line and the
        // line it brings in at the top (a join scrolls the view up by one): the rows of the
        // lines that only moved are copied.
        if (PaintedByEnter != 2 || Painted != 4) {
            State.SkipWithError("the keys painted other lines than the changed ones");
            return;
        }
    }
    for (auto _ : State) {
        char Enter = 13;
        Ed.DoKeyPress(Enter);
        char Back = 8;
        Ed.DoKeyPress(Back);
    }
    State.counters["per_key"] = benchmark::Counter(2.0 * static_cast<double>(State.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EnterAndJoin)->Unit(benchmark::kMicrosecond);

void BM_ColouredRepaint(benchmark::State& State) {
    TLREdit& Ed = *Bench().Ed;
    Colour(Ed);
    int Characters = 0;
    const auto Colouring = Ed.OnEscreveChar;
    Ed.OnEscreveChar = [&](TObject* Sender, char c, bool& Draw, TCanvas& cnv) {
        ++Characters;
        Colouring(Sender, c, Draw, cnv);
    };
    Ed.Invalidate();
    Ed.Update();
    Ed.OnEscreveChar = Colouring;
    if (Characters < 500) {
        Ed.OnEscreveChar = nullptr;
        State.SkipWithError("the repaint drew no characters");
        return;
    }
    for (auto _ : State) {
        Ed.Invalidate();
        Ed.Update();
    }
    Ed.OnEscreveChar = nullptr;
}
BENCHMARK(BM_ColouredRepaint)->Unit(benchmark::kMicrosecond);

void BM_PageDownAndUpNearTheEnd(benchmark::State& State) {
    TLREdit& Ed = *Bench().Ed;
    {
        std::uint16_t Next = VK_NEXT;
        Ed.LinhaCursor = LineCount - 10;
        Ed.DoKeyDown(Next, {});
        if (Ed.LinhaCursor != LineCount - 1) {
            State.SkipWithError("Page Down did not move the cursor");
            return;
        }
    }
    for (auto _ : State) {
        std::uint16_t Next = VK_NEXT, Prior = VK_PRIOR;
        Ed.LinhaCursor = LineCount - 10;
        Ed.DoKeyDown(Next, {});
        Ed.DoKeyDown(Prior, {});
    }
}
BENCHMARK(BM_PageDownAndUpNearTheEnd)->Unit(benchmark::kMicrosecond);

} // namespace
