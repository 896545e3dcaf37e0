// TCanvas: state, clipping, pixels, lines and filled shapes with GDI's conventions.
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/CanvasDraw_p.h"
#include "platform/gfx/PolygonFill_p.h"
#include "platform/gfx/Region_p.h"

#include <algorithm>
#include <cmath>

TCanvas::TCanvas() : FImpl(std::make_unique<Impl>(*this)) {}
TCanvas::~TCanvas() = default;

TPen& TCanvas::Pen() { return FImpl->Pen; }
TBrush& TCanvas::Brush() { return FImpl->Brush; }
TFont& TCanvas::Font() { return FImpl->Font; }
const TPen& TCanvas::Pen() const { return FImpl->Pen; }
const TBrush& TCanvas::Brush() const { return FImpl->Brush; }
const TFont& TCanvas::Font() const { return FImpl->Font; }

TPoint TCanvas::PenPos() const { return FImpl->PenAt(); }
void TCanvas::SetPenPos(TPoint Value) { FImpl->SetPenAt(Value); }

std::int32_t TCanvas::CopyMode() const { return FImpl->CopyMode; }
void TCanvas::SetCopyMode(std::int32_t Value) { FImpl->CopyMode = Value; }

TFillMode TCanvas::PolyFillMode() const { return FImpl->FillMode; }
void TCanvas::SetPolyFillMode(TFillMode Value) { FImpl->FillMode = Value; }

std::uint32_t TCanvas::TextAlign() const { return FImpl->TextAlign; }
void TCanvas::SetTextAlign(std::uint32_t Value) { FImpl->TextAlign = Value; }

// Reports the mode in effect, which Opaque works out. That may differ from the last value set once
// the brush has changed.
int TCanvas::BkMode() const { return FImpl->Opaque() ? OPAQUE : TRANSPARENT; }
void TCanvas::SetBkMode(int Mode) {
    FImpl->BkModeOverride = Mode == OPAQUE ? OPAQUE : TRANSPARENT;
    // The override lasts only while the brush is unchanged. Example: SetBkMode(TRANSPARENT) with a
    // solid brush reads as TRANSPARENT; after Brush().SetColor the generations differ, and a solid
    // brush reads as OPAQUE again.
    FImpl->BkModeBrushGeneration = FImpl->Brush.Generation();
}

bool TCanvas::HandleAllocated() const {
    const QImage* Target = FImpl->Target();
    return Target && !Target->isNull();
}

TSize TCanvas::Size() const {
    const QImage* Target = FImpl->Target();
    if (!Target || Target->isNull())
        return {};
    // With a device clip, its size is the canvas size, not the whole image's.
    if (FImpl->DeviceClip)
        return {FImpl->DeviceClip->width(), FImpl->DeviceClip->height()};
    return {Target->width(), Target->height()};
}

// ---- Realised state

bool TCanvas::Impl::Opaque() const {
    // An override counts only while it is set (nonzero) and its generation matches. Otherwise only
    // a solid brush without a pattern bitmap is opaque.
    if (BkModeOverride != 0 && BkModeBrushGeneration == Brush.Generation())
        return BkModeOverride == OPAQUE;
    return Brush.Style() == bsSolid && Brush.Bitmap() == nullptr;
}

QRegion TCanvas::Impl::EffectiveClip(const QImage& Image) const {
    // The device clip is in device coordinates and is cut to the image. The user clip is in
    // logical coordinates, so it is moved by Origin before the intersection.
    QRegion Clip(DeviceClip ? DeviceClip->intersected(Image.rect()) : Image.rect());
    if (UserClip)
        Clip &= UserClip->translated(Origin);
    return Clip;
}

const QRegion& TCanvas::Impl::CachedClip(const QImage& Surface) {
    // Every change of the clip, the origin or the surface drops the cache; the painter's own
    // dirty flag says nothing about it (it is set again whenever the painter ends).
    if (!ClipCacheValid || ClipCacheSize != Surface.size()) {
        // The cache is also rebuilt when the surface's size differs from the one it was made for.
        ClipCache = EffectiveClip(Surface);
        ClipCacheSize = Surface.size();
        ClipCacheValid = true;
    }
    return ClipCache;
}

QPainter* TCanvas::Impl::Begin() {
    // BeforeDrawing runs before the target is looked up, so it can still change the target. With
    // no usable surface, any open painter is ended and nullptr tells the caller to draw nothing.
    if (BeforeDrawing)
        BeforeDrawing();
    QImage* Surface = Target();
    if (!Surface || Surface->isNull()) {
        End();
        return nullptr;
    }
    // A painter opened on another image is ended first, so that it never paints into a stale
    // target.
    if (Painter && PaintedImage != Surface)
        End();
    if (!Painter) {
        Painter = std::make_unique<QPainter>();
        if (!Painter->begin(Surface)) {
            // A failed begin leaves no painter, so the next call tries again.
            Painter.reset();
            return nullptr;
        }
        PaintedImage = Surface;
        Painter->setRenderHint(QPainter::Antialiasing, false);
        Painter->setRenderHint(QPainter::TextAntialiasing, false);
        Painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // A fresh painter has none of the clip or transform, so both must be applied below.
        ClipDirty = true;
    }
    if (ClipDirty) {
        // The clip is set while the transform is reset, so EffectiveClip's device coordinates
        // apply as they are. Only then is the origin added.
        Painter->resetTransform();
        // The old clip goes first, never only switched off: Qt 6.4's raster engine keeps a
        // switched-off clip of its own and, given a region of many rectangles next, replaces
        // that clip's contents but leaves it off, so the region was ignored and everything
        // was drawn (a cube's faces as whole rectangles after any unclipped drawing).
        Painter->setClipRegion(QRegion(), Qt::NoClip);
        if (DeviceClip || UserClip)
            Painter->setClipRegion(EffectiveClip(*Surface));
        Painter->translate(Origin);
        // Patterns and hatches line up with the surface, not with the control, as GDI's
        // brush origin does.
        Painter->setBrushOrigin(-Origin);
        ClipDirty = false;
    }
    return Painter.get();
}

void TCanvas::Impl::End() {
    if (!Painter)
        return;
    // Clearing PainterFont and setting ClipDirty makes the next Begin set up the font, clip and
    // origin again.
    Painter->end();
    Painter.reset();
    PaintedImage = nullptr;
    PainterFont.reset();
    ClipDirty = true;
}

void TCanvas::Changing() {
    if (OnChanging)
        OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange)
        OnChange(this);
}

// ---- Clipping

TRect TCanvas::ClipRect() const {
    const QImage* Surface = FImpl->Target();
    if (!Surface || Surface->isNull())
        return {};
    // Asked once per shape by the editors' culls: the clip is made once per change of it.
    const QRect Box = FImpl->CachedClip(*Surface).boundingRect().translated(-FImpl->Origin);
    if (Box.isEmpty())
        return {};
    return {Box.left(), Box.top(), Box.left() + Box.width(), Box.top() + Box.height()};
}

void TCanvas::SetClipRegion(const TRegion& Region) {
    // Clip changes only mark state. The painter takes the new clip on its next Begin, and the
    // cache rebuilds on its next use.
    FImpl->UserClip = RegionPrivate::ToQRegion(Region);
    FImpl->ClipDirty = true;
    FImpl->ClipCacheValid = false;
}

void TCanvas::ClearClipRegion() {
    FImpl->UserClip.reset();
    FImpl->ClipDirty = true;
    FImpl->ClipCacheValid = false;
}

bool TCanvas::HasClipRegion() const { return FImpl->UserClip.has_value(); }

TRegion TCanvas::ClipRegion() const {
    if (FImpl->UserClip)
        return RegionPrivate::FromQRegion(*FImpl->UserClip);
    // Without a user clip, the whole canvas counts as the clip region.
    const TSize Extent = Size();
    return TRegion::FromRect(Rect(0, 0, Extent.cx, Extent.cy));
}

void TCanvas::IntersectClipRect(const TRect& R) {
    const QRegion Box(CanvasDraw::ToQRect(R));
    // With no user clip yet, R becomes the clip as given. The device clip and the image bounds
    // still cut it in EffectiveClip.
    FImpl->UserClip = FImpl->UserClip ? FImpl->UserClip->intersected(Box) : Box;
    FImpl->ClipDirty = true;
    FImpl->ClipCacheValid = false;
}

void TCanvas::ExcludeClipRect(const TRect& R) {
    const TSize Extent = Size();
    // With no user clip, the exclusion starts from the canvas's whole extent.
    const QRegion All = FImpl->UserClip ? *FImpl->UserClip : QRegion(0, 0, Extent.cx, Extent.cy);
    FImpl->UserClip = All.subtracted(QRegion(CanvasDraw::ToQRect(R)));
    FImpl->ClipDirty = true;
    FImpl->ClipCacheValid = false;
}

// ---- Pixels

TColor TCanvas::Pixels(int X, int Y) const {
    const QImage* Surface = FImpl->Target();
    if (!Surface || Surface->isNull())
        return CLR_INVALID;
    // Logical coordinates are moved by Origin. Points off the surface or outside the clip read as
    // CLR_INVALID and ignore writes.
    const QPoint Device(X + FImpl->Origin.x(), Y + FImpl->Origin.y());
    if (!Surface->rect().contains(Device))
        return CLR_INVALID;
    // The cached clip is consulted only when some clip is set; otherwise the surface bounds are
    // enough.
    if ((FImpl->DeviceClip || FImpl->UserClip) && !FImpl->CachedClip(*Surface).contains(Device))
        return CLR_INVALID;
    const auto* Row = reinterpret_cast<const QRgb*>(Surface->constScanLine(Device.y()));
    return CanvasPrivate::FromQRgb(Row[Device.x()]);
}

void TCanvas::SetPixels(int X, int Y, TColor Color) {
    QImage* Surface = FImpl->Target();
    if (!Surface || Surface->isNull())
        return;
    const QPoint Device(X + FImpl->Origin.x(), Y + FImpl->Origin.y());
    if (!Surface->rect().contains(Device))
        return;
    if ((FImpl->DeviceClip || FImpl->UserClip) && !FImpl->CachedClip(*Surface).contains(Device))
        return;
    Changing();
    // Written in place: the painter, when open, draws into the same bytes.
    auto* Row = reinterpret_cast<QRgb*>(const_cast<uchar*>(Surface->constScanLine(Device.y())));
    Row[Device.x()] = CanvasPrivate::ToQColor(Color).rgb();
    Changed();
}

// ---- Shapes in a raster mode

namespace {

// A shape with both a pen and a brush in a raster mode that is not idempotent (xor, not,
// not-xor, ...) must touch each pixel once, as GDI's does, though Qt fills and then strokes
// over the fill's edge. Such a shape is drawn in copy mode on a transparent scratch image,
// and the mode then combines each of its pixels with the surface once.
bool NeedsComposite(const TCanvas::Impl& D) {
    // In copy, black, white and no-op modes, drawing a pixel twice gives the same result.
    // Compositing is needed only for other modes, and only when both a pen and a fill draw.
    const TPenMode Mode = D.Pen.Mode();
    if (Mode == pmCopy || Mode == pmBlack || Mode == pmWhite || Mode == pmNop)
        return false;
    return D.Pen.Style() != psClear && (D.Brush.Style() != bsClear || D.Brush.Bitmap());
}

template <class DrawFunction>
void Composite(TCanvas::Impl& D, QRect Bounds, DrawFunction&& DrawShape) {
    // The margin covers a pen overhanging the shape's bounds. Example: pen width 3 adds 4 pixels
    // on each side.
    const int Margin = std::max(1, D.Pen.Width()) + 1;
    Bounds = Bounds.adjusted(-Margin, -Margin, Margin, Margin);
    QImage Scratch(Bounds.size(), QImage::Format_ARGB32_Premultiplied);
    Scratch.fill(0);
    {
        TCanvas Shape;
        // The scratch canvas is offset by -Bounds.topLeft(), so the shape's logical coordinates
        // land inside Scratch. The surface's origin is added back when the pixels are combined.
        CanvasPrivate::Attach(Shape, &Scratch, -Bounds.topLeft());
        Shape.Pen().Assign(D.Pen);
        Shape.Pen().SetMode(pmCopy);
        Shape.Brush().Assign(D.Brush);
        Shape.SetPolyFillMode(D.FillMode);
        // The background-mode override is copied only while it still applies to the brush.
        if (D.BkModeOverride != 0 && D.BkModeBrushGeneration == D.Brush.Generation())
            Shape.SetBkMode(D.BkModeOverride);
        DrawShape(Shape);
        // The scratch canvas is flushed before Scratch is read.
        CanvasPrivate::Flush(Shape);
    }
    QImage* Surface = D.Target();
    if (!Surface)
        return;
    // The surface painter is ended before its bytes are written directly.
    D.End();
    const QRegion Clip = D.EffectiveClip(*Surface) & QRegion(Bounds.translated(D.Origin));
    const TPenMode Mode = D.Pen.Mode();
    // Only pixels inside both the clip and the moved bounds are visited. Scratch is indexed back
    // by Origin and the bounds' corner.
    for (const QRect& Box : Clip) {
        for (int Y = Box.top(); Y <= Box.bottom(); ++Y) {
            auto* Row = reinterpret_cast<QRgb*>(Surface->scanLine(Y));
            const auto* From = reinterpret_cast<const QRgb*>(Scratch.constScanLine(Y - D.Origin.y() - Bounds.top()));
            for (int X = Box.left(); X <= Box.right(); ++X) {
                const QRgb S = From[X - D.Origin.x() - Bounds.left()];
                // Alpha 0 marks a pixel the shape never touched, which keeps its surface colour.
                // The result is forced opaque.
                if (qAlpha(S) == 0)
                    continue;
                Row[X] = 0xFF000000u | (CanvasDraw::Rop2(Mode, S & 0xFFFFFF, Row[X] & 0xFFFFFF) & 0xFFFFFF);
            }
        }
    }
}

} // namespace

// ---- Lines

void TCanvas::MoveTo(int X, int Y) { FImpl->SetPenAt({X, Y}); }

void TCanvas::LineTo(int X, int Y) {
    // The pen position moves even when nothing is drawn, because there is no pen or no surface.
    const TPoint From = FImpl->PenAt();
    FImpl->SetPenAt({X, Y});
    CanvasDraw::Stroke Pen(*FImpl);
    if (!Pen.P)
        return;
    Changing();
    Pen.Line(QPoint(From.X, From.Y), QPoint(X, Y));
    Changed();
}

void TCanvas::Polyline(std::span<const TPoint> Points) {
    // Fewer than two points draw nothing. The pen position is neither used nor moved.
    if (Points.size() < 2)
        return;
    CanvasDraw::Stroke Pen(*FImpl);
    if (!Pen.P)
        return;
    Changing();
    Pen.Polyline(CanvasDraw::ToQPolygon(Points));
    Changed();
}

namespace {

// A plain solid fill of many points goes into the rows (CanvasDraw::FillPolygonRows), with the
// pixels Qt's fill gives; false leaves it to Qt.
bool FillManyPoints(TCanvas::Impl& D, const QPolygon& Shape) {
    // Only copy-mode solid fills of at least ManyPoints points qualify, and only on RGB32 or
    // premultiplied ARGB surfaces. Anything else returns false.
    if (static_cast<std::size_t>(Shape.size()) < CanvasDraw::ManyPoints || D.Pen.Mode() != pmCopy ||
        D.Brush.Style() != bsSolid || D.Brush.Bitmap())
        return false;
    QImage* Surface = D.Target();
    if (!Surface || (Surface->format() != QImage::Format_RGB32 &&
                     Surface->format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    // The rows are written directly, not through the painter's translation, so the points are
    // moved to device coordinates here.
    const QPolygon Device = D.Origin.isNull() ? Shape : Shape.translated(D.Origin); // shared when not moved
    return CanvasDraw::FillPolygonRows(*Surface, std::span<const QPoint>(Device.constData(), Device.size()),
                                       D.FillMode == fmWinding, D.CachedClip(*Surface),
                                       CanvasPrivate::ToQColor(D.Brush.Color()).rgb());
}

} // namespace

void TCanvas::Polygon(std::span<const TPoint> Points) {
    if (Points.size() < 2)
        return;
    QPainter* P = FImpl->Begin();
    if (!P)
        return;
    Changing();
    if (NeedsComposite(*FImpl)) {
        Composite(*FImpl, CanvasDraw::ToQPolygon(Points).boundingRect(), [&](TCanvas& Shape) { Shape.Polygon(Points); });
        Changed();
        return;
    }
    const QPolygon Shape = CanvasDraw::ToQPolygon(Points);
    const Qt::FillRule Rule = FImpl->FillMode == fmWinding ? Qt::WindingFill : Qt::OddEvenFill;
    // The fill comes first and the outline over it, so the pen covers the fill's edge.
    if (CanvasDraw::Fill Brush(*FImpl); Brush.P && !FillManyPoints(*FImpl, Shape))
        Brush.P->drawPolygon(Shape, Rule);
    CanvasDraw::Stroke Pen(*FImpl);
    if (Pen.P)
        Pen.Polygon(Shape);
    Changed();
}

// ---- Rectangles and ellipses

namespace {

// The rays from the centre toward (X3, Y3) and (X4, Y4) set where the arc starts and ends.
void DrawArcShape(TCanvas::Impl& D, const QRect& R, CanvasDraw::ShapeKind Kind, int X3, int Y3, int X4, int Y4) {
    CanvasDraw::ShapeParams Params;
    Params.HasRays = true;
    Params.Start = QPointF(X3, Y3);
    Params.End = QPointF(X4, Y4);
    CanvasDraw::Shape(D, R).Draw(Kind, Params);
}

} // namespace

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
    const QRect R = CanvasDraw::Normalize(X1, Y1, X2, Y2);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    if (NeedsComposite(*FImpl)) {
        Composite(*FImpl, R, [&](TCanvas& Shape) { Shape.Rectangle(X1, Y1, X2, Y2); });
        Changed();
        return;
    }
    CanvasDraw::Stroke Pen(*FImpl);
    const int W = Pen.P ? Pen.Width : 0;
    // With no pen, only the brush fills, one pixel short on the right and bottom.
    if (!Pen.P) {
        // Without a pen GDI fills one pixel less each way.
        if (CanvasDraw::Fill Brush(*FImpl); Brush.P)
            Brush.P->drawRect(R.adjusted(0, 0, -1, -1));
    } else if (Pen.InsideFrame && W > 1) {
        // For an inside-frame pen wider than one pixel, the band of width W lies within R. The
        // fill covers only what the band leaves.
        const QRect Inner = R.adjusted(W, W, -W, -W);
        if (CanvasDraw::Fill Brush(*FImpl); Brush.P && !Inner.isEmpty())
            Brush.P->drawRect(Inner);
        CanvasDraw::Stroke Frame(*FImpl);
        Frame.FrameBand(R, W);
    } else {
        // The fill is inset one pixel on each side, and the frame is then drawn over R.
        const QRect Inner = R.adjusted(1, 1, -1, -1);
        if (CanvasDraw::Fill Brush(*FImpl); Brush.P && !Inner.isEmpty())
            Brush.P->drawRect(Inner);
        CanvasDraw::Stroke Frame(*FImpl);
        Frame.Rect(R);
    }
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3) {
    const QRect R = CanvasDraw::Normalize(X1, Y1, X2, Y2);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    if (NeedsComposite(*FImpl)) {
        Composite(*FImpl, R, [&](TCanvas& Shape) { Shape.RoundRect(X1, Y1, X2, Y2, X3, Y3); });
        Changed();
        return;
    }
    CanvasDraw::ShapeParams Params;
    // The corner sizes are clamped to the rectangle and halved into radii. Example: X3 = 20 on a
    // rectangle 10 wide gives RX = 5.
    Params.RX = std::min(std::abs(X3), R.width()) / 2.0;
    Params.RY = std::min(std::abs(Y3), R.height()) / 2.0;
    CanvasDraw::Shape(*FImpl, R).Draw(CanvasDraw::ShapeKind::RoundRect, Params);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
    const QRect R = CanvasDraw::Normalize(X1, Y1, X2, Y2);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    if (NeedsComposite(*FImpl))
        Composite(*FImpl, R, [&](TCanvas& Shape) { Shape.Ellipse(X1, Y1, X2, Y2); });
    else
        CanvasDraw::Shape(*FImpl, R).Draw(CanvasDraw::ShapeKind::Ellipse, {});
    Changed();
}

void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    const QRect R = CanvasDraw::Normalize(X1, Y1, X2, Y2);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    // An arc is drawn without the compositing check.
    DrawArcShape(*FImpl, R, CanvasDraw::ShapeKind::Arc, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    const QRect R = CanvasDraw::Normalize(X1, Y1, X2, Y2);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    if (NeedsComposite(*FImpl))
        Composite(*FImpl, R, [&](TCanvas& Shape) { Shape.Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4); });
    else
        DrawArcShape(*FImpl, R, CanvasDraw::ShapeKind::Pie, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) {
    const QRect R = CanvasDraw::Normalize(X1, Y1, X2, Y2);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    if (NeedsComposite(*FImpl))
        Composite(*FImpl, R, [&](TCanvas& Shape) { Shape.Chord(X1, Y1, X2, Y2, X3, Y3, X4, Y4); });
    else
        DrawArcShape(*FImpl, R, CanvasDraw::ShapeKind::Chord, X3, Y3, X4, Y4);
    Changed();
}

// ---- Brush-only fills (PatBlt-like: the pen mode does not apply)

void TCanvas::FillRect(const TRect& Rect) {
    const QRect R = CanvasDraw::ToQRect(Rect);
    if (R.isEmpty())
        return;
    // Copy mode makes the brush fill ignore the pen mode.
    CanvasDraw::Fill Brush(*FImpl, CanvasDraw::FillMode::Copy);
    if (!Brush.P)
        return;
    Changing();
    Brush.P->drawRect(R);
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
    const QRect R = CanvasDraw::ToQRect(Rect);
    if (R.isEmpty())
        return;
    CanvasDraw::Fill Brush(*FImpl, CanvasDraw::FillMode::Copy);
    if (!Brush.P)
        return;
    Changing();
    // This draws a one-pixel brush border: the top row, then the bottom row when there is room,
    // then the sides between them. Example: a 5 x 3 rectangle gets two rows of 5 and two side
    // pixels.
    Brush.P->drawRect(QRect(R.left(), R.top(), R.width(), 1));
    if (R.height() > 1)
        Brush.P->drawRect(QRect(R.left(), R.bottom(), R.width(), 1));
    if (R.height() > 2) {
        Brush.P->drawRect(QRect(R.left(), R.top() + 1, 1, R.height() - 2));
        if (R.width() > 1)
            Brush.P->drawRect(QRect(R.right(), R.top() + 1, 1, R.height() - 2));
    }
    Changed();
}

void TCanvas::FillRegion(const TRegion& Region) {
    CanvasDraw::Fill Brush(*FImpl, CanvasDraw::FillMode::Copy);
    if (!Brush.P)
        return;
    Changing();
    // The region is filled one rectangle at a time.
    for (const QRect& R : RegionPrivate::ToQRegion(Region))
        Brush.P->drawRect(R);
    Changed();
}

// ---- Locking

void TCanvas::Lock() {
    FImpl->Mutex.lock();
    // The count rises only after the mutex is held, and falls before it is released.
    ++FImpl->Locks;
}

void TCanvas::Unlock() {
    --FImpl->Locks;
    FImpl->Mutex.unlock();
}

bool TCanvas::TryLock() {
    if (!FImpl->Mutex.try_lock())
        return false;
    ++FImpl->Locks;
    return true;
}

int TCanvas::LockCount() const { return FImpl->Locks; }

void TCanvas::Refresh() {
    // Ends the painter and drops the font and realisation marks, so the next drawing sets
    // everything up again.
    FImpl->End();
    FImpl->FontGeneration = ~0u;
    FImpl->Realisation.reset();
}
