// TCustomControl: Paint on a canvas over the control's backing store.
#include "platform/gui/CustomControl.h"

#include "platform/gui/WinControl_p.h"

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {}

TCustomControl::~TCustomControl() = default;

TCanvas& TCustomControl::Canvas() {
    HandleNeeded();
    return Impl()->StoreCanvas();
}

// Measuring text on the canvas of a control that has no handle yet creates the handle.
const TCanvas& TCustomControl::Canvas() const { return const_cast<TCustomControl*>(this)->Canvas(); }

void TCustomControl::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case WM_PAINT:
        Paint();
        return;
    case WM_ERASEBKGND:
        // The suite's custom controls paint every pixel: erasing would only flicker.
        Message.Result = 1;
        return;
    default:
        TWinControl::WndProc(Message);
    }
}
