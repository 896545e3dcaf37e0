/*
 * Serves connections on a listening Unix socket with two threads. The I/O thread (Loop) polls an
 * eventfd, the listener and every link, accepts peers, cuts the input into whole frames and writes
 * queued output. It never runs frames itself: new links, frame batches and ended links are posted
 * to the main thread through OnMainThread, where each link owns a TConnection. Replies and
 * callbacks leave the main thread through TServerTransport, which writes at once when nothing is
 * queued and otherwise queues under the link's mutex and wakes the loop. A link is ended by
 * setting Closing; while the loop runs, only the loop closes its socket and reports the end.
 */
#include "platform/ipc/IpcServer.h"

#include "platform/ipc/Socket.h"
#include "platform/rtl/Thread.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Ipc;

namespace {

// The I/O side of one connection.
struct TLink {
    std::uint64_t Id = 0;
    int Fd = -1;
    std::mutex M;
    std::deque<std::vector<std::uint8_t>> Queue;
    // Bytes of the queue's first frame already on the socket; Write resumes from here.
    std::size_t FrontSent = 0; // of the first frame in the queue
    // Bytes queued but not yet sent, the figure the Drop and Close limits are measured against.
    std::size_t Bytes = 0;
    // Set by either thread under M; the loop then closes Fd, erases the link and posts Ended.
    bool Closing = false;
    // Bytes read that do not yet make a whole frame; only the I/O thread touches them.
    std::vector<std::uint8_t> Input;
    std::uint64_t Dropped = 0;
};

} // namespace

struct TIpcServer::Impl : std::enable_shared_from_this<TIpcServer::Impl> {
    TIpcServer* Owner = nullptr;
    std::string Endpoint;
    int Listener = -1;
    int WakeFd = -1;
    std::thread Io;
    std::atomic<bool> Stopping{false};
    std::atomic<bool> Accepting{true};
    std::mutex M;
    // Guarded by M, because Stop also walks this map from the main thread.
    std::map<std::uint64_t, std::shared_ptr<TLink>> Links; // the I/O thread's
    std::uint64_t NextId = 0;
    std::atomic<std::uint64_t> Refused{0};
    std::atomic<std::uint64_t> Dropped{0};
    // The main thread's.
    std::map<std::uint64_t, std::shared_ptr<TConnection>> Connections;
    // Cleared by the destructor. A transport's shared_ptr can keep Impl alive after TIpcServer is
    // gone, and tasks posted earlier must then not run.
    bool Alive = true;
    bool Ending = false; // from the moment Stop closes the connections

    // The eventfd makes poll return, so the loop rebuilds its set and sees new Closing flags, new
    // output or Stopping.
    void WakeUp() {
        const std::uint64_t One = 1;
        [[maybe_unused]] const ssize_t W = ::write(WakeFd, &One, sizeof One);
    }
    void Loop();
    void Accept();
    bool Read(TLink& L, std::vector<std::vector<std::uint8_t>>& Frames);
    void Write(TLink& L);
    // A weak_ptr is captured so the queued task does not keep Impl alive; F runs only if Impl
    // still exists and Alive holds.
    void OnMainThread(std::function<void(Impl&)> F) {
        std::weak_ptr<Impl> W = weak_from_this();
        QueueOnMainThread([W, F = std::move(F)] {
            if (auto S = W.lock(); S && S->Alive)
                F(*S);
        });
    }
    void Add(const std::shared_ptr<TLink>& L);
    void Ended(std::uint64_t Id);
    void RunFrames(std::uint64_t Id, std::vector<std::vector<std::uint8_t>>& Q);
};

namespace {

// A write from the main thread: at once when the queue is empty and the socket has room.
bool WriteNow(TLink& L, std::vector<std::uint8_t>& Q, std::size_t& Sent) {
    // Returns true when everything is sent or the socket is full, in which case Sent tells how far
    // it got. It returns false on any other error or a zero-byte send, and the caller then closes
    // the link.
    while (Sent < Q.size()) {
        const ssize_t W = ::send(L.Fd, Q.data() + Sent, Q.size() - Sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (W > 0) {
            Sent += static_cast<std::size_t>(W);
            continue;
        }
        if (W < 0 && errno == EINTR)
            continue;
        return W < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

class TServerTransport : public TConnection::TTransport {
public:
    TServerTransport(std::shared_ptr<TLink> L, std::shared_ptr<TIpcServer::Impl> S, TIpcServer::TLimits Lim)
        : FL(std::move(L)), FS(std::move(S)), FLim(Lim) {}

    bool Send(std::vector<std::uint8_t>&& Q, bool Droppable) override {
        bool Wake = false;
        {
            std::lock_guard G(FL->M);
            if (FL->Closing)
                return false;
            // A droppable callback that would push the queue over Drop is discarded but reported
            // as sent. For example, with Drop 1000 and 900 bytes queued, a 200-byte callback is
            // dropped while a 200-byte reply is still queued, as long as it stays under Close.
            if (Droppable && FL->Bytes + Q.size() > FLim.Drop) {
                ++FL->Dropped;
                ++FS->Dropped;
                return true;
            }
            // Over Close, the link is closed rather than let the queue grow, and this frame is
            // discarded.
            if (FL->Bytes + Q.size() > FLim.Close) {
                FL->Closing = true;
                Wake = true;
            } else if (FL->Queue.empty()) {
                std::size_t Sent = 0;
                if (!WriteNow(*FL, Q, Sent)) {
                    FL->Closing = true;
                    Wake = true;
                } else if (Sent < Q.size()) {
                    FL->Bytes += Q.size() - Sent;
                    FL->FrontSent = Sent;
                    FL->Queue.push_back(std::move(Q));
                    Wake = true;
                }
            } else {
                // A non-empty queue was either pushed with a wake-up or left by Write, so the loop
                // already polls this link for POLLOUT and no wake-up is needed.
                FL->Bytes += Q.size();
                FL->Queue.push_back(std::move(Q));
            }
        }
        if (Wake)
            FS->WakeUp();
        // False when this send, or an earlier one, closed the link.
        return Connected();
    }
    // A server's frames arrive through RunFrames on the main thread, never through its transport.
    bool Receive(std::vector<std::uint8_t>&, int) override { return false; }
    bool Connected() const override {
        std::lock_guard G(FL->M);
        return !FL->Closing;
    }
    void Close() override {
        {
            std::lock_guard G(FL->M);
            FL->Closing = true;
        }
        FS->WakeUp();
    }

private:
    std::shared_ptr<TLink> FL;
    std::shared_ptr<TIpcServer::Impl> FS;
    TIpcServer::TLimits FLim;
};

} // namespace

void TIpcServer::Impl::Add(const std::shared_ptr<TLink>& L) {
    // Accepted while the server was ending, after its connections were closed: it is closed
    // too (its socket goes with the I/O side's), and gets no connection that would hold the
    // server.
    if (Ending) {
        std::lock_guard G(L->M);
        L->Closing = true;
        return;
    }
    // The transport holds Impl by shared_ptr, so every connection keeps Impl alive as long as it
    // lives.
    auto C = std::make_shared<TConnection>(std::make_unique<TServerTransport>(L, shared_from_this(), Owner->Limits),
                                           true);
    C->CreateInstance = Owner->CreateInstance;
    C->OnMessage = Owner->OnMessage;
    Connections[L->Id] = C;
    if (Owner->OnConnections)
        Owner->OnConnections();
}

// An id already taken out by Stop is ignored. The entry is erased before Disconnect, so
// OnConnections sees the count without it.
void TIpcServer::Impl::Ended(std::uint64_t Id) {
    auto It = Connections.find(Id);
    if (It == Connections.end())
        return;
    const std::shared_ptr<TConnection> C = It->second;
    Connections.erase(It);
    C->Disconnect();
    if (Owner->OnConnections)
        Owner->OnConnections();
}

void TIpcServer::Impl::RunFrames(std::uint64_t Id, std::vector<std::vector<std::uint8_t>>& Q) {
    for (auto& Frame : Q) {
        // The connection is looked up again for each frame, because running one may end it; the
        // rest of the batch is then dropped.
        auto It = Connections.find(Id);
        if (It == Connections.end())
            return;
        const std::shared_ptr<TConnection> C = It->second; // a call may end the connection
        if (!C->Connected())
            return;
        try {
            C->Receive(Frame);
        } catch (const EInvalidFrame&) {
            // An unreadable frame ends the connection, and the frames after it in the batch are
            // never run.
            C->Disconnect();
            return;
        }
    }
}

void TIpcServer::Impl::Accept() {
    for (;;) {
        // The listener is non-blocking, so this accepts until EAGAIN; any other error also ends
        // this round.
        const int Fd = ::accept4(Listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (Fd < 0)
            return;
        // A peer that SameUser rejects is closed at once and only counted in Refused.
        if (!SameUser(Fd)) {
            ::close(Fd);
            ++Refused;
            continue;
        }
        auto L = std::make_shared<TLink>();
        L->Fd = Fd;
        {
            std::lock_guard G(M);
            // The id is taken under M because Stop reads Links from the main thread.
            L->Id = ++NextId;
            Links[L->Id] = L;
        }
        OnMainThread([L](Impl& S) { S.Add(L); });
    }
}

// Reads what came; false when the connection ended or sent a frame that breaks the limits.
bool TIpcServer::Impl::Read(TLink& L, std::vector<std::vector<std::uint8_t>>& Frames) {
    // At most 16 blocks of 64 KiB are read per round, so one busy link cannot hold the loop;
    // POLLIN stays set and the rest is read next round.
    for (int Times = 0; Times < 16; ++Times) {
        std::uint8_t Block[65536];
        const ssize_t R = ::recv(L.Fd, Block, sizeof Block, MSG_DONTWAIT);
        if (R == 0)
            return false;
        if (R < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return false;
        }
        L.Input.insert(L.Input.end(), Block, Block + R);
        // Less than asked for: the socket is empty, and asking again only finds that out
        // before the frames can go to the main thread.
        if (static_cast<std::size_t>(R) < sizeof Block)
            break;
    }
    std::size_t P = 0;
    // Each round takes a 4-byte prefix plus its announced body. For example, 40 bytes whose prefix
    // announces 28 yield one 32-byte frame and leave 8 bytes. A prefix outside the limits fails
    // the link, but frames already cut stay in Frames.
    while (L.Input.size() - P >= 4) {
        std::uint32_t N;
        try {
            N = AnnouncedLength(L.Input.data() + P);
        } catch (const EInvalidFrame&) {
            return false;
        }
        if (L.Input.size() - P < 4 + N)
            break;
        Frames.emplace_back(L.Input.begin() + static_cast<std::ptrdiff_t>(P),
                            L.Input.begin() + static_cast<std::ptrdiff_t>(P + 4 + N));
        P += 4 + N;
    }
    // Only the consumed part is erased, so a partial frame waits for more bytes.
    L.Input.erase(L.Input.begin(), L.Input.begin() + static_cast<std::ptrdiff_t>(P));
    return true;
}

void TIpcServer::Impl::Write(TLink& L) {
    std::lock_guard G(L.M);
    while (!L.Queue.empty() && !L.Closing) {
        std::vector<std::uint8_t>& Q = L.Queue.front();
        std::size_t Sent = L.FrontSent;
        if (!WriteNow(L, Q, Sent)) {
            L.Closing = true;
            return;
        }
        // Bytes goes down only by what this call sent, since FrontSent was already counted off
        // earlier.
        L.Bytes -= Sent - L.FrontSent;
        L.FrontSent = Sent;
        if (Sent < Q.size())
            return;
        L.Queue.pop_front();
        L.FrontSent = 0;
    }
}

void TIpcServer::Impl::Loop() {
    std::vector<pollfd> P;
    std::vector<std::shared_ptr<TLink>> Ls;
    while (!Stopping) {
        P.clear();
        Ls.clear();
        P.push_back({WakeFd, POLLIN, 0});
        const bool WithListener = Accepting && Listener >= 0;
        if (WithListener)
            P.push_back({Listener, POLLIN, 0});
        {
            std::lock_guard G(M);
            for (auto It = Links.begin(); It != Links.end();) {
                const std::shared_ptr<TLink>& L = It->second;
                bool Closing, Queued;
                {
                    std::lock_guard GL(L->M);
                    Closing = L->Closing;
                    Queued = !L->Queue.empty();
                }
                // The socket is closed only here while the loop runs, and the main thread is then
                // told to end the connection.
                if (Closing) {
                    ::close(L->Fd);
                    const std::uint64_t Id = L->Id;
                    OnMainThread([Id](Impl& S) { S.Ended(Id); });
                    It = Links.erase(It);
                    continue;
                }
                P.push_back({L->Fd, static_cast<short>(POLLIN | (Queued ? POLLOUT : 0)), 0});
                Ls.push_back(L);
                ++It;
            }
        }
        // There is no timeout: only the eventfd, the listener or a link wakes the loop.
        if (::poll(P.data(), P.size(), -1) < 0 && errno != EINTR)
            break;
        if (P[0].revents & POLLIN) {
            std::uint64_t V;
            [[maybe_unused]] const ssize_t R = ::read(WakeFd, &V, sizeof V);
        }
        // Once Stop has cleared Accepting, the loop closes the listener and unlinks its path, so
        // no new client can connect.
        if (!Accepting && Listener >= 0) {
            ::close(Listener);
            ::unlink(Endpoint.c_str());
            Listener = -1;
        }
        // Listener is tested again because it may have been closed just above; P[1] is the
        // listener only when WithListener holds.
        if (WithListener && Listener >= 0 && (P[1].revents & POLLIN))
            Accept();
        const std::size_t Base = WithListener ? 2 : 1;
        for (std::size_t I = 0; I < Ls.size(); ++I) {
            TLink& L = *Ls[I];
            const short Ev = P[Base + I].revents;
            if (Ev & POLLOUT)
                Write(L);
            if (Ev & (POLLIN | POLLHUP | POLLERR)) {
                std::vector<std::vector<std::uint8_t>> Q;
                const bool Ok = Read(L, Q);
                // Frames are posted even when Read failed, so frames that arrived whole before the
                // close still run.
                if (!Q.empty()) {
                    const std::uint64_t Id = L.Id;
                    OnMainThread([Id, Q = std::move(Q)](Impl& S) mutable { S.RunFrames(Id, Q); });
                }
                if (!Ok) {
                    std::lock_guard G(L.M);
                    L.Closing = true;
                }
            }
        }
    }
}

TIpcServer::TIpcServer(std::string Endpoint) : FImpl(std::make_shared<Impl>()) {
    FImpl->Owner = this;
    FImpl->Endpoint = std::move(Endpoint);
    FImpl->Listener = Listen(FImpl->Endpoint);
    FImpl->WakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TIpcServer::~TIpcServer() {
    // A wait of 0 does not wait for queued output to drain.
    Stop(0);
    FImpl->Alive = false;
    if (FImpl->WakeFd >= 0)
        ::close(FImpl->WakeFd);
}

bool TIpcServer::Listening() const { return FImpl->Listener >= 0; }
const std::string& TIpcServer::Endpoint() const { return FImpl->Endpoint; }

void TIpcServer::Start() {
    // Does nothing when the loop already runs or Listen gave no socket.
    if (FImpl->Io.joinable() || FImpl->Listener < 0)
        return;
    // A raw pointer is enough because Stop joins this thread before the destructor lets FImpl go.
    FImpl->Io = std::thread([S = FImpl.get()] { S->Loop(); });
}

void TIpcServer::Stop(int WaitMs) {
    Impl& S = *FImpl;
    // A server that was never started has only its listener to close.
    if (!S.Io.joinable()) {
        if (S.Listener >= 0) {
            ::close(S.Listener);
            ::unlink(S.Endpoint.c_str());
            S.Listener = -1;
        }
        return;
    }
    S.Accepting = false;
    S.WakeUp();
    // The last callbacks (a shutdown request) go out while the clients read.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMs);
    // Checks every 5 ms until every link's queue is empty or closing, or the deadline passes; with
    // WaitMs 0 it checks once.
    for (;;) {
        bool Empty = true;
        {
            std::lock_guard G(S.M);
            for (auto& [Id, L] : S.Links) {
                std::lock_guard GL(L->M);
                Empty = Empty && (L->Queue.empty() || L->Closing);
            }
        }
        if (Empty || std::chrono::steady_clock::now() >= Deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Set before the disconnects, so a link whose Add is still queued is closed instead of getting
    // a connection.
    S.Ending = true;
    // Moved out first, so the Ended tasks that follow find nothing to erase.
    auto Connections = std::move(S.Connections);
    S.Connections.clear();
    for (auto& [Id, C] : Connections)
        C->Disconnect();
    S.Stopping = true;
    S.WakeUp();
    S.Io.join();
    // What the I/O thread queued last (the ends of the connections just closed) runs now,
    // while this server still stands; it finds nothing left to do.
    if (IsMainThread())
        CheckSynchronize(0);
    // After the join only this thread touches Links, and the sockets of links the loop had not yet
    // closed are closed here.
    std::lock_guard G(S.M);
    for (auto& [Id, L] : S.Links)
        ::close(L->Fd);
    S.Links.clear();
    if (S.Listener >= 0) {
        ::close(S.Listener);
        ::unlink(S.Endpoint.c_str());
        S.Listener = -1;
    }
}

std::vector<std::shared_ptr<TConnection>> TIpcServer::Connections() const {
    std::vector<std::shared_ptr<TConnection>> R;
    // Returns copies of the shared pointers, so the caller can iterate while connections end.
    for (auto& [Id, C] : FImpl->Connections)
        R.push_back(C);
    return R;
}

std::uint64_t TIpcServer::Refused() const { return FImpl->Refused; }
std::uint64_t TIpcServer::Dropped() const { return FImpl->Dropped; }
