/*
 * Holds the one table in use, set by DefineTabelaOPC; lookups and types read it and fall back to
 * their defaults while none is set.
 */
#include "opcserver/server/TabelaOPC.h"

namespace {
TTabelaOPC* Tabela = nullptr;
}

void DefineTabelaOPC(TTabelaOPC* T) { Tabela = T; }

TTabelaOPC* TabelaOPC() { return Tabela; }

int BuscaItem(const AnsiString& Nome) {
    if (!Tabela)
        return 0;
    const int N = Tabela->N();
    for (int Linha = 1; Linha <= N; ++Linha)
        if (Tabela->Nome(Linha) == Nome)
            return Linha + 99;
    return 0;
}

VARTYPE TipoCanonico(int Linha) {
    const AnsiString T = Tabela ? Tabela->Tipo(Linha) : AnsiString();
    if (T.empty())
        return VT_R8;
    const auto C = static_cast<unsigned char>(T[0]);
    // "5" gives 5.
    if (C >= '0' && C <= '9')
        return static_cast<VARTYPE>(C - '0');
    // "A" (65) gives 10.
    if (C >= 55)
        return static_cast<VARTYPE>(C - 55);
    // Below "7" and not a digit: no type letter; taken as the empty type.
    return VT_R8;
}
