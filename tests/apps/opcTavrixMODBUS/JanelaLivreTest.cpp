// A client's asynchronous read of 50 items of a device that never answers (a pseudo-terminal
// pair nobody answers on): the window keeps handling its events while the master reads the
// items again, each a failed exchange of several hundred milliseconds or more. And a client's
// write to such a device, synchronous (from another connection) or asynchronous: the window
// goes on while the channel's thread reads and writes, and the answer reaches the client.
#include "apps/opcTavrixMODBUS/ServidorOPC.h"
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/remote/ProxiesOPC.h"
#include "opcserver/server/DA2.h"
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/gui/Label.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FloatFormat.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace OpcTesting;
using namespace ZentTest;
using namespace std::chrono_literals;

class TSinkLeitura : public TComClass<IOPCDataCallback> {
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                         const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD Transacao, OPCHANDLE, HRESULT, HRESULT, DWORD N, const OPCHANDLE*, const VARIANT*,
                           const WORD*, const FILETIME*, const HRESULT*) override {
        Leituras.emplace_back(Transacao, N);
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD Transacao, OPCHANDLE, HRESULT Mestre, DWORD N, const OPCHANDLE* Clientes,
                            const HRESULT* Erros) override {
        Escritas.push_back({Transacao, Mestre, N ? Clientes[0] : 0, N ? Erros[0] : E_FAIL});
        return S_OK;
    }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    std::vector<std::pair<DWORD, DWORD>> Leituras;
    struct TEscrita {
        DWORD Transacao;
        HRESULT Mestre;
        OPCHANDLE Cliente;
        HRESULT Erro;
    };
    std::vector<TEscrita> Escritas;
};

class JanelaLivre : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        const auto Home = ZentTest::TestHome();
        A = (Home / "ttyA").string();
        B = (Home / "ttyB").string();
        Socat = ZentTest::SpawnSocatPair(A, B);
        ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
    }
    void TearDown() override {
        TearDownLinha();
        DefineTabelaOPC(nullptr);
        FormFixture::TearDown();
        ZentTest::EndProgram(Socat);
    }
    // The form on the settings of a silent device, with items I1..In, each the first value of
    // a block of its own (so no cached reply answers one), asynchronous reads on.
    void Tabela(int Itens) {
        ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini",
                                 "[OPC Servidor]\r\nLendo=0\r\nAssincrono=1\r\n[MODBUS]\r\nPorta=1\r\nDispositivo=" +
                                     A + "\r\n");
        Cria();
        LigaServidorOPC(*Form);
        ASSERT_TRUE(ShowAndActivate(*Form));
        for (int R = 1; R <= Itens; ++R) {
            Linha(R, "I" + std::to_string(R), "VAR");
            Grade().SetCells(colTipo, R, "5 - Double");
            Grade().SetCells(colParametro, R, std::to_string(100 * R + 1));
            // A node of its own for each item: a node that did not answer is not asked again
            // for a while, so each item's read meets a silent device's time-out.
            Grade().SetCells(colNo, R, std::to_string(R + 1));
        }
        Form->CalculaN();
        ASSERT_TRUE(PumpUntil([&] { return Form->Opcoes().Assincrono; })) << "a timer tick takes the option";
    }
    // The items read again by the master so far: their "Valor" shows that nothing came.
    int Relidos(int Itens) {
        const AnsiString Marcador = FloatToStr(MarcadorSemValor);
        int N = 0;
        for (int R = 1; R <= Itens; ++R)
            N += Cel(colValor, R) == Marcador ? 1 : 0;
        return N;
    }
    // The form reading rows R1..Rn of a MODBUS device on the pair's first end, through the
    // shipped driver, with the OPC service open to other connections. The other end is held
    // (Linha) and nobody answers on it.
    void TabelaDeDispositivo(int Itens) {
        ::setenv("ZENT_COM1", A.c_str(), 1);
        ASSERT_TRUE(CopyFile(ZENT_MODBUS_DRIVER, ProgramFolder() + "quarvel.dll", false));
        FdLinha = ::open(B.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(FdLinha, 0);
        ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini",
                                 "[OPC Servidor]\r\nLendo=0\r\nSeletivo=0\r\nTentativas=3\r\nTimeOut=1500\r\n"
                                 "[MODBUS]\r\nPorta=1\r\nDispositivo=" +
                                     A + "\r\n");
        Cria();
        LigaServidorOPC(*Form);
        ASSERT_TRUE(ShowAndActivate(*Form));
        for (int R = 1; R <= Itens + 1; ++R) {
            // The last row, a folder, ends the table: the reading takes the rows before it.
            Linha(R, R <= Itens ? "R" + std::to_string(R) : AnsiString("PASTA"), R <= Itens ? "MODBUS" : "VAR");
            Grade().SetCells(colTipo, R, R <= Itens ? "5 - Double" : "8 - String");
            Grade().SetCells(colParametro, R, std::to_string(100 * R + 1));
            Grade().SetCells(colNo, R, "2");
            Grade().SetCells(colConfig, R, "1:19200,E,8,1");
        }
        Form->CalculaN();
        Servico = IniciaServicoOPC(*Form).Servico;
        ASSERT_TRUE(Servico);
        // Three attempts per read and a read time-out of 1.5 s (the settings'), given to the
        // driver at its configure call: the dead node's three requests go out one after
        // another, each waiting its time-out. So the first request seen on the line starts a
        // read that holds the channel's thread some 3 s more, and a write asked for then waits
        // for it.
        Form->Leitura().IniciaLeitura();
        ASSERT_EQ(Form->Leitura().Threads(), 1);
    }
    // What reached the other end of the line so far.
    std::string Recebido() {
        char Buf[4096];
        for (;;) {
            const ssize_t N = ::read(FdLinha, Buf, sizeof Buf);
            if (N <= 0)
                return NaLinha;
            NaLinha.append(Buf, static_cast<std::size_t>(N));
        }
    }
    void TearDownLinha() {
        if (Servico)
            EncerraServicoOPC(std::move(Servico));
        if (Form)
            Form->Leitura().ParaLeitura();
        if (FdLinha >= 0)
            ::close(FdLinha);
        FdLinha = -1;
        ::unsetenv("ZENT_COM1");
    }
    std::string A, B;
    pid_t Socat = -1;
    int FdLinha = -1;
    std::string NaLinha;
    std::unique_ptr<TIpcServer> Servico;
};

// How long this process's main thread (the window's) has waited for a processor, ready to run.
std::chrono::steady_clock::duration NaFila() {
    std::ifstream In("/proc/self/schedstat");
    unsigned long long NaCpu = 0, Esperando = 0;
    In >> NaCpu >> Esperando;
    return std::chrono::nanoseconds(Esperando);
}

// The window's events while it is watched: a timer of 10 ms, each of its events due 10 ms
// after the last one. How late one comes is the window's own doing, less the time the system
// kept the window's thread waiting for a processor (a loaded machine's share).
class TVigia {
public:
    explicit TVigia(TComponent* Dono) : FPulso(new TTimer(Dono)) {
        FPulso->SetInterval(10);
        FPulso->OnTimer = [this](TObject*) {
            Mede();
            ++Eventos;
        };
    }
    // The event due last; the watch ends.
    void Fim() {
        Mede();
        FPulso->SetEnabled(false);
    }
    int Eventos = 0;
    std::chrono::steady_clock::duration PiorAtraso{};
    long long PiorMs() const { return std::chrono::duration_cast<std::chrono::milliseconds>(PiorAtraso).count(); }

private:
    void Mede() {
        const auto Agora = std::chrono::steady_clock::now();
        const auto Fila = NaFila();
        PiorAtraso = std::max(PiorAtraso, Agora - FUltimo - 10ms - (Fila - FUltimaFila));
        FUltimo = Agora;
        FUltimaFila = Fila;
    }
    TTimer* FPulso;
    std::chrono::steady_clock::time_point FUltimo = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration FUltimaFila = NaFila();
};

// A client of the form's servers: its group of items I1..In, advised for callbacks.
struct TClienteDoForm {
    TComPtr<IUnknown> Servidor;
    TComPtr<IOPCItemMgt> G;
    std::vector<OPCHANDLE> Handles;
    TComPtr<TSinkLeitura> Sink = MakeCom<TSinkLeitura>();
    TComPtr<IConnectionPoint> P;
    std::uint32_t Cookie = 0;

    void Assina(int Itens, const std::u16string& Prefixo = u"I") {
        ASSERT_EQ(CoCreateInstance(CLSID_DA2, nullptr, IUnknown::IID_, Servidor.PutVoid()), S_OK);
        OPCHANDLE H;
        DWORD Taxa;
        ASSERT_EQ(Servidor.As<IOPCServer>()->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &Taxa,
                                                      IOPCItemMgt::IID_, reinterpret_cast<IUnknown**>(G.Put())),
                  S_OK);
        std::vector<std::u16string> Nomes;
        for (int R = 1; R <= Itens; ++R)
            Nomes.push_back(Prefixo + AnsiToWide(std::to_string(R)));
        std::vector<OPCITEMDEF> Defs;
        for (std::size_t I = 0; I < Nomes.size(); ++I)
            Defs.push_back({nullptr, Nomes[I].data(), TRUE, OPCHANDLE(I + 1), 0, nullptr, VT_EMPTY, 0});
        OPCITEMRESULT* Res = nullptr;
        HRESULT* Erros = nullptr;
        ASSERT_EQ(G->AddItems(static_cast<DWORD>(Itens), Defs.data(), &Res, &Erros), S_OK);
        for (int I = 0; I < Itens; ++I)
            Handles.push_back(Res[I].hServer);
        CoTaskMemFree(Res);
        CoTaskMemFree(Erros);
        ASSERT_EQ(G.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put()), S_OK);
        ASSERT_EQ(P->Advise(Sink->Unknown(), &Cookie), S_OK);
    }
    // An asynchronous read of every item.
    void Le(DWORD Transacao) {
        DWORD Cancel = 0;
        HRESULT* Erros = nullptr;
        ASSERT_EQ(G.As<IOPCAsyncIO2>()->Read(static_cast<DWORD>(Handles.size()), Handles.data(), Transacao, &Cancel,
                                             &Erros),
                  S_OK);
        CoTaskMemFree(Erros);
    }
};

TEST_F(JanelaLivre, AFiftyItemReadOfADeadDeviceNeverHoldsTheWindow) {
    constexpr int Itens = 50;
    Tabela(Itens);
    TClienteDoForm C;
    C.Assina(Itens);
    // The window's events: a timer of 10 ms, each of its events due 10 ms after the last one.
    // How late one comes is the window's own doing, less the time the system kept the window's
    // thread waiting for a processor (a loaded machine's share, not the program's).
    using TRelogio = std::chrono::steady_clock;
    auto* Pulso = new TTimer(Form.get());
    Pulso->SetInterval(10);
    TRelogio::time_point Ultimo = TRelogio::now();
    TRelogio::duration UltimaFila = NaFila();
    TRelogio::duration PiorAtraso{};
    int Eventos = 0;
    const auto Mede = [&] {
        const auto Agora = TRelogio::now();
        const auto Fila = NaFila();
        PiorAtraso = std::max(PiorAtraso, Agora - Ultimo - 10ms - (Fila - UltimaFila));
        Ultimo = Agora;
        UltimaFila = Fila;
    };
    Pulso->OnTimer = [&](TObject*) {
        Mede();
        ++Eventos;
    };
    C.Le(7);
    // The window watched while the master read the first items again (each read of a silent
    // device holds the master for a while, and the rest of the 50 still wait): the read
    // of all would only make the test longer.
    ASSERT_TRUE(PumpUntil([&] { return Relidos(Itens) >= 5; }, 120s)) << "the master never read the items again";
    EXPECT_LT(Relidos(Itens), Itens) << "the read was over before the window was watched";
    Mede(); // the event due last
    Pulso->SetEnabled(false);
    ASSERT_EQ(C.Sink->Leituras.size(), 1u);
    EXPECT_EQ(C.Sink->Leituras[0], std::make_pair(DWORD(7), DWORD(Itens))) << "answered with the values held";
    EXPECT_GE(Eventos, 20) << "the window ran while the master read";
    EXPECT_LT(PiorAtraso, 100ms) << "an event waited "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(PiorAtraso).count()
                                 << " ms past its time";
    C.P->Unadvise(C.Cookie);
}

// The client lets go of everything once its read is answered, while the master still reads
// its items: the values that come later find no group and change nothing.
TEST_F(JanelaLivre, TheDevicesAnswerAfterTheClientLeftTouchesNothing) {
    constexpr int Itens = 10; // seconds of the master's time: the client has long gone before
    Tabela(Itens);
    {
        TClienteDoForm C;
        C.Assina(Itens);
        C.Le(3);
        ASSERT_TRUE(PumpUntil([&] { return !C.Sink->Leituras.empty(); }));
        C.P->Unadvise(C.Cookie);
    }
    EXPECT_EQ(Form->ClientConLbl->Caption(), "0") << "the group and its server went";
    EXPECT_LT(Relidos(Itens), 2) << "the master still reads";
    ASSERT_TRUE(PumpUntil([&] { return Relidos(Itens) >= 3; }, 120s)) << "answers after the client left";
}

// A client of another connection, on a thread of its own (the test's main thread is the
// server's): a group of item R1, and IOPCSyncIO::Write of Valor to it. TimeLimitMs: how long
// the client waits for the write's reply.
struct TEscritor {
    std::atomic<bool> Feito{false};
    HRESULT Hr = E_UNEXPECTED;
    HRESULT Erro = E_UNEXPECTED;
    std::thread T;

    void Escreve(double Valor, int TimeLimitMs) {
        T = std::thread([this, Valor, TimeLimitMs] {
            auto C = Ipc::ConnectClient(Ipc::EndpointOf(CLSID_DA2));
            if (C) {
                TComPtr<IOPCServer> S;
                TComPtr<IOPCItemMgt> G;
                OPCHANDLE HG;
                DWORD Taxa;
                if (SUCCEEDED(C->CreateObject(CLSID_DA2, IOPCServer::IID_, S.PutVoid())) &&
                    SUCCEEDED(S->AddGroup(u"w", TRUE, 1000, 0, nullptr, nullptr, 0, &HG, &Taxa, IOPCItemMgt::IID_,
                                          reinterpret_cast<IUnknown**>(G.Put())))) {
                    std::u16string Nome = u"R1";
                    OPCITEMDEF D{nullptr, Nome.data(), TRUE, 1, 0, nullptr, VT_EMPTY, 0};
                    OPCITEMRESULT* Res = nullptr;
                    HRESULT* Erros = nullptr;
                    if (G->AddItems(1, &D, &Res, &Erros) == S_OK) {
                        const OPCHANDLE H = Res[0].hServer;
                        TOleVariant V(Valor);
                        VARIANT Raw = V.Raw();
                        HRESULT* E = nullptr;
                        // The limit is the write's: the calls before it wait for the server as usual.
                        const int Antes = C->TimeLimitMs;
                        C->TimeLimitMs = TimeLimitMs;
                        Hr = G.As<IOPCSyncIO>()->Write(1, &H, &Raw, &E);
                        C->TimeLimitMs = Antes;
                        if (E)
                            Erro = E[0];
                        CoTaskMemFree(E);
                    }
                    CoTaskMemFree(Res);
                    CoTaskMemFree(Erros);
                }
                G = TComPtr<IOPCItemMgt>();
                S = TComPtr<IOPCServer>();
                C->Disconnect();
            }
            Feito = true;
        });
    }
    ~TEscritor() {
        if (T.joinable())
            T.join();
    }
};

// A client of another process writes to an item of a device that never answers: its call
// waits for the channel's thread (inside a read of the dead device, then the write itself),
// the window goes on meanwhile, and the write's answer reaches the client.
TEST_F(JanelaLivre, ASynchronousWriteToADeadDeviceNeverHoldsTheWindow) {
    TabelaDeDispositivo(3);
    ASSERT_TRUE(PumpUntil([&] { return !Recebido().empty(); }, 60s)) << "the channel never read the line";
    TVigia Vigia(Form.get());
    TEscritor Cliente;
    Cliente.Escreve(42.5, 120000);
    ASSERT_TRUE(PumpUntil([&] { return Cliente.Feito.load(); }, 120s)) << "the client got no answer";
    Vigia.Fim();
    EXPECT_EQ(Cliente.Hr, S_OK);
    EXPECT_EQ(Cliente.Erro, S_OK);
    EXPECT_GE(Recebido().size(), 3 * 8u) << "the write was made before the read's three requests";
    EXPECT_GE(Vigia.Eventos, 20) << "the window ran while the client waited";
    EXPECT_LT(Vigia.PiorAtraso, 100ms) << "an event waited " << Vigia.PiorMs() << " ms past its time";
}

// The asynchronous write answers through the client's callback once the device was written.
TEST_F(JanelaLivre, AnAsynchronousWriteToADeadDeviceAnswersThroughTheCallback) {
    TabelaDeDispositivo(3);
    ASSERT_TRUE(PumpUntil([&] { return !Recebido().empty(); }, 60s)) << "the channel never read the line";
    TClienteDoForm C;
    C.Assina(1, u"R");
    TVigia Vigia(Form.get());
    const OPCHANDLE H = C.Handles[0];
    HRESULT* Erros = nullptr;
    TOleVariant V(7.25);
    VARIANT Raw = V.Raw();
    DWORD Cancel = 0;
    ASSERT_EQ(C.G.As<IOPCAsyncIO2>()->Write(1, &H, &Raw, 9, &Cancel, &Erros), S_OK);
    CoTaskMemFree(Erros);
    ASSERT_TRUE(PumpUntil([&] { return !C.Sink->Escritas.empty(); }, 120s)) << "no OnWriteComplete";
    Vigia.Fim();
    const auto& E = C.Sink->Escritas[0];
    EXPECT_EQ(E.Transacao, 9u);
    EXPECT_EQ(E.Mestre, S_OK);
    EXPECT_EQ(E.Cliente, 1u);
    EXPECT_EQ(E.Erro, S_OK);
    EXPECT_LT(Vigia.PiorAtraso, 100ms) << "an event waited " << Vigia.PiorMs() << " ms past its time";
    C.P->Unadvise(C.Cookie);
}

// A client that gave up waiting and went: the answer that comes later goes nowhere, and the
// server serves the next client as before.
TEST_F(JanelaLivre, TheAnswerToAWriteWhoseClientWentTouchesNothing) {
    TabelaDeDispositivo(3);
    ASSERT_TRUE(PumpUntil([&] { return !Recebido().empty(); }, 60s)) << "the channel never read the line";
    for (int I = 0; I < 3; ++I) {
        TEscritor Impaciente;
        Impaciente.Escreve(1.0 + I, 50);
        ASSERT_TRUE(PumpUntil([&] { return Impaciente.Feito.load(); }, 120s));
        EXPECT_EQ(Impaciente.Hr, RPC_E_TIMEOUT);
    }
    TEscritor Cliente;
    Cliente.Escreve(5.5, 120000);
    ASSERT_TRUE(PumpUntil([&] { return Cliente.Feito.load(); }, 120s));
    EXPECT_EQ(Cliente.Hr, S_OK);
    EXPECT_EQ(Cliente.Erro, S_OK);
}

} // namespace
