// TFiguraSlots: the figure table that the figure bar and the drawn pop-up menu share. One
// picture slot per entry, a current slot the figure properties read and write, and the slots
// shifted as entries are inserted or deleted (after the user confirms).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

class TBitmap;

class TFiguraSlots {
public:
    static constexpr int Slots = 101;

    TFiguraSlots();
    ~TFiguraSlots();
    TFiguraSlots(const TFiguraSlots&) = delete;
    TFiguraSlots& operator=(const TFiguraSlots&) = delete;

    // The current slot (0..100, clamped).
    int Num() const { return FNum; }
    void SetNum(int Value);
    // The current slot's figure; reading makes an empty bitmap in the slot.
    TBitmap& Figura();
    void SetFigura(const TBitmap& Value);
    // The figure of slot Index, nullptr when it is out of the table, never set or empty.
    const TBitmap* De(int Index) const;
    bool Tem(int Index) const { return De(Index) != nullptr; }
    // Every slot holding a figure that is not empty.
    void ParaCada(const std::function<void(TBitmap&)>& Acao);

    // Inserts an empty slot at the current one, after a Yes in "Deseja inserir?". Slot Count
    // (the number of entries) is the one past the last entry: its figure drops out as the
    // others move up.
    void Insere(int Count);
    // Deletes the current slot, after a Yes in "Deseja apagar?"; the later ones move down.
    void Apaga(int Count);

private:
    std::unique_ptr<TBitmap>& Slot(int Index) { return FSlots[static_cast<std::size_t>(Index)]; }

    std::array<std::unique_ptr<TBitmap>, Slots> FSlots;
    int FNum = 0;
};
