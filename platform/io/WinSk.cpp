/*
 * Maps Winsock 1.1 calls onto POSIX IPv4 TCP sockets. Failures go through Fail, which stores a
 * Winsock number in a per-thread last error and returns SOCKET_ERROR; errno values are translated
 * through ErrnoTable. A blocking connect, send or recv runs the descriptor without blocking and
 * waits in poll against a per-thread deadline, so the guard set by WSASetBlockingTimeout can end
 * it with WSAEINTR and mark it for WSATakeCancelled. WSASocket records each socket in a
 * process-wide set under OpenMutex; WSACloseSocket removes it, and the WSACleanup that takes the
 * user count from 1 to 0 closes whatever is still listed.
 */
#include "platform/io/WinSk.h"

#include "platform/rtl/ForkSafeMutex.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <set>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// Per thread: WSAGetLastError sees only failures of this thread's own calls.
thread_local int LastError = 0;
// 0 means no guard; WSASetBlockingTimeout clamps negative values to 0.
thread_local int BlockingTimeoutMs = 0;
thread_local bool InBlockingCall = false;
// Set by WaitReady when the deadline passes and cleared only by WSATakeCancelled.
thread_local bool Cancelled = false;
// WSAStartup calls minus successful WSACleanup calls; WSACleanup decrements only a positive count,
// so it stays at 0 or above.
std::atomic<int> Users{0};

// The sockets made and not yet closed: when the last user cleans up, Winsock closes those
// left open, and so does this layer.
TForkSafeMutex OpenMutex; // held across a fork: a child may make and close sockets too
std::set<SOCKET>& OpenSockets() {
    static std::set<SOCKET> Sockets;
    return Sockets;
}
// Atomic so that a hook set on one thread is seen by receives on others; null means no hook.
std::atomic<TRecvHook> RecvHook{nullptr};

// Winsock numbers are 10000 + the BSD errno; Linux numbers differ past the first few.
constexpr std::array<std::pair<int, int>, 45> ErrnoTable{{
    {EINTR, WSAEINTR}, {EBADF, WSAEBADF}, {EACCES, WSAEACCES}, {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT}, {EINVAL, WSAEINVAL}, {EMFILE, WSAEMFILE}, {ENFILE, WSAEMFILE},
    {EWOULDBLOCK, WSAEWOULDBLOCK}, {EINPROGRESS, WSAEINPROGRESS}, {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK}, {EDESTADDRREQ, WSAEDESTADDRREQ}, {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE}, {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT}, {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP}, {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT}, {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL}, {ENETDOWN, WSAENETDOWN}, {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET}, {ECONNABORTED, WSAECONNABORTED}, {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET}, {ENOBUFS, WSAENOBUFS}, {ENOMEM, WSAENOBUFS}, {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN}, {ESHUTDOWN, WSAESHUTDOWN}, {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT}, {ECONNREFUSED, WSAECONNREFUSED}, {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG}, {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH}, {ENOTEMPTY, WSAENOTEMPTY}, {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT}, {ESTALE, WSAESTALE},
}};

int Fail(int Error) {
    LastError = Error;
    return SOCKET_ERROR;
}

// Must run straight after the failing system call, before anything else can change errno.
int FailErrno() { return Fail(WSAErrorFromErrno(errno)); }

// Address and Port are stored unchanged, so callers pass them already in network byte order, as
// WSAInetAddr, WSAHostAddress and WSAServicePort return them.
sockaddr_in MakeAddress(std::uint32_t Address, std::uint16_t Port) {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = Address;
    A.sin_port = Port;
    return A;
}

bool IsNonBlocking(SOCKET S) {
    const int Flags = ::fcntl(S, F_GETFL);
    // A failing fcntl counts as blocking, so the call takes the blocking path and its own system
    // call reports the error.
    return Flags != -1 && (Flags & O_NONBLOCK) != 0;
}

// Marks a blocking call in progress for WSAIsBlocking.
struct BlockingScope {
    BlockingScope() { InBlockingCall = true; }
    ~BlockingScope() { InBlockingCall = false; }
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;
};

// Waits for the socket to be ready for Events. False (with the failure set) when the guard's
// deadline passed (the call is cancelled, WSAEINTR) or poll failed.
bool WaitReady(SOCKET S, short Events, Clock::time_point Deadline, bool Guarded) {
    // Retries after EINTR; with the guard on, the time left is recomputed each turn, so
    // interruptions do not stretch the deadline (500 ms set, interrupted after 300 ms: the next
    // poll waits 200 ms).
    for (;;) {
        // -1 makes poll wait without limit when no guard is set.
        int Wait = -1;
        if (Guarded) {
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
                Deadline - Clock::now()).count();
            // duration_cast rounds toward zero, so less than 1 ms left (for example 0.8 ms) gives
            // 0 and cancels the call.
            if (Left <= 0) {
                Cancelled = true;
                Fail(WSAEINTR);
                return false;
            }
            Wait = static_cast<int>(Left);
        }
        pollfd P{S, Events, 0};
        const int R = ::poll(&P, 1, Wait);
        // A positive count also covers POLLERR or POLLHUP; the socket call that follows then
        // reports the actual failure.
        if (R > 0)
            return true;
        // R is 0 only when a guarded wait ran out; the loop then comes back with nothing left and
        // cancels.
        if (R < 0 && errno != EINTR) {
            FailErrno();
            return false;
        }
    }
}

Clock::time_point DeadlineNow() {
    // Computed even with no guard; WaitReady ignores it when Guarded is false.
    return Clock::now() + std::chrono::milliseconds(BlockingTimeoutMs);
}

} // namespace

int WSAErrorFromErrno(int Errno) {
    // First match wins; EPERM and EACCES both give WSAEACCES, and an unlisted errno such as 200
    // gives 10200.
    for (const auto& [E, W] : ErrnoTable)
        if (E == Errno)
            return W;
    return 10000 + Errno;
}

int WSAGetLastError() { return LastError; }
void WSASetLastError(int Error) { LastError = Error; }

int WSAStartup(std::uint16_t VersionRequested) {
    // Only 0x0101 (version 1.1) is accepted; that failure is returned, not stored as the last
    // error.
    if (VersionRequested != 0x0101)
        return WSAVERNOTSUPPORTED;
    ++Users;
    return 0;
}

int WSACleanup() {
    int Count = Users.load();
    // The compare-exchange loop decrements only while the count is positive, so concurrent
    // cleanups cannot push it below 0; Count ends as the value before this call's decrement.
    while (Count > 0 && !Users.compare_exchange_weak(Count, Count - 1)) {
    }
    if (Count <= 0)
        return Fail(WSANOTINITIALISED);
    // Only the call that took the count from 1 to 0 closes the sockets still open.
    if (Count == 1) {
        std::set<SOCKET> Left;
        {
            const std::lock_guard Lock(OpenMutex);
            // The set is swapped out under the lock and closed outside it, leaving it empty for
            // later sockets.
            Left.swap(OpenSockets());
        }
        for (const SOCKET S : Left)
            ::close(S);
    }
    return 0;
}

std::uint16_t WSAServicePort(const std::string& Name, const std::string& Protocol) {
    servent Entry{};
    servent* Result = nullptr;
    // Holds the entry's strings; a failing lookup, including a buffer too small for the entry,
    // returns 0 as if no service were registered.
    std::array<char, 1024> Buffer{};
    if (::getservbyname_r(Name.c_str(), Protocol.c_str(), &Entry, Buffer.data(), Buffer.size(),
                          &Result) != 0 || !Result)
        return 0;
    // s_port is already in network byte order; the narrowing keeps its 16 bits.
    return static_cast<std::uint16_t>(Result->s_port);
}

int WSAProtocolNumber(const std::string& Name) {
    protoent Entry{};
    protoent* Result = nullptr;
    std::array<char, 1024> Buffer{};
    if (::getprotobyname_r(Name.c_str(), &Entry, Buffer.data(), Buffer.size(), &Result) != 0 ||
        !Result)
        return -1;
    return Result->p_proto;
}

std::uint32_t WSAInetAddr(const std::string& Text) {
    in_addr A{};
    // inet_aton takes the same forms as Winsock's inet_addr (a.b.c.d, a.b.c, a.b, a).
    if (Text.empty() || ::inet_aton(Text.c_str(), &A) == 0)
        return WSA_INADDR_NONE;
    return A.s_addr;
}

std::uint32_t WSAHostAddress(const std::string& Name) {
    addrinfo Hints{};
    Hints.ai_family = AF_INET;
    Hints.ai_socktype = SOCK_STREAM;
    addrinfo* List = nullptr;
    // An empty name counts as not found without asking the resolver.
    const int R = Name.empty() ? EAI_NONAME : ::getaddrinfo(Name.c_str(), nullptr, &Hints, &List);
    if (R != 0 || !List) {
        Fail(R == EAI_AGAIN ? WSATRY_AGAIN : R == EAI_FAIL ? WSANO_RECOVERY
             : R == EAI_NODATA ? WSANO_DATA : WSAHOST_NOT_FOUND);
        return WSA_INADDR_NONE;
    }
    // The AF_INET hint makes ai_addr a sockaddr_in; only the first address of the list is used.
    const std::uint32_t Address = reinterpret_cast<sockaddr_in*>(List->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(List);
    return Address;
}

SOCKET WSASocket(int Protocol) {
    // Close-on-exec: a program this one starts must not inherit the connection.
    const int S = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, Protocol);
    if (S < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    // Recorded only after a successful socket(); the lock guards the set against a concurrent
    // close or cleanup.
    const std::lock_guard Lock(OpenMutex);
    OpenSockets().insert(S);
    return S;
}

int WSABind(SOCKET S, std::uint32_t Address, std::uint16_t Port) {
    const sockaddr_in A = MakeAddress(Address, Port);
    if (::bind(S, reinterpret_cast<const sockaddr*>(&A), sizeof A) != 0)
        return FailErrno();
    return 0;
}

int WSAConnect(SOCKET S, std::uint32_t Address, std::uint16_t Port) {
    const sockaddr_in A = MakeAddress(Address, Port);
    const auto* Raw = reinterpret_cast<const sockaddr*>(&A);
    if (IsNonBlocking(S)) {
        if (::connect(S, Raw, sizeof A) == 0)
            return 0;
        // A non-blocking connect still under way fails with WSAEWOULDBLOCK; its outcome is learnt
        // later.
        return Fail(errno == EINPROGRESS ? WSAEWOULDBLOCK : WSAErrorFromErrno(errno));
    }
    // A blocking connect: started without blocking so that the guard can give up on it.
    BlockingScope Scope;
    const bool Guarded = BlockingTimeoutMs > 0;
    const auto Deadline = DeadlineNow();
    // The caller's flags are saved here and put back on every way out, so the socket's blocking
    // mode is unchanged afterwards.
    const int Flags = ::fcntl(S, F_GETFL);
    ::fcntl(S, F_SETFL, Flags | O_NONBLOCK);
    int R = ::connect(S, Raw, sizeof A);
    int Error = R == 0 ? 0 : errno;
    // A connect interrupted by a signal goes on in the background, so it is waited for like
    // EINPROGRESS.
    if (R != 0 && (Error == EINPROGRESS || Error == EINTR)) {
        if (!WaitReady(S, POLLOUT, Deadline, Guarded)) {
            ::fcntl(S, F_SETFL, Flags);
            return SOCKET_ERROR;
        }
        // Once writable, SO_ERROR holds the connect's result: 0 when connected, else its errno.
        socklen_t Len = sizeof Error;
        ::getsockopt(S, SOL_SOCKET, SO_ERROR, &Error, &Len);
    }
    ::fcntl(S, F_SETFL, Flags);
    return Error == 0 ? 0 : Fail(WSAErrorFromErrno(Error));
}

int WSASend(SOCKET S, const char* Data, int Length) {
    if (Length < 0)
        return Fail(WSAEINVAL);
    // MSG_NOSIGNAL: a peer that has gone gives an error, not SIGPIPE ending the program.
    if (IsNonBlocking(S)) {
        const ssize_t N = ::send(S, Data, static_cast<std::size_t>(Length), MSG_NOSIGNAL);
        return N < 0 ? FailErrno() : static_cast<int>(N);
    }
    BlockingScope Scope;
    const bool Guarded = BlockingTimeoutMs > 0;
    const auto Deadline = DeadlineNow();
    int Sent = 0;
    // Loops until every byte is sent or a failure ends it; a Length of 0 returns 0 without
    // waiting.
    while (Sent < Length) {
        if (!WaitReady(S, POLLOUT, Deadline, Guarded))
            return SOCKET_ERROR;
        const ssize_t N = ::send(S, Data + Sent, static_cast<std::size_t>(Length - Sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (N < 0 && errno != EAGAIN && errno != EINTR)
            return FailErrno();
        if (N > 0)
            Sent += static_cast<int>(N);
    }
    return Sent;
}

int WSARecv(SOCKET S, char* Buffer, int Length) {
    // The destructor calls the hook on every return, including the Length check and failed
    // receives.
    struct HookCall {
        SOCKET S;
        ~HookCall() {
            if (const TRecvHook Hook = RecvHook.load())
                Hook(S);
        }
    } Rearm{S};
    if (Length < 0)
        return Fail(WSAEINVAL);
    if (IsNonBlocking(S)) {
        const ssize_t N = ::recv(S, Buffer, static_cast<std::size_t>(Length), 0);
        return N < 0 ? FailErrno() : static_cast<int>(N);
    }
    BlockingScope Scope;
    const bool Guarded = BlockingTimeoutMs > 0;
    const auto Deadline = DeadlineNow();
    for (;;) {
        if (!WaitReady(S, POLLIN, Deadline, Guarded))
            return SOCKET_ERROR;
        const ssize_t N = ::recv(S, Buffer, static_cast<std::size_t>(Length), MSG_DONTWAIT);
        // 0 means the peer closed its side and is returned as a count of 0.
        if (N >= 0)
            return static_cast<int>(N);
        if (errno != EAGAIN && errno != EINTR)
            return FailErrno();
    }
}

int WSAShutdown(SOCKET S, int How) {
    // Any How other than receive or send shuts both directions.
    const int Mode = How == WSA_SD_RECEIVE ? SHUT_RD : How == WSA_SD_SEND ? SHUT_WR : SHUT_RDWR;
    return ::shutdown(S, Mode) == 0 ? 0 : FailErrno();
}

int WSASetLinger(SOCKET S, bool On, int Seconds) {
    const linger L{On ? 1 : 0, Seconds};
    return ::setsockopt(S, SOL_SOCKET, SO_LINGER, &L, sizeof L) == 0 ? 0 : FailErrno();
}

int WSASetNonBlocking(SOCKET S, bool NonBlocking) {
    const int Flags = ::fcntl(S, F_GETFL);
    if (Flags == -1)
        return FailErrno();
    // Only O_NONBLOCK changes; the other status flags are kept.
    const int Wanted = NonBlocking ? (Flags | O_NONBLOCK) : (Flags & ~O_NONBLOCK);
    return ::fcntl(S, F_SETFL, Wanted) == 0 ? 0 : FailErrno();
}

int WSACloseSocket(SOCKET S) {
    if (S < 0)
        return Fail(WSAENOTSOCK);
    {
        const std::lock_guard Lock(OpenMutex);
        // Removed before the close: once closed, the number may be handed to a new socket on
        // another thread, and erasing afterwards could drop that socket's entry. A failed close
        // still leaves it removed.
        OpenSockets().erase(S);
    }
    return ::close(S) == 0 ? 0 : FailErrno();
}

// Negative values clear the guard like 0.
void WSASetBlockingTimeout(int Milliseconds) { BlockingTimeoutMs = Milliseconds > 0 ? Milliseconds : 0; }
// True only while this thread is inside a blocking connect, send or recv.
bool WSAIsBlocking() { return InBlockingCall; }

// Reads and clears the mark in one step, so each cancellation is reported once.
bool WSATakeCancelled() { return std::exchange(Cancelled, false); }

void WSASetRecvHook(TRecvHook Hook) { RecvHook.store(Hook); }
