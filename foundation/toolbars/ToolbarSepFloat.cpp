// TToolbarSepFloat: placing, painting and handing presses on to its toolbar.
#include "foundation/toolbars/ToolbarSepFloat.h"

#include "foundation/toolbars/ToolbarFloat.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/Exceptions.h"

TToolbarSepFloat::TToolbarSepFloat(TComponent* AOwner) : TGraphicControl(AOwner) {
    // No capture of its own: a press is the toolbar's drag.
    ControlStyle.Exclude(csCaptureMouse);
    // Not opaque, so the toolbar's background shows around the two drawn lines and in place of a
    // hidden separator.
    ControlStyle.Exclude(csOpaque);
    SetBounds(0, 0, 6, 22);
}

void TToolbarSepFloat::SetParent(TWinControl* AParent) {
    // A null parent passes, so the separator can still be taken off its toolbar.
    if (AParent && !dynamic_cast<TToolbarFloat*>(AParent))
        throw EInvalidOperation("TToolbarSepFloat can only be placed on a TToolbarFloat"_a);
    TGraphicControl::SetParent(AParent);
}

void TToolbarSepFloat::SetHiddenAtLineEnd(bool Value) {
    // An unchanged value skips the repaint.
    if (Value == FHidden)
        return;
    FHidden = Value;
    Invalidate();
}

void TToolbarSepFloat::Paint() {
    auto* Bar = dynamic_cast<TToolbarFloat*>(Parent());
    if (!Bar || FHidden)
        return;
    TCanvas& C = Canvas();
    const int W = Width(), H = Height();
    // On a vertical dock the etch runs across: shadow row at H/2-1, highlight at H/2, so a height
    // of 6 draws rows 2 and 3.
    if (Bar->DockKind() == dkVertical) {
        C.Pen().SetColor(clBtnShadow);
        C.MoveTo(0, H / 2 - 1);
        C.LineTo(W, H / 2 - 1);
        C.Pen().SetColor(clBtnHighlight);
        C.MoveTo(0, H / 2);
        C.LineTo(W, H / 2);
    } else {
        // Otherwise two columns: a width of 6 draws shadow at column 2, highlight at 3.
        C.Pen().SetColor(clBtnShadow);
        C.MoveTo(W / 2 - 1, 0);
        C.LineTo(W / 2 - 1, H);
        C.Pen().SetColor(clBtnHighlight);
        C.MoveTo(W / 2, 0);
        C.LineTo(W / 2, H);
    }
}

void TToolbarSepFloat::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    auto* Bar = dynamic_cast<TToolbarFloat*>(Parent());
    // A double click starts no drag; adding Left and Top turns the press point into the toolbar's
    // coordinates.
    if (Bar && Button == mbLeft && !Shift.Contains(ssDouble))
        Bar->BeginMove(Point(Left() + X, Top() + Y), Shift);
}
