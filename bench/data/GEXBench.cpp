// The spreadsheet grid on a sheet of 10,000 x 20 cells: a full paint, a page of scrolling with
// its paint, and the keys of editing (moving the cell, typing into the editor, Enter).
#include "data/grid/GEX.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/testing/GuiTesting.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int Rows = 10'000;
constexpr int Cols = 20;

struct Sheet {
    Sheet() {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1024, 768);
        Grid = new TGEX(Form.get());
        Grid->SetBounds(0, 0, 1000, 740);
        Grid->SetColCount(Cols);
        Grid->SetRowCount(Rows);
        Grid->SetParent(Form.get());
        for (int R = 0; R < Rows; ++R)
            for (int C = 0; C < Cols; ++C)
                Grid->SetCells(C, R, "celula " + std::to_string(C) + "," + std::to_string(R));
        Picture.SetSize(1000, 740);
    }
    std::unique_ptr<TForm> Form;
    TGEX* Grid = nullptr;
    TBitmap Picture;
};

void BM_GEXPaint(benchmark::State& State) {
    Sheet S;
    for (auto _ : State)
        S.Grid->PaintTo(S.Picture.Canvas());
}
BENCHMARK(BM_GEXPaint)->Unit(benchmark::kMicrosecond);

void BM_GEXScrollPage(benchmark::State& State) {
    Sheet S;
    for (auto _ : State) {
        S.Grid->Perform(WM_VSCROLL, S.Grid->TopRow() + 40 < Rows ? SB_PAGEDOWN : SB_TOP, 0);
        S.Grid->PaintTo(S.Picture.Canvas());
    }
}
BENCHMARK(BM_GEXScrollPage)->Unit(benchmark::kMicrosecond);

void BM_GEXEditingKeys(benchmark::State& State) {
    Sheet S;
    S.Grid->ENTERTECLA = true;
    if (!GuiTesting::ShowAndActivate(*S.Form, std::chrono::seconds(10))) {
        State.SkipWithError("the form did not show");
        return;
    }
    S.Grid->SetFocus();
    GuiTesting::ProcessEvents();
    for (auto _ : State) {
        GuiTesting::KeyDown(VK_DOWN, {});
        GuiTesting::KeyUp(VK_DOWN, {});
        GuiTesting::TypeText("12,5");
        GuiTesting::KeyDown(VK_RETURN, {});
        GuiTesting::KeyUp(VK_RETURN, {});
        GuiTesting::ProcessEvents();
        if (S.Grid->Row() > Rows - 10)
            S.Grid->SetRow(1);
    }
}
BENCHMARK(BM_GEXEditingKeys)->Unit(benchmark::kMicrosecond);

} // namespace

// The application object lives for the whole run, on the offscreen platform; this main takes
// the place of the benchmark library's.
int main(int argc, char** argv) {
    GuiTesting::UseOffscreenPlatform();
    TApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
