// TPen: the colour, width, style and raster mode lines and outlines are drawn with.
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Types.h"

#include <cstdint>

enum TPenStyle : std::uint8_t {
    psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame
};

// The sixteen binary raster operations of GDI (R2_BLACK .. R2_WHITE, minus one), in the class
// library's order. They apply to the pen and to the brush of filled shapes alike.
enum TPenMode : std::uint8_t {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

class TPen : public TObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // 0 and 1 are the one-pixel cosmetic pen. A wider pen draws solid whatever its style, as
    // GDI's CreatePen does, with round ends and joins.
    int Width() const { return FWidth; }
    void SetWidth(int Value);

    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);

    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);

    void Assign(const TPen& Source);

    // Changes with every change of a property; the canvas compares it to know what to redo.
    std::uint32_t Generation() const { return FGeneration; }

    TNotifyEvent OnChange;

private:
    void Changed();

    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
    std::uint32_t FGeneration = 0;
};
