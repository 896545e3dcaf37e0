// TGuardaRegistro: a record database's state kept while a control reads other records of it
// (a list's lines, a combo box's items, a search): on leaving, the database has its position,
// its record buffer and the record number it holds, its open or closed file and its FazForm
// back, so a form bound to it never takes a listed record for its own.
#pragma once

#include "data/db/DararixAberto.h"

#include <cstdint>
#include <optional>
#include <vector>

class TGuardaRegistro {
public:
    // Opens the file when it is closed; form binding is off until the end.
    explicit TGuardaRegistro(TDararix& Banco);
    ~TGuardaRegistro();
    TGuardaRegistro(const TGuardaRegistro&) = delete;
    TGuardaRegistro& operator=(const TGuardaRegistro&) = delete;

    // Reads record R into the buffer; false when it could not be read.
    bool Le(int R);

private:
    TDararix& FBanco;
    std::optional<TDararixAberto> FAberto;
    bool FFazForm;
    int FPosicao;
    int FUltimo;
    std::vector<std::uint8_t> FBuffer;
};
