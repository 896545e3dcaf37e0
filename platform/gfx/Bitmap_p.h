// TBitmap's data: the 32-bit image its canvas draws on, and the scan-line rows in the
// bitmap's own pixel format while a caller holds them.
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <QImage>
#include <QList>

#include <memory>
#include <vector>

struct TBitmap::Impl {
    QImage Image; // Format_RGB32; null while the bitmap is empty
    TPixelFormat Format = pfDevice;
    QList<QRgb> Palette; // below 15 bits
    // Rows handed out by ScanLine; while RowsCurrent they, not Image, hold the pixels.
    std::vector<std::uint8_t> Rows;
    bool RowsCurrent = false;
    bool ImageRowsOut = false; // 32-bit rows were handed out of Image itself
    std::unique_ptr<TCanvas> Canvas;
    TColor TransparentColorValue = clDefault;
    TTransparentMode Mode = tmAuto;

    // The image with every write through scan lines in it; ends nothing else.
    QImage* CanvasImage();
    // Ends the canvas's painter before the image is resized or its rows handed out.
    void EndCanvas();
    int Bits() const;
};

namespace BitmapPrivate {

// The bitmap's pixels as the canvas sees them.
const QImage& Image(const TBitmap& Bitmap);
// Replaces the bitmap's pixels, keeping its pixel format tag and palette as given.
void SetImage(TBitmap& Bitmap, const QImage& Image, TPixelFormat Format, const QList<QRgb>& Palette);
int BitsOf(TPixelFormat Format);

} // namespace BitmapPrivate
