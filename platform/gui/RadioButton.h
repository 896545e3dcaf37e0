// TRadioButton: the class library's radio button (a QRadioButton). Checking one unchecks the
// other radio buttons of its parent; becoming checked, also from code, fires OnClick.
#pragma once

#include "platform/gui/ButtonControl.h"
#include "platform/gui/StdCtrls.h"

class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);

    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

    void WndProc(TMessage& Message) override;

protected:
    QWidget* CreateWidget() override;
    void TextChanged() override;

private:
    void ShowState();
    bool FChecked = false;
    TAlignment FAlignment = taRightJustify;
};
