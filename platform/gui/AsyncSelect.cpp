/*
 * Turns socket readiness into posted Winsock messages: WSAAsyncSelect puts a Watch for each socket
 * in a process-wide map, and the Watch's two Qt notifiers call ReadReady and WriteReady. Each
 * handler disables its notifier before acting, so one readiness yields at most one message. The
 * read notifier comes back on through Rearm, which the receive hook calls, and the write notifier
 * only while a connect is still unstarted. A later call for the same socket replaces its Watch.
 */
#include "platform/gui/AsyncSelect.h"

#include "platform/io/WinSk.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <map>
#include <memory>
#include <sys/socket.h>

namespace {

// The watch on one socket: readiness from Qt's socket notifiers, turned into the Winsock events
// with Winsock's re-enabling rules (a level-triggered notifier would otherwise flood the queue).
struct Watch {
    int Socket = -1;
    HWND Window = nullptr;
    std::uint32_t Msg = 0;
    long Events = 0;
    // True when the socket neither listened nor had a peer at registration; cleared once the
    // connect succeeds or fails.
    bool Connecting = false;
    bool Closed = false;
    std::unique_ptr<QSocketNotifier> Read;
    std::unique_ptr<QSocketNotifier> Write;

    void Post(long Event, int Error) const {
        // Events the caller did not ask for are dropped here, but the handlers still update
        // Connecting and Closed.
        if (Events & Event)
            PostMessage(Window, Msg, static_cast<std::uintptr_t>(Socket),
                        WSAMakeSelectReply(static_cast<int>(Event), Error));
    }
};

std::map<int, std::unique_ptr<Watch>>& Watches() {
    static std::map<int, std::unique_ptr<Watch>> Map;
    return Map;
}

int SocketOption(int Socket, int Option) {
    int Value = 0;
    socklen_t Len = sizeof Value;
    if (::getsockopt(Socket, SOL_SOCKET, Option, &Value, &Len) != 0)
        return -1;
    return Value;
}

bool PeerKnown(int Socket) {
    sockaddr_storage Peer{};
    socklen_t Len = sizeof Peer;
    return ::getpeername(Socket, reinterpret_cast<sockaddr*>(&Peer), &Len) == 0;
}

void ReadReady(Watch& W) {
    W.Read->setEnabled(false);
    if (W.Closed)
        return;
    // A listening socket that is readable has a connection waiting.
    if (SocketOption(W.Socket, SO_ACCEPTCONN) == 1) {
        W.Post(FD_ACCEPT, 0);
        return;
    }
    char Byte = 0;
    // Peeking leaves the byte in place for the program's own receive.
    const ssize_t N = ::recv(W.Socket, &Byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (N > 0) {
        W.Post(FD_READ, 0); // re-enabled by the next receive
        return;
    }
    // Readiness with nothing to read yet, so the watch goes on.
    if (N < 0 && (errno == EAGAIN || errno == EINTR)) {
        W.Read->setEnabled(true);
        return;
    }
    // A zero-byte read is an orderly close with error 0. Closed also keeps Rearm from re-enabling
    // reads.
    W.Closed = true;
    W.Post(FD_CLOSE, N == 0 ? 0 : WSAErrorFromErrno(errno));
}

void WriteReady(Watch& W) {
    W.Write->setEnabled(false);
    if (!W.Connecting) {
        W.Post(FD_WRITE, 0);
        return;
    }
    const int Error = SocketOption(W.Socket, SO_ERROR);
    // No error and no peer means the socket is writable without any connect having begun.
    if (Error == 0 && !PeerKnown(W.Socket)) {
        W.Write->setEnabled(true); // no connect started yet
        return;
    }
    W.Connecting = false;
    if (Error != 0) {
        W.Closed = true;
        W.Post(FD_CONNECT, WSAErrorFromErrno(Error));
        return;
    }
    W.Post(FD_CONNECT, 0);
    W.Post(FD_WRITE, 0);
    W.Read->setEnabled(true);
}

// Runs after each receive through the hook, and does nothing for sockets not watched here or
// already closed.
void Rearm(int Socket) {
    const auto It = Watches().find(Socket);
    if (It != Watches().end() && !It->second->Closed)
        It->second->Read->setEnabled(true);
}

} // namespace

int WSAAsyncSelect(int Socket, HWND Window, std::uint32_t Msg, long Events) {
    // Erasing destroys the old notifiers and their connections, so an empty Events set stops all
    // messages.
    Watches().erase(Socket);
    if (Events == 0)
        return 0;
    if (!IsWindow(Window)) {
        WSASetLastError(WSAEINVAL);
        return SOCKET_ERROR;
    }
    if (WSASetNonBlocking(Socket, true) != 0)
        return SOCKET_ERROR;
    WSASetRecvHook(&Rearm);
    auto W = std::make_unique<Watch>();
    W->Socket = Socket;
    W->Window = Window;
    W->Msg = Msg;
    W->Events = Events;
    const bool Listening = SocketOption(Socket, SO_ACCEPTCONN) == 1;
    W->Connecting = !Listening && !PeerKnown(Socket);
    W->Read = std::make_unique<QSocketNotifier>(Socket, QSocketNotifier::Read);
    W->Write = std::make_unique<QSocketNotifier>(Socket, QSocketNotifier::Write);
    Watch* Raw = W.get();
    QObject::connect(W->Read.get(), &QSocketNotifier::activated, [Raw] { ReadReady(*Raw); });
    QObject::connect(W->Write.get(), &QSocketNotifier::activated, [Raw] { WriteReady(*Raw); });
    // Until the connection is made only its completion is watched: a refused connect reports
    // FD_CONNECT with the error, never a read or a close.
    W->Read->setEnabled(!W->Connecting);
    // While connecting, the write notifier runs even without FD_WRITE, since connect completion
    // arrives as writability.
    W->Write->setEnabled(W->Connecting || (Events & FD_WRITE) != 0);
    Watches()[Socket] = std::move(W);
    return 0;
}
