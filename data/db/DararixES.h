// DararixES: positioned reads of the record database's files. A scan reads a record (or a
// block) per call, so one system call instead of a seek and a read halves its cost.
#pragma once

#include <cstdint>

// Bytes read at Onde, at most N, stopping at the file's end; 0 on a failed read.
int LeAte(int Arquivo, std::int64_t Onde, void* Destino, int N);
// True when all N bytes at Onde were read.
inline bool LeNaPosicao(int Arquivo, std::int64_t Onde, void* Destino, int N) { return LeAte(Arquivo, Onde, Destino, N) == N; }
