#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace {

sockaddr_in Loopback(std::uint16_t Port) {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    // Port 0 in a bind asks the kernel for any free port.
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(Port);
    return A;
}

// getsockname's result is not checked; on failure A stays zeroed and the port read is 0.
std::uint16_t BoundPort(int S) {
    sockaddr_in A{};
    socklen_t Len = sizeof A;
    ::getsockname(S, reinterpret_cast<sockaddr*>(&A), &Len);
    return ntohs(A.sin_port);
}

// Waits for the socket to be readable, giving up when Stop is raised.
bool Readable(int S, const std::atomic<bool>& Stop) {
    while (!Stop.load()) {
        pollfd P{S, POLLIN, 0};
        // The 20 ms poll timeout bounds how long a raised Stop goes unnoticed. A hangup or error
        // also counts as ready, and the recv that follows then ends the loop.
        if (::poll(&P, 1, 20) > 0)
            return true;
    }
    return false;
}

} // namespace

LoopbackPeer::LoopbackPeer(Mode AMode, std::string Reply) : FMode(AMode), FReply(std::move(Reply)) {
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in A = Loopback(0);
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0 ||
        ::listen(FListen, 4) != 0)
        throw std::runtime_error("loopback peer: cannot listen");
    // FPort is set before the thread starts, so Port() needs no atomic.
    FPort = BoundPort(FListen);
    if (FMode != Mode::Silent)
        FThread = std::thread([this] { Serve(); });
}

LoopbackPeer::~LoopbackPeer() {
    FStop = true;
    if (FThread.joinable())
        FThread.join();
    ::close(FListen);
}

void LoopbackPeer::Serve() {
    if (!Readable(FListen, FStop))
        return;
    sockaddr_in Client{};
    socklen_t Len = sizeof Client;
    const int C = ::accept(FListen, reinterpret_cast<sockaddr*>(&Client), &Len);
    if (C < 0)
        return;
    // Atomic, so the test thread can poll ClientPort() while Serve runs.
    FClientPort = ntohs(Client.sin_port);
    if (FMode == Mode::SendAndClose) {
        std::size_t Sent = 0;
        while (Sent < FReply.size()) {
            // MSG_NOSIGNAL turns a send to a closed client into an error return instead of
            // SIGPIPE.
            const ssize_t N = ::send(C, FReply.data() + Sent, FReply.size() - Sent, MSG_NOSIGNAL);
            if (N <= 0)
                break;
            Sent += static_cast<std::size_t>(N);
        }
    } else {
        char Buffer[65536];
        while (Readable(C, FStop)) {
            const ssize_t N = ::recv(C, Buffer, sizeof Buffer, 0);
            if (N <= 0)
                break;
            if (FMode == Mode::Collect) {
                FCollected.append(Buffer, static_cast<std::size_t>(N));
                // FCollected is appended on this thread; the atomic size lets the test watch
                // progress without reading the string.
                FCollectedSize = FCollected.size();
            }
            else if (::send(C, Buffer, static_cast<std::size_t>(N), MSG_NOSIGNAL) != N)
                break;
        }
    }
    ::close(C);
    FFinished = true;
}

std::string LoopbackPeer::Collected() {
    // Joins only a thread that has finished, so FCollected is read after its last append.
    if (FThread.joinable() && FFinished.load())
        FThread.join();
    return FCollected;
}

std::uint16_t LoopbackPeer::RefusingPort() {
    const int S = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in A = Loopback(0);
    ::bind(S, reinterpret_cast<const sockaddr*>(&A), sizeof A);
    const std::uint16_t Port = BoundPort(S);
    ::close(S); // bound, never listened on, then given back
    return Port;
}

PortHolder::PortHolder(std::uint16_t Port) {
    FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    // INADDR_ANY collides with a later bind of the same port on the loopback address.
    A.sin_addr.s_addr = htonl(INADDR_ANY);
    A.sin_port = htons(Port);
    // A failed bind leaves FSocket at -1, which Held() reports.
    if (FSocket >= 0 && ::bind(FSocket, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0) {
        ::close(FSocket);
        FSocket = -1;
    }
}

PortHolder::~PortHolder() {
    if (FSocket >= 0)
        ::close(FSocket);
}
