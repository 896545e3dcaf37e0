// Unix stream sockets of the session: the endpoint a server listens on, a client's
// connection to it, the check that the peer runs as this user, and the client's transport
// (blocking, with time-outs).
#pragma once

#include "platform/ipc/Connection.h"

#include <string>

namespace Ipc {

// The endpoint of a class in the session folder; when that path would not fit a socket's
// address (108 bytes), in ShortFolder. Raises Exception when the folder is unsafe.
std::string EndpointOf(const CLSID& Clsid);
// The short private folder of the user, <Base>/zent-<uid>: made with mode 0700 when missing,
// refused (Exception) as the session folder is when it is not a real folder of this user
// with that mode.
std::string ShortFolder(const std::string& Base = "/tmp");
// A listening socket on Path; -1 when a live server already listens there (a stale
// socket file is replaced). Raises Exception on other failures.
int Listen(const std::string& Path);
// A connected socket, or -1 (errno set) when nobody listens.
int Connect(const std::string& Path);
// A live server listens on Path (the test Listen makes: a connection made and closed).
bool Served(const std::string& Path);
// The peer of a connected socket runs as this process's user.
bool SameUser(int Fd);

// A client's end: frames are written whole (waiting at most TimeLimitMs for room) and read
// with a time-out. A frame that breaks the limits closes it.
class TSocketTransport : public TConnection::TTransport {
public:
    explicit TSocketTransport(int Fd) : FFd(Fd) {}
    ~TSocketTransport() override { Close(); }
    bool Send(std::vector<std::uint8_t>&& Frame, bool Droppable) override;
    bool Receive(std::vector<std::uint8_t>& Frame, int TimeoutMs) override;
    bool Connected() const override { return FFd >= 0; }
    void Close() override;
    int Peer() const override;
    int TimeLimitMs = 10000;

private:
    bool Fill(std::size_t N, int TimeoutMs);
    int FFd;
    std::vector<std::uint8_t> FBuffer;
    bool FDrained = false; // the last read took all the socket held
};

// A client connection to the endpoint; null when nobody listens or the peer is another user.
std::shared_ptr<TConnection> ConnectClient(const std::string& Path);

} // namespace Ipc
