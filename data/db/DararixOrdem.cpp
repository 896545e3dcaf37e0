/*
 * Keeps a sorted copy of a code array's entries, each packed as value << 32 | record number, so
 * equal values sit together in record order. Acha compares the array's version, stamp, memory,
 * count and entry size with those saved by the last Constroi and rebuilds when any differs;
 * lookups are then binary searches. Esquece drops the copy, so the next lookup rebuilds it.
 */
#include "data/db/DararixOrdem.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads one entry through memcpy, so unaligned entries can be read, in the machine's byte order;
// any size but 2 or 4 reads one byte.
std::uint32_t Valor(const std::uint8_t* P, int Tamanho) {
    std::uint32_t V = 0;
    if (Tamanho == 4) {
        std::memcpy(&V, P, 4);
    } else if (Tamanho == 2) {
        std::uint16_t W = 0;
        std::memcpy(&W, P, 2);
        V = W;
    } else {
        V = P[0];
    }
    return V;
}

} // namespace

bool TOrdemDeCodigos::Serve(const TIArqMem& A) {
    return (A.TamRegistro == 1 || A.TamRegistro == 2 || A.TamRegistro == 4) && A.Selo().has_value() &&
           A.Memoria() != nullptr;
}

void TOrdemDeCodigos::Esquece() {
    FPares.clear();
    FPares.shrink_to_fit();
    FDados = nullptr;
    FTotal = -1;
}

// Equal values keep their records' order, so the first and last of a value are at the ends of
// its run.
void TOrdemDeCodigos::Constroi(const TIArqMem& A) {
    const auto* E = static_cast<const std::uint8_t*>(A.Memoria());
    FPares.resize(static_cast<std::size_t>(A.Total));
    // For example, value 7 at record 3 packs to 0x0000000700000003.
    for (int R = 0; R < A.Total; ++R)
        FPares[static_cast<std::size_t>(R)] =
            static_cast<std::uint64_t>(Valor(E + static_cast<std::size_t>(R) * A.TamRegistro, A.TamRegistro)) << 32 |
            static_cast<std::uint32_t>(R);
    std::sort(FPares.begin(), FPares.end());
    FVersao = A.Versao();
    FSelo = A.Selo();
    FDados = A.Memoria();
    FTotal = A.Total;
    FTamanho = A.TamRegistro;
}

int TOrdemDeCodigos::Acha(const TIArqMem& A, int Total, const std::uint8_t* Chave, int Inicio, int Passo) {
    if (A.Versao() != FVersao || A.Selo() != FSelo || A.Memoria() != FDados || A.Total != FTotal ||
        A.TamRegistro != FTamanho)
        Constroi(A);
    const std::uint64_t K = static_cast<std::uint64_t>(Valor(Chave, FTamanho)) << 32;
    if (Passo > 0) {
        // The first pair not below value | Inicio is that value's first record at or after Inicio;
        // a negative Inicio starts at record 0.
        const auto It = std::lower_bound(FPares.begin(), FPares.end(), K | static_cast<std::uint32_t>(std::max(Inicio, 0)));
        if (It == FPares.end() || (*It >> 32) != (K >> 32))
            return -1;
        const auto R = static_cast<int>(*It & 0xFFFFFFFFu);
        return R < Total ? R : -1;
    }
    if (Inicio < 0)
        return -1;
    const int Ate = std::min(Inicio, Total - 1);
    if (Ate < 0)
        return -1;
    // upper_bound, then one step back, gives the value's last record at or before Ate.
    const auto It = std::upper_bound(FPares.begin(), FPares.end(), K | static_cast<std::uint32_t>(Ate));
    if (It == FPares.begin() || (*std::prev(It) >> 32) != (K >> 32))
        return -1;
    return static_cast<int>(*std::prev(It) & 0xFFFFFFFFu);
}
