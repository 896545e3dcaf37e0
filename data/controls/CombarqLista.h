// TCombarqLista: the drop-down list window of the list-combo, the suite's list window with
// one key more: Escape closes it without a choice, as a focus loss does, and gives the
// list-combo's edit the keyboard back.
#pragma once

#include "foundation/controls/Janif.h"

class TCombarq;

class TCombarqLista : public TJanif {
public:
    explicit TCombarqLista(TCombarq& Combo);

protected:
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
    TCombarq& FCombo;
};
