// TToolbarSepFloat: the separator that splits a toolbar's controls into groups (a narrowed
// floating toolbar wraps its lines at separators). An etched line across the toolbar's line;
// a press on it starts dragging the toolbar.
#pragma once

#include "platform/gui/GraphicControl.h"

class TToolbarSepFloat : public TGraphicControl {
public:
    explicit TToolbarSepFloat(TComponent* AOwner);

    // Set by the toolbar's layout: a separator that ends a line is not painted.
    bool HiddenAtLineEnd() const { return FHidden; }
    void SetHiddenAtLineEnd(bool Value);

    // Raises EInvalidOperation on anything but none or a TToolbarFloat.
    void SetParent(TWinControl* AParent) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    bool FHidden = false;
};
