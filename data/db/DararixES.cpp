/*
 * Positioned reads and writes on an open file handle, each made through a handle stream wrapped
 * around it for that one call.
 */
#include "data/db/DararixES.h"

#include "platform/rtl/Streams.h"

#include <algorithm>

int LeAte(int Arquivo, std::int64_t Onde, void* Destino, int N) {
    THandleStream S(Arquivo);
    // A negative result from a failed read becomes 0, so callers only ever see a byte count.
    return std::max(0, S.ReadAt(Onde, Destino, N));
}

bool EscreveNaPosicao(int Arquivo, std::int64_t Onde, const void* Origem, int N) {
    if (Arquivo < 0)
        return false;
    THandleStream S(Arquivo);
    // A write that puts down fewer than N bytes counts as a failure.
    return S.WriteAt(Onde, Origem, N) == N;
}
