// The acquisition tests' wait on the main thread: it serves the methods the reader threads
// synchronise (their publications, the answers to reads and writes) until Pronto holds, at most
// a minute.
#pragma once

#include "platform/rtl/Thread.h"

#include <chrono>

template <class F>
bool Espera(F Pronto) {
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Pronto() && std::chrono::steady_clock::now() < Limite)
        CheckSynchronize(20);
    return Pronto();
}
