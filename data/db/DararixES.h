// DararixES: positioned reads and writes of the record database's files. A scan reads a record
// (or a block) per call and a write puts a record down with one call: one system call instead
// of a seek and a transfer halves their cost. Both go through the run-time layer's handle
// streams (ReadAt, WriteAt).
#pragma once

#include <cstdint>

// Bytes read at Onde, at most N, stopping at the file's end; 0 on a failed read.
int LeAte(int Arquivo, std::int64_t Onde, void* Destino, int N);
// True when all N bytes at Onde were read.
inline bool LeNaPosicao(int Arquivo, std::int64_t Onde, void* Destino, int N) { return LeAte(Arquivo, Onde, Destino, N) == N; }
// True when all N bytes went to the file at Onde in one positioned write; false on a failed
// write, with the error for GetLastError.
bool EscreveNaPosicao(int Arquivo, std::int64_t Onde, const void* Origem, int N);
