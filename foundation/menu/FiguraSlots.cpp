// TFiguraSlots: the current slot, and inserting and deleting slots.
#include "foundation/menu/FiguraSlots.h"

#include "platform/gfx/Bitmap.h"
#include "platform/rtl/DialogHook.h"

#include <algorithm>

TFiguraSlots::TFiguraSlots() = default;
TFiguraSlots::~TFiguraSlots() = default;

// Out-of-range values are pulled to the nearest end: SetNum(150) gives 100 and SetNum(-3) gives 0.
void TFiguraSlots::SetNum(int Value) { FNum = std::clamp(Value, 0, Slots - 1); }

TBitmap& TFiguraSlots::Figura() {
    auto& Atual = Slot(FNum);
    // A slot is allocated on first read, so it can hold an empty bitmap; De and Tem still treat
    // such a slot as having no figure.
    if (!Atual)
        Atual = std::make_unique<TBitmap>();
    return *Atual;
}

void TFiguraSlots::SetFigura(const TBitmap& Value) { Figura().Assign(Value); }

const TBitmap* TFiguraSlots::De(int Index) const {
    if (Index < 0 || Index >= Slots)
        return nullptr;
    const auto& Em = FSlots[static_cast<std::size_t>(Index)];
    return Em && !Em->Empty() ? Em.get() : nullptr;
}

void TFiguraSlots::ParaCada(const std::function<void(TBitmap&)>& Acao) {
    for (auto& Em : FSlots)
        if (Em && !Em->Empty())
            Acao(*Em);
}

void TFiguraSlots::Insere(int Count) {
    if (ShowMessageBox("Deseja inserir?", "MULFIG", MB_YESNO) != IDYES)
        return;
    const int Topo = std::min(Count, Slots - 1);
    // When the current slot lies past the entries there is nothing to move up, so it is only
    // cleared.
    if (FNum > Topo) {
        Slot(FNum).reset();
        return;
    }
    // Walking down from Topo moves each slot before it is overwritten: with Count 3 and FNum 1,
    // slot 3 takes 2, slot 2 takes 1, slot 1 is cleared, and the old slot 3 is dropped.
    for (int S = Topo; S > FNum; --S)
        Slot(S) = std::move(Slot(S - 1));
    Slot(FNum).reset();
}

void TFiguraSlots::Apaga(int Count) {
    if (ShowMessageBox("Deseja apagar?", "MULFIG", MB_YESNO) != IDYES)
        return;
    const int Topo = std::min(Count, Slots - 1);
    // With Count 3 and FNum 1, slot 1 is cleared, then slot 1 takes 2 and slot 2 takes 3; when
    // FNum is at or past Topo only the current slot is cleared.
    Slot(FNum).reset();
    for (int S = FNum; S < Topo; ++S)
        Slot(S) = std::move(Slot(S + 1));
    if (FNum < Topo)
        Slot(Topo).reset();
}
