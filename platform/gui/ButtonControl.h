// TButtonControl: the base of push buttons, check boxes and radio buttons.
#pragma once

#include "platform/gui/WinControl.h"

class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);

protected:
    std::uint32_t DialogCode() const override { return DLGC_BUTTON; }
};
