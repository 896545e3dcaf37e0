#include "data/controls/CombarqLista.h"

#include "data/controls/Combarq.h"

// Made without an owner: the list-combo frees it.
TCombarqLista::TCombarqLista(TCombarq& Combo) : TJanif(nullptr), FCombo(Combo) {}

void TCombarqLista::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    if (Key != VK_ESCAPE) {
        TJanif::KeyDown(Key, Shift);
        return;
    }
    // The closing of a focus loss: the list-combo hears of it once, as OnClicaDesaparece.
    Perform(CM_CANCELMODE, 0, reinterpret_cast<std::intptr_t>(&FCombo));
    FCombo.FocaEdit();
}
