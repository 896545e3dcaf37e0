// TPixelAccess: a canvas's single pixels read and written at the cost of an array access, for
// routines that blend many thousands of them (the anti-aliased lines and shapes). It reaches
// exactly what Pixels and SetPixels reach, the surface within the clip region, and reads and
// writes the same values; it only looks the surface and the clip up once.
#pragma once

#include "platform/gfx/Canvas.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TPixelAccess {
public:
    // Made for one drawing operation: no other call on the canvas while it lives.
    explicit TPixelAccess(TCanvas& Canvas);
    // Fires the canvas's OnChange once when anything was written (OnChanging fired before the
    // first write), as one drawing call does.
    ~TPixelAccess();
    TPixelAccess(const TPixelAccess&) = delete;
    TPixelAccess& operator=(const TPixelAccess&) = delete;

    // CLR_INVALID off the surface or outside the clip region, as Pixels.
    TColor Get(int X, int Y) const {
        const std::uint32_t* P = At(X, Y);
        return P ? ToColor(*P) : CLR_INVALID;
    }
    // Nothing off the surface or outside the clip region, as SetPixels.
    void Set(int X, int Y, TColor Color) {
        if (std::uint32_t* P = At(X, Y))
            Write(P, Color);
    }
    // The pixel's colour replaced by With(its colour), as a Get and a Set would; nothing off
    // the surface or outside the clip region. One look-up for the blends' read and write.
    template <class F>
    void Replace(int X, int Y, F&& With) {
        if (std::uint32_t* P = At(X, Y))
            Write(P, With(ToColor(*P)));
    }
    // The clip region's box in canvas coordinates (TCanvas::ClipRect); empty without a surface.
    const TRect& ClipBox() const { return FClipBox; }

private:
    static TColor ToColor(std::uint32_t Pixel) {
        return static_cast<TColor>((Pixel >> 16 & 0xFF) | (Pixel & 0xFF00) | (Pixel & 0xFF) << 16);
    }
    void Write(std::uint32_t* P, TColor Color) {
        if (!FWritten)
            FirstWrite();
        // A system colour is looked up as SetPixels does; any other keeps its low three bytes.
        const auto RGB = static_cast<std::uint32_t>(Color < 0 ? ColorToDisplayRGB(Color) : Color);
        *P = 0xFF000000u | (RGB & 0xFF) << 16 | (RGB & 0xFF00) | (RGB >> 16 & 0xFF);
    }
    void FirstWrite();
    std::uint32_t* At(int X, int Y) const {
        const long long DX = static_cast<long long>(X) + FOriginX;
        const long long DY = static_cast<long long>(Y) + FOriginY;
        if (DX < FBox.Left || DX >= FBox.Right || DY < FBox.Top || DY >= FBox.Bottom)
            return nullptr;
        if (FRects.size() > 1 && !InRegion(static_cast<int>(DX), static_cast<int>(DY)))
            return nullptr;
        return reinterpret_cast<std::uint32_t*>(FBits + DY * FStride) + DX;
    }
    bool InRegion(int X, int Y) const;

    TCanvas& FCanvas;
    std::uint8_t* FBits = nullptr;
    std::ptrdiff_t FStride = 0;
    int FOriginX = 0, FOriginY = 0;
    TRect FBox;                // device coordinates: the surface within the clip's box
    std::vector<TRect> FRects; // the clip region's rectangles, device coordinates
    TRect FClipBox;
    bool FWritten = false;
};
