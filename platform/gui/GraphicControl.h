// TGraphicControl: a control without a window. It paints into its parent's backing store
// within its bounds, after the parent and in z-order; its canvas outside paint draws there.
#pragma once

#include "platform/gui/Control.h"

#include <memory>

class TCanvas;
class QImage;
class QRect;

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    // Client coordinates, clipped to the control's bounds in its parent.
    TCanvas& Canvas();

    void WndProc(TMessage& Message) override;

    // For the layer: paints into the parent's store, limited to Clip (parent coordinates).
    void PaintInto(QImage& Store, const QRect& Clip);

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TCanvas> FCanvas;
    bool FInPaint = false;
};
