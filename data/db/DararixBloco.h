// DararixBloco: the records of the data file that a query read with one call. A query is one
// operation, and it reads the records it walks in blocks: a record the block does not hold is
// read together with the records the query takes after it (up to 64 KiB of them), and the
// next records come from the block. A block holds whole records only, as the file had them at
// the moment of its read. It lives for its query alone: the query's end, and any write, close
// or reopening of the database, drops it, so a record read ahead is never served to another
// operation (Le of one record reads the file when it is asked, outside a query).
#pragma once

#include <cstdint>
#include <vector>

class TBlocoDeLeitura {
public:
    // Bytes a block reads at most; a record larger than that is read alone.
    static constexpr int BytesPorLeitura = 64 << 10;
    // Bytes read per record taken, at most, when the records a query takes next lie apart (a
    // hit list): reading a page of the file costs less than a call of its own.
    static constexpr int BytesPorRegistroTomado = 4 << 10;

    // Records of TamReg bytes one read brings at most: at least 1.
    static int RegistrosPorLeitura(int TamReg);
    // The records worth reading with record R when a walk takes next the records of Lista
    // (N 32-bit record numbers) from position I on: those of a run of upcoming entries that lie
    // within one read from R, while the read costs at most BytesPorRegistroTomado per entry
    // taken; 0 when entry I is not R (not the walk's record: it is read alone).
    static int AlcanceNaLista(const void* Lista, int N, int I, int R, int TamReg);

    // Record R's bytes, or nullptr when the block does not hold it.
    const std::uint8_t* Registro(int R) const {
        const std::int64_t K = static_cast<std::int64_t>(R) - FPrimeiro;
        return K >= 0 && K < FQuantos ? FBytes.data() + K * FTamReg : nullptr;
    }
    // Reads records R .. R + Quantos - 1 (Quantos at least 1, at most RegistrosPorLeitura) of
    // a file whose record 0 lies at Cabecalho with one call; the block then holds the whole
    // records the file had of them. False when it had none (the file ends before R).
    bool Le(int Arquivo, std::int64_t Cabecalho, int TamReg, int R, int Quantos);
    // Holds nothing more (its memory is kept for the next read).
    void Descarta() { FQuantos = 0; }
    // Holds nothing more and gives its memory back.
    void Libera();

private:
    std::vector<std::uint8_t> FBytes;
    std::int64_t FPrimeiro = 0;
    int FQuantos = 0, FTamReg = 0;
};
