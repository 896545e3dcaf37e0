// One paint of a 10,000-shape document (rectangles, ellipses, anti-aliased polygons and
// polylines, 2D lines) on the canvas control at zoom 100 and 400, beside the same primitives
// drawn straight on a QImage by QPainter at the same pixel positions.
#include "editor2d/canvas/AObjPropy.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>

namespace {

constexpr int Shapes = 10000;
constexpr int Width = 640, Height = 480;

void NeedApp() {
    static std::unique_ptr<QGuiApplication> App;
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

void BM_CanvasPaint(benchmark::State& State) {
    NeedApp();
    TObjPropy C(nullptr);
    C.SetBounds(0, 0, Width, Height);
    C.Largura = Width;
    C.Altura = Height;
    Monta(C);
    C.SetZoom(static_cast<double>(State.range(0)));
    TBitmap Bitmap(Width, Height);
    for (auto _ : State)
        C.Pinta(Bitmap.Canvas());
    State.SetLabel("zoom " + std::to_string(State.range(0)));
}
BENCHMARK(BM_CanvasPaint)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

// The same primitives by QPainter: the aliased ones plain, the polygons and polylines
// anti-aliased, as the canvas draws them.
void BM_QPainterSameShapes(benchmark::State& State) {
    NeedApp();
    const double Z = static_cast<double>(State.range(0)) / 100;
    std::mt19937 Gen(7);
    std::uniform_real_distribution<double> Pos(0, 95), Size(0.5, 5);
    struct S { int Kind; QPolygon P; QColor Line, Fill; };
    std::vector<S> List;
    for (int i = 0; i < Shapes; ++i) {
        const double x = Pos(Gen), y = Pos(Gen), w = Size(Gen), h = Size(Gen);
        const auto px = [&](double v) { return static_cast<int>(v * Width / 100 * Z); };
        const auto py = [&](double v) { return static_cast<int>(v * Height / 100 * Z); };
        S s{Kinds[i % 5], {}, QColor(QRgb(Gen() & 0xFFFFFF)), QColor(QRgb(Gen() & 0xFFFFFF))};
        s.P << QPoint(px(x), py(y)) << QPoint(px(x + w), py(y + h));
        if (s.Kind == tvPoligono || s.Kind == tvPolilinha)
            s.P << QPoint(px(x), py(y + h));
        List.push_back(s);
    }
    QImage Image(Width, Height, QImage::Format_RGB32);
    for (auto _ : State) {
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
    State.SetLabel("zoom " + std::to_string(State.range(0)));
}
BENCHMARK(BM_QPainterSameShapes)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
