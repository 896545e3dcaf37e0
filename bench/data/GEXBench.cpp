// The spreadsheet grid on a sheet of 10,000 x 20 cells: a full paint, a page of scrolling with
// its paint, and the keys of editing (moving the cell, typing into the editor, Enter).
#include "data/grid/GEX.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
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

// Once: the paint drew the cells' texts, lines and backgrounds (many pixels differ from the
// first one).
bool Painted(benchmark::State& State, Sheet& S) {
    S.Grid->PaintTo(S.Picture.Canvas());
    TCanvas& C = S.Picture.Canvas();
    const TColor First = C.Pixels(0, 0);
    int Other = 0;
    for (int Y = 0; Y < 740; Y += 3)
        for (int X = 0; X < 1000; X += 3)
            Other += C.Pixels(X, Y) != First;
    if (Other > 1000)
        return true;
    State.SkipWithError("the grid painted nothing");
    return false;
}

void BM_GEXPaint(benchmark::State& State) {
    Sheet S;
    if (!Painted(State, S))
        return;
    for (auto _ : State)
        S.Grid->PaintTo(S.Picture.Canvas());
}
BENCHMARK(BM_GEXPaint)->Unit(benchmark::kMicrosecond);

void BM_GEXScrollPage(benchmark::State& State) {
    Sheet S;
    if (!Painted(State, S))
        return;
    const int Top = S.Grid->TopRow();
    S.Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    if (S.Grid->TopRow() <= Top) {
        State.SkipWithError("a page down did not scroll");
        return;
    }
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
    bool Checked = false;
    for (auto _ : State) {
        const int Row = S.Grid->Row();
        GuiTesting::KeyDown(VK_DOWN, {});
        GuiTesting::KeyUp(VK_DOWN, {});
        GuiTesting::TypeText("12,5");
        GuiTesting::KeyDown(VK_RETURN, {});
        GuiTesting::KeyUp(VK_RETURN, {});
        GuiTesting::ProcessEvents();
        if (!Checked) {
            // Once: the cell below was typed into and Enter wrote it.
            if (S.Grid->Row() <= Row || S.Grid->Cells(S.Grid->Col(), Row + 1) != "12,5") {
                State.SkipWithError("the keys did not edit the cell below");
                return;
            }
            Checked = true;
        }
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
