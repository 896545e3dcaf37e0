#include "data/db/DararixES.h"

#include "platform/rtl/Streams.h"

#include <cerrno>
#include <cstddef>

#include <unistd.h>

int LeAte(int Arquivo, std::int64_t Onde, void* Destino, int N) {
    auto* P = static_cast<char*>(Destino);
    int Feito = 0;
    while (Feito < N) {
        const ssize_t Lidos = ::pread(Arquivo, P + Feito, static_cast<std::size_t>(N - Feito), static_cast<off_t>(Onde + Feito));
        if (Lidos < 0 && errno == EINTR)
            continue;
        if (Lidos < 0)
            return 0;
        if (Lidos == 0)
            break;
        Feito += static_cast<int>(Lidos);
    }
    return Feito;
}

bool EscreveNaPosicao(int Arquivo, std::int64_t Onde, const void* Origem, int N) {
    if (Arquivo < 0)
        return false;
    THandleStream S(Arquivo);
    return S.WriteAt(Onde, Origem, N) == N;
}
