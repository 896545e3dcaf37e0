// TGEX's sheet field: the grid's data cells stored in one large field of the current record
// (the layout is SheetField.h's) and read back from it.
#include "data/grid/GEX.h"

#include "data/db/Dararix.h"
#include "data/grid/GEXBancoCampos.h"
#include "data/grid/SheetField.h"

#include <algorithm>
#include <cstring>

namespace {

// The sheet field's bytes in the record buffer; empty when the field is missing or shorter
// than a sheet (a shorter declaration would have the sheet run over the fields after it).
std::span<std::uint8_t> SheetBlock(TDararix* Banco, const AnsiString& Nome) {
    if (!Banco)
        return {};
    const int N = NumeroDoCampo(*Banco, Nome);
    if (N == 0 || Banco->CampoTamanho(N) < SheetField::Bytes)
        return {};
    std::uint8_t* P = Banco->Ponteirow(N);
    if (!P)
        return {};
    return {P, static_cast<std::size_t>(SheetField::Bytes)};
}

} // namespace

bool TGEX::plGrava() {
    const std::span<std::uint8_t> Block = SheetBlock(DArarix, Variavel);
    if (Block.empty())
        return false;
    // The whole field is the grid's: nothing of an earlier, larger sheet stays behind it.
    std::fill(Block.begin(), Block.end(), std::uint8_t{0});
    const int C = ColCount() - FixedCols(), R = RowCount() - FixedRows();
    SheetField::SetSize(Block, C, R);
    for (int I = 1; I <= R; ++I)
        for (int J = 1; J <= C; ++J) {
            const long long K = static_cast<long long>(I - 1) * C + J;
            if (K > SheetField::Cells)
                return true;
            SheetField::WriteCell(Block, static_cast<int>(K),
                                  SheetField::Encode(Cells(FixedCols() + J - 1, FixedRows() + I - 1)));
        }
    return true;
}

bool TGEX::plLe() {
    const std::span<const std::uint8_t> Block = SheetBlock(DArarix, Variavel);
    if (Block.empty())
        return false;
    const std::int32_t C = SheetField::StoredCols(Block), R = SheetField::StoredRows(Block);
    if (C < 0 || R < 0)
        return false;
    if (C == 0)
        return true;
    const SheetField::TNumberStyle Style{FormatarFixo, FormatoFixo};
    for (long long I = 1; I <= R; ++I)
        for (long long J = 1; J <= C; ++J) {
            const long long K = (I - 1) * C + J;
            if (K > SheetField::Cells)
                return true;
            SheetField::TCell Cell;
            SheetField::ReadCell(Block, static_cast<int>(K), Cell);
            const int Col = static_cast<int>(std::min<long long>(FixedCols() + J - 1, ColCount() - 1));
            const int Lin = static_cast<int>(std::min<long long>(FixedRows() + I - 1, RowCount() - 1));
            AnsiString Text;
            if (SheetField::Decode(Cell, Style, Text) != SheetField::TDecoded::Keep)
                SetCells(Col, Lin, Text);
        }
    return true;
}

void TGEX::plLes(std::span<const std::uint8_t> Dados, int Col, int Lin, AnsiString& Texto) const {
    SheetField::TCell Cell;
    const int K = SheetField::CellNumber(SheetField::StoredCols(Dados), SheetField::StoredRows(Dados), Col, Lin);
    if (K == 0 || !SheetField::ReadCell(Dados, K, Cell)) {
        Texto.clear();
        return;
    }
    AnsiString Text;
    const SheetField::TDecoded D = SheetField::Decode(Cell, {FormatarFixo, FormatoFixo}, Text);
    if (D != SheetField::TDecoded::Keep)
        Texto = Text;
}
