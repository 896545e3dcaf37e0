// The GDI conventions of outlines and fills, on an aliased QPainter.
//
// Qt's aliased raster paints a cosmetic (width 0) line from one integer point to another on
// the pixels GDI's LineTo does, leaving out the end point with a flat cap, and fills the
// pixels whose centres lie inside a path, which is GDI's rule for polygon interiors. Wide pens
// are geometric: their path runs through pixel centres, half a pixel off the integer grid.
#include "platform/gfx/CanvasDraw_p.h"

#include <QBrush>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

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
    // The dash lengths of Windows NT's cosmetic styled pens, in pixels.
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
    const QColor Color = ModeColor(Pen.Mode(), Pen.Color());
    if (Wide) {
        Painter->setPen(QPen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        Painter->setPen(CosmeticPen(Pen.Style(), Color));
    }
    Painter->setBrush(Qt::NoBrush);
    Painter->setCompositionMode(CompositionOf(Pen.Mode()));
    Styled = !Wide && Pen.Style() >= psDash && Pen.Style() <= psDashDotDot;
    if (Styled && Canvas.Opaque()) {
        // GDI fills the gaps of a styled pen with the background colour in OPAQUE mode.
        Painter->setBackgroundMode(Qt::OpaqueMode);
        Painter->setBackground(CanvasPrivate::ToQColor(Canvas.Brush.Color()));
    } else {
        Painter->setBackgroundMode(Qt::TransparentMode);
    }
    P = Painter;
}

void Stroke::Line(QPoint From, QPoint To) {
    if (From == To)
        return;
    if (Styled) {
        StyledPath(QPolygon({From, To}), false);
        return;
    }
    if (!Wide) {
        P->drawLine(From, To);
        return;
    }
    const QPointF Half(0.5, 0.5);
    P->drawLine(QPointF(From) + Half, QPointF(To) + Half);
}

void Stroke::Polyline(const QPolygon& Points) {
    if (Styled) {
        StyledPath(Points, false);
        return;
    }
    if (!Wide) {
        P->drawPolyline(Points);
        return;
    }
    P->drawPolyline(QPolygonF(Points).translated(0.5, 0.5));
}

void Stroke::Polygon(const QPolygon& Points) {
    if (Styled) {
        StyledPath(Points, true);
        return;
    }
    if (!Wide) {
        P->drawPolygon(Points);
        return;
    }
    P->drawPolygon(QPolygonF(Points).translated(0.5, 0.5));
}

void Stroke::Rect(const QRect& R) {
    if (Styled) {
        // Clockwise from the top-left corner, each border pixel once.
        const int L = R.left(), T = R.top(), Rt = R.left() + R.width() - 1, B = R.top() + R.height() - 1;
        StyledPath(QPolygon({QPoint(L, T), QPoint(Rt, T), QPoint(Rt, B), QPoint(L, B)}), true);
        return;
    }
    if (!Wide) {
        P->drawRect(QRect(R.left(), R.top(), R.width() - 1, R.height() - 1));
        return;
    }
    P->drawRect(QRectF(R.left() + 0.5, R.top() + 0.5, R.width() - 1, R.height() - 1));
}

void Stroke::FrameBand(const QRect& R, int W) {
    // The band is filled, not stroked, so it covers exactly W pixels inside R.
    const QColor Color = P->pen().color();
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

void Stroke::StyledPath(const QPolygon& Points, bool Closed) {
    QImage* Surface = Canvas.Target();
    if (!Surface || Points.size() < 2)
        return;
    const QRegion Clip = Canvas.EffectiveClip(*Surface);
    const QRect Box = Clip.boundingRect();
    const bool Simple = Clip.rectCount() == 1;
    const TPenMode Mode = Canvas.Pen.Mode();
    const QRgb Ink = CanvasPrivate::ToQColor(Canvas.Pen.Color()).rgb() & 0xFFFFFF;
    const bool Gaps = Canvas.Opaque();
    const QRgb Paper = CanvasPrivate::ToQColor(Canvas.Brush.Color()).rgb() & 0xFFFFFF;
    const std::span<const int> Runs = DashRuns(Canvas.Pen.Style());
    std::size_t Run = 0;
    int Left = Runs[0];
    auto Plot = [&](int X, int Y) {
        const bool On = Run % 2 == 0;
        if (--Left == 0) {
            Run = (Run + 1) % Runs.size();
            Left = Runs[Run];
        }
        if (!On && !Gaps)
            return;
        const QPoint Device(X + Canvas.Origin.x(), Y + Canvas.Origin.y());
        if (!Box.contains(Device) || (!Simple && !Clip.contains(Device)))
            return;
        auto* Row = reinterpret_cast<QRgb*>(const_cast<uchar*>(Surface->constScanLine(Device.y())));
        const QRgb Old = Row[Device.x()] & 0xFFFFFF;
        Row[Device.x()] = 0xFF000000u | (Rop2(Mode, On ? Ink : Paper, Old) & 0xFFFFFF);
    };
    const qsizetype Segments = Closed ? Points.size() : Points.size() - 1;
    for (qsizetype I = 0; I < Segments; ++I) {
        // Bresenham from the segment's start, leaving out its end point, as LineTo does.
        QPoint A = Points[I];
        const QPoint B = Points[(I + 1) % Points.size()];
        const int DX = std::abs(B.x() - A.x()), DY = -std::abs(B.y() - A.y());
        const int SX = A.x() < B.x() ? 1 : -1, SY = A.y() < B.y() ? 1 : -1;
        int Error = DX + DY;
        while (A != B) {
            Plot(A.x(), A.y());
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

QRectF Shape::FillBox(bool HasPen, int PenWidth, bool Inside) const {
    if (!HasPen) // without a pen GDI fills one pixel less each way
        return QRectF(R.left(), R.top(), R.width() - 1, R.height() - 1);
    return PenBox(PenWidth, true, Inside);
}

QRectF Shape::PenBox(int PenWidth, bool Wide, bool Inside) const {
    if (!Wide)
        return QRectF(R.left(), R.top(), R.width() - 1, R.height() - 1);
    const double Inset = Inside && PenWidth > 1 ? (PenWidth - 1) / 2.0 : 0.0;
    return QRectF(R.left() + 0.5 + Inset, R.top() + 0.5 + Inset,
                  std::max(0.0, R.width() - 1 - 2 * Inset), std::max(0.0, R.height() - 1 - 2 * Inset));
}

void Shape::Ellipse() {
    Stroke Probe(Canvas);
    const bool HasPen = Probe.P != nullptr;
    const int W = Probe.Width;
    const bool Inside = Probe.InsideFrame;
    if (Fill Brush(Canvas); Brush.P)
        Brush.P->drawEllipse(FillBox(HasPen, W, Inside));
    if (!HasPen)
        return;
    Stroke Pen(Canvas);
    Pen.P->drawEllipse(PenBox(W, Pen.Wide, Inside));
}

void Shape::RoundRect(int EllipseWidth, int EllipseHeight) {
    Stroke Probe(Canvas);
    const bool HasPen = Probe.P != nullptr;
    const int W = Probe.Width;
    const bool Inside = Probe.InsideFrame;
    const double RX = std::min(EllipseWidth, R.width()) / 2.0;
    const double RY = std::min(EllipseHeight, R.height()) / 2.0;
    if (Fill Brush(Canvas); Brush.P)
        Brush.P->drawRoundedRect(FillBox(HasPen, W, Inside), RX, RY);
    if (!HasPen)
        return;
    Stroke Pen(Canvas);
    Pen.P->drawRoundedRect(PenBox(W, Pen.Wide, Inside), RX, RY);
}

namespace {

// The parametric angle, in degrees counter-clockwise on screen, where the ray from the
// ellipse's centre through P meets it (GDI gives arcs by such rays).
double RayAngle(const QRectF& Box, QPointF P) {
    const QPointF C = Box.center();
    const double RX = std::max(Box.width() / 2, 0.5), RY = std::max(Box.height() / 2, 0.5);
    return std::atan2(-(P.y() - C.y()) / RY, (P.x() - C.x()) / RX) * 180.0 / std::numbers::pi;
}

} // namespace

void Shape::Arc(ArcKind Kind, QPoint Start, QPoint End) {
    Stroke Probe(Canvas);
    const bool HasPen = Probe.P != nullptr;
    const int W = Probe.Width;
    const bool Inside = Probe.InsideFrame;
    const QRectF Box = PenBox(W, Probe.Wide, Inside);
    const double Offset = Probe.Wide ? 0.5 : 0.0;
    const double From = RayAngle(Box, QPointF(Start) + QPointF(Offset, Offset));
    double Span = RayAngle(Box, QPointF(End) + QPointF(Offset, Offset)) - From;
    while (Span <= 0)
        Span += 360; // equal rays: the whole ellipse, counter-clockwise
    const int A = static_cast<int>(std::lround(From * 16));
    const int S = static_cast<int>(std::lround(Span * 16));
    if (Kind != ArcKind::Arc) {
        if (Fill Brush(Canvas); Brush.P) {
            const QRectF FillRect = FillBox(HasPen, W, Inside);
            if (Kind == ArcKind::Pie)
                Brush.P->drawPie(FillRect, A, S);
            else
                Brush.P->drawChord(FillRect, A, S);
        }
    }
    if (!HasPen)
        return;
    Stroke Pen(Canvas);
    switch (Kind) {
    case ArcKind::Arc: Pen.P->drawArc(Box, A, S); break;
    case ArcKind::Pie: Pen.P->drawPie(Box, A, S); break;
    case ArcKind::Chord: Pen.P->drawChord(Box, A, S); break;
    }
}

} // namespace CanvasDraw
