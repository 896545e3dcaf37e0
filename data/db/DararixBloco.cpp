/*
 * Reads data-file records in blocks for a query: RegistrosPorLeitura caps a read, AlcanceNaLista
 * picks how many records to read with R along a hit list, and Le fills the reusable byte buffer
 * that Registro then serves from. Descarta or Libera ends what it holds.
 */
#include "data/db/DararixBloco.h"

#include "data/db/DararixES.h"

#include <algorithm>
#include <cstring>

// With 100-byte records a read brings 65536 / 100 = 655 records; a record over 64 KiB brings 1.
int TBlocoDeLeitura::RegistrosPorLeitura(int TamReg) { return std::max(1, BytesPorLeitura / std::max(TamReg, 1)); }

int TBlocoDeLeitura::AlcanceNaLista(const void* Lista, int N, int I, int R, int TamReg) {
    const auto Entrada = [Lista](int K) {
        std::int32_t V = 0;
        std::memcpy(&V, static_cast<const std::uint8_t*>(Lista) + static_cast<std::size_t>(K) * 4, 4);
        return V;
    };
    if (Lista == nullptr || I < 0 || I >= N || Entrada(I) != R)
        return 0;
    const std::int64_t Janela = RegistrosPorLeitura(TamReg);
    const std::int64_t Tam = std::max(TamReg, 1);
    std::int64_t Maior = R, Melhor = 1;
    // With 100-byte records and entries 10, 12, 40 from I, reach 3 costs 300 bytes against 2 *
    // 4096, and reach 31 costs 3100 against 3 * 4096, so 31 is taken.
    for (int K = I + 1; K < N; ++K) {
        const std::int64_t E = Entrada(K);
        if (E < R || E - R >= Janela)
            break; // the run leaves the read's reach
        Maior = std::max(Maior, E);
        const std::int64_t Alcance = Maior - R + 1;
        if (Alcance * Tam <= static_cast<std::int64_t>(K - I + 1) * BytesPorRegistroTomado)
            Melhor = Alcance;
    }
    return static_cast<int>(Melhor);
}

bool TBlocoDeLeitura::Le(int Arquivo, std::int64_t Cabecalho, int TamReg, int R, int Quantos) {
    FQuantos = 0;
    if (Arquivo < 0 || TamReg <= 0 || R < 0)
        return false;
    const int N = std::clamp(Quantos, 1, RegistrosPorLeitura(TamReg));
    const std::size_t Bytes = static_cast<std::size_t>(N) * static_cast<std::size_t>(TamReg);
    if (FBytes.size() < Bytes)
        FBytes.resize(Bytes);
    const int Lidos = LeAte(Arquivo, Cabecalho + static_cast<std::int64_t>(R) * TamReg, FBytes.data(), static_cast<int>(Bytes));
    FPrimeiro = R;
    FTamReg = TamReg;
    FQuantos = Lidos / TamReg; // a record cut by the file's end is not one
    return FQuantos > 0;
}

void TBlocoDeLeitura::Libera() {
    FQuantos = 0;
    // Swapping with an empty vector gives the capacity back, which resizing alone would keep.
    std::vector<std::uint8_t>().swap(FBytes);
}
