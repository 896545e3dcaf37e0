// The OPC server across processes. BM_DataChange10k: one tick of 10,000 changed items
// delivered to a client process (the goal: within 20 ms), beside BM_RawFrame10k, the same
// number of bytes through a bare Unix socket pair with a one-byte answer. BM_SyncRead: the
// round trip of a synchronous read of one item in a server process, beside BM_RawRoundTrip,
// a request and reply of the same sizes on a bare socket pair, and BM_SyncReadBesideRoundTrip
// the two in turns in one run (the goal: at most 5x).
#include "opcserver/remote/ProxiesOPC.h"
#include "opcserver/server/DA2.h"
#include "platform/ipc/Activation.h"
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/rtl/Thread.h"
#include "tests/opcserver/server/TabelaTeste.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// A bare socket pair to a child process that answers every Ida bytes with Volta bytes.
class TParCru {
public:
    TParCru(std::size_t Ida, std::size_t Volta) : FB(Ida, 'q'), FR(Volta) {
        int Par[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, Par) != 0)
            throw std::runtime_error("socketpair");
        FFilho = ::fork();
        if (FFilho == 0) {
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
        FFd = Par[0];
    }
    ~TParCru() {
        ::close(FFd);
        ::waitpid(FFilho, nullptr, 0);
    }
    TParCru(const TParCru&) = delete;
    TParCru& operator=(const TParCru&) = delete;

    // One request and its answer; false when the child is gone.
    bool Volta() {
        std::size_t Feito = 0;
        while (Feito < FB.size()) {
            const ssize_t N = ::write(FFd, FB.data() + Feito, FB.size() - Feito);
            if (N <= 0)
                return false;
            Feito += static_cast<std::size_t>(N);
        }
        std::size_t Lido = 0;
        while (Lido < FR.size()) {
            const ssize_t N = ::read(FFd, FR.data() + Lido, FR.size() - Lido);
            if (N <= 0)
                return false;
            Lido += static_cast<std::size_t>(N);
        }
        return true;
    }

private:
    std::vector<char> FB, FR;
    int FFd = -1;
    pid_t FFilho = -1;
};

// A bare socket pair: N bytes one way, one byte back.
void RawTransfer(benchmark::State& State, std::size_t Ida, std::size_t Volta) {
    TParCru Par(Ida, Volta);
    for (auto _ : State)
        if (!Par.Volta())
            State.SkipWithError("the child ended");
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
    // This process waits in CheckSynchronize itself: the application's hook would post every
    // request to an event loop that never runs here, where the posts pile up.
    SetWakeMainThread({});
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

// A server process over a table of one item, and a client group of that item.
class TServidorDeLeitura {
public:
    TServidorDeLeitura() {
        Sessao();
        RegistraInterfacesOPC();
        int Canal[2];
        if (::pipe(Canal) != 0)
            throw std::runtime_error("pipe");
        FFilho = ::fork();
        if (FFilho == 0) {
            ::close(Canal[0]);
            ServidorFilho(Canal[1]);
        }
        ::close(Canal[1]);
        char B;
        if (::read(Canal[0], &B, 1) != 1)
            throw std::runtime_error("no server");
        ::close(Canal[0]);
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
        if (G->AddItems(1, &D, &Res, &Err) != S_OK)
            throw std::runtime_error("no item");
        FItem = Res[0].hServer;
        CoTaskMemFree(Res);
        CoTaskMemFree(Err);
        FSync = G.As<IOPCSyncIO>();
    }
    ~TServidorDeLeitura() {
        FSync = nullptr;
        ForgetConnections();
        ::kill(FFilho, SIGKILL);
        ::waitpid(FFilho, nullptr, 0);
    }
    TServidorDeLeitura(const TServidorDeLeitura&) = delete;
    TServidorDeLeitura& operator=(const TServidorDeLeitura&) = delete;

    // One synchronous read from the cache; false unless it succeeded.
    bool Le() {
        OPCITEMSTATE* V = nullptr;
        HRESULT* E = nullptr;
        if (FSync->Read(OPC_DS_CACHE, 1, &FItem, &V, &E) != S_OK)
            return false;
        const bool Certo = E[0] == S_OK;
        VariantClear(&V[0].vDataValue);
        CoTaskMemFree(V);
        CoTaskMemFree(E);
        return Certo;
    }

private:
    pid_t FFilho = -1;
    OPCHANDLE FItem = 0;
    TComPtr<IOPCSyncIO> FSync;
};

void BM_SyncRead(benchmark::State& State) {
    TServidorDeLeitura Servidor;
    for (auto _ : State)
        if (!Servidor.Le())
            State.SkipWithError("the read failed");
}
BENCHMARK(BM_SyncRead)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The read's request is about 60 bytes, its reply about 60.
void BM_RawRoundTrip(benchmark::State& State) { RawTransfer(State, 60, 60); }
BENCHMARK(BM_RawRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

double Mediana(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

// The goal's pair (at most 5x): the synchronous read and the bare round trip of the same
// sizes, in turns of a batch each (which goes first alternates), in the same machine state.
// The wall time of each batch per operation is kept; the counters are each side's best and
// median, and the ratio of the two batches of a turn, least, median and greatest.
void BM_SyncReadBesideRoundTrip(benchmark::State& State) {
    constexpr int Lote = 200;
    TServidorDeLeitura Servidor;
    TParCru Par(60, 60);
    std::vector<double> Leituras, Voltas, Razoes;
    bool LeituraPrimeiro = true;
    using Relogio = std::chrono::steady_clock;
    const auto Mede = [](auto Faz) {
        const auto T0 = Relogio::now();
        bool Certo = true;
        for (int I = 0; I < Lote; ++I)
            Certo = Faz() && Certo;
        return Certo ? std::chrono::duration<double, std::micro>(Relogio::now() - T0).count() / Lote : -1.0;
    };
    for (auto _ : State) {
        double Leitura, Volta;
        if (LeituraPrimeiro) {
            Leitura = Mede([&] { return Servidor.Le(); });
            Volta = Mede([&] { return Par.Volta(); });
        } else {
            Volta = Mede([&] { return Par.Volta(); });
            Leitura = Mede([&] { return Servidor.Le(); });
        }
        LeituraPrimeiro = !LeituraPrimeiro;
        if (Leitura < 0 || Volta < 0) {
            State.SkipWithError("a read failed or the bare pair's child ended");
            return;
        }
        Leituras.push_back(Leitura);
        Voltas.push_back(Volta);
        Razoes.push_back(Leitura / Volta);
    }
    State.counters["read_best_us"] = *std::min_element(Leituras.begin(), Leituras.end());
    State.counters["read_median_us"] = Mediana(Leituras);
    State.counters["raw_best_us"] = *std::min_element(Voltas.begin(), Voltas.end());
    State.counters["raw_median_us"] = Mediana(Voltas);
    State.counters["ratio_min"] = *std::min_element(Razoes.begin(), Razoes.end());
    State.counters["ratio_median"] = Mediana(Razoes);
    State.counters["ratio_max"] = *std::max_element(Razoes.begin(), Razoes.end());
}
BENCHMARK(BM_SyncReadBesideRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

} // namespace
