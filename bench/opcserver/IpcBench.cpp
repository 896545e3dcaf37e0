// The OPC server across processes. BM_DataChange10k: one tick of 10,000 changed items
// delivered to a client process (the goal: within 20 ms), beside BM_RawFrame10k, the same
// number of bytes through a bare Unix socket pair with a one-byte answer. BM_SyncRead: the
// round trip of a synchronous read of one item in a server process, beside BM_RawRoundTrip,
// a request and reply of the same sizes on a bare socket pair (the goal: at most 5x).
#include "opcserver/remote/ProxiesOPC.h"
#include "opcserver/server/DA2.h"
#include "platform/ipc/Activation.h"
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/rtl/Thread.h"
#include "tests/opcserver/server/TabelaTeste.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Itens = 10000;

// A private session folder for the run.
void Sessao() {
    static std::string Pasta;
    if (!Pasta.empty())
        return;
    char Modelo[] = "/tmp/zent-bench-ipc-XXXXXX";
    if (!::mkdtemp(Modelo))
        throw std::runtime_error("no folder");
    Pasta = Modelo;
    ::setenv("XDG_RUNTIME_DIR", Pasta.c_str(), 1);
}

class TSinkAck : public TComClass<IOPCDataCallback> {
public:
    explicit TSinkAck(int Fd) : FFd(Fd) {}
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD N, const OPCHANDLE* C, const VARIANT* V,
                         const WORD*, const FILETIME*, const HRESULT*) override {
        if (N != Itens)
            return S_OK;
        double Primeiro = 0;
        for (DWORD I = 0; I < N; ++I)
            if (C[I] == 0)
                Primeiro = V[I].dblVal;
        [[maybe_unused]] const ssize_t W = ::write(FFd, &Primeiro, sizeof Primeiro);
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                           const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }

private:
    int FFd;
};

// The client process: a group of every item, advised; each whole data change is answered on
// the pipe with the first item's value.
[[noreturn]] void Cliente(int Ack) {
    RegistraInterfacesOPC();
    TComPtr<IOPCServer> S;
    if (CoCreateInstanceLocal(CLSID_DA2, IOPCServer::IID_, S.PutVoid(), {10000, 10000, false}) != S_OK)
        ::_exit(1);
    OPCHANDLE H;
    DWORD R;
    TComPtr<IOPCItemMgt> G;
    S->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                reinterpret_cast<IUnknown**>(G.Put()));
    std::vector<std::u16string> Nomes;
    std::vector<OPCITEMDEF> Defs;
    for (int I = 0; I < Itens; ++I)
        Nomes.push_back(AnsiToWide("I" + std::to_string(I + 1)));
    for (int I = 0; I < Itens; ++I)
        Defs.push_back(OPCITEMDEF{nullptr, Nomes[I].data(), TRUE, OPCHANDLE(I), 0, nullptr, VT_EMPTY, 0});
    OPCITEMRESULT* Res = nullptr;
    HRESULT* Err = nullptr;
    G->AddItems(Itens, Defs.data(), &Res, &Err);
    CoTaskMemFree(Res);
    CoTaskMemFree(Err);
    auto Sink = MakeCom<TSinkAck>(Ack);
    TComPtr<IConnectionPoint> P;
    std::uint32_t Cookie = 0;
    G.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put());
    P->Advise(Sink->Unknown(), &Cookie);
    const double Pronto = -1;
    [[maybe_unused]] const ssize_t W = ::write(Ack, &Pronto, sizeof Pronto);
    HRESULT Hr;
    auto C = ServerConnection(CLSID_DA2, Hr);
    while (C && C->Connected())
        C->Process(1000);
    ::_exit(0);
}

double LeAck(int Fd) {
    double V = 0;
    for (;;) {
        pollfd P{Fd, POLLIN, 0};
        if (::poll(&P, 1, 0) > 0) {
            if (::read(Fd, &V, sizeof V) != sizeof V)
                throw std::runtime_error("the client ended");
            return V;
        }
        CheckSynchronize(0);
    }
}

void BM_DataChange10k(benchmark::State& State) {
    Sessao();
    RegistraInterfacesOPC();
    RegistraFabricaDA2();
    TTabelaTeste Tabela(Itens);
    DefineTabelaOPC(&Tabela);
    TIpcServer Servidor(Ipc::EndpointOf(CLSID_DA2));
    Servidor.Start();
    int Canal[2];
    if (::pipe(Canal) != 0)
        throw std::runtime_error("pipe");
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        ::close(Canal[0]);
        Cliente(Canal[1]);
    }
    ::close(Canal[1]);
    if (LeAck(Canal[0]) != -1)
        throw std::runtime_error("the client did not subscribe");
    std::int64_t Ticks = 0;
    for (auto _ : State) {
        Tabela.Deslocamento += 1;
        TicServidores(Now());
        const double Primeiro = LeAck(Canal[0]);
        if (Primeiro != 1 + Tabela.Deslocamento)
            State.SkipWithError("the client saw another value");
        ++Ticks;
    }
    State.counters["values_per_s"] = benchmark::Counter(double(Ticks) * Itens, benchmark::Counter::kIsRate);
    State.counters["dropped"] = double(Servidor.Dropped());
    ::kill(Filho, SIGTERM);
    ::waitpid(Filho, nullptr, 0);
    Servidor.Stop(0);
    DefineTabelaOPC(nullptr);
    ::close(Canal[0]);
}
BENCHMARK(BM_DataChange10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bare socket pair: N bytes one way, one byte back.
void RawTransfer(benchmark::State& State, std::size_t Ida, std::size_t Volta) {
    int Par[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Par) != 0)
        throw std::runtime_error("socketpair");
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        ::close(Par[0]);
        std::vector<char> B(Ida), R(Volta, 'r');
        for (;;) {
            std::size_t Lido = 0;
            while (Lido < Ida) {
                const ssize_t N = ::read(Par[1], B.data() + Lido, Ida - Lido);
                if (N <= 0)
                    ::_exit(0);
                Lido += static_cast<std::size_t>(N);
            }
            if (::write(Par[1], R.data(), Volta) != static_cast<ssize_t>(Volta))
                ::_exit(0);
        }
    }
    ::close(Par[1]);
    std::vector<char> B(Ida, 'q'), R(Volta);
    for (auto _ : State) {
        std::size_t Feito = 0;
        while (Feito < Ida)
            Feito += static_cast<std::size_t>(::write(Par[0], B.data() + Feito, Ida - Feito));
        std::size_t Lido = 0;
        while (Lido < Volta)
            Lido += static_cast<std::size_t>(::read(Par[0], R.data() + Lido, Volta - Lido));
    }
    ::close(Par[0]);
    ::waitpid(Filho, nullptr, 0);
}

// The frame of a 10,000-item data change (handle, double VARIANT, quality, time, error per
// item) is about 28 bytes an item.
void BM_RawFrame10k(benchmark::State& State) {
    RawTransfer(State, 28u * Itens + 64, 8);
    State.counters["values_per_s"] = benchmark::Counter(double(State.iterations()) * Itens, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawFrame10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server process of the round trips: the server objects over a table of one item.
[[noreturn]] void ServidorFilho(int Pronto) {
    RegistraInterfacesOPC();
    RegistraFabricaDA2();
    static TTabelaTeste Tabela(1);
    DefineTabelaOPC(&Tabela);
    TIpcServer S(Ipc::EndpointOf(CLSID_DA2));
    S.Start();
    [[maybe_unused]] const ssize_t W = ::write(Pronto, "k", 1);
    ::close(Pronto);
    for (;;)
        CheckSynchronize(1000);
}

void BM_SyncRead(benchmark::State& State) {
    Sessao();
    RegistraInterfacesOPC();
    int Canal[2];
    if (::pipe(Canal) != 0)
        throw std::runtime_error("pipe");
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        ::close(Canal[0]);
        ServidorFilho(Canal[1]);
    }
    ::close(Canal[1]);
    char B;
    if (::read(Canal[0], &B, 1) != 1)
        throw std::runtime_error("no server");
    ::close(Canal[0]);
    {
        TComPtr<IOPCServer> S;
        if (CoCreateInstanceLocal(CLSID_DA2, IOPCServer::IID_, S.PutVoid(), {10000, 10000, false}) != S_OK)
            throw std::runtime_error("no server object");
        OPCHANDLE H;
        DWORD R;
        TComPtr<IOPCItemMgt> G;
        S->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                    reinterpret_cast<IUnknown**>(G.Put()));
        OPCITEMDEF D{nullptr, const_cast<LPWSTR>(u"I1"), TRUE, 1, 0, nullptr, VT_EMPTY, 0};
        OPCITEMRESULT* Res = nullptr;
        HRESULT* Err = nullptr;
        G->AddItems(1, &D, &Res, &Err);
        const OPCHANDLE Item = Res[0].hServer;
        CoTaskMemFree(Res);
        CoTaskMemFree(Err);
        auto Sync = G.As<IOPCSyncIO>();
        for (auto _ : State) {
            OPCITEMSTATE* V = nullptr;
            HRESULT* E = nullptr;
            if (Sync->Read(OPC_DS_CACHE, 1, &Item, &V, &E) != S_OK || E[0] != S_OK)
                State.SkipWithError("the read failed");
            VariantClear(&V[0].vDataValue);
            CoTaskMemFree(V);
            CoTaskMemFree(E);
        }
    }
    ForgetConnections();
    ::kill(Filho, SIGKILL);
    ::waitpid(Filho, nullptr, 0);
}
BENCHMARK(BM_SyncRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The read's request is about 60 bytes, its reply about 60.
void BM_RawRoundTrip(benchmark::State& State) { RawTransfer(State, 60, 60); }
BENCHMARK(BM_RawRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
