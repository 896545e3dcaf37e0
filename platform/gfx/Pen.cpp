// TPen: property changes notify the canvas and the owner.
#include "platform/gfx/Pen.h"

// Each setter returns early on an unchanged value, so FGeneration and OnChange move only on a real
// change.
void TPen::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TPen::SetWidth(int Value) {
    // Negative widths clamp to 0, so SetWidth(-3) on a pen of width 0 changes nothing and fires
    // nothing.
    if (Value < 0)
        Value = 0;
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed();
}

void TPen::SetStyle(TPenStyle Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    Changed();
}

void TPen::SetMode(TPenMode Value) {
    if (FMode == Value)
        return;
    FMode = Value;
    Changed();
}

void TPen::Assign(const TPen& Source) {
    if (&Source == this)
        return;
    FColor = Source.FColor;
    FWidth = Source.FWidth;
    FStyle = Source.FStyle;
    FMode = Source.FMode;
    Changed();
}

// FGeneration is bumped before OnChange runs, so a listener already sees the new generation.
void TPen::Changed() {
    ++FGeneration;
    if (OnChange)
        OnChange(this);
}
