// One paint of a 10,000-shape document (rectangles, ellipses, anti-aliased polygons and
// polylines, 2D lines) on the canvas control at zoom 100 and 400, beside the same primitives
// drawn straight on a QImage by QPainter at the same pixel positions, in the same colours, and
// leaving out the same shapes wholly off the view (goal: at most 1.5 times, measured side by
// side in BM_CanvasPaintOverQPainter); the first paint of one filled polygon of 10,000 and of
// 1,000,000 random points (goal: about a second for the million); and hostile documents.
#include "editor2d/canvas/AObjPropy.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include <time.h>

namespace {

constexpr int Shapes = 10000;
constexpr int Width = 640, Height = 480;

// The application object lives until main ends, never among the static destructors: a
// QGuiApplication destroyed by exit() after main returns reaches Qt's own global objects,
// which are gone by then, and the program ended with signal 11 after its last benchmark.
std::unique_ptr<QGuiApplication> App;

void NeedApp() {
    if (App)
        return;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int Argc = 1;
    static char Name[] = "editor2d_canvas_bench";
    static char* Argv[] = {Name, nullptr};
    App = std::make_unique<QGuiApplication>(Argc, Argv);
}

const int Kinds[] = {tvRetangulo, tvElipse, tvPoligono, tvPolilinha, tvSegmento};

void Monta(TObjPropy& C) {
    std::mt19937 Gen(7);
    std::uniform_real_distribution<double> Pos(0, 95), Size(0.5, 5);
    for (int i = 0; i < Shapes; ++i) {
        TObjetoVetorial& T = C.Template();
        T.Tipo = Kinds[i % 5];
        T.SubTipo = T.Tipo == tvPoligono ? stPoligono : 0;
        const double x = Pos(Gen), y = Pos(Gen), w = Size(Gen), h = Size(Gen);
        PoePonto(0, T, 0, 0, x, y);
        PoePonto(1, T, 0, 0, x + w, y + h);
        if (T.Tipo == tvPoligono || T.Tipo == tvPolilinha)
            PoePonto(2, T, 0, 0, x, y + h);
        C.AdicionaObjeto();
        TObjetoVetorial& O = *C.PegaObjeto(i);
        O.CorLinha = static_cast<std::int32_t>(Gen() & 0xFFFFFF);
        O.CorPreenchimento = static_cast<std::int32_t>(Gen() & 0xFFFFFF);
        O.Espessura = 1;
    }
    C.LimpaSelecao();
}

// Pixels that are not white: the paint reached the surface.
int Drawn(const QImage& Image) {
    int N = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            N += (Image.pixel(X, Y) & 0xFFFFFFu) != 0xFFFFFFu;
    return N;
}

int Drawn(TCanvas& C) {
    int N = 0;
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            N += (C.Pixels(X, Y) & 0xFFFFFF) != 0xFFFFFF;
    return N;
}

// Once, before timing: the shapes covered a good part of the view.
bool CheckPainted(benchmark::State& State, TCanvas& C, int Minimum) {
    if (Drawn(C) >= Minimum)
        return true;
    State.SkipWithError("the canvas painted nothing like its shapes");
    return false;
}

struct TDocument {
    explicit TDocument(double Zoom) : C(nullptr) {
        NeedApp();
        C.SetBounds(0, 0, Width, Height);
        C.Largura = Width;
        C.Altura = Height;
        Monta(C);
        C.SetZoom(Zoom);
    }
    TObjPropy C;
};

void BM_CanvasPaint(benchmark::State& State) {
    TDocument D(static_cast<double>(State.range(0)));
    TBitmap Bitmap(Width, Height);
    D.C.Pinta(Bitmap.Canvas());
    if (!CheckPainted(State, Bitmap.Canvas(), Width * Height / 10))
        return;
    for (auto _ : State)
        D.C.Pinta(Bitmap.Canvas());
    State.SetLabel("zoom " + std::to_string(State.range(0)));
}
BENCHMARK(BM_CanvasPaint)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The same primitives by QPainter: the aliased ones plain, the polygons and polylines
// anti-aliased, as the canvas draws them.
struct TQtShapes {
    explicit TQtShapes(double Zoom) {
        NeedApp();
        const double Z = Zoom / 100;
        std::mt19937 Gen(7);
        std::uniform_real_distribution<double> Pos(0, 95), Size(0.5, 5);
        for (int i = 0; i < Shapes; ++i) {
            const double x = Pos(Gen), y = Pos(Gen), w = Size(Gen), h = Size(Gen);
            const auto px = [&](double v) { return static_cast<int>(v * Width / 100 * Z); };
            const auto py = [&](double v) { return static_cast<int>(v * Height / 100 * Z); };
            // The document's colours are TColor values, 0x00bbggrr.
            const auto Color = [](std::uint32_t BGR) {
                return QColor(static_cast<int>(BGR & 0xFF), static_cast<int>((BGR >> 8) & 0xFF),
                              static_cast<int>((BGR >> 16) & 0xFF));
            };
            const QColor Line = Color(Gen() & 0xFFFFFF);
            const QColor Fill = Color(Gen() & 0xFFFFFF);
            S s{Kinds[i % 5], {}, Line, Fill};
            s.P << QPoint(px(x), py(y)) << QPoint(px(x + w), py(y + h));
            if (s.Kind == tvPoligono || s.Kind == tvPolilinha)
                s.P << QPoint(px(x), py(y + h));
            // The canvas passes over a shape whose points' box lies more than 16 pixels off
            // the view; so does this list, or the two would not draw the same shapes.
            const QRect Box = s.P.boundingRect();
            if (Box.right() < -16 || Box.bottom() < -16 || Box.left() > Width + 16 ||
                Box.top() > Height + 16)
                continue;
            List.push_back(s);
        }
    }
    void Paint(QImage& Image) const {
        QPainter P(&Image);
        P.fillRect(Image.rect(), Qt::white);
        for (const S& s : List) {
            P.setPen(s.Line);
            P.setBrush(s.Fill);
            const QRect R = QRect(s.P[0], s.P[1]).normalized();
            P.setRenderHint(QPainter::Antialiasing, s.Kind == tvPoligono || s.Kind == tvPolilinha || s.Kind == tvSegmento);
            switch (s.Kind) {
            case tvRetangulo: P.drawRect(R); break;
            case tvElipse: P.drawEllipse(R); break;
            case tvPoligono: P.drawPolygon(s.P); break;
            default: P.drawPolyline(s.P); break;
            }
        }
    }
    struct S { int Kind; QPolygon P; QColor Line, Fill; };
    std::vector<S> List;
};

void BM_QPainterSameShapes(benchmark::State& State) {
    const TQtShapes Shapes(static_cast<double>(State.range(0)));
    QImage Image(Width, Height, QImage::Format_RGB32);
    Shapes.Paint(Image);
    if (Drawn(Image) < Width * Height / 10) {
        State.SkipWithError("QPainter painted nothing like the shapes");
        return;
    }
    for (auto _ : State)
        Shapes.Paint(Image);
    State.SetLabel("zoom " + std::to_string(State.range(0)));
}
BENCHMARK(BM_QPainterSameShapes)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The CPU time of the calling thread: on a loaded machine the wall clock counts the time
// other programs held the core, which neither side spends.
double ThreadSeconds() {
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

// Both in one run, alternating, so the ratio is measured on the same machine state (goal: at
// most 1.5): the mean of each side's thread CPU time, and the best of each side's paints.
void BM_CanvasPaintOverQPainter(benchmark::State& State) {
    TDocument D(static_cast<double>(State.range(0)));
    const TQtShapes Shapes(static_cast<double>(State.range(0)));
    TBitmap Bitmap(Width, Height);
    QImage Image(Width, Height, QImage::Format_RGB32);
    D.C.Pinta(Bitmap.Canvas());
    Shapes.Paint(Image);
    if (!CheckPainted(State, Bitmap.Canvas(), Width * Height / 10))
        return;
    double Ours = 0, Theirs = 0, BestOurs = 1e9, BestTheirs = 1e9;
    for (auto _ : State) {
        const double T0 = ThreadSeconds();
        D.C.Pinta(Bitmap.Canvas());
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0));
        const double T1 = ThreadSeconds();
        Shapes.Paint(Image);
        benchmark::DoNotOptimize(Image.pixel(0, 0));
        const double T2 = ThreadSeconds();
        Ours += T1 - T0;
        Theirs += T2 - T1;
        BestOurs = std::min(BestOurs, T1 - T0);
        BestTheirs = std::min(BestTheirs, T2 - T1);
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["canvas_ms"] = Ours * 1000 / N;
    State.counters["qpainter_ms"] = Theirs * 1000 / N;
    State.counters["ratio"] = Ours / Theirs;
    State.counters["best_ratio"] = BestOurs / BestTheirs;
    State.SetLabel("zoom " + std::to_string(State.range(0)) + ", " +
                   std::to_string(Shapes.List.size()) + " shapes in view");
}
BENCHMARK(BM_CanvasPaintOverQPainter)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// One filled polygon of random points all over the view, outlined anti-aliased: its first
// paint, on a fresh control each time (goal: about a second for 1,000,000 points).
void BM_PolygonFirstPaint(benchmark::State& State) {
    NeedApp();
    const int Points = static_cast<int>(State.range(0));
    std::mt19937 Gen(3);
    std::uniform_real_distribution<double> Pos(1, 99);
    std::vector<TPontoVetorial> Random(static_cast<std::size_t>(Points));
    for (TPontoVetorial& P : Random)
        P = {Pos(Gen), Pos(Gen)};
    bool Checked = false;
    for (auto _ : State) {
        State.PauseTiming();
        auto C = std::make_unique<TObjPropy>(nullptr);
        C->SetBounds(0, 0, Width, Height);
        C->Largura = Width;
        C->Altura = Height;
        TObjetoVetorial& T = C->Template();
        T.Tipo = tvPoligono;
        T.SubTipo = stPoligono;
        PoePonto(0, T, 0, 0, 1, 1);
        PoePonto(1, T, 0, 0, 2, 2);
        C->AdicionaObjeto();
        TObjetoVetorial& O = *C->PegaObjeto(0);
        DefineNumPontos(O, Points);
        for (int I = 0; I < Points; ++I)
            GravaPonto(O, I, Random[static_cast<std::size_t>(I)]);
        O.CorLinha = 0x102080;
        O.CorPreenchimento = 0x80E0F0;
        O.Espessura = 1;
        C->LimpaSelecao();
        TBitmap Bitmap(Width, Height);
        State.ResumeTiming();
        C->Pinta(Bitmap.Canvas());
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0));
        State.PauseTiming();
        if (!Checked && !CheckPainted(State, Bitmap.Canvas(), Width * Height / 2))
            return;
        Checked = true;
        C.reset();
        State.ResumeTiming();
    }
    State.SetLabel(std::to_string(Points) + " points");
}
BENCHMARK(BM_PolygonFirstPaint)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Hostile but legal documents: one paint of each must end, and soon (goal: under 2 s).
//
// 100,000 rectangles, all of them selected, in a drawing four times the view's size each way:
// every selected shape carries eight inverted handles; with Arg 1 the shapes are in groups of
// two, whose frames are drawn too (that paint took 38 s).
void BM_HostileSelectedRectangles(benchmark::State& State) {
    NeedApp();
    auto C = std::make_unique<TObjPropy>(nullptr);
    C->SetBounds(0, 0, Width, Height);
    C->Largura = Width;
    C->Altura = Height;
    constexpr int Count = 100'000;
    std::mt19937 Gen(5);
    std::uniform_real_distribution<double> Pos(0, 395), Size(0.2, 3);
    for (int I = 0; I < Count; ++I) {
        TObjetoVetorial& T = C->Template();
        T.Tipo = tvRetangulo;
        T.SubTipo = 0;
        const double x = Pos(Gen), y = Pos(Gen);
        PoePonto(0, T, 0, 0, x, y);
        PoePonto(1, T, 0, 0, x + Size(Gen), y + Size(Gen));
        C->AdicionaObjeto();
        TObjetoVetorial& O = *C->PegaObjeto(I);
        O.CorLinha = 0x202020;
        O.CorPreenchimento = static_cast<std::int32_t>(Gen() & 0xFFFFFF);
        O.Espessura = 1;
        O.Bloco = static_cast<std::int32_t>(State.range(0) ? I / 2 + 1 : 0);
    }
    C->SetEditing(true);
    C->SelecionaRegiao(-1, -1, 401, 401);
    TBitmap Bitmap(Width, Height);
    C->Pinta(Bitmap.Canvas());
    if (!CheckPainted(State, Bitmap.Canvas(), Width * Height / 10))
        return;
    for (auto _ : State) {
        C->Pinta(Bitmap.Canvas());
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0));
    }
    State.SetLabel(std::to_string(C->Selecao() ? C->Selecao()->size() : 0) + " selected" +
                   (State.range(0) ? ", in groups of two" : ""));
}
BENCHMARK(BM_HostileSelectedRectangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// One shape of 2,000,000 points. Args: the kind (a polyline, a filled polygon or a pipe), the
// zoom, the pen, and the points: a recorded trend (a small random walk across the drawing, so
// that long runs of points fall in one pixel and at zoom 400 most lie beyond the view), random
// points all over the view, or the trend with the shape selected.
enum { Trend, Random, TrendSelected };
constexpr int Pipe = -1;

void BM_HostileTwoMillionPoints(benchmark::State& State) {
    NeedApp();
    constexpr int Points = 2'000'000;
    const int Kind = static_cast<int>(State.range(0));
    auto C = std::make_unique<TObjPropy>(nullptr);
    C->SetBounds(0, 0, Width, Height);
    C->Largura = Width;
    C->Altura = Height;
    TObjetoVetorial& T = C->Template();
    T.Tipo = Kind == Pipe ? tvPoligono : Kind;
    T.SubTipo = Kind == Pipe ? stCano : Kind == tvPoligono ? stPoligono : 0;
    PoePonto(0, T, 0, 0, 1, 1);
    PoePonto(1, T, 0, 0, 2, 2);
    C->AdicionaObjeto();
    TObjetoVetorial& O = *C->PegaObjeto(0);
    DefineNumPontos(O, Points);
    std::mt19937 Gen(9);
    if (State.range(3) == Random) {
        std::uniform_real_distribution<double> Pos(1, 99);
        for (int I = 0; I < Points; ++I)
            GravaPonto(O, I, {Pos(Gen), Pos(Gen)});
    } else {
        std::uniform_real_distribution<double> Step(-0.004, 0.004);
        TPontoVetorial P{2, 50};
        for (int I = 0; I < Points; ++I) {
            P.x += 95.0 / Points; // across 95 % of the drawing in all
            P.y = std::clamp(P.y + Step(Gen), 1.0, 99.0);
            GravaPonto(O, I, P);
        }
    }
    O.CorLinha = 0x102080;
    O.CorPreenchimento = 0x80E0F0;
    O.Espessura = static_cast<std::int32_t>(State.range(2));
    C->LimpaSelecao();
    if (State.range(3) == TrendSelected) {
        C->SetEditing(true);
        C->Seleciona(0);
    }
    C->SetZoom(static_cast<double>(State.range(1)));
    TBitmap Bitmap(Width, Height);
    for (auto _ : State) {
        C->Pinta(Bitmap.Canvas());
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0));
    }
    const char* const Names[] = {"trend", "random points", "trend, selected"};
    State.SetLabel(std::string(Kind == Pipe ? "pipe" : Kind == tvPoligono ? "polygon" : "polyline") +
                   ", zoom " + std::to_string(State.range(1)) + ", pen " +
                   std::to_string(State.range(2)) + ", " + Names[State.range(3)]);
}
BENCHMARK(BM_HostileTwoMillionPoints)
    ->ArgsProduct({{tvPolilinha, tvPoligono}, {100, 400}, {1, 3}, {Trend, Random, TrendSelected}})
    ->ArgsProduct({{Pipe}, {100, 400}, {1, 3}, {Trend, TrendSelected}})
    ->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int Argc, char** Argv) {
    benchmark::Initialize(&Argc, Argv);
    if (benchmark::ReportUnrecognizedArguments(Argc, Argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    App.reset();
    return 0;
}
