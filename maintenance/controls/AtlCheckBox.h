// TAtlCheckBox: the suite's three-state check box that keeps its state in an INI file as "S"
// or "N" (the check box of unit stdctrl2, built with the backup program's controls).
#pragma once

#include "foundation/controls/stdctrl2.h"
#include "platform/gui/CheckBox.h"

using TAtlButtonControl = TButtonControl;
using TAtlCheckBoxState = TCheckBoxState;

class TAtlCustomCheckBox : public TCheckBox, public TAtlIniBinding {
public:
    explicit TAtlCustomCheckBox(TComponent* AOwner);

    // Checks the box when the stored value, upper-cased and trimmed, is "S". A missing key
    // reads as the default of the first load: the state the box had then.
    void RecupINI();
    // "S" when checked, "N" otherwise (grayed too); INI write failures reach the caller.
    void SalvaINI();
    void Loaded() override;

private:
    AnsiString FDefaultLido; // the default of the first load; empty until then
};

class TAtlCheckBox : public TAtlCustomCheckBox {
public:
    explicit TAtlCheckBox(TComponent* AOwner) : TAtlCustomCheckBox(AOwner) {}

    bool Ctl3D = true; // only stored
};
