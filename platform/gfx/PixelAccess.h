// TPixelAccess: a canvas's single pixels read and written at the cost of an array access, for
// routines that blend many thousands of them (the anti-aliased lines and shapes). It reaches
// exactly what Pixels and SetPixels reach, the surface within the clip region, and reads and
// writes the same values; it only looks the surface and the clip up once.
#pragma once

#include "platform/gfx/Canvas.h"

#include <algorithm>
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
        int DX, DY;
        if (std::uint32_t* P = At(X, Y, DX, DY))
            Write(P, DX, DY, Color);
    }
    // The pixel's colour replaced by With(its colour), as a Get and a Set would; nothing off
    // the surface or outside the clip region. One look-up for the blends' read and write.
    template <class F>
    void Replace(int X, int Y, F&& With) {
        int DX, DY;
        if (std::uint32_t* P = At(X, Y, DX, DY))
            Write(P, DX, DY, With(ToColor(*P)));
    }
    // The clip region's box in canvas coordinates (TCanvas::ClipRect); empty without a surface.
    const TRect& ClipBox() const { return FClipBox; }
    // Whether anything was written yet (OnChanging has fired).
    bool Written() const { return FWritten; }

    // From now on, counts per block of 8 x 8 pixels those that can be written and are not
    // the pixel a write of Color makes. A routine whose every write leaves such a pixel as
    // it is (one colour blended over and over) may pass over the blocks that have none left.
    void WatchColor(TColor Color);
    // True when no pixel of the rectangle (canvas coordinates, both ends inside) that can be
    // written differs from the watched colour's pixel; false when no colour is watched.
    bool Settled(int X1, int Y1, int X2, int Y2) const {
        if (FBlocks.empty())
            return false;
        // Only the part on the surface and within the clip's box can be written.
        const long long Left = std::max<long long>(std::min(X1, X2) + static_cast<long long>(FOriginX), FBox.Left);
        const long long Right = std::min<long long>(std::max(X1, X2) + static_cast<long long>(FOriginX), FBox.Right - 1);
        const long long Top = std::max<long long>(std::min(Y1, Y2) + static_cast<long long>(FOriginY), FBox.Top);
        const long long Bottom = std::min<long long>(std::max(Y1, Y2) + static_cast<long long>(FOriginY), FBox.Bottom - 1);
        if (Left > Right || Top > Bottom)
            return true;
        const int L = static_cast<int>(Left - FBox.Left) >> 3, R = static_cast<int>(Right - FBox.Left) >> 3;
        const int T = static_cast<int>(Top - FBox.Top) >> 3, B = static_cast<int>(Bottom - FBox.Top) >> 3;
        for (int Y = T; Y <= B; ++Y) {
            const int* Row = FBlocks.data() + static_cast<std::ptrdiff_t>(Y) * FBlocksAcross;
            for (int X = L; X <= R; ++X)
                if (Row[X] != 0)
                    return false;
        }
        return true;
    }

private:
    static TColor ToColor(std::uint32_t Pixel) {
        return static_cast<TColor>((Pixel >> 16 & 0xFF) | (Pixel & 0xFF00) | (Pixel & 0xFF) << 16);
    }
    // The surface's value for Color.
    static std::uint32_t ToPixel(TColor Color) {
        // A system colour is looked up as SetPixels does; any other keeps its low three bytes.
        const auto RGB = static_cast<std::uint32_t>(Color < 0 ? ColorToDisplayRGB(Color) : Color);
        return 0xFF000000u | (RGB & 0xFF) << 16 | (RGB & 0xFF00) | (RGB >> 16 & 0xFF);
    }
    void Write(std::uint32_t* P, int DX, int DY, TColor Color) {
        if (!FWritten)
            FirstWrite();
        const std::uint32_t Pixel = ToPixel(Color);
        if (!FBlocks.empty() && (*P == FWatched) != (Pixel == FWatched))
            FBlocks[BlockOf(DX, DY)] += Pixel == FWatched ? -1 : 1;
        *P = Pixel;
    }
    void FirstWrite();
    std::uint32_t* At(int X, int Y, int& DX, int& DY) const {
        const long long LX = static_cast<long long>(X) + FOriginX;
        const long long LY = static_cast<long long>(Y) + FOriginY;
        if (LX < FBox.Left || LX >= FBox.Right || LY < FBox.Top || LY >= FBox.Bottom)
            return nullptr;
        DX = static_cast<int>(LX);
        DY = static_cast<int>(LY);
        if (FRects.size() > 1 && !InRegion(DX, DY))
            return nullptr;
        return reinterpret_cast<std::uint32_t*>(FBits + LY * FStride) + LX;
    }
    const std::uint32_t* At(int X, int Y) const {
        int DX, DY;
        return At(X, Y, DX, DY);
    }
    bool InRegion(int X, int Y) const;
    // The block of a pixel of FBox (device coordinates).
    std::size_t BlockOf(int DX, int DY) const {
        return static_cast<std::size_t>((DY - FBox.Top) >> 3) * static_cast<std::size_t>(FBlocksAcross) +
               static_cast<std::size_t>((DX - FBox.Left) >> 3);
    }

    TCanvas& FCanvas;
    std::uint8_t* FBits = nullptr;
    std::ptrdiff_t FStride = 0;
    int FOriginX = 0, FOriginY = 0;
    TRect FBox;                // device coordinates: the surface within the clip's box
    std::vector<TRect> FRects; // the clip region's rectangles, device coordinates
    TRect FClipBox;
    bool FWritten = false;
    std::vector<int> FBlocks; // while a colour is watched: per block, the pixels not yet it
    int FBlocksAcross = 0;
    std::uint32_t FWatched = 0;
};
