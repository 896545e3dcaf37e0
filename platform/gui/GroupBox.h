// TGroupBox: the class library's group box, one of our own windows (it holds labels), drawn
// as an etched frame with its caption in the top edge. Disabling it disables what it holds.
#pragma once

#include "platform/gui/CustomControl.h"

class TGroupBox : public TCustomControl {
public:
    explicit TGroupBox(TComponent* AOwner);

protected:
    void Paint() override;
    void TextChanged() override { Invalidate(); }
    void FontChanged() override;
    void EnabledChanged() override;
};
