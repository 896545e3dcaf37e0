/*
 * Runs the listening side of the socket transport: one I/O thread owns every socket, and the main
 * thread owns every TConexao. The I/O thread (Laco) polls an eventfd that wakes it, the listening
 * socket and each accepted socket. It accepts peers of the same user, splits incoming bytes into
 * frames, and posts frames, new connections and ends to the main thread through NoPrincipal.
 * Outgoing frames go straight from the main thread to the socket while the connection's queue is
 * empty; otherwise they are queued for the I/O thread to flush on POLLOUT. Each TLigacao's queue
 * and Fechar flag are guarded by its own mutex, and the map of them by Impl::M. Construction opens
 * the listener, Inicia starts the thread, and Encerra (also run by the destructor) drains,
 * disconnects and joins it.
 */
#include "platform/ipc/ServidorIpc.h"

#include "platform/ipc/Soquete.h"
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
struct TLigacao {
    // Key shared by Ligacoes and Conexoes. Posted work carries the id rather than a pointer, so a
    // connection already gone is simply not found.
    std::uint64_t Id = 0;
    int Fd = -1;
    std::mutex M;
    std::deque<std::vector<std::uint8_t>> Fila;
    std::size_t Enviado = 0; // of the first frame in the queue
    // Queued bytes not yet written; a partly sent front frame counts only its remainder. This
    // total is compared against the drop and close limits.
    std::size_t Bytes = 0;
    // May be set by any thread; the I/O thread then closes the socket and posts Fim on its next
    // pass.
    bool Fechar = false;
    // Bytes received that do not yet make a whole frame; only the I/O thread touches them.
    std::vector<std::uint8_t> Entrada;
    std::uint64_t Descartados = 0;
};

} // namespace

struct TServidorIpc::Impl : std::enable_shared_from_this<TServidorIpc::Impl> {
    TServidorIpc* Dono = nullptr;
    std::string Endpoint;
    int Escuta = -1;
    int Acorda = -1;
    std::thread Io;
    // Parar ends Laco. Clearing Aceitando makes Laco close and unlink the listening socket on its
    // next pass.
    std::atomic<bool> Parar{false};
    std::atomic<bool> Aceitando{true};
    std::mutex M;
    std::map<std::uint64_t, std::shared_ptr<TLigacao>> Ligacoes; // the I/O thread's
    std::uint64_t ProximaId = 0;
    std::atomic<std::uint64_t> Recusados{0};
    std::atomic<std::uint64_t> Descartados{0};
    // The main thread's.
    std::map<std::uint64_t, std::shared_ptr<TConexao>> Conexoes;
    // Cleared by the destructor; posted work checks it and does nothing once it is false.
    bool Vivo = true;
    bool Encerrando = false; // from the moment Encerra closes the connections

    // Adds one to the eventfd so a blocked poll returns; Laco reads the counter back afterwards.
    void Desperta() {
        const std::uint64_t Um = 1;
        [[maybe_unused]] const ssize_t W = ::write(Acorda, &Um, sizeof Um);
    }
    void Laco();
    void Aceita();
    bool Le(TLigacao& L, std::vector<std::vector<std::uint8_t>>& Quadros);
    void Escreve(TLigacao& L);
    // Holds only a weak pointer, so work that runs after Impl is destroyed, or after Vivo is
    // cleared, does nothing.
    void NoPrincipal(std::function<void(Impl&)> F) {
        std::weak_ptr<Impl> W = weak_from_this();
        QueueOnMainThread([W, F = std::move(F)] {
            if (auto S = W.lock(); S && S->Vivo)
                F(*S);
        });
    }
    void Nova(const std::shared_ptr<TLigacao>& L);
    void Fim(std::uint64_t Id);
    void Quadros(std::uint64_t Id, std::vector<std::vector<std::uint8_t>>& Q);
};

namespace {

// A write from the main thread: at once when the queue is empty and the socket has room.
bool EscreveJa(TLigacao& L, std::vector<std::uint8_t>& Q, std::size_t& Feito) {
    // Returns true when the frame went out whole or the socket is full, with Feito showing how far
    // it got. Returns false on any other error or on a zero-byte send, and the caller then closes
    // the connection. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE.
    while (Feito < Q.size()) {
        const ssize_t W = ::send(L.Fd, Q.data() + Feito, Q.size() - Feito, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (W > 0) {
            Feito += static_cast<std::size_t>(W);
            continue;
        }
        if (W < 0 && errno == EINTR)
            continue;
        return W < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

class TTransporteServidor : public TConexao::TTransporte {
public:
    TTransporteServidor(std::shared_ptr<TLigacao> L, std::shared_ptr<TServidorIpc::Impl> S, TServidorIpc::TLimites Lim)
        : FL(std::move(L)), FS(std::move(S)), FLim(Lim) {}

    bool Envia(std::vector<std::uint8_t>&& Q, bool Descartavel) override {
        bool Acordar = false;
        {
            // The send and Escreve both run under this mutex, so bytes of two frames never
            // interleave.
            std::lock_guard G(FL->M);
            if (FL->Fechar)
                return false;
            // A droppable frame that would push the queue past Descarta is counted and reported as
            // sent. For example, with Descarta at 1000 and 900 bytes queued, a 200-byte frame is
            // dropped.
            if (Descartavel && FL->Bytes + Q.size() > FLim.Descarta) {
                ++FL->Descartados;
                ++FS->Descartados;
                return true;
            }
            // Any other frame that would pass Fecha closes the connection instead of being queued.
            if (FL->Bytes + Q.size() > FLim.Fecha) {
                FL->Fechar = true;
                Acordar = true;
            } else if (FL->Fila.empty()) {
                // With nothing queued, the frame is written at once. If the socket takes only 300
                // of 1000 bytes, the other 700 are queued with Enviado at 300, and the I/O thread
                // is woken to ask for POLLOUT.
                std::size_t Feito = 0;
                if (!EscreveJa(*FL, Q, Feito)) {
                    FL->Fechar = true;
                    Acordar = true;
                } else if (Feito < Q.size()) {
                    FL->Bytes += Q.size() - Feito;
                    FL->Enviado = Feito;
                    FL->Fila.push_back(std::move(Q));
                    Acordar = true;
                }
            } else {
                // Behind a queue, the frame waits its turn to keep order. No wake is needed: the
                // queue became non-empty with a wake, so the loop already polls for POLLOUT.
                FL->Bytes += Q.size();
                FL->Fila.push_back(std::move(Q));
            }
        }
        if (Acordar)
            FS->Desperta();
        // Reports whether the connection is still open, so a send that closed it returns false.
        return Ligado();
    }
    // Frames reach the connection through Impl::Quadros, never through this call.
    bool Recebe(std::vector<std::uint8_t>&, int) override { return false; }
    bool Ligado() const override {
        std::lock_guard G(FL->M);
        return !FL->Fechar;
    }
    void Fecha() override {
        {
            std::lock_guard G(FL->M);
            // Only marks the connection; the socket is closed and Fim posted by the I/O thread.
            FL->Fechar = true;
        }
        FS->Desperta();
    }

private:
    std::shared_ptr<TLigacao> FL;
    std::shared_ptr<TServidorIpc::Impl> FS;
    TServidorIpc::TLimites FLim;
};

} // namespace

void TServidorIpc::Impl::Nova(const std::shared_ptr<TLigacao>& L) {
    // Accepted while the server was ending, after its connections were closed: it is closed
    // too (its socket goes with the I/O side's), and gets no connection that would hold the
    // server.
    if (Encerrando) {
        std::lock_guard G(L->M);
        L->Fechar = true;
        return;
    }
    // The transport holds Impl by shared pointer. The connection copies the owner's CriaInstancia
    // and OnMensagem as they are at this moment.
    auto C = std::make_shared<TConexao>(std::make_unique<TTransporteServidor>(L, shared_from_this(), Dono->Limites),
                                        true);
    C->CriaInstancia = Dono->CriaInstancia;
    C->OnMensagem = Dono->OnMensagem;
    Conexoes[L->Id] = C;
    if (Dono->OnConexoes)
        Dono->OnConexoes();
}

void TServidorIpc::Impl::Fim(std::uint64_t Id) {
    auto It = Conexoes.find(Id);
    if (It == Conexoes.end())
        return;
    // Copied before erasing, so the connection lives through Desliga.
    const std::shared_ptr<TConexao> C = It->second;
    Conexoes.erase(It);
    C->Desliga();
    if (Dono->OnConexoes)
        Dono->OnConexoes();
}

void TServidorIpc::Impl::Quadros(std::uint64_t Id, std::vector<std::vector<std::uint8_t>>& Q) {
    for (auto& Quadro : Q) {
        // Looked up again for each frame, because handling one frame can end the connection and
        // remove it from the map.
        auto It = Conexoes.find(Id);
        if (It == Conexoes.end())
            return;
        const std::shared_ptr<TConexao> C = It->second; // a call may end the connection
        if (!C->Ligada())
            return;
        try {
            C->Recebe(Quadro);
        } catch (const EQuadroInvalido&) {
            C->Desliga();
            return;
        }
    }
}

void TServidorIpc::Impl::Aceita() {
    for (;;) {
        // Takes every pending connection until accept4 fails; each new socket is non-blocking, as
        // Le and EscreveJa expect.
        const int Fd = ::accept4(Escuta, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (Fd < 0)
            return;
        // A peer running as another user is closed at once and only counted in Recusados.
        if (!MesmoUsuario(Fd)) {
            ::close(Fd);
            ++Recusados;
            continue;
        }
        auto L = std::make_shared<TLigacao>();
        L->Fd = Fd;
        {
            std::lock_guard G(M);
            L->Id = ++ProximaId;
            Ligacoes[L->Id] = L;
        }
        // The I/O thread records the socket here; the TConexao is made later, on the main thread,
        // by Nova.
        NoPrincipal([L](Impl& S) { S.Nova(L); });
    }
}

// Reads what came; false when the connection ended or sent a frame that breaks the limits.
bool TServidorIpc::Impl::Le(TLigacao& L, std::vector<std::vector<std::uint8_t>>& Quadros) {
    // At most 16 reads of 64 KiB, so one pass takes up to 1 MiB from a connection; anything more
    // stays in the socket for the next poll.
    for (int Vezes = 0; Vezes < 16; ++Vezes) {
        std::uint8_t Bloco[65536];
        const ssize_t R = ::recv(L.Fd, Bloco, sizeof Bloco, MSG_DONTWAIT);
        // Zero means the peer closed. The method then returns at once, without splitting what this
        // pass had already read.
        if (R == 0)
            return false;
        if (R < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return false;
        }
        L.Entrada.insert(L.Entrada.end(), Bloco, Bloco + R);
    }
    std::size_t P = 0;
    // Splits whole frames off the front: an announced length of 28 takes 32 bytes. An incomplete
    // last frame waits in Entrada. A length outside the limits ends the connection without waiting
    // for the frame's body.
    while (L.Entrada.size() - P >= 4) {
        std::uint32_t N;
        try {
            N = ComprimentoAnunciado(L.Entrada.data() + P);
        } catch (const EQuadroInvalido&) {
            return false;
        }
        if (L.Entrada.size() - P < 4 + N)
            break;
        Quadros.emplace_back(L.Entrada.begin() + static_cast<std::ptrdiff_t>(P),
                             L.Entrada.begin() + static_cast<std::ptrdiff_t>(P + 4 + N));
        P += 4 + N;
    }
    // Consumed bytes are erased once, after the loop, so the remainder moves only once.
    L.Entrada.erase(L.Entrada.begin(), L.Entrada.begin() + static_cast<std::ptrdiff_t>(P));
    return true;
}

void TServidorIpc::Impl::Escreve(TLigacao& L) {
    std::lock_guard G(L.M);
    // Resumes the front frame at Enviado and stops at the first partial write, leaving the rest
    // for the next POLLOUT.
    while (!L.Fila.empty() && !L.Fechar) {
        std::vector<std::uint8_t>& Q = L.Fila.front();
        std::size_t Feito = L.Enviado;
        if (!EscreveJa(L, Q, Feito)) {
            L.Fechar = true;
            return;
        }
        // Bytes drops only by what this write sent: with Enviado at 300 and Feito at 1000, it
        // drops by 700.
        L.Bytes -= Feito - L.Enviado;
        L.Enviado = Feito;
        if (Feito < Q.size())
            return;
        L.Fila.pop_front();
        L.Enviado = 0;
    }
}

void TServidorIpc::Impl::Laco() {
    std::vector<pollfd> P;
    std::vector<std::shared_ptr<TLigacao>> Ls;
    while (!Parar) {
        // The poll set is rebuilt every pass. Slot 0 is the eventfd, slot 1 the listener while
        // accepting, then one slot per open connection in the order of Ls.
        P.clear();
        Ls.clear();
        P.push_back({Acorda, POLLIN, 0});
        const bool ComEscuta = Aceitando && Escuta >= 0;
        if (ComEscuta)
            P.push_back({Escuta, POLLIN, 0});
        {
            std::lock_guard G(M);
            for (auto It = Ligacoes.begin(); It != Ligacoes.end();) {
                const std::shared_ptr<TLigacao>& L = It->second;
                bool Fechar, ComFila;
                {
                    std::lock_guard GL(L->M);
                    Fechar = L->Fechar;
                    ComFila = !L->Fila.empty();
                }
                // A marked connection's socket is closed here, on the I/O thread, before it can
                // enter the poll set. Its end is then posted to the main thread.
                if (Fechar) {
                    ::close(L->Fd);
                    const std::uint64_t Id = L->Id;
                    NoPrincipal([Id](Impl& S) { S.Fim(Id); });
                    It = Ligacoes.erase(It);
                    continue;
                }
                // POLLOUT is asked for only while frames wait; otherwise poll would return at once
                // for every writable socket.
                P.push_back({L->Fd, static_cast<short>(POLLIN | (ComFila ? POLLOUT : 0)), 0});
                Ls.push_back(L);
                ++It;
            }
        }
        // No timeout: Desperta wakes the loop for a queued frame, a close or a stop.
        if (::poll(P.data(), P.size(), -1) < 0 && errno != EINTR)
            break;
        if (P[0].revents & POLLIN) {
            std::uint64_t V;
            [[maybe_unused]] const ssize_t R = ::read(Acorda, &V, sizeof V);
        }
        // Once Encerra has cleared Aceitando, the listener is closed here, on the thread that
        // polls it.
        if (!Aceitando && Escuta >= 0) {
            ::close(Escuta);
            ::unlink(Endpoint.c_str());
            Escuta = -1;
        }
        // Slot 1 is checked only if it was in this pass's set and the listener was not just
        // closed.
        if (ComEscuta && Escuta >= 0 && (P[1].revents & POLLIN))
            Aceita();
        const std::size_t Base = ComEscuta ? 2 : 1;
        for (std::size_t I = 0; I < Ls.size(); ++I) {
            TLigacao& L = *Ls[I];
            const short Ev = P[Base + I].revents;
            if (Ev & POLLOUT)
                Escreve(L);
            // Hang-ups and errors also go through Le, so that recv reports the end and the
            // connection is marked closed.
            if (Ev & (POLLIN | POLLHUP | POLLERR)) {
                std::vector<std::vector<std::uint8_t>> Q;
                const bool Ok = Le(L, Q);
                if (!Q.empty()) {
                    const std::uint64_t Id = L.Id;
                    // Frames go to the main thread by id; if the connection has ended by then,
                    // Quadros finds nothing and drops them.
                    NoPrincipal([Id, Q = std::move(Q)](Impl& S) mutable { S.Quadros(Id, Q); });
                }
                if (!Ok) {
                    std::lock_guard G(L.M);
                    L.Fechar = true;
                }
            }
        }
    }
}

TServidorIpc::TServidorIpc(std::string Endpoint) : FImpl(std::make_shared<Impl>()) {
    FImpl->Dono = this;
    FImpl->Endpoint = std::move(Endpoint);
    // If listening fails, Escuta stays negative: Escutando reports false and Inicia does nothing.
    FImpl->Escuta = Escuta(FImpl->Endpoint);
    FImpl->Acorda = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

TServidorIpc::~TServidorIpc() {
    // Stops without waiting for queues to drain, then clears Vivo so work still queued for the
    // main thread does nothing.
    Encerra(0);
    FImpl->Vivo = false;
    if (FImpl->Acorda >= 0)
        ::close(FImpl->Acorda);
}

bool TServidorIpc::Escutando() const { return FImpl->Escuta >= 0; }
const std::string& TServidorIpc::Endpoint() const { return FImpl->Endpoint; }

void TServidorIpc::Inicia() {
    if (FImpl->Io.joinable() || FImpl->Escuta < 0)
        return;
    // The thread gets a raw pointer; Encerra joins the thread before Impl can go.
    FImpl->Io = std::thread([S = FImpl.get()] { S->Laco(); });
}

void TServidorIpc::Encerra(int EsperaMs) {
    Impl& S = *FImpl;
    // Never started, so only the listener needs closing.
    if (!S.Io.joinable()) {
        if (S.Escuta >= 0) {
            ::close(S.Escuta);
            ::unlink(S.Endpoint.c_str());
            S.Escuta = -1;
        }
        return;
    }
    // Acceptance stops first, so no new socket joins while the queues drain.
    S.Aceitando = false;
    S.Desperta();
    // The last callbacks (a shutdown request) go out while the clients read.
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaMs);
    // Checks every 5 ms until each queue is empty or marked closed, or EsperaMs runs out; an
    // EsperaMs of 0 means a single check.
    for (;;) {
        bool Vazias = true;
        {
            std::lock_guard G(S.M);
            for (auto& [Id, L] : S.Ligacoes) {
                std::lock_guard GL(L->M);
                Vazias = Vazias && (L->Fila.empty() || L->Fechar);
            }
        }
        if (Vazias || std::chrono::steady_clock::now() >= Fim)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Set before disconnecting, so a Nova still queued closes its socket instead of making a
    // connection.
    S.Encerrando = true;
    // Moved out so the main thread's map is empty while each connection is disconnected; Fim or
    // Quadros posted later then find nothing.
    auto Conexoes = std::move(S.Conexoes);
    S.Conexoes.clear();
    for (auto& [Id, C] : Conexoes)
        C->Desliga();
    // The loop is told to stop only after every connection is down.
    S.Parar = true;
    S.Desperta();
    S.Io.join();
    // What the I/O thread queued last (the ends of the connections just closed) runs now,
    // while this server still stands; it finds nothing left to do.
    if (IsMainThread())
        CheckSynchronize(0);
    // Sockets the loop had not yet closed are closed here, after the join, when no thread polls
    // them.
    std::lock_guard G(S.M);
    for (auto& [Id, L] : S.Ligacoes)
        ::close(L->Fd);
    S.Ligacoes.clear();
    if (S.Escuta >= 0) {
        ::close(S.Escuta);
        ::unlink(S.Endpoint.c_str());
        S.Escuta = -1;
    }
}

// Reads the main thread's map, so it belongs on the main thread.
std::vector<std::shared_ptr<TConexao>> TServidorIpc::Conexoes() const {
    std::vector<std::shared_ptr<TConexao>> R;
    for (auto& [Id, C] : FImpl->Conexoes)
        R.push_back(C);
    return R;
}

std::uint64_t TServidorIpc::Recusados() const { return FImpl->Recusados; }
std::uint64_t TServidorIpc::Descartados() const { return FImpl->Descartados; }
