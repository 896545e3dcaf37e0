// TBrush: property changes notify the canvas and the owner.
#include "platform/gfx/Brush.h"

void TBrush::SetColor(TColor Value) {
    // On a clear brush the call always goes through, even with an equal colour, because the style
    // then becomes bsSolid.
    if (FColor == Value && FStyle != bsClear)
        return;
    FColor = Value;
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    Changed();
}

void TBrush::SetBitmap(TBitmap* Value) {
    if (FBitmap == Value)
        return;
    FBitmap = Value;
    Changed();
}

void TBrush::Assign(const TBrush& Source) {
    if (&Source == this)
        return;
    FColor = Source.FColor;
    FStyle = Source.FStyle;
    FBitmap = Source.FBitmap;
    Changed();
}

void TBrush::Changed() {
    // The generation rises with every change. The canvas compares it to tell whether a SetBkMode
    // override still holds.
    ++FGeneration;
    if (OnChange)
        OnChange(this);
}
