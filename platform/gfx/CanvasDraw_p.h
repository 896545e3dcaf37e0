// Realising the canvas's pen and brush on its painter, and the GDI geometry of outlines:
// what the sources of TCanvas share.
#pragma once

#include "platform/gfx/Canvas_p.h"

#include <QPolygon>

#include <span>

namespace CanvasDraw {

// Right and bottom exclusive; an inverted rectangle stays empty (FillRect draws nothing).
inline QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }
// Shapes take their corners in any order, as GDI's Rectangle and Ellipse do.
QRect Normalize(int X1, int Y1, int X2, int Y2);
QPolygon ToQPolygon(std::span<const TPoint> Points);
QPainter::CompositionMode CompositionOf(TPenMode Mode);
// The 8 x 8 tile a hatch or pattern brush repeats (transparent where it leaves the surface).
QBrush QtBrushOf(const TBrush& Brush);
const QBrush& HatchBrush(TBrushStyle Style, QRgb Color);

enum class FillMode { Pen, Copy }; // Pen: the pen's raster mode applies to the fill

// The painter set up to fill with the brush and no pen; P is null when nothing is to be filled.
struct Fill {
    explicit Fill(TCanvas::Impl& Canvas, FillMode Mode = FillMode::Pen);
    QPainter* P = nullptr;
};

// The pen's outlines; P is null for a clear pen. The painter takes the pen only when Qt
// strokes (Realised): paths the layer lays in the surface's rows leave the painter as it was.
struct Stroke {
    explicit Stroke(TCanvas::Impl& Canvas);
    // The painter set up to stroke with the pen and no brush.
    QPainter* Realised();
    void Line(QPoint From, QPoint To);
    void Polyline(const QPolygon& Points);
    void Polygon(const QPolygon& Points);
    void Rect(const QRect& R);               // the outline of the pixels of R
    void OpenPath(const QPolygon& Points);   // stepped, the last point left out (one-pixel pens)
    void FrameBand(const QRect& R, int Width); // an inside-frame band: W pixels within R

    QPainter* P = nullptr;
    int Width = 1;
    bool Wide = false;        // geometric pen: round ends and joins, centred on the path
    bool InsideFrame = false; // psInsideFrame
    bool Stepped = false;     // a one-pixel pen: straight paths are stepped here
    TCanvas::Impl& Canvas;

private:
    bool PenSet = false;
    // One-pixel pens on straight paths are stepped here, pixel by pixel: the end point is
    // left out whichever way a line runs (Qt leaves out the lower-right end), a dash pattern
    // runs on across corners, and each pixel is touched once, so a raster mode holds.
    void SteppedPath(const QPolygon& Points, bool Closed);
    // Wide pens on paths of many points: repeated points and parts far off the clip left out.
    static constexpr qsizetype LongPath = 64;
    bool WideLongPath(const QPolygon& Points, bool Closed);
    // A wide pen's rectangle outline in the surface's rows, as Qt's stroker sets its pixels;
    // false when Qt draws it (pens past 8 pixels, small boxes, clips of many rectangles).
    bool WideRect(const QRect& R);
    // A wide pen's path laid in the surface's rows from the outline Qt's stroker gives it
    // (StrokeOutline); false when Qt strokes it (pens past 8 pixels, paths of 64 points or more,
    // points far off the surface).
    bool RoundPath(std::span<const QPoint> Points, bool Closed);
};

// The binary raster op of Mode on 0x00rrggbb values (the pen's P, the surface's D).
QRgb Rop2(TPenMode Mode, QRgb P, QRgb D);

enum class ShapeKind { Ellipse, RoundRect, Arc, Pie, Chord };

struct ShapeParams {
    double RX = 0, RY = 0;     // RoundRect: the corner ellipse's radii
    bool HasRays = false;      // Arc, Pie, Chord: from the ray to Start to the ray to End
    QPointF Start, End;
    double From = 0, Span = 0; // filled in from the rays
};

// Ellipse-based shapes in the bounding box R (right and bottom exclusive).
struct Shape {
    Shape(TCanvas::Impl& Canvas, const QRect& R) : Canvas(Canvas), R(R) {}
    void Draw(ShapeKind Kind, ShapeParams Params);

private:
    TCanvas::Impl& Canvas;
    QRect R;
};

} // namespace CanvasDraw
