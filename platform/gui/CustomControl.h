// TCustomControl: a windowed control that draws itself on its Canvas, which is backed by an
// image of its own: drawing outside paint reaches the screen at the next turn of the loop.
#pragma once

#include "platform/gui/WinControl.h"

class TCanvas;

class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    // Both forms create the handle when there is none yet.
    TCanvas& Canvas();
    const TCanvas& Canvas() const;
    void WndProc(TMessage& Message) override;

protected:
    virtual void Paint() {}
};
