// TCheckBox: the class library's check box, drawn by a QCheckBox.
#pragma once

#include "platform/gui/ButtonControl.h"
#include "platform/gui/StdCtrls.h"

#include <cstdint>

enum TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* AOwner);

    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }

    TCheckBoxState State() const { return FState; }
    // Fires OnClick on changes made in code too, as the class library does.
    void SetState(TCheckBoxState Value);

    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);

    void WndProc(TMessage& Message) override;

protected:
    virtual void Toggle(); // a click reaches cbGrayed only if AllowGrayed
    QWidget* CreateWidget() override;
    void TextChanged() override;

private:
    void ShowState();
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
};
