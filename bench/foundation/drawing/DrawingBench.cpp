// Each anti-aliased primitive drawn on a 1024 x 768 bitmap, beside QPainter drawing the same
// shape anti-aliased on a QImage of that size: the suite's shapes blend pixel by pixel into
// the bitmap's rows; the pair shows what that costs against Qt's rasteriser. ElipseDegrade
// draws one filled ellipse per pixel of the larger side, so it grows with n cubed.
#include "foundation/drawing/AMGB.h"
#include "foundation/drawing/lantialias.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

// Fan, Star, Route and every shape box below lie inside this size.
constexpr int Width = 1024, Height = 768;

// Each benchmark builds its own Surface, so the anti-alias state is reset and the bitmap starts
// white. The white fill is what lets Check detect any drawn pixel. The anti-alias colours are the
// pen colour and that white background, matching QtSurface's pen on white.
struct Surface {
    Surface() : Bitmap(Width, Height) {
        AntialiasResetState();
        TCanvas& C = Bitmap.Canvas();
        C.Brush().SetColor(clWhite);
        C.FillRect(Rect(0, 0, Width, Height));
        C.Pen().SetColor(RGB(20, 40, 160));
        C.Brush().SetColor(RGB(120, 200, 80));
        SetAntialiasColors(RGB(20, 40, 160), clWhite);
    }
    TCanvas& Canvas() { return Bitmap.Canvas(); }
    TBitmap Bitmap;
};

// Members are built in declaration order, so Image exists before Painter(&Image) starts painting
// on it. They are destroyed in reverse, so the painter ends before its image goes.
struct QtSurface {
    QtSurface() : Image(Width, Height, QImage::Format_RGB32), Painter(&Image) {
        Image.fill(Qt::white);
        Painter.setRenderHint(QPainter::Antialiasing);
        Painter.setPen(QPen(QColor(20, 40, 160), 1));
        Painter.setBrush(QColor(120, 200, 80));
    }
    QImage Image;
    QPainter Painter;
};

// Once, after the timing: the shape reached the surface (some pixel is no longer white).
bool Drawn(const QImage& Image) {
    // Masks the top byte, which is 0xFF in Format_RGB32, so only the colour decides. Returns at
    // the first non-white pixel.
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if ((Image.pixel(X, Y) & 0xFFFFFFu) != 0xFFFFFFu)
                return true;
    return false;
}

// Runs after the timing loop. It returns at the first coloured pixel, so only a canvas that is
// still entirely white reports an error.
void Check(benchmark::State& State, Surface& S) {
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X)
            if ((S.Canvas().Pixels(X, Y) & 0xFFFFFF) != 0xFFFFFF)
                return;
    State.SkipWithError("nothing was drawn");
}

void Check(benchmark::State& State, QtSurface& S) {
    if (!Drawn(S.Image))
        State.SkipWithError("nothing was drawn");
}

// A fan of lines across the canvas, every slope from flat to steep.
std::vector<std::array<int, 4>> Fan() {
    // 64 pairs give 128 lines. For I = 0 both run corner to corner, (10, 10) to (1014, 758). At I
    // = 63 the first runs from (10, 703) to (1014, 65), and the second from (955, 10) to (69,
    // 758).
    std::vector<std::array<int, 4>> Lines;
    for (int I = 0; I < 64; ++I) {
        Lines.push_back({10, 10 + I * 11, Width - 10, Height - 10 - I * 11});
        Lines.push_back({10 + I * 15, 10, Width - 10 - I * 15, Height - 10});
    }
    return Lines;
}

void BM_AntialiasLineTo(benchmark::State& State) {
    Surface S;
    // range(0) is 1 or 5 pixels. The width is a global, so it is set before any line is drawn.
    AntialiasWidth = static_cast<int>(State.range(0));
    const auto Lines = Fan();
    for (auto _ : State)
        for (const auto& L : Lines) {
            AntialiasMoveTo(S.Canvas(), L[0], L[1]);
            AntialiasLineTo(S.Canvas(), L[2], L[3]);
        }
    // 128 lines per pass.
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Lines.size()));
    Check(State, S);
}
BENCHMARK(BM_AntialiasLineTo)->Arg(1)->Arg(5);

void BM_QtLine(benchmark::State& State) {
    QtSurface S;
    // The Qt pen gets the same width as the anti-aliased line.
    S.Painter.setPen(QPen(QColor(20, 40, 160), static_cast<qreal>(State.range(0))));
    const auto Lines = Fan();
    for (auto _ : State)
        for (const auto& L : Lines)
            S.Painter.drawLine(L[0], L[1], L[2], L[3]);
    State.SetItemsProcessed(State.iterations() * static_cast<std::int64_t>(Lines.size()));
    Check(State, S);
}
BENCHMARK(BM_QtLine)->Arg(1)->Arg(5);

// A ten-point star around x = 512, spanning 64 to 960 across and 60 to 720 down.
const std::vector<TPoint> Star = {{512, 60}, {640, 330}, {960, 380}, {700, 520}, {800, 720},
                                  {512, 590}, {224, 720}, {324, 520}, {64, 380}, {384, 330}};

QPolygon QtStar() {
    QPolygon P;
    for (const TPoint& Point : Star)
        P << QPoint(Point.X, Point.Y);
    return P;
}

void BM_AntialiasPolygon(benchmark::State& State) {
    Surface S;
    // range(0) 0 draws the polygon without a gradient and 1 with one.
    const bool Gradient = State.range(0) != 0;
    for (auto _ : State)
        AntialiasPolygon(S.Canvas(), true, Star, RGB(250, 250, 200), RGB(40, 80, 160), 4, Gradient);
    Check(State, S);
}
BENCHMARK(BM_AntialiasPolygon)->Arg(0)->Arg(1);

void BM_QtPolygon(benchmark::State& State) {
    QtSurface S;
    const QPolygon P = QtStar();
    for (auto _ : State)
        S.Painter.drawPolygon(P, Qt::WindingFill);
    Check(State, S);
}
BENCHMARK(BM_QtPolygon);

void BM_AntialiasPolyline(benchmark::State& State) {
    Surface S;
    // The polyline takes the canvas pen width, 1 or 5.
    S.Canvas().Pen().SetWidth(static_cast<int>(State.range(0)));
    for (auto _ : State)
        AntialiasPolyline(S.Canvas(), true, Star);
    Check(State, S);
}
BENCHMARK(BM_AntialiasPolyline)->Arg(1)->Arg(5);

void BM_QtPolyline(benchmark::State& State) {
    QtSurface S;
    S.Painter.setPen(QPen(QColor(20, 40, 160), static_cast<qreal>(State.range(0))));
    const QPolygon P = QtStar();
    for (auto _ : State)
        S.Painter.drawPolygon(P);
    Check(State, S);
}
BENCHMARK(BM_QtPolyline)->Arg(1)->Arg(5);

void BM_AntialiasEllipse(benchmark::State& State) {
    Surface S;
    // A clear brush leaves only the outline. The box 112..912 by 84..684 is the 800 x 600 QRect of
    // the Qt side.
    S.Canvas().Brush().SetStyle(bsClear);
    for (auto _ : State)
        AntialiasEllipse(S.Canvas(), 112, 84, 912, 684, 0, 0, clRed, clBlue, 0, 0);
    Check(State, S);
}
BENCHMARK(BM_AntialiasEllipse);

void BM_QtEllipse(benchmark::State& State) {
    QtSurface S;
    S.Painter.setBrush(Qt::NoBrush);
    for (auto _ : State)
        S.Painter.drawEllipse(QRect(112, 84, 800, 600));
    Check(State, S);
}
BENCHMARK(BM_QtEllipse);

void BM_DrawCylinder(benchmark::State& State) {
    Surface S;
    const auto Gradient = static_cast<std::uint8_t>(State.range(0));
    for (auto _ : State)
        DrawCylinder(S.Canvas(), 312, 84, 712, 684, 30, 0, RGB(240, 240, 255), RGB(40, 60, 140), 0, Gradient);
    Check(State, S);
}
// Two runs, without and with the gradient.
BENCHMARK(BM_DrawCylinder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QtCylinder(benchmark::State& State) {
    QtSurface S;
    for (auto _ : State) {
        // Bottom cap, body and top cap in the cylinder's box, 400 wide from 312 and 84 to 684
        // high. The caps are 120 high, and the body spans from the middle of one cap to the middle
        // of the other.
        S.Painter.drawEllipse(QRect(312, 564, 400, 120));
        S.Painter.drawRect(QRect(312, 144, 400, 480));
        S.Painter.drawEllipse(QRect(312, 84, 400, 120));
    }
    Check(State, S);
}
BENCHMARK(BM_QtCylinder);

void BM_DrawCube(benchmark::State& State) {
    Surface S;
    const auto Gradient = static_cast<std::uint8_t>(State.range(0));
    for (auto _ : State)
        DrawCube(S.Canvas(), 212, 84, 812, 684, 30, 0, RGB(120, 200, 80), RGB(250, 250, 250), 0, Gradient);
    Check(State, S);
}
BENCHMARK(BM_DrawCube)->Arg(0)->Arg(1);

void BM_QtCube(benchmark::State& State) {
    QtSurface S;
    // The front face is 420 x 420, with the top and side offset 180 px up and right, filling
    // DrawCube's box 212..812 by 84..684.
    const QPolygon Front({QPoint(212, 264), QPoint(212, 684), QPoint(632, 684), QPoint(632, 264)});
    const QPolygon Top({QPoint(392, 84), QPoint(212, 264), QPoint(632, 264), QPoint(812, 84)});
    const QPolygon Side({QPoint(812, 84), QPoint(632, 264), QPoint(632, 684), QPoint(812, 504)});
    for (auto _ : State) {
        S.Painter.drawPolygon(Front);
        S.Painter.drawPolygon(Top);
        S.Painter.drawPolygon(Side);
    }
    Check(State, S);
}
BENCHMARK(BM_QtCube);

const std::vector<TPoint> Route = {{60, 100}, {500, 100}, {500, 400}, {900, 650}, {120, 700}};

void BM_DrawPipe(benchmark::State& State) {
    Surface S;
    for (auto _ : State) {
        // The pen is set inside the loop, so its cost is counted in every pass.
        S.Canvas().Pen().SetWidth(4);
        S.Canvas().Pen().SetColor(RGB(90, 120, 160));
        DrawPipe(S.Canvas(), Route);
    }
    Check(State, S);
}
BENCHMARK(BM_DrawPipe);

void BM_QtPipe(benchmark::State& State) {
    QtSurface S;
    QPolygon P;
    for (const TPoint& Point : Route)
        P << QPoint(Point.X, Point.Y);
    for (auto _ : State)
        for (int K = 12; K >= 1; --K) {
            S.Painter.setPen(QPen(QColor(K * 20, K * 20, 200), K));
            S.Painter.drawPolyline(P);
        }
    Check(State, S);
}
BENCHMARK(BM_QtPipe);

void BM_DrawArrowHead(benchmark::State& State) {
    Surface S;
    for (auto _ : State)
        DrawArrowHead(S.Canvas(), 100, 100, 600, 420);
    Check(State, S);
}
BENCHMARK(BM_DrawArrowHead);

void BM_QtArrowHead(benchmark::State& State) {
    QtSurface S;
    // A small triangle whose tip is the arrow's end point (600, 420).
    const QPolygon Triangle({QPoint(600, 420), QPoint(588, 420), QPoint(596, 406)});
    for (auto _ : State)
        S.Painter.drawPolygon(Triangle);
    Check(State, S);
}
BENCHMARK(BM_QtArrowHead);

// n filled ellipses for an n x n rectangle: about n^3 / 3 pixels written.
void BM_ElipseDegrade(benchmark::State& State) {
    Surface S;
    const int N = static_cast<int>(State.range(0));
    for (auto _ : State)
        ElipseDegrade(S.Canvas(), 412 + N / 2, 284 + N / 2, Bounds(412, 284, N, N), clWhite, RGB(0, 40, 120));
    State.SetComplexityN(N);
    Check(State, S);
}
// N doubles at each step, so a cubic fit expects each step to take about eight times as long as
// the one before.
BENCHMARK(BM_ElipseDegrade)->Arg(50)->Arg(100)->Arg(200)->Arg(400)->Complexity(benchmark::oNCubed)
    ->Unit(benchmark::kMillisecond);

void BM_QtRadialGradient(benchmark::State& State) {
    QtSurface S;
    // Centred on (512, 384) with radius 100, this is ElipseDegrade's N = 200 box, drawn here as
    // one gradient-filled ellipse.
    QRadialGradient Gradient(QPointF(512, 384), 100);
    Gradient.setColorAt(0, Qt::white);
    Gradient.setColorAt(1, QColor(0, 40, 120));
    S.Painter.setPen(Qt::NoPen);
    S.Painter.setBrush(Gradient);
    for (auto _ : State)
        S.Painter.drawEllipse(QRect(412, 284, 200, 200));
    Check(State, S);
}
BENCHMARK(BM_QtRadialGradient);

} // namespace
