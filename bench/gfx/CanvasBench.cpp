// The anchor's 10,000 mixed primitives (anchors/canvas) on a 1024 x 768 canvas, and the same
// list drawn by plain QPainter on a QImage as the anchor draws it: the cost of GDI's semantics
// over Qt's (goal: at most 1.1 times).
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <memory>
#include <vector>

#include <time.h>

namespace {

constexpr int Width = 1024, Height = 768, Count = 10000;

// Fonts need an application object; the benchmark main does not make one. It lives until
// the process ends: destroying it among the static destructors would outlive Qt's globals.
void EnsureApplication() {
    if (QGuiApplication::instance())
        return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int Argc = 1;
    static char Name[] = "platform_gfx_bench";
    static char* Argv[] = {Name, nullptr};
    static auto* Application = new QGuiApplication(Argc, Argv);
    (void)Application;
}

enum class Kind { Line, Rectangle, Ellipse, Polygon, Text };

struct Primitive {
    Kind What;
    std::uint32_t PenColor, BrushColor;
    int PenWidth;
    int X, Y, W, H;
    TPoint Points[6];
    int Face; // texts: which name of Faces the canvas asks for
};

// Names that all draw in Liberation Sans: the installed face by its own name and the Windows
// names the suite's forms use, so the canvas meets both of its mapping paths.
const char* const Faces[] = {"Liberation Sans", "MS Sans Serif", "Arial", "Tahoma", "Verdana"};

// The anchor's list (anchors/canvas): 10,000 aliased lines, rectangles, ellipses, 6-point
// polygons and texts in turn, pens 1-3 px, random colours, mt19937 seeded with 11; every
// text changes the text colour and the face name.
std::vector<Primitive> Mix() {
    std::vector<Primitive> Items;
    std::mt19937 Random(11);
    auto R = [&](int N) { return static_cast<int>(Random() % static_cast<std::uint32_t>(N)); };
    for (int I = 0; I < Count; ++I) {
        Primitive P{};
        P.What = static_cast<Kind>(I % 5);
        P.PenColor = Random() & 0xFFFFFFu;
        P.PenWidth = 1 + R(3);
        P.BrushColor = Random() & 0xFFFFFFu;
        P.X = R(1000);
        P.Y = R(740);
        P.W = 1 + R(80);
        P.H = 1 + R(60);
        if (P.What == Kind::Polygon)
            for (TPoint& Point : P.Points)
                Point = {P.X + R(P.W + 1), P.Y + R(P.H + 1)};
        P.Face = (I / 5) % 5;
        Items.push_back(P);
    }
    return Items;
}

TColor ToTColor(std::uint32_t Rgb) {
    return RGB(static_cast<std::uint8_t>(Rgb >> 16), static_cast<std::uint8_t>(Rgb >> 8),
               static_cast<std::uint8_t>(Rgb));
}

// The class library's right and bottom edges are exclusive, Qt's rectangles inclusive: the
// canvas gets one pixel more each way to cover the same pixels.
void DrawCanvas(TCanvas& C, const std::vector<Primitive>& Items) {
    C.Font().SetSize(8);
    C.Brush().SetStyle(bsSolid);
    C.SetTextAlign(TA_LEFT | TA_BASELINE);
    for (const Primitive& P : Items) {
        C.Pen().SetColor(ToTColor(P.PenColor));
        C.Pen().SetWidth(P.PenWidth);
        C.Brush().SetColor(ToTColor(P.BrushColor));
        switch (P.What) {
        case Kind::Line:
            C.MoveTo(P.X, P.Y);
            C.LineTo(P.X + P.W, P.Y + P.H);
            break;
        case Kind::Rectangle: C.Rectangle(P.X, P.Y, P.X + P.W + 1, P.Y + P.H + 1); break;
        case Kind::Ellipse: C.Ellipse(P.X, P.Y, P.X + P.W + 1, P.Y + P.H + 1); break;
        case Kind::Polygon: C.Polygon(P.Points); break;
        case Kind::Text: {
            C.Font().SetName(Faces[P.Face]);
            C.Font().SetColor(ToTColor(P.PenColor));
            C.SetBkMode(TRANSPARENT);
            char Text[16];
            std::snprintf(Text, sizeof Text, "Tag %d", static_cast<int>(&P - Items.data()));
            C.TextOut(P.X, P.Y + 10, Text); // on the baseline, as drawText puts it
            break;
        }
        }
    }
}

// The anchor's own drawing: plain QPainter on a QImage.
void DrawQPainter(QPainter& Painter, const std::vector<Primitive>& Items) {
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    for (const Primitive& P : Items) {
        Painter.setPen(QPen(QColor::fromRgb(P.PenColor), P.PenWidth));
        Painter.setBrush(QColor::fromRgb(P.BrushColor));
        switch (P.What) {
        case Kind::Line: Painter.drawLine(P.X, P.Y, P.X + P.W, P.Y + P.H); break;
        case Kind::Rectangle: Painter.drawRect(P.X, P.Y, P.W, P.H); break;
        case Kind::Ellipse: Painter.drawEllipse(P.X, P.Y, P.W, P.H); break;
        case Kind::Polygon: {
            QPolygon Polygon;
            for (const TPoint& Point : P.Points)
                Polygon << QPoint(Point.X, Point.Y);
            Painter.drawPolygon(Polygon);
            break;
        }
        case Kind::Text:
            Painter.drawText(P.X, P.Y + 10, QStringLiteral("Tag %1").arg(&P - Items.data()));
            break;
        }
    }
}

// Pixels that are not white: the drawing reached the surface.
int Drawn(const QImage& Image) {
    int N = 0;
    for (int Y = 0; Y < Image.height(); ++Y) {
        const auto* Row = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
        for (int X = 0; X < Image.width(); ++X)
            N += (Row[X] & 0xFFFFFFu) != 0xFFFFFFu;
    }
    return N;
}

QImage CanvasImage(TBitmap& Bitmap) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            const TColor C = Bitmap.Canvas().Pixels(X, Y);
            Image.setPixel(X, Y, qRgb(GetRValue(C), GetGValue(C), GetBValue(C)));
        }
    return Image;
}

void WhiteBitmap(TBitmap& Bitmap) {
    Bitmap.Canvas().Brush().SetColor(clWhite);
    Bitmap.Canvas().FillRect(Rect(0, 0, Width, Height));
}

// Once, outside the timing: the primitives covered much of the surface, texts included (a
// run of texts alone on a clean surface must leave pixels too).
bool CheckCanvasDraws(benchmark::State& State, const std::vector<Primitive>& Items) {
    TBitmap Bitmap(Width, Height);
    WhiteBitmap(Bitmap);
    DrawCanvas(Bitmap.Canvas(), Items);
    std::vector<Primitive> Texts;
    for (const Primitive& P : Items)
        if (P.What == Kind::Text)
            Texts.push_back(P);
    TBitmap TextOnly(Width, Height);
    WhiteBitmap(TextOnly);
    DrawCanvas(TextOnly.Canvas(), Texts);
    if (Drawn(CanvasImage(Bitmap)) < Width * Height / 4 || Drawn(CanvasImage(TextOnly)) < 20000) {
        State.SkipWithError("the canvas did not draw the mix");
        return false;
    }
    return true;
}

bool CheckQPainterDraws(benchmark::State& State, const std::vector<Primitive>& Items) {
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(0xFFFFFFFFu);
    {
        QPainter Painter(&Image);
        DrawQPainter(Painter, Items);
    }
    if (Drawn(Image) < Width * Height / 4) {
        State.SkipWithError("QPainter did not draw the mix");
        return false;
    }
    return true;
}

void BM_Canvas(benchmark::State& State) {
    EnsureApplication();
    const auto Items = Mix();
    if (!CheckCanvasDraws(State, Items))
        return;
    TBitmap Bitmap(Width, Height);
    for (auto _ : State) {
        DrawCanvas(Bitmap.Canvas(), Items);
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0)); // ends the painter: all drawn
    }
    State.SetItemsProcessed(State.iterations() * Count);
}

void BM_QPainter(benchmark::State& State) {
    EnsureApplication();
    const auto Items = Mix();
    if (!CheckQPainterDraws(State, Items))
        return;
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(0xFFFFFFFFu);
    for (auto _ : State) {
        QPainter Painter(&Image);
        DrawQPainter(Painter, Items);
        Painter.end();
        benchmark::DoNotOptimize(Image.pixel(0, 0));
    }
    State.SetItemsProcessed(State.iterations() * Count);
}

// The CPU time of the calling thread: on a loaded machine the wall clock counts the time
// other programs held the core, which neither side spends.
double ThreadSeconds() {
    timespec T{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
}

// Both in one run, alternating, so the ratio is measured on the same machine state (goal: at
// most 1.1): the mean of each side's thread CPU time, and the best of each side's runs.
void BM_CanvasOverQPainter(benchmark::State& State) {
    EnsureApplication();
    const auto Items = Mix();
    if (!CheckCanvasDraws(State, Items) || !CheckQPainterDraws(State, Items))
        return;
    TBitmap Bitmap(Width, Height);
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(0xFFFFFFFFu);
    double CanvasTime = 0, PainterTime = 0, BestCanvas = 1e9, BestPainter = 1e9;
    for (auto _ : State) {
        const double T0 = ThreadSeconds();
        DrawCanvas(Bitmap.Canvas(), Items);
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0));
        const double T1 = ThreadSeconds();
        {
            QPainter Painter(&Image);
            DrawQPainter(Painter, Items);
        }
        benchmark::DoNotOptimize(Image.pixel(0, 0));
        const double T2 = ThreadSeconds();
        CanvasTime += T1 - T0;
        PainterTime += T2 - T1;
        BestCanvas = std::min(BestCanvas, T1 - T0);
        BestPainter = std::min(BestPainter, T2 - T1);
    }
    const double N = static_cast<double>(State.iterations());
    State.counters["canvas_ms"] = CanvasTime * 1000 / N;
    State.counters["qpainter_ms"] = PainterTime * 1000 / N;
    State.counters["ratio"] = CanvasTime / PainterTime;
    State.counters["best_ratio"] = BestCanvas / BestPainter;
}

BENCHMARK(BM_Canvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasOverQPainter)->Unit(benchmark::kMillisecond);

} // namespace
