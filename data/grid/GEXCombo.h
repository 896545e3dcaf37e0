// TGEXLista: the drop-down list window of TGEX's cells, the suite's list window with one key
// more: Escape closes it without a choice, as a focus loss does, and gives the grid back the
// keyboard.
#pragma once

#include "foundation/controls/Janif.h"

class TGEX;

class TGEXLista : public TJanif {
public:
    explicit TGEXLista(TGEX* AOwner);

protected:
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
    TGEX* FGex;
};
