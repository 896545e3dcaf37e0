// The client scenarios again, now from another process: the test starts the server program
// through activation (the registry store names it), reaches its objects through the
// transport's proxies and receives the callbacks on its own sinks. And clients that die.
#include "opcserver/remote/ProxiesOPC.h"
#include "opcserver/server/RegistroOPC.h"
#include "platform/ipc/Activation.h"
#include "tests/opcserver/server/ClienteOPC.h"
#include "tests/opcserver/remote/ajudante/ControleTeste.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* ProgID = "ZENT.Tavrix.3";

class TAmbienteRemoto : public TAmbienteOPC {
public:
    TAmbienteRemoto() {
        RegistraInterfacesOPC();
        RegistraControleTeste();
        RegistraServidorOPC(ProgID, ZENT_OPC_SERVIDOR_TESTE);
        CLSID C;
        EXPECT_EQ(ClassOf(ProgID, C), S_OK);
        EXPECT_EQ(C, CLSID_DA2);
        HRESULT Hr = E_FAIL;
        FConexao = ServerConnection(C, Hr);
        EXPECT_EQ(Hr, S_OK);
        if (FConexao) {
            EXPECT_EQ(FConexao->CreateObject(CLSID_ControleTeste, IControleTeste::IID_, FControle.PutVoid()), S_OK);
        }
    }
    ~TAmbienteRemoto() override {
        FControle.Reset();
        ForgetConnections();
    }
    bool Pronto() const { return static_cast<bool>(FControle); }

    HRESULT CriaServidor(IUnknown** S) override {
        return CoCreateInstanceLocal(CLSID_DA2, IUnknown::IID_, reinterpret_cast<void**>(S));
    }
    void Tic(TDateTime Agora) override {
        EXPECT_EQ(FControle->Tic(Agora), S_OK);
        FConexao->Process(0); // the callbacks came before the tick's reply
    }
    void DefineAssincrono(bool V) override { FControle->Opcao(0, V ? TRUE : FALSE); }
    void DefineTempoUpdate(bool V) override { FControle->Opcao(1, V ? TRUE : FALSE); }
    void DefinePropriedadesDesligadas(bool V) override { FControle->Opcao(2, V ? TRUE : FALSE); }
    void DefineValor(int Linha, const TOleVariant& V) override { FControle->DefineValor(Linha, &V.Raw(), FALSE); }
    void DefineLeitura(int Linha, const TOleVariant& V) override { FControle->DefineValor(Linha, &V.Raw(), TRUE); }
    std::vector<std::pair<int, AnsiString>> Escritas() const override {
        std::vector<std::pair<int, AnsiString>> R;
        std::int32_t Linha = 0;
        LPWSTR Texto = nullptr;
        for (DWORD I = 0; FControle->Escrita(I, &Linha, &Texto) == S_OK; ++I) {
            R.emplace_back(Linha, WideToAnsi(Texto));
            CoTaskMemFree(Texto);
        }
        return R;
    }
    void DefineEscritaFalha(bool V) override { FControle->Opcao(3, V ? TRUE : FALSE); }
    void FixaTique(std::uint32_t Inicio, std::uint32_t Passo) override { FControle->Tique(TRUE, Inicio, Passo); }
    void SoltaTique() override { FControle->Tique(FALSE, 0, 0); }
    // The server's and this client's: what the server gave back (the sinks it let go of)
    // is run first.
    long MemoriaEmUso() const override {
        std::int32_t M = 0, S = 0, C = 0, G = 0;
        FControle->Estado(&M, &S, &C, &G);
        FConexao->Process(0);
        return M + TaskMemEmUso() + TComObject::ObjetosVivos();
    }
    void Estado(std::int32_t& S, std::int32_t& C, std::int32_t& G) const {
        std::int32_t M = 0;
        FControle->Estado(&M, &S, &C, &G);
    }

    std::shared_ptr<TConnection> FConexao;
    TComPtr<IControleTeste> FControle;
};

class CenarioRemoto : public ::testing::TestWithParam<TCenario> {};

TEST_P(CenarioRemoto, RunsThroughTheTransportAndLeavesNothing) {
    TAmbienteRemoto Ambiente;
    ASSERT_TRUE(Ambiente.Pronto());
    const long Antes = Ambiente.MemoriaEmUso();
    GetParam().Roda(Ambiente);
    EXPECT_EQ(Ambiente.MemoriaEmUso(), Antes) << "task memory or objects left behind, here or in the server";
    std::int32_t S = -1, C = -1, G = -1;
    Ambiente.Estado(S, C, G);
    EXPECT_EQ(S, 0) << "a server outlived its client";
    EXPECT_EQ(C, 0);
    EXPECT_EQ(G, 0);
}

INSTANTIATE_TEST_SUITE_P(Remoto, CenarioRemoto, ::testing::ValuesIn(CenariosCliente()),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

// The server process's resident memory at its peak, in kB (VmHWM), from the peak's reset on
// when the kernel lets the test reset it.
long PicoDaMemoria(int Pid) {
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    std::string Linha;
    while (std::getline(Status, Linha))
        if (Linha.rfind("VmHWM:", 0) == 0)
            return std::stol(Linha.substr(6));
    return -1;
}
void ZeraPicoDaMemoria(int Pid) {
    std::ofstream ClearRefs("/proc/" + std::to_string(Pid) + "/clear_refs");
    ClearRefs << "5";
}

// A count whose arrays were left out, from another process: refused with E_INVALIDARG at
// once, and the server's memory does not grow for it (a 40-byte call used to make the server
// allocate and zero 4 bytes per counted entry).
class ContagemSemArrayRemota : public ::testing::TestWithParam<TChamadaSemArray> {};

TEST_P(ContagemSemArrayRemota, CostsTheServerNothing) {
    TAmbienteRemoto A;
    ASSERT_TRUE(A.Pronto());
    const int Pid = A.FConexao->Peer();
    ASSERT_GT(Pid, 0);
    TAlvosOPC Alvos = PreparaAlvos(A);
    ASSERT_TRUE(Alvos.Grupo);
    const long Antes = A.MemoriaEmUso();
    ZeraPicoDaMemoria(Pid);
    const long Pico = PicoDaMemoria(Pid);
    ASSERT_GT(Pico, 0);
    // From the smaller count up: a server that did allocate stops the test before the
    // largest, which would ask it for 16 GB.
    for (const DWORD N : {DWORD{16u << 20}, DWORD{256u << 20}, DWORD{0xFFFFFFFF}}) {
        SCOPED_TRACE(N);
        bool Nulas = false;
        EXPECT_EQ(GetParam().Chama(Alvos, N, Nulas), E_INVALIDARG);
        EXPECT_TRUE(Nulas) << "every output cleared";
        ASSERT_LT(PicoDaMemoria(Pid) - Pico, 16 * 1024) << "kB the server's memory grew by for the call";
    }
    EXPECT_EQ(A.MemoriaEmUso(), Antes);
    SoltaAlvos(Alvos);
}

INSTANTIATE_TEST_SUITE_P(Remoto, ContagemSemArrayRemota, ::testing::ValuesIn(ChamadasSemArray()),
                         [](const auto& Info) { return std::string(Info.param.Nome); });

// A client process subscribed to a group, killed while the ticks run: the server releases
// its server object, group and sink, and serves the others on.
TEST(ClienteRemoto, AClientKilledInItsSubscriptionLeavesNothingInTheServer) {
    TAmbienteRemoto A;
    ASSERT_TRUE(A.Pronto());
    const long Antes = A.MemoriaEmUso();
    int Canal[2];
    ASSERT_EQ(::pipe(Canal), 0);
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        ::close(Canal[0]);
        ForgetConnections(); // the parent's connection is not the child's
        TComPtr<IUnknown> S;
        if (CoCreateInstanceLocal(CLSID_DA2, IUnknown::IID_, S.PutVoid()) != S_OK)
            ::_exit(1);
        OPCHANDLE H;
        DWORD R;
        TComPtr<IUnknown> G;
        if (S.As<IOPCServer>()->AddGroup(u"assinado", TRUE, 1000, 1, nullptr, nullptr, 0, &H, &R, IUnknown::IID_,
                                          G.Put()) != S_OK)
            ::_exit(2);
        OPCITEMDEF D{nullptr, const_cast<LPWSTR>(u"TEMP"), TRUE, 5, 0, nullptr, VT_EMPTY, 0};
        OPCITEMRESULT* Res = nullptr;
        HRESULT* Erros = nullptr;
        G.As<IOPCItemMgt>()->AddItems(1, &D, &Res, &Erros);
        auto Sink = MakeCom<TSinkCliente>();
        TComPtr<IConnectionPoint> P;
        std::uint32_t Cookie = 0;
        G.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put());
        if (!P || P->Advise(Sink->Unknown(), &Cookie) != S_OK)
            ::_exit(3);
        [[maybe_unused]] const ssize_t W = ::write(Canal[1], "k", 1);
        for (;;)
            ::pause(); // subscribed, reading nothing, until killed
    }
    ::close(Canal[1]);
    // The child waits to be killed: it is, also when the test stops half-way.
    struct TFim {
        pid_t Pid;
        ~TFim() {
            if (Pid > 0) {
                ::kill(Pid, SIGKILL);
                ::waitpid(Pid, nullptr, 0);
            }
        }
    } Fim{Filho};
    char B = 0;
    ASSERT_EQ(::read(Canal[0], &B, 1), 1) << "the child subscribed";
    ::close(Canal[0]);
    std::int32_t S = 0, C = 0, G = 0;
    A.Estado(S, C, G);
    EXPECT_EQ(S, 1);
    EXPECT_EQ(G, 1);
    for (int I = 0; I < 3; ++I)
        A.Tic(Now());
    ::kill(Filho, SIGKILL);
    int Status = 0;
    ::waitpid(Filho, &Status, 0);
    Fim.Pid = -1;
    const auto Prazo = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((S != 0 || G != 0) && std::chrono::steady_clock::now() < Prazo) {
        A.Tic(Now()); // the tick goes on while the server notices the end
        ::usleep(10000);
        A.Estado(S, C, G);
    }
    EXPECT_EQ(S, 0) << "the dead client's server object was released";
    EXPECT_EQ(G, 0);
    EXPECT_EQ(A.MemoriaEmUso(), Antes);
}

} // namespace
