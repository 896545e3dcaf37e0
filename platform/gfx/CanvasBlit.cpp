// TCanvas: copying pixels between surfaces through raster operations, pattern fills, focus
// and inverted rectangles, and the layer's own access to the canvas.
#include "platform/gfx/Bitmap_p.h"
#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/CanvasDraw_p.h"
#include "platform/gfx/Graphic.h"

#include <algorithm>

namespace {

// The binary op of a ternary raster op that reads only S and D, where QPainter has one.
std::optional<QPainter::CompositionMode> SourceComposition(std::int32_t Rop) {
    // Only ops that read nothing but S and D map here; everything else, including any op that
    // reads P, returns nullopt, and DrawImage then evaluates it pixel by pixel.
    switch (Rop) {
    case cmSrcCopy: return QPainter::CompositionMode_Source;
    case cmSrcInvert: return QPainter::RasterOp_SourceXorDestination;
    case cmSrcAnd: return QPainter::RasterOp_SourceAndDestination;
    case cmSrcPaint: return QPainter::RasterOp_SourceOrDestination;
    case cmNotSrcCopy: return QPainter::RasterOp_NotSource;
    case cmSrcErase: return QPainter::RasterOp_SourceAndNotDestination;
    case cmNotSrcErase: return QPainter::RasterOp_NotSourceAndNotDestination;
    case cmMergePaint: return QPainter::RasterOp_NotSourceOrDestination;
    default: return std::nullopt;
    }
}

bool UsesSource(std::int32_t Rop) {
    // The truth table's S bit: an op that reads S differs between S = 0 and S = 1.
    const int Table = (Rop >> 16) & 0xFF;
    // Shifting by 2 moves the S = 1 entries (bits 2, 3, 6, 7) onto the S = 0 positions (bits 0, 1,
    // 4, 5) that mask 0x33 keeps. For PATCOPY, table 0xF0 gives 0x30 on both sides, so S is
    // unused. For SRCCOPY, table 0xCC gives 0x33 against 0x00, so S is used.
    return ((Table >> 2) & 0x33) != (Table & 0x33);
}

// Applies the ternary raster op Rop pixel by pixel: bit i of its table is the result for
// P, S, D bits (P << 2 | S << 1 | D), as BitBlt defines it.
QRgb Ternary(int Table, QRgb P, QRgb S, QRgb D) {
    // The result is built as a sum of minterms across all 32 bits at once. For SRCCOPY, table 0xCC
    // sets bits 2, 3, 6 and 7, and the OR of those four terms reduces to S.
    QRgb Result = 0;
    for (int I = 0; I < 8; ++I) {
        if (!((Table >> I) & 1))
            continue;
        const QRgb PM = (I & 4) ? P : ~P, SM = (I & 2) ? S : ~S, DM = (I & 1) ? D : ~D;
        Result |= PM & SM & DM;
    }
    // Complementing the inputs also scrambles the alpha byte, so it is forced opaque here.
    return Result | 0xFF000000u;
}

} // namespace

namespace CanvasPrivate {

void DrawImage(TCanvas& Canvas, const QImage& Source, const QRect& SourceRect, const TRect& Dest,
               std::int32_t Rop, std::optional<QRgb> TransparentColor) {
    TCanvas::Impl& D = Canvas.Data();
    // An empty source or destination draws nothing and sends no change notification.
    if (Dest.Width() == 0 || Dest.Height() == 0 || SourceRect.width() == 0 || SourceRect.height() == 0)
        return;
    // Closing the painter first means the copy below reads bytes with no painting still pending on
    // them.
    if (D.Target() == &Source)
        D.End(); // the source is read below while the painter would write it
    // The piece is converted to RGB32 so the per-pixel branch can read its rows as QRgb.
    QImage Piece = Source.copy(SourceRect).convertToFormat(QImage::Format_RGB32);
    const int W = std::abs(Dest.Width()), H = std::abs(Dest.Height());
    if (Piece.width() != W || Piece.height() != H)
        Piece = Piece.scaled(W, H, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A negative width or height mirrors, as StretchBlt does.
    if (Dest.Width() < 0 || Dest.Height() < 0)
        Piece = Piece.mirrored(Dest.Width() < 0, Dest.Height() < 0);
    // The top-left corner of the normalised destination, in canvas coordinates.
    const QPoint At(std::min(Dest.Left, Dest.Right), std::min(Dest.Top, Dest.Bottom));
    QPainter* P = D.Begin();
    // Without a surface, Begin gives no painter; nothing is drawn and OnChanging is not raised.
    if (!P)
        return;
    D.NotifyChanging();
    P->setBackgroundMode(Qt::TransparentMode);
    // With a key colour, Rop is ignored. Pixels that match the key, compared without their alpha
    // byte, become fully transparent, so SourceOver leaves the destination under them.
    if (TransparentColor) {
        // The key colour's pixels leave the surface as it is.
        QImage Masked = Piece.convertToFormat(QImage::Format_ARGB32);
        const QRgb Key = *TransparentColor | 0xFF000000u;
        for (int Y = 0; Y < Masked.height(); ++Y) {
            auto* Row = reinterpret_cast<QRgb*>(Masked.scanLine(Y));
            for (int X = 0; X < Masked.width(); ++X)
                if ((Row[X] | 0xFF000000u) == Key)
                    Row[X] = 0;
        }
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
        P->drawImage(At, Masked);
    } else if (const auto Mode = SourceComposition(Rop)) {
        P->setCompositionMode(*Mode);
        P->drawImage(At, Piece);
    } else {
        // Any other op: evaluated per pixel within the clip, with the brush's colour as P.
        const QRgb Pattern = ToQColor(D.Brush.Color()).rgb();
        const int Table = (Rop >> 16) & 0xFF;
        // The painter is closed here because the loop below writes the surface's bytes directly.
        D.End();
        QImage* Surface = D.Target();
        // The clip is in device coordinates, so the piece's box is moved by Origin. With Origin
        // (10, 5) and At (2, 3), device row 8 reads piece row 0 and device column 12 reads piece
        // column 0.
        const QRegion Clip = D.EffectiveClip(*Surface) & QRegion(QRect(At + D.Origin, Piece.size()));
        for (const QRect& Box : Clip) {
            for (int Y = Box.top(); Y <= Box.bottom(); ++Y) {
                auto* Row = reinterpret_cast<QRgb*>(Surface->scanLine(Y));
                const auto* From = reinterpret_cast<const QRgb*>(Piece.constScanLine(Y - At.y() - D.Origin.y()));
                for (int X = Box.left(); X <= Box.right(); ++X)
                    Row[X] = Ternary(Table, Pattern, From[X - At.x() - D.Origin.x()], Row[X]);
            }
        }
    }
    D.NotifyChanged();
}

void Attach(TCanvas& Canvas, QImage* Image, QPoint Origin, std::optional<QRect> DeviceClip) {
    TCanvas::Impl& D = Canvas.Data();
    // The painter is closed before the surface changes, and the clip cache is dropped because the
    // clip depends on the surface and the device clip.
    D.End();
    D.Source = nullptr;
    D.Image = Image;
    D.Origin = Origin;
    D.DeviceClip = DeviceClip;
    D.ClipCacheValid = false;
}

// The surface comes from Source each time it is needed. The origin is reset to zero and there is
// no device clip.
void AttachSource(TCanvas& Canvas, std::function<QImage*()> Source) {
    TCanvas::Impl& D = Canvas.Data();
    D.End();
    D.Image = nullptr;
    D.Source = std::move(Source);
    D.Origin = {};
    D.DeviceClip.reset();
    D.ClipCacheValid = false;
}

void Detach(TCanvas& Canvas) { Attach(Canvas, nullptr); }

QImage* Image(TCanvas& Canvas) {
    TCanvas::Impl& D = Canvas.Data();
    // Closing the painter first means the returned image holds everything drawn so far.
    D.End();
    return D.Target();
}

void Flush(TCanvas& Canvas) { Canvas.Data().End(); }

} // namespace CanvasPrivate

void TCanvas::Draw(int X, int Y, const TGraphic& Graphic) {
    if (Graphic.Empty())
        return;
    // Bounds places the graphic at (X, Y) at its own size, so nothing is stretched.
    Graphic.DrawOn(*this, Bounds(X, Y, Graphic.Width(), Graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& Rect, const TGraphic& Graphic) {
    if (Graphic.Empty())
        return;
    Graphic.DrawOn(*this, Rect);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect) {
    // This also closes Source's painter, so the pixels read below are current.
    QImage* From = CanvasPrivate::Image(Source);
    if (!From)
        return;
    const QPoint O = Source.Data().Origin;
    // The source rectangle is moved by Source's origin into its image and normalised, so mirroring
    // comes only from the signs of Dest.
    const QRect SR(SourceRect.Left + O.x(), SourceRect.Top + O.y(), SourceRect.Width(), SourceRect.Height());
    CanvasPrivate::DrawImage(*this, *From, SR.normalized(), Dest, FImpl->CopyMode, std::nullopt);
}

void TCanvas::BitBlt(int X, int Y, int Width, int Height, TCanvas* Source, int XSrc, int YSrc,
                     std::int32_t Rop) {
    // Ops that never read S, and calls with a null Source, are handled as pattern fills.
    if (!UsesSource(Rop) || !Source) {
        PatBlt(X, Y, Width, Height, Rop);
        return;
    }
    QImage* From = CanvasPrivate::Image(*Source);
    if (!From)
        return;
    const QPoint O = Source->Data().Origin;
    CanvasPrivate::DrawImage(*this, *From, QRect(XSrc + O.x(), YSrc + O.y(), Width, Height),
                             Bounds(X, Y, Width, Height), Rop, std::nullopt);
}

void TCanvas::PatBlt(int X, int Y, int Width, int Height, std::int32_t Rop) {
    // Normalising lets a negative width or height fill to the left of or above (X, Y).
    const QRect R = QRect(X, Y, Width, Height).normalized();
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    P->setPen(Qt::NoPen);
    P->setBackgroundMode(Qt::TransparentMode);
    switch (Rop) {
    case cmBlackness:
    case cmWhiteness:
        // Source mode writes the exact colour instead of blending it.
        P->setCompositionMode(QPainter::CompositionMode_Source);
        P->fillRect(R, Rop == cmBlackness ? QColor(0, 0, 0) : QColor(255, 255, 255));
        break;
    case cmDstInvert:
        P->setCompositionMode(QPainter::RasterOp_NotDestination);
        // NotDestination ignores the fill colour; the black is only there because fillRect needs a
        // colour.
        P->fillRect(R, QColor(0, 0, 0));
        break;
    case cmPatInvert:
        P->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        P->fillRect(R, CanvasDraw::QtBrushOf(FImpl->Brush));
        break;
    case cmPatCopy:
    // Any op not listed above is drawn as PATCOPY.
    default:
        P->setCompositionMode(QPainter::CompositionMode_SourceOver);
        P->fillRect(R, CanvasDraw::QtBrushOf(FImpl->Brush));
        break;
    }
    Changed();
}

void TCanvas::InvertRect(const TRect& Rect) {
    const QRect R = CanvasDraw::ToQRect(Rect);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    P->setCompositionMode(QPainter::RasterOp_NotDestination);
    P->fillRect(R, QColor(0, 0, 0));
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
    const QRect R = CanvasDraw::ToQRect(Rect);
    QPainter* P = FImpl->Begin();
    if (!P || R.isEmpty())
        return;
    Changing();
    // DrawFocusRect is a PATINVERT of the frame with a checkerboard aligned to the surface:
    // every other pixel inverted, so drawing it again restores the frame.
    static const QBrush Checker = [] {
        QImage Tile(8, 8, QImage::Format_RGB32);
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X)
                Tile.setPixel(X, Y, ((X + Y) % 2 == 0) ? 0xFFFFFFFFu : 0xFF000000u);
        return QBrush(Tile);
    }();
    P->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    P->setBackgroundMode(Qt::TransparentMode);
    // The top and bottom rows span the full width, and the sides skip the corners, so no pixel is
    // XORed twice; a second XOR would cancel the first. A 3 x 3 rectangle gets 3 + 3 + 1 + 1 = 8
    // pixels, with the centre untouched.
    P->fillRect(QRect(R.left(), R.top(), R.width(), 1), Checker);
    if (R.height() > 1)
        P->fillRect(QRect(R.left(), R.bottom(), R.width(), 1), Checker);
    if (R.height() > 2) {
        P->fillRect(QRect(R.left(), R.top() + 1, 1, R.height() - 2), Checker);
        // A one-pixel-wide rectangle has no separate right column.
        if (R.width() > 1)
            P->fillRect(QRect(R.right(), R.top() + 1, 1, R.height() - 2), Checker);
    }
    Changed();
}

namespace CanvasDraw {

QBrush QtBrushOf(const TBrush& Brush) {
    // A non-null pattern bitmap overrides both style and colour, and only its top-left 8 x 8
    // pixels at most are used. A null image falls back to the style.
    if (const TBitmap* Pattern = Brush.Bitmap()) {
        const QImage& Pixels = BitmapPrivate::Image(*Pattern);
        if (!Pixels.isNull())
            return QBrush(Pixels.copy(0, 0, std::min(8, Pixels.width()), std::min(8, Pixels.height())));
    }
    const QColor Color = CanvasPrivate::ToQColor(Brush.Color());
    switch (Brush.Style()) {
    case bsSolid: return QBrush(Color);
    case bsClear: return QBrush(Qt::NoBrush);
    // Hatch brushes come from the shared cache, keyed by style and colour.
    default: return HatchBrush(Brush.Style(), Color.rgb());
    }
}

} // namespace CanvasDraw
