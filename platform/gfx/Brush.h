// TBrush: the colour and style (solid, clear, six hatches, an 8 x 8 pattern) of fills.
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Types.h"

#include <cstdint>

class TBitmap;

enum TBrushStyle : std::uint8_t {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};

class TBrush : public TObject {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);

    // Setting a colour on a clear brush makes it solid, as the class library does.
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);

    // A pattern brush: the top-left 8 x 8 pixels of Bitmap repeat from the surface's origin.
    // The brush does not own the bitmap; the caller keeps it alive while it is set.
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* Value);

    void Assign(const TBrush& Source);

    std::uint32_t Generation() const { return FGeneration; }

    TNotifyEvent OnChange;

private:
    void Changed();

    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
    std::uint32_t FGeneration = 0;
};
