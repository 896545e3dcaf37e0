// TGroupBox: the frame lies half a text line down, so the caption sits across its top edge.
#include "platform/gui/GroupBox.h"

#include "platform/gfx/Canvas.h"

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    ControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 185, 105);
    SetParentColor(true);
}

void TGroupBox::FontChanged() {
    TCustomControl::FontChanged();
    Invalidate();
}

void TGroupBox::EnabledChanged() {
    TCustomControl::EnabledChanged();
    Invalidate();
}

void TGroupBox::Paint() {
    TCanvas& C = Canvas();
    C.Font().Assign(Font());
    C.Brush().SetColor(Color());
    C.FillRect(ClientRect());
    const int H = C.TextHeight("0");
    // Etched: a highlight frame one pixel right and down under the shadow frame.
    TRect R = Rect(1, H / 2, Width(), Height());
    C.Brush().SetColor(clBtnHighlight);
    C.FrameRect(R);
    R = Rect(0, H / 2 - 1, Width() - 1, Height() - 1);
    C.Brush().SetColor(clBtnShadow);
    C.FrameRect(R);
    if (Caption().empty())
        return;
    C.Brush().SetColor(Color());
    C.Font().SetColor(Enabled() ? Font().Color() : clGrayText);
    C.TextOut(8, 0, Caption());
}
