// TPanel: bevels drawn as the class library draws them, then the caption.
#include "platform/gui/Panel.h"

#include "platform/gfx/Canvas.h"

// Draws Width rings of one pixel each, every ring one pixel inside the last. Right and Bottom are
// first pulled in by one so the lines fall on the last pixel inside the rectangle, then pushed
// back out at the end. The net effect is that Rect shrinks by Width on every side. For example,
// (0,0,10,10) with Width 2 draws rings at 0..9 and 1..8 and leaves Rect as (2,2,8,8). A Width of
// zero or less draws nothing and leaves Rect unchanged.
void Frame3D(TCanvas& Canvas, TRect& Rect, TColor TopColor, TColor BottomColor, int Width) {
    Canvas.Pen().SetWidth(1);
    Rect.Bottom -= 1;
    Rect.Right -= 1;
    for (int I = 0; I < Width; ++I) {
        const TPoint TopLine[] = {{Rect.Left, Rect.Bottom}, {Rect.Left, Rect.Top}, {Rect.Right, Rect.Top}};
        Canvas.Pen().SetColor(TopColor);
        Canvas.Polyline(TopLine);
        // The line runs to Left-1 so the bottom edge reaches the corner column.
        const TPoint BottomLine[] = {{Rect.Right, Rect.Top}, {Rect.Right, Rect.Bottom}, {Rect.Left - 1, Rect.Bottom}};
        Canvas.Pen().SetColor(BottomColor);
        Canvas.Polyline(BottomLine);
        Rect.Left += 1;
        Rect.Top += 1;
        Rect.Right -= 1;
        Rect.Bottom -= 1;
    }
    Rect.Bottom += 1;
    Rect.Right += 1;
}

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle.Include(csAcceptsControls);
    ControlStyle.Include(csOpaque);
    SetParentColor(false);
    SetColor(clBtnFace);
    // A raised one-pixel outer bevel comes from the field defaults; no inner bevel and no border.
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelInner(TPanelBevel Value) {
    if (Value == FBevelInner)
        return;
    FBevelInner = Value;
    // The bevel and border setters realign because AlignControls' inset depends on them.
    // SetAlignment only repaints.
    Realign();
    Invalidate();
}

void TPanel::SetBevelOuter(TPanelBevel Value) {
    if (Value == FBevelOuter)
        return;
    FBevelOuter = Value;
    Realign();
    Invalidate();
}

void TPanel::SetBevelWidth(int Value) {
    if (Value == FBevelWidth)
        return;
    FBevelWidth = Value;
    Realign();
    Invalidate();
}

void TPanel::SetBorderWidth(int Value) {
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment Value) {
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Invalidate();
}

// Example: BorderWidth 2 with both bevels on at BevelWidth 1 gives an inset of 4 on each side. A
// bevel set to bvNone adds nothing.
void TPanel::AlignControls(TControl* AControl, TRect& R) {
    // Aligned children stay inside the border and both bevels.
    int Inset = FBorderWidth;
    if (FBevelOuter != bvNone)
        Inset += FBevelWidth;
    if (FBevelInner != bvNone)
        Inset += FBevelWidth;
    R.Left += Inset;
    R.Top += Inset;
    R.Right -= Inset;
    R.Bottom -= Inset;
    TCustomControl::AlignControls(AControl, R);
}

// Draws the outer bevel, then the border in the panel's colour, then the inner bevel, each
// shrinking R. The rest is filled, and the caption is drawn inside it. A bvSpace bevel is drawn in
// the panel's colour but still takes BevelWidth, matching the inset in AlignControls.
void TPanel::Paint() {
    TCanvas& C = Canvas();
    TRect R = ClientRect();
    auto Bevel = [&](TPanelBevel Kind) {
        if (Kind == bvNone)
            return;
        const TColor Top = Kind == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor Bottom = Kind == bvLowered ? clBtnHighlight : clBtnShadow;
        if (Kind == bvSpace)
            Frame3D(C, R, Color(), Color(), FBevelWidth);
        else
            Frame3D(C, R, Top, Bottom, FBevelWidth);
    };
    Bevel(FBevelOuter);
    Frame3D(C, R, Color(), Color(), FBorderWidth);
    Bevel(FBevelInner);
    C.Brush().SetColor(Color());
    C.Brush().SetStyle(bsSolid);
    C.FillRect(R);
    C.Brush().SetStyle(bsClear);
    C.Font().Assign(Font());
    // Indexed by FAlignment, so this left, right, centre order must match TAlignment's values.
    static constexpr std::uint32_t Align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    C.DrawText(Caption(), R, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | Align[FAlignment]);
}
