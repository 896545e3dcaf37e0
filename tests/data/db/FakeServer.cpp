/*
 * Runs a loopback TCP listener on a background thread that handles one connection at a time. The
 * constructor binds a port and starts Serve. Serve accepts a connection, reads until the request
 * looks complete, records it under FLock, then answers according to FMode. Requests and SetReply
 * share FRequests and FReply with that thread through the same mutex. The destructor sets FStop,
 * which every 20 ms poll loop checks, joins the thread and only then closes the listener.
 */
#include "FakeServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

FakeServer::FakeServer(Mode AMode, std::string Reply, std::size_t Piece)
    : FMode(AMode), FReply(std::move(Reply)), FPiece(Piece) {
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    // The port stays 0 from the zeroed address, so the system picks a free one; getsockname below
    // reads it back into FPort.
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (FListen < 0 || ::bind(FListen, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || ::listen(FListen, 8) != 0)
        throw std::runtime_error("fake server: cannot listen");
    socklen_t Len = sizeof A;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&A), &Len);
    FPort = ntohs(A.sin_port);
    // The thread starts last, after FListen and FPort are set, so Serve never sees a half-built
    // object.
    FThread = std::thread([this] { Serve(); });
}

FakeServer::~FakeServer() {
    FStop = true;
    FThread.join();
    ::close(FListen);
}

std::vector<std::string> FakeServer::Requests() {
    std::lock_guard<std::mutex> G(FLock);
    return FRequests;
}

void FakeServer::SetReply(std::string Reply) {
    std::lock_guard<std::mutex> G(FLock);
    FReply = std::move(Reply);
}

void FakeServer::Serve() {
    while (!FStop) {
        pollfd P{FListen, POLLIN, 0};
        if (::poll(&P, 1, 20) <= 0)
            continue;
        const int C = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (C < 0)
            continue;
        std::string Request;
        // The request has no framing: it is whole when it ends with ")" and a pause follows.
        for (;;) {
            pollfd Q{C, POLLIN, 0};
            // After a ")" the loop waits 100 ms for more data before treating the request as
            // whole; otherwise it re-polls every 20 ms so FStop is seen quickly.
            const int Wait = !Request.empty() && Request.back() == ')' ? 100 : 20;
            const int R = ::poll(&Q, 1, Wait);
            if (FStop)
                break;
            if (R == 0) {
                if (!Request.empty() && Request.back() == ')')
                    break;
                continue;
            }
            char Buffer[65536];
            const ssize_t N = ::recv(C, Buffer, sizeof Buffer, 0);
            if (N <= 0)
                break;
            Request.append(Buffer, static_cast<std::size_t>(N));
        }
        std::string Reply;
        {
            std::lock_guard<std::mutex> G(FLock);
            FRequests.push_back(Request);
            Reply = FReply;
        }
        if (FMode == Mode::Answer) {
            // Piece 0 sends the whole reply in one call; with a 10-byte reply and Piece 4 it sends
            // 4, 4 and 2 bytes, 30 ms apart.
            const std::size_t Piece = FPiece == 0 ? Reply.size() : FPiece;
            for (std::size_t At = 0; At < Reply.size(); At += Piece) {
                ::send(C, Reply.data() + At, std::min(Piece, Reply.size() - At), MSG_NOSIGNAL);
                if (FPiece != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        } else if (FMode == Mode::Silent) {
            // Silent keeps the connection open, draining input, until the peer closes or the
            // server stops; CloseEarly matches neither branch and closes at once.
            while (!FStop) {
                pollfd Q{C, POLLIN, 0};
                char B[256];
                if (::poll(&Q, 1, 20) > 0 && ::recv(C, B, sizeof B, 0) <= 0)
                    break;
            }
        }
        ::close(C);
    }
}
