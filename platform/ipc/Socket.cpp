/*
 * Unix stream sockets give each class an endpoint path, a listening socket on it, a client
 * connection and a client-side frame transport. ConnectClient connects, refuses a peer of another
 * user, and wraps the socket in a TSocketTransport. Send writes a frame whole within TimeLimitMs
 * and closes the socket on any failure. Receive reads frames that start with a 4-byte length
 * through FBuffer. It calls Fill first for the 4 header bytes and then for the whole frame, so
 * bytes read past one frame stay buffered for the next.
 */
#include "platform/ipc/Socket.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SessionFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Ipc {

namespace {

// Fails when the path and its terminator don't fit sun_path: with a 108-byte array a 107-character
// path fits and a 108-character one does not.
bool AddressOf(const std::string& Path, sockaddr_un& A) {
    std::memset(&A, 0, sizeof A);
    A.sun_family = AF_UNIX;
    if (Path.size() >= sizeof A.sun_path)
        return false;
    // Size + 1 copies the terminating zero too; the memset has already zeroed the rest.
    std::memcpy(A.sun_path, Path.c_str(), Path.size() + 1);
    return true;
}

} // namespace

std::string ShortFolder(const std::string& Base) {
    // One folder per uid, so users never share it: uid 1000 gives /tmp/zent-1000.
    const std::string Folder = Base + "/zent-" + std::to_string(::getuid());
    // A folder that already exists (EEXIST) is accepted here but must still pass
    // CheckPrivateFolder below.
    if (::mkdir(Folder.c_str(), 0700) == 0)
        ::chmod(Folder.c_str(), 0700); // whatever the umask took away
    else if (errno != EEXIST)
        throw Exception("The endpoint folder " + Folder + " cannot be made: " + std::strerror(errno));
    // CheckPrivateFolder returns an empty string for an acceptable folder, else the reason, which
    // goes into the exception.
    if (const std::string Why = CheckPrivateFolder(Folder); !Why.empty())
        throw Exception("The endpoint folder " + Folder + " " + Why);
    return Folder;
}

std::string EndpointOf(const CLSID& Clsid) {
    const std::string Name = "/" + std::string(GUIDToString(Clsid));
    std::string Path = SessionFolder() + Name;
    // The session path didn't fit a socket address, so the same name goes into the short folder
    // instead.
    if (Path.size() >= sizeof(sockaddr_un::sun_path))
        Path = ShortFolder() + Name;
    return Path;
}

int Connect(const std::string& Path) {
    sockaddr_un A;
    if (!AddressOf(Path, A)) {
        // Callers see the reason in errno even though no socket was made.
        errno = ENAMETOOLONG;
        return -1;
    }
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return -1;
    if (::connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) {
        // close may overwrite errno, so the connect error is saved and restored for the caller.
        const int E = errno;
        ::close(Fd);
        errno = E;
        return -1;
    }
    return Fd;
}

bool Served(const std::string& Path) {
    const int Live = Connect(Path);
    if (Live < 0)
        return false;
    ::close(Live);
    return true;
}

int Listen(const std::string& Path) {
    sockaddr_un A;
    if (!AddressOf(Path, A))
        throw Exception("The endpoint's path is too long: " + Path);
    // Returning -1 leaves a running server untouched; the unlink below only runs when nothing
    // accepts there, and without it bind would fail on the leftover file.
    if (Served(Path))
        return -1;
    ::unlink(Path.c_str()); // what is left of a server that ended
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        throw Exception(std::string("No socket for the endpoint: ") + std::strerror(errno));
    if (::bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || ::listen(Fd, 64) != 0) {
        const std::string Error = std::strerror(errno);
        ::close(Fd);
        throw Exception("The endpoint " + Path + " cannot listen: " + Error);
    }
    ::chmod(Path.c_str(), 0600);
    return Fd;
}

bool SameUser(int Fd) {
    ucred C{};
    socklen_t N = sizeof C;
    // N == sizeof C makes sure the whole credential structure was filled before its uid is
    // trusted.
    return ::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &C, &N) == 0 && N == sizeof C && C.uid == ::getuid();
}

int TSocketTransport::Peer() const {
    ucred C{};
    socklen_t N = sizeof C;
    // 0 when the socket is closed or the query fails.
    return FFd >= 0 && ::getsockopt(FFd, SOL_SOCKET, SO_PEERCRED, &C, &N) == 0 ? C.pid : 0;
}

void TSocketTransport::Close() {
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    // Dropping buffered bytes keeps a closed connection's partial frame from being read later.
    FBuffer.clear();
}

// The Droppable flag is ignored: the frame goes out whole or the connection closes. One deadline
// covers the whole frame, not each write.
bool TSocketTransport::Send(std::vector<std::uint8_t>&& Frame, bool) {
    using Clock = std::chrono::steady_clock;
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeLimitMs);
    std::size_t Sent = 0;
    while (FFd >= 0 && Sent < Frame.size()) {
        const ssize_t W = ::send(FFd, Frame.data() + Sent, Frame.size() - Sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (W > 0) {
            Sent += static_cast<std::size_t>(W);
            continue;
        }
        if (W < 0 && errno == EINTR)
            continue;
        if (W < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Left can be zero or negative once the deadline has passed; then the loop falls
            // through to Close.
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
            pollfd P{FFd, POLLOUT, 0};
            if (Left > 0 && ::poll(&P, 1, static_cast<int>(Left)) >= 0)
                continue;
        }
        // Reached on a zero-byte write, a hard error, an expired deadline or a failed poll.
        Close();
    }
    return FFd >= 0;
}

// Until the buffer holds N bytes; false on time-out (the connection stays) or end. Once the
// socket has given all it held, the next read waits for more first: a reply is never there
// the moment its call went out, and a read that finds nothing costs a system call of its own
// on every call.
bool TSocketTransport::Fill(std::size_t N, int TimeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto Deadline = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (FFd >= 0 && FBuffer.size() < N) {
        if (FDrained) {
            const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - Clock::now()).count();
            pollfd P{FFd, POLLIN, 0};
            // A deadline already passed is clamped to 0, so poll only checks and does not wait.
            const int Ready = ::poll(&P, 1, static_cast<int>(std::max<decltype(Left)>(Left, 0)));
            if (Ready == 0)
                return false;
            if (Ready < 0 && errno == EINTR)
                continue;
            FDrained = false; // something came, or the end, or an error: the read tells which
        }
        std::uint8_t Block[65536];
        const ssize_t R = ::recv(FFd, Block, sizeof Block, MSG_DONTWAIT);
        if (R > 0) {
            FBuffer.insert(FBuffer.end(), Block, Block + R);
            // A read that fills the whole 64 KiB block may leave more, so the next pass reads
            // again at once; a read of 1000 bytes marks the socket drained and the next pass polls
            // first.
            FDrained = static_cast<std::size_t>(R) < sizeof Block;
            continue;
        }
        if (R == 0) {
            Close();
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Close();
            return false;
        }
        FDrained = true;
    }
    return FFd >= 0;
}

bool TSocketTransport::Receive(std::vector<std::uint8_t>& Frame, int TimeoutMs) {
    if (!Fill(4, TimeoutMs))
        return false;
    std::uint32_t L;
    try {
        // A length that breaks the limits throws EInvalidFrame, and the stream can't be
        // resynchronised, so the connection closes.
        L = AnnouncedLength(FBuffer.data());
    } catch (const EInvalidFrame&) {
        Close();
        return false;
    }
    // The rest of a frame that has begun comes without delay from a live peer.
    if (!Fill(4 + L, std::max(TimeoutMs, TimeLimitMs)))
        return false;
    // The frame handed out keeps its 4-byte header; any bytes after it stay in FBuffer for the
    // next Receive.
    Frame.assign(FBuffer.begin(), FBuffer.begin() + 4 + L);
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + 4 + L);
    return true;
}

std::shared_ptr<TConnection> ConnectClient(const std::string& Path) {
    const int Fd = Connect(Path);
    if (Fd < 0)
        return nullptr;
    if (!SameUser(Fd)) {
        ::close(Fd);
        return nullptr;
    }
    return std::make_shared<TConnection>(std::make_unique<TSocketTransport>(Fd), false);
}

} // namespace Ipc
