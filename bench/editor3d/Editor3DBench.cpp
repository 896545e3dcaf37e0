// Scene files of 10,000 elements written and read, and frames of 500 chamfered boxes drawn
// and read back into a 640 x 480 canvas (the cost of the offscreen path per repaint).
#include "editor3d/Objeto3D.h"
#include "editor3d/lopengl1.h"

#include "foundation/IMem32.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// One path under the temporary folder, shared by the write and read benchmarks, so each run
// overwrites the same file and removes it when it ends.
std::string ScenePath() {
    return (std::filesystem::temp_directory_path() / "editor3d-bench.lobj3d").string();
}

void FillScene(TIMem32& Elementos, int Count) {
    Elementos.TamElemento = TamElemento3D;
    Elementos.DefineTotal(Count);
    // Zeroing every byte before setting fields makes two scenes filled this way equal byte for
    // byte, which the memcmp check after the write relies on.
    std::memset(Elementos.Dados, 0, static_cast<std::size_t>(Count) * TamElemento3D);
    for (int I = 0; I < Count; ++I) {
        TElemento3D& E = Elemento3D(Elementos, I);
        E.Tipo = I % 4;
        E.Nome = "elemento";
        E.DX = E.DY = E.DZ = 0.5;
        // A 40-wide grid: for example, I = 45 gives X = 5 - 20 = -15 and Z = 1 - 20 = -19.
        E.X = I % 40 - 20;
        E.Z = I / 40 % 40 - 20;
        E.Superior = 100;
    }
}

void BM_GravaObjeto3D(benchmark::State& State) {
    TIMem32 Elementos;
    FillScene(Elementos, 10000);
    for (auto _ : State)
        GravaObjeto3D(ScenePath(), Elementos);
    // Once, after timing: the file holds the scene (read back whole).
    TIMem32 Lidos;
    // The element size must be set before reading, as FillScene sets it before DefineTotal.
    Lidos.TamElemento = TamElemento3D;
    LeObjeto3D(ScenePath(), Lidos);
    // The check runs once, outside the timed loop, and compares all 10,000 elements as raw bytes.
    if (Lidos.Total != 10000 || std::memcmp(Lidos.Dados, Elementos.Dados, 10000u * TamElemento3D) != 0)
        State.SkipWithError("the scene file did not hold the scene");
    std::filesystem::remove(ScenePath());
}
BENCHMARK(BM_GravaObjeto3D)->Unit(benchmark::kMillisecond);

void BM_LeObjeto3D(benchmark::State& State) {
    TIMem32 Elementos;
    FillScene(Elementos, 10000);
    GravaObjeto3D(ScenePath(), Elementos);
    TIMem32 Lidos;
    Lidos.TamElemento = TamElemento3D;
    for (auto _ : State) {
        LeObjeto3D(ScenePath(), Lidos);
        benchmark::DoNotOptimize(Lidos.Dados);
        // Checked on every pass; break ends timing at once so a failed read is not measured.
        if (Lidos.Total != 10000) {
            State.SkipWithError("the scene was not read");
            break;
        }
    }
    std::filesystem::remove(ScenePath());
}
BENCHMARK(BM_LeObjeto3D)->Unit(benchmark::kMillisecond);

void BM_FrameOfChamferedBoxes(benchmark::State& State) {
    TBitmap Window(640, 480);
    TView3D View;
    ViewCreateContext(View, &Window.Canvas(), 640, 480);
    // Without a context there is nothing to draw into, so the benchmark is skipped rather than
    // failed.
    if (!View.Context) {
        State.SkipWithError("no OpenGL context");
        return;
    }
    ViewResize(View, 640, 480);
    bool Checked = false;
    for (auto _ : State) {
        ViewLookAt(View);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int I = 0; I < 500; ++I) {
            glPushMatrix();
            // A grid of 25 columns by 20 rows: I = 26 gives X = 1 - 12 = -11 and Z = 1 - 10 = -9.
            glTranslated(I % 25 - 12, 0.25, I / 25 - 10);
            glColor3d(0.8, 0.2, 0.2);
            DrawChamferBox(80, 0.05, 0.25, 0.25, 0.25);
            glPopMatrix();
        }
        ViewSwapBuffers(View);
        // Only the first frame is scanned, so the later timed frames exclude the scan's cost.
        if (!Checked) {
            // Once: the boxes reached the window (some pixel is reddish).
            bool Red = false;
            // Stepping by 2 in both directions samples a quarter of the pixels and stops at the
            // first reddish one.
            for (int Y = 0; Y < 480 && !Red; Y += 2)
                for (int X = 0; X < 640 && !Red; X += 2) {
                    const TColor C = Window.Canvas().Pixels(X, Y);
                    Red = GetRValue(C) > 2 * GetGValue(C) && GetRValue(C) > 40;
                }
            if (!Red) {
                State.SkipWithError("the frame showed no box");
                break;
            }
            Checked = true;
        }
    }
    ViewDestroy(View);
}
BENCHMARK(BM_FrameOfChamferedBoxes)->Unit(benchmark::kMillisecond);

void BM_PickGround(benchmark::State& State) {
    TBitmap Window(640, 480);
    TView3D View;
    ViewCreateContext(View, &Window.Canvas(), 640, 480);
    if (!View.Context) {
        State.SkipWithError("no OpenGL context");
        return;
    }
    ViewResize(View, 640, 480);
    ViewLookAt(View);
    // Once: the middle of the view looks down onto the ground at a finite point.
    const TVector3 Ground = ViewPickGround(View, 320, 300);
    if (!std::isfinite(Ground.X) || !std::isfinite(Ground.Z)) {
        // The early return skips the ViewDestroy at the end, so the view is destroyed here.
        ViewDestroy(View);
        State.SkipWithError("the ground was not picked");
        return;
    }
    int Column = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(ViewPickGround(View, Column, 300));
        // Steps of 7 modulo 640 visit every column of row 300 before repeating, because 7 and 640
        // share no factor.
        Column = (Column + 7) % 640;
    }
    ViewDestroy(View);
}
BENCHMARK(BM_PickGround);

} // namespace
