// 10,000 mixed primitives on a 1024 x 768 canvas, and the same primitives drawn by plain
// QPainter on a QImage: the cost of GDI's semantics over Qt's (goal: at most 1.3 times).
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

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

enum class Kind { Line, Rectangle, Ellipse, Polygon, FillRect, Text };

struct Primitive {
    Kind What;
    int X1, Y1, X2, Y2;
    TColor Color;
    TPoint Points[5];
};

// A fixed mix from a fixed seed: 30% lines, 20% rectangles, 15% ellipses, 15% polygons,
// 10% fills, 10% short texts, sizes up to 60 pixels as controls draw them.
std::vector<Primitive> Mix() {
    std::vector<Primitive> Items;
    std::uint32_t Seed = 12345;
    auto Next = [&](int Range) {
        Seed = Seed * 1103515245u + 12345u;
        return static_cast<int>((Seed >> 8) % static_cast<std::uint32_t>(Range));
    };
    for (int I = 0; I < Count; ++I) {
        Primitive P{};
        const int Roll = Next(100);
        P.What = Roll < 30 ? Kind::Line : Roll < 50 ? Kind::Rectangle : Roll < 65 ? Kind::Ellipse
               : Roll < 80 ? Kind::Polygon : Roll < 90 ? Kind::FillRect : Kind::Text;
        P.X1 = Next(Width - 64);
        P.Y1 = Next(Height - 64);
        P.X2 = P.X1 + 2 + Next(60);
        P.Y2 = P.Y1 + 2 + Next(60);
        P.Color = RGB(static_cast<std::uint8_t>(Next(256)), static_cast<std::uint8_t>(Next(256)),
                      static_cast<std::uint8_t>(Next(256)));
        for (TPoint& Point : P.Points)
            Point = {P.X1 + Next(60), P.Y1 + Next(60)};
        Items.push_back(P);
    }
    return Items;
}

void DrawCanvas(TCanvas& C, const std::vector<Primitive>& Items) {
    for (const Primitive& P : Items) {
        switch (P.What) {
        case Kind::Line:
            C.Pen().SetColor(P.Color);
            C.MoveTo(P.X1, P.Y1);
            C.LineTo(P.X2, P.Y2);
            break;
        case Kind::Rectangle:
            C.Brush().SetColor(P.Color);
            C.Rectangle(P.X1, P.Y1, P.X2, P.Y2);
            break;
        case Kind::Ellipse:
            C.Brush().SetColor(P.Color);
            C.Ellipse(P.X1, P.Y1, P.X2, P.Y2);
            break;
        case Kind::Polygon:
            C.Brush().SetColor(P.Color);
            C.Polygon(P.Points);
            break;
        case Kind::FillRect:
            C.Brush().SetColor(P.Color);
            C.FillRect(Rect(P.X1, P.Y1, P.X2, P.Y2));
            break;
        case Kind::Text:
            C.Font().SetColor(P.Color);
            C.TextOut(P.X1, P.Y1, "Temperatura");
            break;
        }
    }
}

void DrawQPainter(QPainter& Painter, const std::vector<Primitive>& Items) {
    auto Q = [](TColor C) { return QColor(GetRValue(C), GetGValue(C), GetBValue(C)); };
    QFont Font(QStringLiteral("Liberation Sans"));
    Font.setPixelSize(11);
    Painter.setFont(Font);
    const QString Text = QStringLiteral("Temperatura");
    for (const Primitive& P : Items) {
        switch (P.What) {
        case Kind::Line:
            Painter.setPen(QPen(Q(P.Color), 0));
            Painter.drawLine(P.X1, P.Y1, P.X2, P.Y2);
            break;
        case Kind::Rectangle:
            Painter.setPen(QPen(Qt::black, 0));
            Painter.setBrush(Q(P.Color));
            Painter.drawRect(P.X1, P.Y1, P.X2 - P.X1 - 1, P.Y2 - P.Y1 - 1);
            break;
        case Kind::Ellipse:
            Painter.setPen(QPen(Qt::black, 0));
            Painter.setBrush(Q(P.Color));
            Painter.drawEllipse(P.X1, P.Y1, P.X2 - P.X1 - 1, P.Y2 - P.Y1 - 1);
            break;
        case Kind::Polygon: {
            Painter.setPen(QPen(Qt::black, 0));
            Painter.setBrush(Q(P.Color));
            QPoint Points[5];
            for (int I = 0; I < 5; ++I)
                Points[I] = QPoint(P.Points[I].X, P.Points[I].Y);
            Painter.drawPolygon(Points, 5);
            break;
        }
        case Kind::FillRect:
            Painter.fillRect(QRect(P.X1, P.Y1, P.X2 - P.X1, P.Y2 - P.Y1), Q(P.Color));
            break;
        case Kind::Text:
            Painter.setPen(Q(P.Color));
            Painter.drawText(P.X1, P.Y1 + 10, Text);
            break;
        }
    }
}

void BM_Canvas(benchmark::State& State) {
    EnsureApplication();
    const auto Items = Mix();
    TBitmap Bitmap(Width, Height);
    for (auto _ : State) {
        DrawCanvas(Bitmap.Canvas(), Items);
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0)); // flushes nothing, reads one pixel
    }
    State.SetItemsProcessed(State.iterations() * Count);
}

void BM_QPainter(benchmark::State& State) {
    EnsureApplication();
    const auto Items = Mix();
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

// Both in one run, so the ratio is measured on the same machine state.
void BM_CanvasOverQPainter(benchmark::State& State) {
    EnsureApplication();
    const auto Items = Mix();
    TBitmap Bitmap(Width, Height);
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(0xFFFFFFFFu);
    using Clock = std::chrono::steady_clock;
    Clock::duration CanvasTime{}, PainterTime{};
    for (auto _ : State) {
        const auto T0 = Clock::now();
        DrawCanvas(Bitmap.Canvas(), Items);
        benchmark::DoNotOptimize(Bitmap.Canvas().Pixels(0, 0));
        const auto T1 = Clock::now();
        {
            QPainter Painter(&Image);
            DrawQPainter(Painter, Items);
        }
        benchmark::DoNotOptimize(Image.pixel(0, 0));
        const auto T2 = Clock::now();
        CanvasTime += T1 - T0;
        PainterTime += T2 - T1;
    }
    State.counters["ratio"] = static_cast<double>(CanvasTime.count()) / static_cast<double>(PainterTime.count());
}

BENCHMARK(BM_Canvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasOverQPainter)->Unit(benchmark::kMillisecond);

} // namespace
