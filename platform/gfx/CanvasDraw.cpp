// The GDI conventions of outlines and fills, on an aliased QPainter.
//
// Qt's aliased raster paints a cosmetic (width 0) line from one integer point to another on
// the pixels GDI's LineTo does, leaving out the end point with a flat cap, and fills the
// pixels whose centres lie inside a path, which is GDI's rule for polygon interiors. Wide pens
// are geometric: their path runs through pixel centres, half a pixel off the integer grid.
#include "platform/gfx/CanvasDraw_p.h"
#include "platform/gfx/OutlineFill_p.h"
#include "platform/gfx/StrokeOutline_p.h"
#include "platform/rtl/ForkSafeMutex.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

namespace CanvasDraw {

QRect Normalize(int X1, int Y1, int X2, int Y2) {
    return QRect(std::min(X1, X2), std::min(Y1, Y2), std::abs(X2 - X1), std::abs(Y2 - Y1));
}

QPolygon ToQPolygon(std::span<const TPoint> Points) {
    QPolygon Polygon(static_cast<qsizetype>(Points.size()));
    for (std::size_t I = 0; I < Points.size(); ++I)
        Polygon[static_cast<qsizetype>(I)] = QPoint(Points[I].X, Points[I].Y);
    return Polygon;
}

QPainter::CompositionMode CompositionOf(TPenMode Mode) {
    switch (Mode) {
    case pmNot: return QPainter::RasterOp_NotDestination;
    case pmNotCopy: return QPainter::RasterOp_NotSource;
    case pmMergePenNot: return QPainter::RasterOp_SourceOrNotDestination;
    case pmMaskPenNot: return QPainter::RasterOp_SourceAndNotDestination;
    case pmMergeNotPen: return QPainter::RasterOp_NotSourceOrDestination;
    case pmMaskNotPen: return QPainter::RasterOp_NotSourceAndDestination;
    case pmMerge: return QPainter::RasterOp_SourceOrDestination;
    case pmNotMerge: return QPainter::RasterOp_NotSourceAndNotDestination;
    case pmMask: return QPainter::RasterOp_SourceAndDestination;
    case pmNotMask: return QPainter::RasterOp_NotSourceOrNotDestination;
    case pmXor: return QPainter::RasterOp_SourceXorDestination;
    case pmNotXor: return QPainter::RasterOp_NotSourceXorDestination;
    case pmBlack:
    case pmWhite:
    case pmNop:
    case pmCopy: break;
    }
    return QPainter::CompositionMode_SourceOver;
}

namespace {

// The colour the raster mode combines: pmBlack and pmWhite replace the pen's colour.
QColor ModeColor(TPenMode Mode, TColor Color) {
    if (Mode == pmBlack)
        return QColor(0, 0, 0);
    if (Mode == pmWhite)
        return QColor(255, 255, 255);
    return CanvasPrivate::ToQColor(Color);
}

// Where a hatch sets its pixels in the 8 x 8 cell that repeats from the surface's origin.
bool HatchBit(TBrushStyle Style, int X, int Y) {
    const bool Horizontal = Y == 0, Vertical = X == 0;
    const bool Forward = X == Y, Backward = X + Y == 7; // "\" and "/"
    switch (Style) {
    case bsHorizontal: return Horizontal;
    case bsVertical: return Vertical;
    case bsFDiagonal: return Forward;
    case bsBDiagonal: return Backward;
    case bsCross: return Horizontal || Vertical;
    case bsDiagCross: return Forward || Backward;
    default: return false;
    }
}

QImage HatchTile(TBrushStyle Style, QRgb Color) {
    QImage Tile(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int Y = 0; Y < 8; ++Y) {
        auto* Row = reinterpret_cast<QRgb*>(Tile.scanLine(Y));
        for (int X = 0; X < 8; ++X)
            Row[X] = HatchBit(Style, X, Y) ? Color : 0;
    }
    return Tile;
}

// Hatches are drawn transparently (only their lines), as the class library realises every
// brush but a solid one with a transparent background.
} // namespace

const QBrush& HatchBrush(TBrushStyle Style, QRgb Color) {
    static std::map<std::pair<int, QRgb>, QBrush> Cache;
    const auto Key = std::make_pair(static_cast<int>(Style), Color);
    auto Found = Cache.find(Key);
    if (Found == Cache.end()) {
        if (Cache.size() > 256)
            Cache.clear();
        Found = Cache.emplace(Key, QBrush(HatchTile(Style, Color))).first;
    }
    return Found->second;
}

namespace {

QPen CosmeticPen(TPenStyle Style, const QColor& Color) {
    QPen Pen(Color, 0);
    Pen.setCosmetic(true);
    Pen.setCapStyle(Qt::FlatCap);
    Pen.setJoinStyle(Qt::MiterJoin);
    // The dash lengths of Windows NT's cosmetic styled pens, in pixels (curves; straight
    // paths are stepped by SteppedPath with the same lengths).
    switch (Style) {
    case psDash: Pen.setDashPattern({18, 6}); break;
    case psDot: Pen.setDashPattern({3, 3}); break;
    case psDashDot: Pen.setDashPattern({9, 6, 3, 6}); break;
    case psDashDotDot: Pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
    default: break;
    }
    return Pen;
}

} // namespace

Fill::Fill(TCanvas::Impl& Canvas, FillMode Mode) {
    const TBrush& Brush = Canvas.Brush;
    if (Brush.Style() == bsClear && !Brush.Bitmap())
        return;
    const TPenMode PenMode = Mode == FillMode::Pen ? Canvas.Pen.Mode() : pmCopy;
    if (PenMode == pmNop)
        return;
    QPainter* Painter = Canvas.Begin();
    if (!Painter)
        return;
    Painter->setPen(Qt::NoPen);
    if (PenMode == pmBlack || PenMode == pmWhite)
        Painter->setBrush(ModeColor(PenMode, 0));
    else
        Painter->setBrush(QtBrushOf(Brush));
    Painter->setCompositionMode(CompositionOf(PenMode));
    // Hatches leave their gaps to the surface whatever a styled pen's gaps were drawn in
    // before (Qt fills a texture's clear pixels with the background in opaque mode).
    Painter->setBackgroundMode(Qt::TransparentMode);
    P = Painter;
}

Stroke::Stroke(TCanvas::Impl& Canvas) : Canvas(Canvas) {
    const TPen& Pen = Canvas.Pen;
    if (Pen.Style() == psClear || Pen.Mode() == pmNop)
        return;
    QPainter* Painter = Canvas.Begin();
    if (!Painter)
        return;
    Width = std::max(1, Pen.Width());
    Wide = Width > 1;
    InsideFrame = Pen.Style() == psInsideFrame;
    Stepped = !Wide;
    P = Painter;
}

QPainter* Stroke::Realised() {
    if (PenSet || !P)
        return P;
    PenSet = true;
    const TPen& Pen = Canvas.Pen;
    const QColor Color = ModeColor(Pen.Mode(), Pen.Color());
    if (Wide)
        P->setPen(QPen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    else
        P->setPen(CosmeticPen(Pen.Style(), Color));
    P->setBrush(Qt::NoBrush);
    P->setCompositionMode(CompositionOf(Pen.Mode()));
    const bool Dashed = !Wide && Pen.Style() >= psDash && Pen.Style() <= psDashDotDot;
    if (Dashed && Canvas.Opaque()) {
        // GDI fills the gaps of a styled pen with the background colour in OPAQUE mode.
        P->setBackgroundMode(Qt::OpaqueMode);
        P->setBackground(CanvasPrivate::ToQColor(Canvas.Brush.Color()));
    } else {
        P->setBackgroundMode(Qt::TransparentMode);
    }
    return P;
}

void Stroke::Line(QPoint From, QPoint To) {
    if (From == To)
        return;
    if (Stepped) {
        SteppedPath(QPolygon({From, To}), false);
        return;
    }
    if (!Wide) {
        Realised()->drawLine(From, To);
        return;
    }
    if (const QPoint Ends[] = {From, To}; RoundPath(Ends, false))
        return;
    const QPointF Half(0.5, 0.5);
    Realised()->drawLine(QPointF(From) + Half, QPointF(To) + Half);
}

void Stroke::Polyline(const QPolygon& Points) {
    if (Stepped) {
        SteppedPath(Points, false);
        return;
    }
    if (!Wide) {
        Realised()->drawPolyline(Points);
        return;
    }
    if (Points.size() >= LongPath ? WideLongPath(Points, false) : RoundPath(std::span<const QPoint>(Points.constData(), static_cast<std::size_t>(Points.size())), false))
        return;
    Realised()->drawPolyline(QPolygonF(Points).translated(0.5, 0.5));
}

void Stroke::Polygon(const QPolygon& Points) {
    if (Stepped) {
        SteppedPath(Points, true);
        return;
    }
    if (!Wide) {
        Realised()->drawPolygon(Points);
        return;
    }
    if (Points.size() >= LongPath ? WideLongPath(Points, true) : RoundPath(std::span<const QPoint>(Points.constData(), static_cast<std::size_t>(Points.size())), true))
        return;
    Realised()->drawPolygon(QPolygonF(Points).translated(0.5, 0.5));
}

// Qt's stroker draws a point repeated as a line of no length, which adds nothing to the
// outline, so the repeats go; and the parts of the path that come nowhere near the clip go
// too, each run of the rest a path of its own in one stroke: a pixel's winding within the clip
// is then what the whole outline gives it, since what changes (caps for the joins where a
// run is cut) lies more than the pen's reach outside. Such paths (a pipe of millions of
// points) took minutes in Qt's scan converter. False when the path is drawn as it is.
bool Stroke::WideLongPath(const QPolygon& Points, bool Closed) {
    QPolygon Kept;
    Kept.reserve(Points.size());
    for (const QPoint& Point : Points)
        if (Kept.isEmpty() || Kept.back() != Point)
            Kept << Point;
    if (Kept.size() < 2)
        return false;
    QImage* Surface = Canvas.Target();
    if (!Surface)
        return false;
    const int Reach = Width + 2;
    const QRect Near = Canvas.CachedClip(*Surface).boundingRect().translated(-Canvas.Origin)
                           .adjusted(-Reach, -Reach, Reach, Reach);
    const qsizetype N = Kept.size(), Segments = Closed ? N : N - 1;
    const auto Far = [&](qsizetype S) {
        const QPoint A = Kept[S], B = Kept[(S + 1) % N];
        return std::max(A.x(), B.x()) < Near.left() || std::min(A.x(), B.x()) > Near.right() ||
               std::max(A.y(), B.y()) < Near.top() || std::min(A.y(), B.y()) > Near.bottom();
    };
    qsizetype FirstFar = -1;
    for (qsizetype S = 0; S < Segments && FirstFar < 0; ++S)
        if (Far(S))
            FirstFar = S;
    const QPointF Half(0.5, 0.5);
    if (FirstFar < 0) {
        const QPolygonF Path = QPolygonF(Kept).translated(Half);
        Closed ? Realised()->drawPolygon(Path) : Realised()->drawPolyline(Path);
        return true;
    }
    // From a segment that is left out, so that no run of a closed path wraps past its start.
    QPainterPath Path;
    bool Open = false;
    const qsizetype Start = Closed ? FirstFar : 0;
    for (qsizetype K = 0; K < Segments; ++K) {
        const qsizetype S = (Start + K) % Segments;
        if (Far(S)) {
            Open = false;
            continue;
        }
        if (!Open)
            Path.moveTo(QPointF(Kept[S]) + Half);
        Path.lineTo(QPointF(Kept[(S + 1) % N]) + Half);
        Open = true;
    }
    if (!Path.isEmpty())
        Realised()->drawPath(Path);
    return true;
}

void Stroke::OpenPath(const QPolygon& Points) {
    if (Points.size() >= 2)
        SteppedPath(Points, false);
}

void Stroke::Rect(const QRect& R) {
    if (Stepped) {
        // Clockwise from the top-left corner, each border pixel once.
        const int L = R.left(), T = R.top(), Rt = R.left() + R.width() - 1, B = R.top() + R.height() - 1;
        SteppedPath(QPolygon({QPoint(L, T), QPoint(Rt, T), QPoint(Rt, B), QPoint(L, B)}), true);
        return;
    }
    if (!Wide) {
        Realised()->drawRect(QRect(R.left(), R.top(), R.width() - 1, R.height() - 1));
        return;
    }
    const int Rt = R.left() + R.width() - 1, B = R.top() + R.height() - 1;
    const QPoint Corners[] = {R.topLeft(), QPoint(Rt, R.top()), QPoint(Rt, B), QPoint(R.left(), B)};
    if (WideRect(R) || RoundPath(Corners, true))
        return;
    Realised()->drawRect(QRectF(R.left() + 0.5, R.top() + 0.5, R.width() - 1, R.height() - 1));
}

namespace {

// The pixels Qt's stroker gives the outline of a rectangle with a wide pen (round joins, the
// path through the pixel centres), as runs per row, taken from Qt itself once per width on a
// rectangle whose corners stand well apart. The outline's edges lie on whole and half pixels
// and its corners' curves are made from the corner alone, so a larger rectangle's rows are
// these, the runs kept at their sides and the middle row repeated. With an odd width no pixel
// centre lies on the outline: the pixels cannot turn on rounding.
struct RectStamp {
    struct Run {
        int From, To;            // offsets from the side each end is measured from
        bool FromRight, ToRight; // measured from the right column instead of the left one
    };
    using Row = std::vector<Run>;
    int Top = 0;                 // the first row's offset from the path's top row
    std::vector<Row> TopRows;    // from Top down to the last row before the middle
    Row Middle;                  // every row between
    std::vector<Row> BottomRows; // up to the last row, the last one offset Bottom from the bottom row
    int Reach = 0;               // the rows of the top and of the bottom taken apart
    bool Valid = false;
};

constexpr int WidestStamp = 8;

RectStamp MakeRectStamp(int Width) {
    RectStamp Stamp;
    const int Reach = Width + 2, Side = 4 * Width + 24, L = 20, T = 20, Rt = L + Side - 1, B = T + Side - 1;
    QImage Image(Side + 2 * L, Side + 2 * T, QImage::Format_ARGB32_Premultiplied);
    Image.fill(0);
    {
        QPainter P(&Image);
        P.setPen(QPen(Qt::black, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        P.setBrush(Qt::NoBrush);
        P.drawRect(QRectF(L + 0.5, T + 0.5, Side - 1, Side - 1));
    }
    const auto RunsOf = [&](int Y) {
        RectStamp::Row Row;
        const auto* Line = reinterpret_cast<const QRgb*>(Image.constScanLine(Y));
        for (int X = 0; X < Image.width();) {
            if (qAlpha(Line[X]) == 0) {
                ++X;
                continue;
            }
            int End = X;
            while (End + 1 < Image.width() && qAlpha(Line[End + 1]) != 0)
                ++End;
            const bool FromRight = X > L + Side / 2, ToRight = End > L + Side / 2;
            Row.push_back({X - (FromRight ? Rt : L), End - (ToRight ? Rt : L), FromRight, ToRight});
            X = End + 1;
        }
        return Row;
    };
    int First = 0, Last = Image.height() - 1;
    while (First < Image.height() && RunsOf(First).empty())
        ++First;
    while (Last > First && RunsOf(Last).empty())
        --Last;
    if (First >= T || Last <= B || First < T - Reach || Last > B + Reach)
        return Stamp;
    Stamp.Top = First - T;
    for (int Y = First; Y <= T + Reach; ++Y)
        Stamp.TopRows.push_back(RunsOf(Y));
    Stamp.Middle = RunsOf(T + Reach + 1);
    for (int Y = T + Reach + 2; Y < B - Reach; ++Y)
        if (RunsOf(Y).size() != Stamp.Middle.size() || RunsOf(Y).size() != 2)
            return Stamp; // not the shape this takes apart: Qt draws it
    for (int Y = B - Reach; Y <= Last; ++Y)
        Stamp.BottomRows.push_back(RunsOf(Y));
    Stamp.Reach = Reach;
    Stamp.Valid = true;
    return Stamp;
}

const RectStamp& RectStampOf(int Width) {
    static std::array<std::optional<RectStamp>, WidestStamp + 1> Stamps;
    static TForkSafeMutex Lock; // held across a fork, as a child may draw
    const std::lock_guard Hold(Lock);
    if (!Stamps[static_cast<std::size_t>(Width)])
        Stamps[static_cast<std::size_t>(Width)] = MakeRectStamp(Width);
    return *Stamps[static_cast<std::size_t>(Width)];
}

} // namespace

bool Stroke::WideRect(const QRect& R) {
    // Odd widths only: with an even one the outline passes through pixel centres (a whole
    // number of pixels from the path), where Qt's decision turns on the last bits of its
    // curves' points, and those depend on where the rectangle lies.
    if (Width > WidestStamp || Width % 2 == 0)
        return false;
    QImage* Surface = Canvas.Target();
    if (!Surface)
        return false;
    const RectStamp& Stamp = RectStampOf(Width);
    const int MinSide = 2 * Stamp.Reach + 4;
    if (!Stamp.Valid || R.width() < MinSide || R.height() < MinSide)
        return false;
    const QRegion& Clip = Canvas.CachedClip(*Surface);
    if (Clip.rectCount() != 1)
        return false; // a clip of many rectangles: Qt's own stroke
    const QRect Box = Clip.boundingRect();
    const TPenMode Mode = Canvas.Pen.Mode();
    const QRgb Ink = CanvasPrivate::ToQColor(Canvas.Pen.Color()).rgb() & 0xFFFFFF;
    const QRgb Solid = 0xFF000000u | Ink;
    uchar* Bits = const_cast<uchar*>(Surface->constBits()); // in place, as SetPixels
    const qsizetype Stride = Surface->bytesPerLine();
    const int OX = Canvas.Origin.x(), OY = Canvas.Origin.y();
    const int L = R.left(), Rt = R.left() + R.width() - 1, T = R.top(), B = R.top() + R.height() - 1;
    const auto Paint = [&](int Y, const RectStamp::Row& Row) {
        const int DY = Y + OY;
        if (DY < Box.top() || DY > Box.bottom())
            return;
        auto* Line = reinterpret_cast<QRgb*>(Bits + DY * Stride);
        for (const RectStamp::Run& Run : Row) {
            const int X0 = std::max((Run.FromRight ? Rt : L) + Run.From + OX, Box.left());
            const int X1 = std::min((Run.ToRight ? Rt : L) + Run.To + OX, Box.right());
            if (X0 > X1)
                continue;
            if (Mode == pmCopy)
                std::fill(Line + X0, Line + X1 + 1, Solid);
            else
                for (int X = X0; X <= X1; ++X)
                    Line[X] = 0xFF000000u | (Rop2(Mode, Ink, Line[X] & 0xFFFFFF) & 0xFFFFFF);
        }
    };
    for (std::size_t I = 0; I < Stamp.TopRows.size(); ++I)
        Paint(T + Stamp.Top + static_cast<int>(I), Stamp.TopRows[I]);
    for (int Y = T + Stamp.Reach + 1; Y < B - Stamp.Reach; ++Y)
        Paint(Y, Stamp.Middle);
    for (std::size_t I = 0; I < Stamp.BottomRows.size(); ++I)
        Paint(B - Stamp.Reach + static_cast<int>(I), Stamp.BottomRows[I]);
    return true;
}

namespace {

// The surfaces whose rows the canvas writes itself.
QImage* RowSurface(TCanvas::Impl& Canvas) {
    QImage* Surface = Canvas.Target();
    if (!Surface || (Surface->format() != QImage::Format_RGB32 && Surface->format() != QImage::Format_ARGB32_Premultiplied))
        return nullptr;
    return Surface;
}

// Fills the outline (26.6, device coordinates) by the non-zero rule within the clip, each pixel
// once, in raster mode Mode with Color.
void PaintOutline(TCanvas::Impl& Canvas, QImage& Surface, const Outline& Shape, TPenMode Mode, TColor Color) {
    thread_local std::vector<PixelRun> Runs;
    OutlineRuns(Shape, Canvas.CachedClip(Surface), Runs);
    const QRgb Ink = CanvasPrivate::ToQColor(Color).rgb() & 0xFFFFFF;
    const QRgb Solid = 0xFF000000u | Ink;
    uchar* Bits = const_cast<uchar*>(Surface.constBits()); // in place, as SetPixels
    const qsizetype Stride = Surface.bytesPerLine();
    for (const PixelRun& Run : Runs) {
        auto* Line = reinterpret_cast<QRgb*>(Bits + Run.Y * Stride);
        if (Mode == pmCopy)
            std::fill(Line + Run.Left, Line + Run.Right + 1, Solid);
        else
            for (int X = Run.Left; X <= Run.Right; ++X)
                Line[X] = 0xFF000000u | (Rop2(Mode, Ink, Line[X] & 0xFFFFFF) & 0xFFFFFF);
    }
}

} // namespace

bool Stroke::RoundPath(std::span<const QPoint> Points, bool Closed) {
    if (Width > WidestStamp || Points.size() > static_cast<std::size_t>(LongPath))
        return false;
    QImage* Surface = RowSurface(Canvas);
    if (!Surface)
        return false;
    // The points as the painter gets them: through the pixel centres.
    std::array<QPointF, LongPath> Path;
    const std::size_t N = Points.size();
    for (std::size_t I = 0; I < N; ++I)
        Path[I] = QPointF(Points[I]) + QPointF(0.5, 0.5);
    // Kept from call to call: a paint strokes thousands of small shapes.
    thread_local Outline Shape;
    Shape.Clear();
    if (!RoundStrokeOutline(std::span<const QPointF>(Path.data(), N), Closed, Width, QPointF(Canvas.Origin), Shape))
        return false;
    PaintOutline(Canvas, *Surface, Shape, Canvas.Pen.Mode(), Canvas.Pen.Color());
    return true;
}

void Stroke::FrameBand(const QRect& R, int W) {
    // The band is filled, not stroked, so it covers exactly W pixels inside R.
    const QColor Color = Realised()->pen().color();
    P->setPen(Qt::NoPen);
    P->setBrush(Color);
    if (2 * W >= R.width() || 2 * W >= R.height()) {
        P->drawRect(R);
    } else {
        P->drawRect(QRect(R.left(), R.top(), R.width(), W));
        P->drawRect(QRect(R.left(), R.bottom() - W + 1, R.width(), W));
        P->drawRect(QRect(R.left(), R.top() + W, W, R.height() - 2 * W));
        P->drawRect(QRect(R.right() - W + 1, R.top() + W, W, R.height() - 2 * W));
    }
    P->setBrush(Qt::NoBrush);
}

QRgb Rop2(TPenMode Mode, QRgb P, QRgb D) {
    switch (Mode) {
    case pmBlack: return 0;
    case pmWhite: return 0xFFFFFF;
    case pmNop: return D;
    case pmNot: return ~D;
    case pmCopy: return P;
    case pmNotCopy: return ~P;
    case pmMergePenNot: return P | ~D;
    case pmMaskPenNot: return P & ~D;
    case pmMergeNotPen: return ~P | D;
    case pmMaskNotPen: return ~P & D;
    case pmMerge: return P | D;
    case pmNotMerge: return ~(P | D);
    case pmMask: return P & D;
    case pmNotMask: return ~(P & D);
    case pmXor: return P ^ D;
    case pmNotXor: return ~(P ^ D);
    }
    return P;
}

namespace {

// The on and off runs of Windows NT's cosmetic styles, in pixels.
std::span<const int> DashRuns(TPenStyle Style) {
    static constexpr int Dash[] = {18, 6}, Dot[] = {3, 3}, DashDot[] = {9, 6, 3, 6},
                         DashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (Style) {
    case psDash: return Dash;
    case psDot: return Dot;
    case psDashDot: return DashDot;
    default: return DashDotDot;
    }
}

} // namespace

void Stroke::SteppedPath(const QPolygon& Points, bool Closed) {
    QImage* Surface = Canvas.Target();
    if (!Surface || Points.size() < 2)
        return;
    const QRegion& Clip = Canvas.CachedClip(*Surface);
    const QRect Box = Clip.boundingRect();
    const bool Simple = Clip.rectCount() == 1;
    const TPenMode Mode = Canvas.Pen.Mode();
    const QRgb Ink = CanvasPrivate::ToQColor(Canvas.Pen.Color()).rgb() & 0xFFFFFF;
    const TPenStyle Style = Canvas.Pen.Style();
    const bool Dashed = Style >= psDash && Style <= psDashDotDot;
    const bool Gaps = Dashed && Canvas.Opaque();
    const QRgb Paper = CanvasPrivate::ToQColor(Canvas.Brush.Color()).rgb() & 0xFFFFFF;
    const std::span<const int> Runs = DashRuns(Dashed ? Style : psDot);
    // Written in place, as SetPixels: the painter, when open, draws into the same bytes.
    uchar* Bits = const_cast<uchar*>(Surface->constBits());
    const qsizetype Stride = Surface->bytesPerLine();
    const int OX = Canvas.Origin.x(), OY = Canvas.Origin.y();
    std::size_t Run = 0;
    int Left = Runs[0];
    const int BoxLeft = Box.left(), BoxTop = Box.top(), BoxRight = Box.right(), BoxBottom = Box.bottom();
    const bool Copy = Mode == pmCopy && !Dashed;
    const QRgb Solid = 0xFF000000u | Ink;
    // Checked is false for a segment that lies wholly in a one-rectangle clip.
    auto Plot = [&](int X, int Y, bool Checked) {
        bool On = true;
        if (Dashed) {
            On = Run % 2 == 0;
            if (--Left == 0) {
                Run = (Run + 1) % Runs.size();
                Left = Runs[Run];
            }
            if (!On && !Gaps)
                return;
        }
        const int DX = X + OX, DY = Y + OY;
        if (Checked) {
            if (DX < BoxLeft || DX > BoxRight || DY < BoxTop || DY > BoxBottom)
                return;
            if (!Simple && !Clip.contains(QPoint(DX, DY)))
                return;
        }
        QRgb& Pixel = reinterpret_cast<QRgb*>(Bits + DY * Stride)[DX];
        Pixel = Copy ? Solid : 0xFF000000u | (Rop2(Mode, On ? Ink : Paper, Pixel & 0xFFFFFF) & 0xFFFFFF);
    };
    auto Inside = [&](QPoint P) {
        const int X = P.x() + OX, Y = P.y() + OY;
        return X >= BoxLeft && X <= BoxRight && Y >= BoxTop && Y <= BoxBottom;
    };
    const qsizetype Segments = Closed ? Points.size() : Points.size() - 1;
    for (qsizetype I = 0; I < Segments; ++I) {
        // Bresenham from the segment's start, leaving out its end point, as LineTo does.
        QPoint A = Points[I];
        const QPoint B = Points[(I + 1) % Points.size()];
        const bool Checked = !Simple || !Inside(A) || !Inside(B);
        const int DX = std::abs(B.x() - A.x()), DY = -std::abs(B.y() - A.y());
        const int SX = A.x() < B.x() ? 1 : -1, SY = A.y() < B.y() ? 1 : -1;
        int Error = DX + DY;
        while (A != B) {
            Plot(A.x(), A.y(), Checked);
            const int E2 = 2 * Error;
            if (E2 >= DY) {
                Error += DY;
                A.rx() += SX;
            }
            if (E2 <= DX) {
                Error += DX;
                A.ry() += SY;
            }
        }
    }
}

// ---- Ellipse-based shapes
//
// Each shape is one path, filled and outlined by Qt, so an arc lies on the pixels of its
// ellipse.

namespace {

// The parametric angle, in degrees counter-clockwise on screen, where the ray from the
// ellipse's centre through P meets it (GDI gives arcs by such rays).
double RayAngle(const QRectF& Box, QPointF P) {
    const QPointF C = Box.center();
    const double RX = std::max(Box.width() / 2, 0.5), RY = std::max(Box.height() / 2, 0.5);
    return std::atan2(-(P.y() - C.y()) / RY, (P.x() - C.x()) / RX) * 180.0 / std::numbers::pi;
}

QPainterPath PathOf(ShapeKind Kind, const QRectF& Box, const ShapeParams& Params) {
    QPainterPath Path;
    switch (Kind) {
    case ShapeKind::Ellipse: Path.addEllipse(Box); break;
    case ShapeKind::RoundRect: Path.addRoundedRect(Box, Params.RX, Params.RY); break;
    case ShapeKind::Arc:
        Path.arcMoveTo(Box, Params.From);
        Path.arcTo(Box, Params.From, Params.Span);
        break;
    case ShapeKind::Pie:
        Path.moveTo(Box.center());
        Path.arcTo(Box, Params.From, Params.Span);
        Path.closeSubpath();
        break;
    case ShapeKind::Chord:
        Path.arcMoveTo(Box, Params.From);
        Path.arcTo(Box, Params.From, Params.Span);
        Path.closeSubpath();
        break;
    }
    return Path;
}

} // namespace

// The wedge from the centre between two parametric angles, far past the ellipse: a clip that
// keeps the part of an outline an arc covers.
QPainterPath Wedge(const QRectF& Box, double From, double Span) {
    const QPointF C = Box.center();
    const double Far = 4 * (Box.width() + Box.height() + 4);
    QPainterPath Path(C);
    const int Steps = std::max(2, static_cast<int>(std::ceil(Span / 30)));
    for (int I = 0; I <= Steps; ++I) {
        const double T = (From + Span * I / Steps) * std::numbers::pi / 180;
        const double DX = std::cos(T) * (Box.width() / 2 + 1), DY = -std::sin(T) * (Box.height() / 2 + 1);
        const double Length = std::max(std::hypot(DX, DY), 1e-9);
        Path.lineTo(C + QPointF(DX, DY) * (Far / Length));
    }
    Path.closeSubpath();
    return Path;
}

QPoint PointAt(const QRectF& Box, double Degrees) {
    const double T = Degrees * std::numbers::pi / 180;
    const QPointF C = Box.center();
    return QPoint(static_cast<int>(std::lround(C.x() + Box.width() / 2 * std::cos(T))),
                  static_cast<int>(std::lround(C.y() - Box.height() / 2 * std::sin(T))));
}

void Shape::Draw(ShapeKind Kind, ShapeParams Params) {
    // The pen as Stroke will realise it, read without touching the painter: realising it
    // twice cost a pen change on every shape.
    const TPen& Realised = Canvas.Pen;
    const bool HasPen = Realised.Style() != psClear && Realised.Mode() != pmNop && Canvas.Target();
    const int W = std::max(1, Realised.Width());
    const bool Wide = W > 1;
    // The path's box runs through the outline's first and last pixels. Without a pen GDI fills
    // one pixel less each way; an inside-frame pen moves in by half its width.
    const double Inset = Wide && Realised.Style() == psInsideFrame ? (W - 1) / 2.0 : 0.0;
    const QRectF Box(R.left() + Inset, R.top() + Inset, std::max(0.0, R.width() - 1 - 2 * Inset),
                     std::max(0.0, R.height() - 1 - 2 * Inset));
    if (Params.HasRays) {
        const double From = RayAngle(Box, Params.Start), To = RayAngle(Box, Params.End);
        double Span = To - From;
        while (Span <= 0)
            Span += 360; // equal rays: the whole ellipse, counter-clockwise
        Params.From = From;
        Params.Span = Span;
    }
    // A one-pixel ellipse is filled and outlined by Qt's own ellipse calls: no path.
    const bool NeedsPath = Kind != ShapeKind::Ellipse || (HasPen && Wide);
    const QPainterPath Path = NeedsPath ? PathOf(Kind, Box, Params) : QPainterPath();
    if (Kind != ShapeKind::Arc) {
        if (Fill Brush(Canvas); Brush.P) {
            const QRectF FillBox = HasPen ? Box.translated(0.5, 0.5) : Box;
            if (Kind == ShapeKind::Ellipse)
                Brush.P->drawEllipse(FillBox); // Qt's fast path for the commonest shape
            else
                Brush.P->drawPath(HasPen ? Path.translated(0.5, 0.5) : Path);
        }
    }
    if (!HasPen)
        return;
    Stroke Pen(Canvas);
    if (!Pen.P)
        return;
    if (Wide || Kind == ShapeKind::RoundRect) {
        // Through the pixel centres: the outline spans the box's first to last pixel.
        Pen.Realised()->drawPath(Path.translated(0.5, 0.5));
        return;
    }
    // A one-pixel ellipse is Qt's midpoint ellipse on the integer box, which spans it
    // symmetrically; arcs are that ellipse cut to their wedge, so they lie on its pixels.
    const QRect IntBox(R.left(), R.top(), R.width() - 1, R.height() - 1);
    if (Kind == ShapeKind::Ellipse) {
        Pen.Realised()->drawEllipse(IntBox);
        return;
    }
    Pen.Realised()->save();
    // Qt tests a pixel's centre against the clip: the wedge moves half a pixel with it.
    Pen.Realised()->setClipPath(Wedge(Box.translated(0.5, 0.5), Params.From, Params.Span), Qt::IntersectClip);
    Pen.Realised()->drawEllipse(IntBox);
    Pen.Realised()->restore();
    const QPoint Start = PointAt(Box, Params.From), End = PointAt(Box, Params.From + Params.Span);
    const QPoint Centre(static_cast<int>(std::lround(Box.center().x())), static_cast<int>(std::lround(Box.center().y())));
    // The closing lines, up to and with the arc's start (the last step draws Start alone).
    const QPoint After = Start + QPoint(1, 0);
    if (Kind == ShapeKind::Pie)
        Pen.OpenPath(QPolygon({End, Centre, Start, After}));
    else if (Kind == ShapeKind::Chord)
        Pen.OpenPath(QPolygon({End, Start, After}));
}

} // namespace CanvasDraw
