// Unix stream sockets of the session: the endpoint a server listens on, a client's
// connection to it, the check that the peer runs as this user, and the client's transport
// (blocking, with time-outs).
#pragma once

#include "platform/ipc/Conexao.h"

#include <string>

namespace Ipc {

// The endpoint of a class in the session folder; when that path would not fit a socket's
// address (108 bytes), in PastaCurta. Raises Exception when the folder is unsafe.
std::string EndpointDe(const CLSID& Classe);
// The short private folder of the user, <Base>/zent-<uid>: made with mode 0700 when missing,
// refused (Exception) as the session folder is when it is not a real folder of this user
// with that mode.
std::string PastaCurta(const std::string& Base = "/tmp");
// A listening socket on Caminho; -1 when a live server already listens there (a stale
// socket file is replaced). Raises Exception on other failures.
int Escuta(const std::string& Caminho);
// A connected socket, or -1 (errno set) when nobody listens.
int Conecta(const std::string& Caminho);
// The peer of a connected socket runs as this process's user.
bool MesmoUsuario(int Fd);

// A client's end: frames are written whole (waiting at most TempoLimiteMs for room) and read
// with a time-out. A frame that breaks the limits closes it.
class TTransporteSoquete : public TConexao::TTransporte {
public:
    explicit TTransporteSoquete(int Fd) : FFd(Fd) {}
    ~TTransporteSoquete() override { Fecha(); }
    bool Envia(std::vector<std::uint8_t>&& Quadro, bool Descartavel) override;
    bool Recebe(std::vector<std::uint8_t>& Quadro, int TimeoutMs) override;
    bool Ligado() const override { return FFd >= 0; }
    void Fecha() override;
    int Par() const override;
    int TempoLimiteMs = 10000;

private:
    bool Le(std::size_t N, int TimeoutMs);
    int FFd;
    std::vector<std::uint8_t> FBuffer;
};

// A client connection to the endpoint; null when nobody listens or the peer is another user.
std::shared_ptr<TConexao> ConectaCliente(const std::string& Caminho);

} // namespace Ipc
