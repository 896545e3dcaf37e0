// TLeitorModbus: the MODBUS master on a thread of its own. The row reads clients ask for (the
// asynchronous read's re-read of its items) are made there, one after the other, never on the
// main thread: a silent or noisy device costs the master's time, not the window's. Each value
// read comes back to the main thread, where its answers run.
#pragma once

#include "opcserver/acquisition/MODBUS1.h"

#include <cstddef>
#include <functional>
#include <memory>

class TLeitorModbus {
public:
    using TResposta = std::function<void(double Valor)>;

    explicit TLeitorModbus(TConfigModbus Config);
    // Waits for a read in progress to end; answers not yet given are dropped.
    ~TLeitorModbus();
    TLeitorModbus(const TLeitorModbus&) = delete;
    TLeitorModbus& operator=(const TLeitorModbus&) = delete;

    // Main thread. Asks for the value of (Node, Parametro) (LeModbus); Resposta runs on the
    // main thread once it is read, never inside this call. A request for a value already
    // waiting to be read is answered by that one read.
    void Le(int Node, int Parametro, TResposta Resposta);
    // Values asked for and not yet answered (waiting or being read).
    std::size_t Pendentes() const;

private:
    struct TEstado;
    class TThreadMestre;
    std::shared_ptr<TEstado> FEstado;
    std::unique_ptr<TThreadMestre> FThread;
};
