// TPixelAccess: the surface and the clip region of a canvas, taken once.
#include "platform/gfx/PixelAccess.h"

#include "platform/gfx/Canvas_p.h"

#include <algorithm>

TPixelAccess::TPixelAccess(TCanvas& Canvas) : FCanvas(Canvas) {
    TCanvas::Impl& D = Canvas.Data();
    QImage* Surface = D.Target();
    // Without a surface FBox and FRects stay empty, so each Get yields CLR_INVALID, each Set does
    // nothing and Settled is false.
    if (!Surface || Surface->isNull())
        return;
    // Written in place, as SetPixels writes: the painter, when open, draws into the same bytes.
    FBits = const_cast<std::uint8_t*>(Surface->constBits());
    FStride = Surface->bytesPerLine();
    FOriginX = D.Origin.x();
    FOriginY = D.Origin.y();
    QRegion Clip(Surface->rect());
    // The cached clip is cut to the surface, so no rectangle reaches outside the pixel buffer.
    if (D.DeviceClip || D.UserClip)
        Clip = D.CachedClip(*Surface).intersected(Surface->rect());
    const QRect Box = Clip.boundingRect();
    if (Box.isEmpty())
        return;
    // Right and bottom are stored exclusive: a 10-pixel-wide box at x 5 gives Left 5 and Right 15.
    FBox = {Box.left(), Box.top(), Box.left() + Box.width(), Box.top() + Box.height()};
    for (const QRect& R : Clip)
        FRects.push_back({R.left(), R.top(), R.left() + R.width(), R.top() + R.height()});
    // FClipBox is FBox moved back by the origin into canvas coordinates.
    FClipBox = {FBox.Left - FOriginX, FBox.Top - FOriginY, FBox.Right - FOriginX, FBox.Bottom - FOriginY};
}

// OnChange fires only after at least one write, so a read-only pass notifies nothing.
TPixelAccess::~TPixelAccess() {
    if (FWritten)
        FCanvas.Data().NotifyChanged();
}

void TPixelAccess::FirstWrite() {
    FCanvas.Data().NotifyChanging();
    FWritten = true;
}

bool TPixelAccess::InRegion(int X, int Y) const {
    for (const TRect& R : FRects)
        if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom)
            return true;
    return false;
}

void TPixelAccess::WatchColor(TColor Color) {
    FBlocks.clear();
    if (FBox.IsEmpty())
        return;
    FWatched = ToPixel(Color);
    // Blocks round up: a box 20 pixels wide gives (20 + 7) / 8 = 3 blocks across.
    FBlocksAcross = (FBox.Width() + 7) / 8;
    FBlocks.assign(static_cast<std::size_t>(FBlocksAcross) * static_cast<std::size_t>((FBox.Height() + 7) / 8), 0);
    // Only pixels inside the clip rectangles are counted, so a block that holds no writable pixel
    // starts at 0 and reads as settled.
    for (const TRect& R : FRects)
        for (int Y = R.Top; Y < R.Bottom; ++Y) {
            const auto* Row = reinterpret_cast<const std::uint32_t*>(FBits + Y * FStride);
            for (int X = R.Left; X < R.Right; ++X)
                if (Row[X] != FWatched)
                    ++FBlocks[BlockOf(X, Y)];
        }
}
