// TFont: Size and Height as the class library converts them (MulDiv at PixelsPerInch).
#include "platform/gfx/Font.h"

#include "platform/rtl/Rounding.h"

void TFont::SetName(const AnsiString& Value) {
    if (FName == Value || Value.empty())
        return;
    FName = Value;
    Changed();
}

void TFont::SetHeight(int Value) {
    if (FHeight == Value)
        return;
    FHeight = Value;
    Changed();
}

// Points from the pixel height: Height -16 at 96 pixels per inch gives -MulDiv(-16, 72, 96) = 12,
// so a negative Height yields a positive Size.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Goes through SetHeight, so 12 points at 96 becomes Height -16 and raises a change only if the
// height differs.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetPixelsPerInch(int Value) {
    // A zero or negative value is ignored, which also keeps Size's divisor positive.
    if (Value <= 0 || FPixelsPerInch == Value)
        return;
    FPixelsPerInch = Value;
    Changed();
}

void TFont::SetStyle(TFontStyles Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    Changed();
}

void TFont::SetColor(TColor Value) {
    if (FColor == Value)
        return;
    FColor = Value;
    Changed();
}

void TFont::SetOrientation(int Value) {
    if (FOrientation == Value)
        return;
    FOrientation = Value;
    Changed();
}

void TFont::SetWidth(int Value) {
    if (Value < 0)
        Value = 0;
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed();
}

void TFont::SetPitch(TFontPitch Value) {
    if (FPitch == Value)
        return;
    FPitch = Value;
    Changed();
}

void TFont::Assign(const TFont& Source) {
    // Self-assignment returns without a change notice; otherwise all fields are copied and Changed
    // is raised once.
    if (&Source == this)
        return;
    FName = Source.FName;
    FHeight = Source.FHeight;
    FPixelsPerInch = Source.FPixelsPerInch;
    FStyle = Source.FStyle;
    FColor = Source.FColor;
    FOrientation = Source.FOrientation;
    FWidth = Source.FWidth;
    FPitch = Source.FPitch;
    Changed();
}

void TFont::Changed() {
    // The generation rises before OnChange runs, so a change counts even with no handler set.
    ++FGeneration;
    if (OnChange)
        OnChange(this);
}
