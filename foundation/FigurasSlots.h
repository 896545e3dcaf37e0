// The figure table that the figure bar and the drawn pop-up menu share: one picture slot per
// entry, the slots shifted as entries are inserted or deleted (after the user confirms).
#pragma once

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/DialogHook.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

namespace Figuras {

template <std::size_t N>
using TSlots = std::array<std::unique_ptr<TBitmap>, N>;

// Inserts an empty slot at Num, after a Yes in "Deseja inserir?". Slot Count is the one past
// the last entry: its figure drops out as the others move up.
template <std::size_t N>
void Insere(TSlots<N>& Slots, int Num, int Count) {
    if (ShowMessageBox("Deseja inserir?", "MULFIG", MB_YESNO) != IDYES)
        return;
    const int Topo = std::min(Count, static_cast<int>(N) - 1);
    if (Num > Topo) {
        Slots[static_cast<std::size_t>(Num)].reset();
        return;
    }
    for (int S = Topo; S > Num; --S)
        Slots[static_cast<std::size_t>(S)] = std::move(Slots[static_cast<std::size_t>(S - 1)]);
    Slots[static_cast<std::size_t>(Num)].reset();
}

// Deletes the slot at Num, after a Yes in "Deseja apagar?"; the later ones move down.
template <std::size_t N>
void Apaga(TSlots<N>& Slots, int Num, int Count) {
    if (ShowMessageBox("Deseja apagar?", "MULFIG", MB_YESNO) != IDYES)
        return;
    const int Topo = std::min(Count, static_cast<int>(N) - 1);
    Slots[static_cast<std::size_t>(Num)].reset();
    for (int S = Num; S < Topo; ++S)
        Slots[static_cast<std::size_t>(S)] = std::move(Slots[static_cast<std::size_t>(S + 1)]);
    if (Num < Topo)
        Slots[static_cast<std::size_t>(Topo)].reset();
}

} // namespace Figuras
