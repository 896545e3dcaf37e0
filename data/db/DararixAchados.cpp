// TDararix: the hit list's primitives (the record numbers a query or search found).
#include "data/db/Dararix.h"

#include <cstring>

// Posicao follows only an index inside both Achados and the list; otherwise just FPosind changes
// and Posicao keeps its record.
void TDararix::SetPosind(int Value) {
    FPosind = Value;
    if (FIndice.Total > 0 && Value >= 0 && Value <= Achados - 1 && Value < FIndice.Total)
        Posicao = query_le(Value);
}

// Allocates room for N entries for a scan to fill with query_poe; Achados stays 0 until query_fim
// sets the count actually written.
void TDararix::query_inicia(int N) {
    FIndice.TamRegistro = 4;
    FIndice.Aloca(std::max(0, N));
    FIndice.Atual = 0;
    Achados = 0;
}

// Gives -1 for an index outside the list.
std::int32_t TDararix::query_le(int I) {
    if (I < 0 || I >= FIndice.Total)
        return -1;
    std::int32_t V = 0;
    std::memcpy(&V, FIndice.PonteiroDe(I), 4);
    return V;
}

void TDararix::query_insere(int I, std::int32_t V) {
    if (I < 0)
        return;
    FIndice.TamRegistro = 4;
    if (I > FIndice.Total)
        FIndice.GaranteIndice(I - 1);
    FIndice.AbreEspaco(I, 1, true);
    std::memcpy(FIndice.PonteiroDe(I), &V, 4);
}

void TDararix::query_apaga(int I) {
    if (I < 0 || I >= FIndice.Total)
        return;
    FIndice.Atual = I;
    FIndice.ApagaAtual();
}

void TDararix::query_poe(int I, std::int32_t V) {
    if (I < 0)
        return;
    FIndice.TamRegistro = 4;
    FIndice.GaranteIndice(I);
    std::memcpy(FIndice.PonteiroDe(I), &V, 4);
}

void TDararix::query_fim(int N) {
    N = std::max(0, N);
    // A count of 0 frees the list's memory.
    if (N == 0)
        FIndice.Libera();
    else
        FIndice.Redimensiona(N);
    FIndice.TamRegistro = 4;
    Achados = N;
}
