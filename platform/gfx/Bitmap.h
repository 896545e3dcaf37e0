// TBitmap: a raster image with a canvas, scan lines in its pixel format, transparency, and
// BMP files (read at every common depth, written as 24-bit).
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Graphic.h"

#include <cstdint>
#include <memory>

class TCanvas;

enum TPixelFormat : std::uint8_t {
    pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom
};
enum TTransparentMode : std::uint8_t { tmAuto, tmFixed };

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int Width, int Height);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const override;
    int Height() const override;
    void SetWidth(int Value) override;
    void SetHeight(int Value) override;
    // New pixels are white; pixels inside both sizes are kept.
    void SetSize(int Width, int Height);
    bool Empty() const override;

    TCanvas& Canvas();

    TPixelFormat PixelFormat() const;
    // Converts the pixels (to the nearest palette entry below 15 bits).
    void SetPixelFormat(TPixelFormat Value);
    bool Monochrome() const;
    void SetMonochrome(bool Value);

    // Row Row (0 is the top) in the pixel format's layout: BGR bytes for pf24bit and
    // pfDevice, BGRA for pf32bit, palette indexes (MSB first) below 15 bits. Valid until the
    // canvas or the size is next used; writes through it show on the canvas then.
    std::uint8_t* ScanLine(int Row);

    // tmAuto: the colour of the bottom-left pixel; tmFixed: TransparentColor as set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor Value);
    TTransparentMode TransparentMode() const;
    void SetTransparentMode(TTransparentMode Value);

    void Assign(const TBitmap& Source);
    void Assign(const TGraphic& Source); // draws any graphic into a 24-bit bitmap

    void LoadFromBytes(std::span<const std::uint8_t> Bytes) override;
    std::vector<std::uint8_t> SaveToBytes() const override;
    std::unique_ptr<TGraphic> Clone() const override;

    // Kept for the class library's callers; a bitmap here never holds a device handle.
    void Dormant() {}
    void FreeImage() {}

    struct Impl; // the layer's side (Bitmap_p.h)
    Impl& Data() const { return *FImpl; }

protected:
    void DrawOn(TCanvas& Canvas, const TRect& Rect) const override;

private:
    std::unique_ptr<Impl> FImpl;
};
