/*
 * Unix stream sockets give each class an endpoint path, a listening socket on it, a client
 * connection and a client frame transport. ConectaCliente connects with Conecta, refuses a peer of
 * another user through MesmoUsuario, and wraps the socket in a TTransporteSoquete. Envia writes a
 * frame whole within TempoLimiteMs or closes. Recebe reads length-prefixed frames through FBuffer.
 * It calls Le first for the 4 header bytes and then for the whole frame, so bytes read past one
 * frame stay buffered.
 */
#include "platform/ipc/Soquete.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SessionFolder.h"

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

// Fails when the path and its terminator don't fit sun_path, which needs room for the trailing
// zero that the copy below includes.
bool Endereco(const std::string& Caminho, sockaddr_un& A) {
    std::memset(&A, 0, sizeof A);
    A.sun_family = AF_UNIX;
    if (Caminho.size() >= sizeof A.sun_path)
        return false;
    std::memcpy(A.sun_path, Caminho.c_str(), Caminho.size() + 1);
    return true;
}

} // namespace

std::string PastaCurta(const std::string& Base) {
    // One folder per uid: uid 1000 gives /tmp/zent-1000.
    const std::string Pasta = Base + "/zent-" + std::to_string(::getuid());
    if (::mkdir(Pasta.c_str(), 0700) == 0)
        ::chmod(Pasta.c_str(), 0700); // whatever the umask took away
    else if (errno != EEXIST)
        throw Exception("The endpoint folder " + Pasta + " cannot be made: " + std::strerror(errno));
    // An empty Motivo means the folder passed the check; otherwise it becomes part of the
    // exception.
    if (const std::string Motivo = CheckPrivateFolder(Pasta); !Motivo.empty())
        throw Exception("The endpoint folder " + Pasta + " " + Motivo);
    return Pasta;
}

std::string EndpointDe(const CLSID& Classe) {
    const std::string Nome = "/" + std::string(GUIDToString(Classe));
    std::string Caminho = SessionFolder() + Nome;
    // The session path is too long for a socket address, so the short folder is used instead.
    if (Caminho.size() >= sizeof(sockaddr_un::sun_path))
        Caminho = PastaCurta() + Nome;
    return Caminho;
}

int Conecta(const std::string& Caminho) {
    sockaddr_un A;
    if (!Endereco(Caminho, A)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (Fd < 0)
        return -1;
    if (::connect(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0) {
        // close may overwrite errno, so the connect error is kept for the caller.
        const int E = errno;
        ::close(Fd);
        errno = E;
        return -1;
    }
    return Fd;
}

int Escuta(const std::string& Caminho) {
    sockaddr_un A;
    if (!Endereco(Caminho, A))
        throw Exception("The endpoint's path is too long: " + Caminho);
    // A connect that succeeds means a live server owns the path, so it is left alone; only
    // otherwise is the stale file unlinked so that bind can succeed.
    if (const int Vivo = Conecta(Caminho); Vivo >= 0) {
        ::close(Vivo);
        return -1;
    }
    ::unlink(Caminho.c_str()); // what is left of a server that ended
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (Fd < 0)
        throw Exception(std::string("No socket for the endpoint: ") + std::strerror(errno));
    if (::bind(Fd, reinterpret_cast<sockaddr*>(&A), sizeof A) != 0 || ::listen(Fd, 64) != 0) {
        const std::string Erro = std::strerror(errno);
        ::close(Fd);
        throw Exception("The endpoint " + Caminho + " cannot listen: " + Erro);
    }
    ::chmod(Caminho.c_str(), 0600);
    return Fd;
}

bool MesmoUsuario(int Fd) {
    ucred C{};
    socklen_t N = sizeof C;
    // The length check makes sure the whole credential structure was returned before its uid is
    // compared.
    return ::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &C, &N) == 0 && N == sizeof C && C.uid == ::getuid();
}

int TTransporteSoquete::Par() const {
    ucred C{};
    socklen_t N = sizeof C;
    // 0 when the socket is closed or the query fails.
    return FFd >= 0 && ::getsockopt(FFd, SOL_SOCKET, SO_PEERCRED, &C, &N) == 0 ? C.pid : 0;
}

void TTransporteSoquete::Fecha() {
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    FBuffer.clear();
}

// The Descartavel flag is ignored. One deadline covers the whole frame; on EAGAIN it waits for
// room, and any other failure closes the connection.
bool TTransporteSoquete::Envia(std::vector<std::uint8_t>&& Quadro, bool) {
    using Relogio = std::chrono::steady_clock;
    const auto Fim = Relogio::now() + std::chrono::milliseconds(TempoLimiteMs);
    std::size_t Feito = 0;
    while (FFd >= 0 && Feito < Quadro.size()) {
        const ssize_t W = ::send(FFd, Quadro.data() + Feito, Quadro.size() - Feito, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (W > 0) {
            Feito += static_cast<std::size_t>(W);
            continue;
        }
        if (W < 0 && errno == EINTR)
            continue;
        if (W < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const auto Resta = std::chrono::duration_cast<std::chrono::milliseconds>(Fim - Relogio::now()).count();
            pollfd P{FFd, POLLOUT, 0};
            if (Resta > 0 && ::poll(&P, 1, static_cast<int>(Resta)) >= 0)
                continue;
        }
        Fecha();
    }
    return FFd >= 0;
}

// Until the buffer holds N bytes; false on time-out (the connection stays) or end.
bool TTransporteSoquete::Le(std::size_t N, int TimeoutMs) {
    using Relogio = std::chrono::steady_clock;
    const auto Fim = Relogio::now() + std::chrono::milliseconds(TimeoutMs);
    while (FFd >= 0 && FBuffer.size() < N) {
        std::uint8_t Bloco[65536];
        // Reads first and waits only when the socket has nothing, so data already queued costs no
        // poll.
        const ssize_t R = ::recv(FFd, Bloco, sizeof Bloco, MSG_DONTWAIT);
        if (R > 0) {
            FBuffer.insert(FBuffer.end(), Bloco, Bloco + R);
            continue;
        }
        // A zero-byte read is the peer closing; the connection closes too.
        if (R == 0) {
            Fecha();
            return false;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            Fecha();
            return false;
        }
        const auto Resta = std::chrono::duration_cast<std::chrono::milliseconds>(Fim - Relogio::now()).count();
        // Time-out: bytes already read stay in FBuffer and the connection stays open for a later
        // call.
        if (Resta <= 0)
            return false;
        pollfd P{FFd, POLLIN, 0};
        ::poll(&P, 1, static_cast<int>(Resta));
    }
    return FFd >= 0;
}

bool TTransporteSoquete::Recebe(std::vector<std::uint8_t>& Quadro, int TimeoutMs) {
    if (!Le(4, TimeoutMs))
        return false;
    std::uint32_t L;
    try {
        // A length that breaks the limits throws EQuadroInvalido and closes the connection, since
        // the stream can't be resynchronised.
        L = ComprimentoAnunciado(FBuffer.data());
    } catch (const EQuadroInvalido&) {
        Fecha();
        return false;
    }
    // The rest of a frame that has begun comes without delay from a live peer.
    if (!Le(4 + L, std::max(TimeoutMs, TempoLimiteMs)))
        return false;
    // The frame keeps its 4-byte header; bytes after it remain buffered for the next Recebe.
    Quadro.assign(FBuffer.begin(), FBuffer.begin() + 4 + L);
    FBuffer.erase(FBuffer.begin(), FBuffer.begin() + 4 + L);
    return true;
}

std::shared_ptr<TConexao> ConectaCliente(const std::string& Caminho) {
    const int Fd = Conecta(Caminho);
    if (Fd < 0)
        return nullptr;
    if (!MesmoUsuario(Fd)) {
        ::close(Fd);
        return nullptr;
    }
    return std::make_shared<TConexao>(std::make_unique<TTransporteSoquete>(Fd), false);
}

} // namespace Ipc
