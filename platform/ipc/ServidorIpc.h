// TServidorIpc: a local server's endpoint. An I/O thread accepts connections (only from
// peers of this user), reads whole frames and writes queued ones; every frame is run on the
// main thread (through the queue that the main thread's loop serves), where the objects
// live. A call's reply or a callback is written at once when the socket has room, else
// queued for that connection alone, so a slow or stuck client never holds up the main
// thread:
// - a callback that may be dropped (a data change) is dropped while the connection's queue
//   holds more than Limites.Descarta bytes; the next tick sends every value again;
// - any frame that would take the queue past Limites.Fecha closes the connection (a client
//   that does not read its replies is treated as gone), and everything it held is released.
// A frame whose length breaks the limits, or that cannot be read, closes its connection only.
#pragma once

#include "platform/ipc/Conexao.h"

#include <functional>
#include <memory>
#include <string>

class TServidorIpc {
public:
    struct TLimites {
        std::size_t Descarta = 8u << 20;
        std::size_t Fecha = 32u << 20;
    };

    // Listens on the endpoint. Escutando() is false when a live server already does.
    explicit TServidorIpc(std::string Endpoint);
    ~TServidorIpc();
    TServidorIpc(const TServidorIpc&) = delete;
    TServidorIpc& operator=(const TServidorIpc&) = delete;

    bool Escutando() const;
    const std::string& Endpoint() const;

    // Set before Inicia. Each new connection gets them.
    std::function<HRESULT(const CLSID&, REFIID, IUnknown**)> CriaInstancia;
    std::function<std::int64_t(const TMensagemIpc&)> OnMensagem;
    // A connection came or went (main thread).
    std::function<void()> OnConexoes;
    TLimites Limites;

    void Inicia();
    // Stops listening, gives the queues up to EsperaMs to go out, closes every connection
    // and releases what the clients held. Main thread.
    void Encerra(int EsperaMs = 1000);

    // Main thread.
    std::vector<std::shared_ptr<TConexao>> Conexoes() const;
    // Peers refused for running as another user; callbacks dropped on full queues.
    std::uint64_t Recusados() const;
    std::uint64_t Descartados() const;

    struct Impl;

private:
    std::shared_ptr<Impl> FImpl;
};
