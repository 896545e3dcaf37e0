// TCanvas: a drawing surface with GDI's semantics (aliased lines and fills, end points left
// out, right and bottom edges exclusive, binary raster modes) over a raster image.
#pragma once

#include "platform/gfx/Brush.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Pen.h"
#include "platform/gfx/Region.h"
#include "platform/gfx/Types.h"

#include <cstdint>
#include <memory>
#include <span>

class TGraphic;

// Ternary raster operations of BitBlt, as CopyMode takes them.
enum : std::int32_t {
    cmBlackness = 0x00000042, cmDstInvert = 0x00550009, cmMergeCopy = 0x00C000CA,
    cmMergePaint = 0x00BB0226, cmNotSrcCopy = 0x00330008, cmNotSrcErase = 0x001100A6,
    cmPatCopy = 0x00F00021, cmPatInvert = 0x005A0049, cmPatPaint = 0x00FB0A09,
    cmSrcAnd = 0x008800C6, cmSrcCopy = 0x00CC0020, cmSrcErase = 0x00440328,
    cmSrcInvert = 0x00660046, cmSrcPaint = 0x00EE0086, cmWhiteness = 0x00FF0062,
};
constexpr std::int32_t SRCCOPY = cmSrcCopy, SRCINVERT = cmSrcInvert, SRCAND = cmSrcAnd,
                       SRCPAINT = cmSrcPaint, NOTSRCCOPY = cmNotSrcCopy, DSTINVERT = cmDstInvert,
                       PATCOPY = cmPatCopy, PATINVERT = cmPatInvert, BLACKNESS = cmBlackness,
                       WHITENESS = cmWhiteness;

// DrawText flags, with Win32's values.
enum : std::uint32_t {
    DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
    DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
    DT_WORD_ELLIPSIS = 0x40000, DT_HIDEPREFIX = 0x100000,
};

// SetTextAlign flags and background modes, with Win32's values.
enum : std::uint32_t {
    TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6, TA_TOP = 0,
    TA_BOTTOM = 8, TA_BASELINE = 24,
};
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

constexpr TColor CLR_INVALID = static_cast<TColor>(0xFFFFFFFF);

class TCanvas : public TObject {
public:
    TCanvas(); // draws nowhere until the layer gives it a surface
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen();
    TBrush& Brush();
    TFont& Font();
    const TPen& Pen() const;
    const TBrush& Brush() const;
    const TFont& Font() const;

    TPoint PenPos() const;
    void SetPenPos(TPoint Value);

    std::int32_t CopyMode() const;
    void SetCopyMode(std::int32_t Value);

    TFillMode PolyFillMode() const;
    void SetPolyFillMode(TFillMode Value);

    std::uint32_t TextAlign() const;
    void SetTextAlign(std::uint32_t Value);

    // SetBkMode of Win32: holds until the brush next changes, which sets OPAQUE for a solid
    // brush and TRANSPARENT otherwise, as the class library realises its brush.
    int BkMode() const;
    void SetBkMode(int Mode);

    // True when the canvas has a surface to draw on.
    bool HandleAllocated() const;
    // The canvas's size in pixels (0 x 0 without a surface).
    TSize Size() const;

    // The clip box in canvas coordinates: the surface, narrowed by the clip region.
    TRect ClipRect() const;
    void SetClipRegion(const TRegion& Region); // in canvas coordinates
    void ClearClipRegion();
    bool HasClipRegion() const;
    TRegion ClipRegion() const;
    void IntersectClipRect(const TRect& Rect);
    void ExcludeClipRect(const TRect& Rect);

    // CLR_INVALID outside the surface or the clip region, as GetPixel answers.
    TColor Pixels(int X, int Y) const;
    void SetPixels(int X, int Y, TColor Color);

    virtual void MoveTo(int X, int Y);
    virtual void LineTo(int X, int Y);
    virtual void Polyline(std::span<const TPoint> Points);
    virtual void Polygon(std::span<const TPoint> Points);
    virtual void Rectangle(int X1, int Y1, int X2, int Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    virtual void RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3);
    virtual void Ellipse(int X1, int Y1, int X2, int Y2);
    void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
    // The arc runs counter-clockwise from the ray to (X3, Y3) to the ray to (X4, Y4).
    virtual void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    virtual void Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    virtual void Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4);
    virtual void FillRect(const TRect& Rect);
    virtual void FrameRect(const TRect& Rect);
    virtual void DrawFocusRect(const TRect& Rect); // XOR: a second call restores
    virtual void InvertRect(const TRect& Rect);
    virtual void FillRegion(const TRegion& Region);

    // Text is Windows-1252.
    virtual void TextOut(int X, int Y, const AnsiString& Text);
    virtual void TextRect(const TRect& Rect, int X, int Y, const AnsiString& Text);
    // Win32 DrawText: the height of the text, or with DT_VCENTER/DT_BOTTOM the offset of its
    // bottom from Rect.Top; DT_CALCRECT measures into Rect and draws nothing.
    virtual int DrawText(const AnsiString& Text, TRect& Rect, std::uint32_t Flags);
    int TextWidth(const AnsiString& Text) const;
    int TextHeight(const AnsiString& Text) const;
    TSize TextExtent(const AnsiString& Text) const;

    virtual void Draw(int X, int Y, const TGraphic& Graphic);
    virtual void StretchDraw(const TRect& Rect, const TGraphic& Graphic);
    // Copies Source's SourceRect into Dest (stretched), through CopyMode.
    virtual void CopyRect(const TRect& Dest, TCanvas& Source, const TRect& SourceRect);
    // BitBlt of Win32 with a ternary raster operation; Source may be null for ops without S.
    virtual void BitBlt(int X, int Y, int Width, int Height, TCanvas* Source, int XSrc, int YSrc,
                        std::int32_t Rop);
    virtual void PatBlt(int X, int Y, int Width, int Height, std::int32_t Rop);

    // The class library's locking for drawing from more than one thread.
    void Lock();
    void Unlock();
    bool TryLock();
    int LockCount() const;
    // Lets go of realised drawing objects; the next call realises them again.
    void Refresh();

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    struct Impl; // the layer's side (Canvas_p.h)
    Impl& Data() const { return *FImpl; }

protected:
    void Changing();
    void Changed();

private:
    friend struct Impl;
    std::unique_ptr<Impl> FImpl;
};
