// DararixOrdem: a sorted copy of a code array of whole numbers (entries of 1, 2 or 4 bytes),
// for the lookups of one value: the array itself stays the file's unsorted one, one entry per
// record. The copy is made from the array when a lookup finds the array changed since (its
// version or its file's stamp), and a lookup is then a binary search instead of a scan.
#pragma once

#include "foundation/IArqMem.h"

#include <cstdint>
#include <optional>
#include <vector>

class TOrdemDeCodigos {
public:
    // Whether the array can have a copy: entries of 1, 2 or 4 bytes, and a file it was read
    // from or written to (arrays of nobody's file change through paths no version follows).
    static bool Serve(const TIArqMem& A);
    // The first record R >= Inicio (Passo > 0), or the last R <= Inicio (Passo < 0), below
    // Total, whose entry holds the bytes of Chave; -1 when there is none.
    int Acha(const TIArqMem& A, int Total, const std::uint8_t* Chave, int Inicio, int Passo);
    void Esquece();

private:
    void Constroi(const TIArqMem& A);

    std::vector<std::uint64_t> FPares; // entry value << 32 | record, in order
    std::uint64_t FVersao = 0;
    std::optional<TFileStamp> FSelo;
    const void* FDados = nullptr;
    int FTotal = -1, FTamanho = 0;
};
