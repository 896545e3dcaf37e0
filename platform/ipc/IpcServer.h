// TIpcServer: a local server's endpoint. An I/O thread accepts connections (only from
// peers of this user), reads whole frames and writes queued ones; every frame is run on the
// main thread (through the queue that the main thread's loop serves), where the objects
// live. A call's reply or a callback is written at once when the socket has room, else
// queued for that connection alone, so a slow or stuck client never holds up the main
// thread:
// - a callback that may be dropped (a data change) is dropped while the connection's queue
//   holds more than Limits.Drop bytes; the next tick sends every value again;
// - any frame that would take the queue past Limits.Close closes the connection (a client
//   that does not read its replies is treated as gone), and everything it held is released.
// A frame whose length breaks the limits, or that cannot be read, closes its connection only.
#pragma once

#include "platform/ipc/Connection.h"

#include <functional>
#include <memory>
#include <string>

class TIpcServer {
public:
    struct TLimits {
        std::size_t Drop = 8u << 20;
        std::size_t Close = 32u << 20;
    };

    // Listens on the endpoint. Listening() is false when a live server already does.
    explicit TIpcServer(std::string Endpoint);
    ~TIpcServer();
    TIpcServer(const TIpcServer&) = delete;
    TIpcServer& operator=(const TIpcServer&) = delete;

    bool Listening() const;
    const std::string& Endpoint() const;

    // Set before Start. Each new connection gets them.
    std::function<HRESULT(const CLSID&, REFIID, IUnknown**)> CreateInstance;
    std::function<std::int64_t(const TIpcMessage&)> OnMessage;
    // A connection came or went (main thread).
    std::function<void()> OnConnections;
    TLimits Limits;

    void Start();
    // Stops listening, gives the queues up to WaitMs to go out, closes every connection
    // and releases what the clients held. Main thread.
    void Stop(int WaitMs = 1000);

    // Main thread.
    std::vector<std::shared_ptr<TConnection>> Connections() const;
    // Peers refused for running as another user; callbacks dropped on full queues.
    std::uint64_t Refused() const;
    std::uint64_t Dropped() const;

    struct Impl;

private:
    std::shared_ptr<Impl> FImpl;
};
