// TRegion: an area of pixels, as GDI's regions (rectangle, polygon, rounded rectangle,
// ellipse, and their combinations), used to clip a canvas.
#pragma once

#include "platform/gfx/Types.h"

#include <cstdint>
#include <memory>
#include <span>

// Polygon fill rules: ALTERNATE (even-odd) and WINDING (non-zero), with Win32's values.
enum TFillMode : std::uint8_t { fmAlternate = 1, fmWinding = 2 };

// CombineRgn modes, with Win32's values.
enum TRegionCombine : std::uint8_t { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

class TRegion {
public:
    TRegion(); // empty
    ~TRegion();
    TRegion(const TRegion& Other);
    TRegion& operator=(const TRegion& Other);
    TRegion(TRegion&&) noexcept;
    TRegion& operator=(TRegion&&) noexcept;

    // Each covers what GDI's CreateXxxRgn covers: right and bottom edges left out.
    static TRegion FromRect(const TRect& Rect);
    static TRegion FromPolygon(std::span<const TPoint> Points, TFillMode Mode);
    static TRegion FromRoundRect(const TRect& Rect, int EllipseWidth, int EllipseHeight);
    static TRegion FromEllipse(const TRect& Rect);

    TRegion Combined(const TRegion& Other, TRegionCombine Mode) const;
    void Offset(int DX, int DY);

    bool IsEmpty() const;
    bool Contains(int X, int Y) const;
    TRect BoundingBox() const; // GetRgnBox
    friend bool operator==(const TRegion& A, const TRegion& B);

    struct Impl; // the layer's side (Region_p.h)
    const Impl& Data() const { return *FImpl; }
    explicit TRegion(std::unique_ptr<Impl> Data);

private:
    std::unique_ptr<Impl> FImpl;
};
