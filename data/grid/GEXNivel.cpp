// TGEX's row outline: the level table (2-byte entries: flags, then level) made once for the
// rows the grid has, the hidden flag of rows under a collapsed folder, and the row heights
// that show it. Rows past the table's end are top-level rows that cannot be outlined.
#include "data/grid/GEX.h"

#include "foundation/IMem32.h"

#include <cstdint>

namespace {

constexpr int Oculta = 1; // flag bit: a collapsed ancestor hides the row

} // namespace

void TGEX::poenivellinha(int Linha, int Nivel) {
    if (!RowLevels) {
        // The first call only makes the table, sized by the grid as it is now.
        RowLevels = std::make_unique<TIMem32>();
        RowLevels->TamElemento = 2;
        RowLevels->Crescimento = 5;
        RowLevels->ZeraAoCrescer = true;
        RowLevels->DefineTotal(RowCount());
        for (int R = 0; R < RowLevels->Total; ++R) {
            auto* Entrada = static_cast<std::uint8_t*>(RowLevels->PonteiroDe(R));
            Entrada[0] = Entrada[1] = 0;
        }
        return;
    }
    if (Linha < 0 || Linha >= RowLevels->Total)
        return;
    static_cast<std::uint8_t*>(RowLevels->PonteiroDe(Linha))[1] = static_cast<std::uint8_t>(Nivel);
}

void TGEX::poemarcalinha(int Linha, int Marca) {
    if (!RowLevels || Linha < 0 || Linha >= RowLevels->Total)
        return;
    static_cast<std::uint8_t*>(RowLevels->PonteiroDe(Linha))[0] = static_cast<std::uint8_t>(Marca);
}

int TGEX::marcalinha(int Linha) const {
    if (!RowLevels || Linha < 0 || Linha >= RowLevels->Total)
        return 0;
    return static_cast<const std::uint8_t*>(RowLevels->PonteiroDe(Linha))[0];
}

bool TGEX::temfilhos(int Linha) const {
    return Linha < RowCount() - 1 && nivellinha(Linha + 1) > nivellinha(Linha);
}

// The scan goes past shallower rows on purpose: it finds the nearest row one level up.
int TGEX::linhapai(int Linha) const {
    const int Nivel = nivellinha(Linha);
    if (Linha <= 0 || Nivel == 0)
        return -1;
    for (int R = Linha - 1; R >= 0; --R)
        if (nivellinha(R) == Nivel - 1)
            return R;
    return -1;
}

bool TGEX::expandida(int Linha) const {
    if (!temfilhos(Linha))
        return true;
    return (marcalinha(Linha + 1) & Oculta) == 0;
}

// Showing uncovers only the direct children, so a sub-folder collapsed before keeps its rows
// hidden; hiding covers every row below.
void TGEX::expande(int Linha, bool Mostra) {
    const int Nivel = nivellinha(Linha);
    for (int R = Linha + 1; R < RowCount() && nivellinha(R) > Nivel; ++R) {
        const int Marca = marcalinha(R);
        if (!Mostra)
            poemarcalinha(R, Marca | Oculta);
        else if (nivellinha(R) == Nivel + 1)
            poemarcalinha(R, Marca & ~Oculta);
    }
}

void TGEX::aplicaalturas() {
    for (int R = FixedRows(); R < RowCount(); ++R)
        SetRowHeights(R, (marcalinha(R) & Oculta) != 0 ? 0 : DefaultRowHeight());
}

int TGEX::indicevisivel(int Linha) const {
    if (Linha < 0 || Linha >= RowCount() || RowHidden(Linha))
        return -1;
    int Posicao = 0;
    for (int R = 0; R < Linha; ++R)
        if (!RowHidden(R))
            ++Posicao;
    return Posicao;
}
