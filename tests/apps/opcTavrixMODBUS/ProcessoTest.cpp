// The program itself as an OPC server for clients of other processes: this test is the
// client. It starts the program (directly with "-Embedding", or through activation from the
// registry), reaches its objects through the transport, sends the form the suite's messages,
// ends it as a session ends, and reads a MODBUS device's value through the whole chain.
#include "apps/opcTavrixMODBUS/ServidorOPC.h"
#include "opcserver/remote/ProxiesOPC.h"
#include "platform/ipc/Activation.h"
#include "platform/rtl/Atoms.h"
#include "platform/rtl/Folders.h"
#include "tests/apps/opcTavrixMODBUS/ClienteDeComando.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;

class TSink : public TComClass<IOPCDataCallback, IOPCShutdown> {
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD N, const OPCHANDLE* C, const VARIANT* V,
                         const WORD*, const FILETIME*, const HRESULT*) override {
        for (DWORD I = 0; I < N; ++I) {
            Valores[C[I]] = TOleVariant(V[I]).AsString();
            Historico[C[I]].push_back(Valores[C[I]]);
        }
        ++Mudancas;
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                           const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    HRESULT ShutdownRequest(LPCWSTR R) override {
        Motivo = WideToAnsi(R);
        return S_OK;
    }
    std::map<OPCHANDLE, AnsiString> Valores;
    // Every value each item was sent, in order.
    std::map<OPCHANDLE, std::vector<AnsiString>> Historico;
    int Mudancas = 0;
    AnsiString Motivo;
};

class ProcessoServidor : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(ProgramFolder());
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        RegistraInterfacesOPC();
    }
    void TearDown() override {
        ForgetConnections();
        for (pid_t* P : {&Segundo, &Programa, &Slave, &Socat})
            ZentTest::EndProgram(*P);
        ::unsetenv("ZENT_COM1");
    }
    static void Grava(const std::string& Nome, const std::string& Bytes) {
        std::ofstream(std::filesystem::path(ProgramFolder()) / Nome, std::ios::binary) << Bytes;
    }
    // The program started as a client's activation starts it, and its connection.
    std::shared_ptr<TConnection> Inicia() {
        Programa = ZentTest::SpawnProgram({ZENT_OPC_PROGRAM, "-Embedding"});
        EXPECT_GT(Programa, 0);
        const auto Fim = std::chrono::steady_clock::now() + 60s;
        TActivationOptions SemIniciar;
        SemIniciar.Start = false;
        std::shared_ptr<TConnection> C;
        HRESULT Hr = E_FAIL;
        while (!(C = ServerConnection(CLSID_DA2, Hr, SemIniciar)) && std::chrono::steady_clock::now() < Fim)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(C) << "the program's endpoint never came";
        return C;
    }
    // Runs the callbacks until Cond holds (at most 60 s).
    static bool Espera(TConnection& C, const std::function<bool()>& Cond) {
        const auto Fim = std::chrono::steady_clock::now() + 60s;
        while (!Cond() && C.Connected() && std::chrono::steady_clock::now() < Fim)
            C.Process(50);
        return Cond();
    }
    // A group of the named items, advised to Sink; client handles 1, 2, ...
    TComPtr<IOPCItemMgt> Assina(IOPCServer& S, const std::vector<std::u16string>& Itens, TSink& Sink) {
        OPCHANDLE H;
        DWORD R;
        TComPtr<IOPCItemMgt> G;
        EXPECT_EQ(S.AddGroup(u"g", TRUE, 1000, 9, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                             reinterpret_cast<IUnknown**>(G.Put())),
                  S_OK);
        std::vector<OPCITEMDEF> D;
        for (std::size_t I = 0; I < Itens.size(); ++I)
            D.push_back({nullptr, const_cast<LPWSTR>(Itens[I].c_str()), TRUE, OPCHANDLE(I + 1), 0, nullptr, VT_EMPTY, 0});
        OPCITEMRESULT* Res = nullptr;
        HRESULT* Erros = nullptr;
        EXPECT_EQ(G->AddItems(static_cast<DWORD>(D.size()), D.data(), &Res, &Erros), S_OK);
        CoTaskMemFree(Res);
        CoTaskMemFree(Erros);
        TComPtr<IConnectionPoint> P;
        G.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put());
        std::uint32_t Cookie = 0;
        EXPECT_EQ(P->Advise(Sink.Unknown(), &Cookie), S_OK);
        return G;
    }
    bool Terminou(int& Status) { return ZentTest::WaitForProgramEnd(Programa, Status, 60s); }
    // Until the process is found asleep twice, 50 ms apart (settled in a loop that waits for
    // events, such as a box's), at most 60 s.
    static void EsperaDormir(pid_t Processo) {
        const std::string Estado = "/proc/" + std::to_string(Processo) + "/stat";
        const auto Dorme = [&] {
            std::ifstream In(Estado);
            std::string Pid, Nome, S;
            In >> Pid >> Nome >> S;
            return S == "S";
        };
        const auto Limite = std::chrono::steady_clock::now() + 60s;
        bool Parado = false;
        while (!Parado && std::chrono::steady_clock::now() < Limite) {
            const bool Antes = Dorme();
            std::this_thread::sleep_for(50ms);
            Parado = Antes && Dorme();
        }
    }
    // Starts Args with its standard error in the file Erros; Ambiente is added to the
    // environment ("NAME=value").
    static pid_t ComErros(std::vector<std::string> Args, const std::string& Erros, const std::string& Ambiente = {}) {
        posix_spawn_file_actions_t Acoes;
        posix_spawn_file_actions_init(&Acoes);
        posix_spawn_file_actions_addopen(&Acoes, 2, Erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> Argv;
        for (auto& A : Args)
            Argv.push_back(A.data());
        Argv.push_back(nullptr);
        std::vector<std::string> Env;
        for (char** E = environ; *E; ++E)
            if (Ambiente.empty() || std::string_view(*E).substr(0, Ambiente.find('=') + 1) !=
                                        std::string_view(Ambiente).substr(0, Ambiente.find('=') + 1))
                Env.emplace_back(*E);
        if (!Ambiente.empty())
            Env.push_back(Ambiente);
        std::vector<char*> Envp;
        for (auto& E : Env)
            Envp.push_back(E.data());
        Envp.push_back(nullptr);
        pid_t Pid = -1;
        if (::posix_spawn(&Pid, Argv[0], &Acoes, nullptr, Argv.data(), Envp.data()) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&Acoes);
        return Pid;
    }
    pid_t Programa = -1, Socat = -1, Slave = -1, Segundo = -1;
};

TEST_F(ProcessoServidor, ClientsOfAnotherProcessBrowseReadSubscribeAndSendTheFormMessages) {
    // The table file is in the suite's code page.
    Grava("t.ols", "MSG\t8 - String\tal\xF4\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n"
                   "TEMP\t8 - String\tx\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=0\r\n");
    auto C = Inicia();
    ASSERT_TRUE(C);
    TComPtr<IOPCServer> S;
    ASSERT_EQ(C->CreateObject(CLSID_DA2, IOPCServer::IID_, S.PutVoid()), S_OK);
    TComPtr<IEnumString> Nomes;
    ASSERT_EQ(S.As<IOPCBrowseServerAddressSpace>()->BrowseOPCItemIDs(OPC_LEAF, u"", VT_EMPTY, 0, Nomes.Put()), S_OK);
    std::vector<AnsiString> Lidos;
    LPWSTR Nome = nullptr;
    std::uint32_t N = 0;
    while (Nomes->Next(1, &Nome, &N) == S_OK) {
        Lidos.push_back(WideToAnsi(Nome));
        CoTaskMemFree(Nome);
    }
    EXPECT_EQ(Lidos, (std::vector<AnsiString>{"MSG", "TEMP"}));

    auto Sink = MakeCom<TSink>();
    auto G = Assina(*S, {u"MSG", u"TEMP"}, *Sink);
    ASSERT_TRUE(Espera(*C, [&] { return Sink->Valores[1] == "alô"_a && Sink->Valores[2] == "x"; }))
        << "the program's own timer ticks the subscription";

    // WM_COPYDATA: the value of row 1.
    TIpcMessage M;
    M.Msg = 0x004A;
    const double Dados[] = {1.0, 42.0};
    M.Data.assign(reinterpret_cast<const std::uint8_t*>(Dados), reinterpret_cast<const std::uint8_t*>(Dados) + 16);
    std::int64_t R = -1;
    ASSERT_TRUE(C->SendWindowMessage(M, R));
    EXPECT_EQ(R, 1);
    EXPECT_TRUE(Espera(*C, [&] { return Sink->Valores[1] == "42"; })) << Sink->Valores[1];

    // WM_USER + 105: names in the session's atoms, which both processes share.
    TIpcMessage A;
    A.Msg = 0x0400 + 105;
    A.WParam = 771;
    A.LParam = GlobalAddAtom("novo=7");
    ASSERT_TRUE(C->SendWindowMessage(A, R));
    EXPECT_GT(R, 2) << "a new row";
    std::int64_t Mesma = -1;
    ASSERT_TRUE(C->SendWindowMessage(A, Mesma));
    EXPECT_EQ(Mesma, R) << "the same name again finds its row";
    GlobalDeleteAtom(static_cast<ATOM>(A.LParam));
    A.WParam = 773;
    A.LParam = GlobalAddAtom("msg");
    ASSERT_TRUE(C->SendWindowMessage(A, R));
    char Texto[256] = {};
    ASSERT_NE(R, 0);
    EXPECT_EQ(GlobalGetAtomName(static_cast<ATOM>(R), Texto, sizeof Texto), 3u) << "the server's answer atom reads here";
    EXPECT_STREQ(Texto, "msg");
    GlobalDeleteAtom(static_cast<ATOM>(R));
    GlobalDeleteAtom(static_cast<ATOM>(A.LParam));
    A.LParam = GlobalAddAtom("NINGUEM");
    ASSERT_TRUE(C->SendWindowMessage(A, R));
    EXPECT_EQ(R, 0);
    GlobalDeleteAtom(static_cast<ATOM>(A.LParam));
    TIpcMessage Fecha;
    Fecha.Msg = 0x0010; // WM_CLOSE: not a message of the inbox
    ASSERT_TRUE(C->SendWindowMessage(Fecha, R));
    EXPECT_EQ(R, 0);
    EXPECT_TRUE(C->Connected());
}

TEST_F(ProcessoServidor, AtTheEndEveryClientIsToldAndTheProgramEndsCleanly) {
    Grava("t.ols", "MSG\t8 - String\tal\xF4\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=0\r\n");
    auto C = Inicia();
    ASSERT_TRUE(C);
    TComPtr<IOPCServer> S;
    ASSERT_EQ(C->CreateObject(CLSID_DA2, IOPCServer::IID_, S.PutVoid()), S_OK);
    auto Sink = MakeCom<TSink>();
    auto G = Assina(*S, {u"MSG"}, *Sink);
    TComPtr<IConnectionPoint> P;
    S.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCShutdown::IID_, P.Put());
    std::uint32_t Cookie = 0;
    ASSERT_EQ(P->Advise(Sink.As<IUnknown>().Get(), &Cookie), S_OK);
    ASSERT_TRUE(Espera(*C, [&] { return Sink->Mudancas > 0; }));
    // The session ends while the client still holds its server, group and sinks.
    ::kill(Programa, SIGTERM);
    EXPECT_TRUE(Espera(*C, [&] { return !C->Connected(); })) << "the program closed the connection";
    EXPECT_EQ(Sink->Motivo, MotivoDoEncerramento) << "the client was asked to let go";
    int Status = -1;
    ASSERT_TRUE(Terminou(Status));
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << "no fault at the end: " << Status;
    DWORD Taxa = 0;
    EXPECT_EQ(G.As<IOPCGroupStateMgt>()->GetState(&Taxa, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              RPC_E_DISCONNECTED);
}

TEST_F(ProcessoServidor, ActivationStartsTheRegisteredProgramWhichRefusesATwelfthClient) {
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nLendo=0\r\n");
    ASSERT_EQ(std::system(("'" + std::string(ZENT_OPC_PROGRAM) + "' /regserver").c_str()), 0);
    CLSID Classe;
    ASSERT_EQ(ClassOf("ZENT.Tavrix.3", Classe), S_OK);
    std::vector<TComPtr<IUnknown>> Clientes;
    for (int I = 0; I < 11; ++I) {
        TComPtr<IUnknown> U;
        ASSERT_EQ(CoCreateInstanceLocal(Classe, IUnknown::IID_, U.PutVoid()), S_OK) << I;
        Clientes.push_back(U);
    }
    TComPtr<IUnknown> Doze;
    EXPECT_EQ(CoCreateInstanceLocal(Classe, IUnknown::IID_, Doze.PutVoid()), E_OUTOFMEMORY) << "refused";
    EXPECT_FALSE(Doze);
    Clientes.pop_back();
    EXPECT_EQ(CoCreateInstanceLocal(Classe, IUnknown::IID_, Doze.PutVoid()), S_OK) << "a slot came free";
    HRESULT Hr;
    const auto C = ServerConnection(Classe, Hr);
    ASSERT_TRUE(C);
    const pid_t Pid = C->Peer();
    ASSERT_GT(Pid, 0);
    Clientes.clear();
    Doze.Reset();
    ::kill(Pid, SIGTERM);
    EXPECT_TRUE(Espera(*C, [&] { return !C->Connected(); }));
}

TEST_F(ProcessoServidor, TheCommandLineClientReadsWritesSubscribesAndSendsMessages) {
    Grava("t.ols", "MSG\t8 - String\tal\xF4\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n"
                   "TEMP\t8 - String\tx\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=0\r\n");
    ASSERT_EQ(std::system(("'" + std::string(ZENT_OPC_PROGRAM) + "' /regserver").c_str()), 0);
    int Codigo = -1;
    EXPECT_EQ(ZentTest::RodaCliente("servidores", Codigo), "ZENT.Tavrix.3\t" + std::string(GUIDToString(CLSID_DA2)) +
                                              "\tTavrix Geral OPC Servidor\n");
    EXPECT_EQ(Codigo, 0);
    EXPECT_EQ(ZentTest::RodaCliente("itens", Codigo), "MSG\nTEMP\n") << "the server was started by activation";
    EXPECT_EQ(Codigo, 0);
    const std::string Mudancas = ZentTest::RodaCliente("assina -n 2 -t 20000 MSG TEMP", Codigo);
    EXPECT_NE(Mudancas.find("\tMSG=alô\tqualidade 192\n"), std::string::npos) << Mudancas;
    EXPECT_NE(Mudancas.find("\tTEMP=x\tqualidade 192\n"), std::string::npos) << Mudancas;
    EXPECT_EQ(Codigo, 0);
    EXPECT_EQ(ZentTest::RodaCliente("copydata 1 42", Codigo), "resultado 1\n");
    EXPECT_NE(ZentTest::RodaCliente("le MSG", Codigo).find("MSG=42\tqualidade 192\t"), std::string::npos);
    EXPECT_EQ(ZentTest::RodaCliente("escreve TEMP=7", Codigo), "TEMP: escrito\n");
    const std::string Atomo = ZentTest::RodaCliente("atomo 773 temp", Codigo);
    EXPECT_NE(Atomo.find("\natomo temp\n"), std::string::npos) << "the answer atom read by the sender: " << Atomo;
    EXPECT_EQ(Codigo, 0);
    EXPECT_EQ(ZentTest::RodaCliente("atomo 773 ninguem", Codigo), "resultado 0\n");
    EXPECT_EQ(Codigo, 1);
    EXPECT_EQ(ZentTest::RodaCliente("le NINGUEM", Codigo).find("opcclient: item desconhecido: NINGUEM"), 0u);
    EXPECT_EQ(Codigo, 1);
    ZentTest::RodaCliente("", Codigo);
    EXPECT_EQ(Codigo, 2) << "no command";
    // The server started by activation ends with the session.
    HRESULT Hr;
    const auto C = ServerConnection(CLSID_DA2, Hr);
    ASSERT_TRUE(C);
    ::kill(C->Peer(), SIGTERM);
    EXPECT_TRUE(Espera(*C, [&] { return !C->Connected(); }));
}

// Item names and text values with accents reach the terminal in UTF-8: the table's
// Windows-1252 "A\xC7\xC3O" and "press\xE3o" are "AÇÃO" and "pressão" there, and a name typed in
// UTF-8 finds its item.
TEST_F(ProcessoServidor, TheCommandLineClientPrintsAccentsInUtf8) {
    Grava("t.ols", "A\xC7\xC3O\t8 - String\tpress\xE3o\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=0\r\n");
    ASSERT_EQ(std::system(("'" + std::string(ZENT_OPC_PROGRAM) + "' /regserver").c_str()), 0);
    int Codigo = -1;
    EXPECT_EQ(ZentTest::RodaCliente("itens", Codigo), "A\xC3\x87\xC3\x83O\n");
    EXPECT_EQ(Codigo, 0);
    const std::string Lido = ZentTest::RodaCliente("le 'A\xC3\x87\xC3\x83O'", Codigo);
    EXPECT_EQ(Lido.find("A\xC3\x87\xC3\x83O=press\xC3\xA3o\tqualidade 192\t"), 0u) << Lido;
    EXPECT_EQ(Codigo, 0);
    HRESULT Hr;
    const auto C = ServerConnection(CLSID_DA2, Hr);
    ASSERT_TRUE(C);
    ::kill(C->Peer(), SIGTERM);
    EXPECT_TRUE(Espera(*C, [&] { return !C->Connected(); }));
}

// A MODBUS slave on a pseudo-terminal pair, the program's reader thread on the other end,
// and this process as the OPC client: the register's change reaches the client.
TEST_F(ProcessoServidor, ADevicesRegisterReachesAClientInAnotherProcess) {
    const auto Home = ZentTest::TestHome();
    const std::string A = (Home / "ttyA").string(), B = (Home / "ttyB").string(), Valores = (Home / "valores").string();
    Socat = ZentTest::SpawnSocatPair(A, B);
    ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
    Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, "2", Valores});
    ::setenv("ZENT_COM1", A.c_str(), 1);
    std::filesystem::copy_file(ZENT_MODBUS_DRIVER, std::filesystem::path(ProgramFolder()) / "quarvel.dll");
    // Registers 5 and 6 as 0x0000 and 0x2041: 10.0f, the value "Parâmetro" 601 names.
    std::ofstream(Valores) << "5 0\n6 8257\n";
    // The reading takes the rows before the last one with a driver: a folder row ends the table.
    Grava("t.ols", "REG\t5 - Double\t0\t601\t2\t\t\tMODBUS\t1:19200,E,8,1\t\r\n"
                   "PASTA\t8 - String\t\t\t\t\t\tVAR\t1:19200,E,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=1\r\nSeletivo=0\r\n");
    auto C = Inicia();
    ASSERT_TRUE(C);
    TComPtr<IOPCServer> S;
    ASSERT_EQ(C->CreateObject(CLSID_DA2, IOPCServer::IID_, S.PutVoid()), S_OK);
    auto Sink = MakeCom<TSink>();
    auto G = Assina(*S, {u"REG"}, *Sink);
    ASSERT_TRUE(Espera(*C, [&] { return Sink->Valores[1] == "10"; })) << Sink->Valores[1];
    std::ofstream(Valores) << "6 41025\n"; // 0xA041: 20.0f
    EXPECT_TRUE(Espera(*C, [&] { return Sink->Valores[1] == "20"; })) << Sink->Valores[1];
}

// The client run as a shell runs it in "X=$(opcclient ...)": its output and errors a pipe read
// to its end, with an environment without ZENT_HOME (another program folder than the one that
// registered the server). The pipe's own descriptor stays open in the client too, as a
// careless caller leaves it. Fim false when the pipe never ended.
struct TSaida {
    std::string Texto;
    bool Fim = false;
    int Codigo = -1;
};
TSaida RodaComoSubshell(const std::vector<std::string>& Args) {
    std::vector<std::string> Ambiente;
    for (char** E = environ; *E; ++E)
        if (std::string(*E).rfind("ZENT_HOME=", 0) != 0)
            Ambiente.push_back(*E);
    std::vector<char*> Envp;
    for (auto& E : Ambiente)
        Envp.push_back(E.data());
    Envp.push_back(nullptr);
    std::vector<std::string> Todos = {ZENT_OPCCLIENT};
    Todos.insert(Todos.end(), Args.begin(), Args.end());
    std::vector<char*> Argv;
    for (auto& A : Todos)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    int Canal[2];
    TSaida S;
    if (::pipe(Canal) != 0)
        return S;
    posix_spawn_file_actions_t Acoes;
    posix_spawn_file_actions_init(&Acoes);
    posix_spawn_file_actions_adddup2(&Acoes, Canal[1], 1);
    posix_spawn_file_actions_adddup2(&Acoes, Canal[1], 2);
    posix_spawn_file_actions_addclose(&Acoes, Canal[0]);
    pid_t Pid = -1;
    const int Erro = ::posix_spawn(&Pid, Argv[0], &Acoes, nullptr, Argv.data(), Envp.data());
    posix_spawn_file_actions_destroy(&Acoes);
    ::close(Canal[1]);
    if (Erro == 0) {
        const auto Limite = std::chrono::steady_clock::now() + 60s;
        while (!S.Fim && std::chrono::steady_clock::now() < Limite) {
            pollfd P{Canal[0], POLLIN, 0};
            if (::poll(&P, 1, 100) <= 0)
                continue;
            char B[512];
            const ssize_t N = ::read(Canal[0], B, sizeof B);
            if (N <= 0)
                S.Fim = true;
            else
                S.Texto.append(B, static_cast<std::size_t>(N));
        }
        int Status = 0;
        ::waitpid(Pid, &Status, 0);
        S.Codigo = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    }
    ::close(Canal[0]);
    return S;
}

// A client that starts the server: the server runs the registering copy's command (its
// folder, so its table), and lets go of the client's output, so the shell gets it. Texts
// written to a text item come back as sent.
TEST_F(ProcessoServidor, AServerAClientStartsHasTheRegisteringCopysFolderAndNotTheClientsOutput) {
    Grava("t.ols", "OPERADOR\t8 - String\tx\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n"
                   "TEMP\t5 - Double\t0\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=0\r\n");
    ASSERT_EQ(std::system(("'" + std::string(ZENT_OPC_PROGRAM) + "' /regserver").c_str()), 0);
    const TSaida Itens = RodaComoSubshell({"itens"});
    EXPECT_TRUE(Itens.Fim) << "the started server holds the client's output";
    EXPECT_EQ(Itens.Texto, "OPERADOR\nTEMP\n") << "the registering copy's table";
    EXPECT_EQ(Itens.Codigo, 0);
    struct TCase {
        const char* Escrito;
        const char* Lido;
    } Cases[] = {
        {"OPERADOR=turno B", "OPERADOR=turno B\tqualidade 192\t"},
        {"OPERADOR=007", "OPERADOR=007\tqualidade 192\t"},
        {"OPERADOR=1,5", "OPERADOR=1,5\tqualidade 192\t"},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Escrito);
        const TSaida E = RodaComoSubshell({"escreve", K.Escrito});
        EXPECT_EQ(E.Texto, "OPERADOR: escrito\n");
        EXPECT_EQ(E.Codigo, 0);
        const TSaida L = RodaComoSubshell({"le", "OPERADOR"});
        EXPECT_NE(L.Texto.find(K.Lido), std::string::npos) << L.Texto;
    }
    EXPECT_EQ(RodaComoSubshell({"escreve", "TEMP=turno B"}).Codigo, 1) << "no number for a number item";
    HRESULT Hr;
    const auto C = ServerConnection(CLSID_DA2, Hr);
    ASSERT_TRUE(C);
    ::kill(C->Peer(), SIGTERM);
    EXPECT_TRUE(Espera(*C, [&] { return !C->Connected(); }));
}

// A copy started for a client that cannot serve it (another copy serves the endpoint) says
// so on its errors and ends, rather than running on where nobody sees it.
TEST_F(ProcessoServidor, ACopyStartedForAClientThatCannotServeEnds) {
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nLendo=0\r\n");
    auto C = Inicia();
    ASSERT_TRUE(C);
    const pid_t Primeiro = Programa;
    const std::string Erros = (ZentTest::TestHome() / "segundo.txt").string();
    Programa = ComErros({ZENT_OPC_PROGRAM, "-Embedding"}, Erros);
    int Status = 0;
    ASSERT_TRUE(Terminou(Status)) << "it ran on";
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1);
    Programa = Primeiro;
    // Said in Portuguese and in UTF-8, as every line the suite writes to a terminal.
    const std::string Texto = ZentTest::ReadFileBytes(Erros);
    EXPECT_NE(Texto.find("opcTavrixMODBUS: AVISO: Outra c\xC3\xB3pia do OPC Tavrix Servidor j\xC3\xA1 atende os "
                         "clientes OPC: esta c\xC3\xB3pia se encerra.\n"),
              std::string::npos)
        << Texto;
    EXPECT_EQ(Texto.find("another copy"), std::string::npos) << Texto;
}

// A user who starts a second copy is told on screen that another one serves the clients, and
// the copy ends once the box is closed: no second window, no second icon. (Offscreen, the
// box is closed by the end of the session, which every box's loop answers.)
TEST_F(ProcessoServidor, ASecondCopyAUserStartsSaysAnotherServesAndEnds) {
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nLendo=0\r\n");
    auto C = Inicia();
    ASSERT_TRUE(C);
    const std::string Erros = (ZentTest::TestHome() / "segundo.txt").string();
    Segundo = ComErros({ZENT_OPC_PROGRAM}, Erros);
    ASSERT_GT(Segundo, 0);
    // The box is up once the copy sleeps in its loop.
    EsperaDormir(Segundo);
    ::kill(Segundo, SIGTERM);
    int Status = 0;
    ASSERT_TRUE(ZentTest::WaitForProgramEnd(Segundo, Status, 60s));
    Segundo = -1;
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << "it ran on as a second server";
    const std::string Texto = ZentTest::ReadFileBytes(Erros);
    EXPECT_EQ(Texto.find("another copy"), std::string::npos) << Texto;
    EXPECT_EQ(Texto.find("opcTavrixMODBUS: AVISO"), std::string::npos) << "the box was the user's: " << Texto;
}

// SIGTERM ends the program whatever box it shows: here the warning of a damaged table, shown
// while the main form is still being made.
TEST_F(ProcessoServidor, TheEndOfTheSessionEndsTheProgramWhateverBoxIsOpen) {
    Grava("ruim.ols", std::string("A\t5 - Double\0\t\r\n", 16));
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=ruim.ols\r\nLendo=0\r\n");
    Programa = ZentTest::SpawnProgram({ZENT_OPC_PROGRAM});
    ASSERT_GT(Programa, 0);
    // The box is up once the program has settled on it: its endpoint is not there yet, the
    // form being unfinished; wait for the process to sleep in the box's loop.
    EsperaDormir(Programa);
    ::kill(Programa, SIGTERM);
    int Status = 0;
    EXPECT_TRUE(Terminou(Status)) << "a box held it";
}

// A new server is unknown to the clients until it is registered: the client says how.
TEST_F(ProcessoServidor, TheClientSaysHowToRegisterAnUnknownServer) {
    ASSERT_EQ(std::system(("'" + std::string(ZENT_OPC_PROGRAM) + "' /unregserver").c_str()), 0);
    int Codigo = -1;
    const std::string Saida = ZentTest::RodaCliente("itens", Codigo);
    EXPECT_EQ(Codigo, 3);
    EXPECT_EQ(Saida.find("opcclient: servidor desconhecido: ZENT.Tavrix.3\n"), 0u) << Saida;
    EXPECT_NE(Saida.find("\"opcTavrixMODBUS /regserver\""), std::string::npos) << Saida;
    EXPECT_NE(Saida.find("Registrar Servidor OPC"), std::string::npos) << Saida;
}

// What a new user runs: the sample folder as it ships, the driver built beside the program, a
// libmodbus slave on a socat pair as COM1. The sample table's MODBUS rows are read through
// the driver: "Parâmetro" 301 of node 2 is the first value of the block from register 2.
TEST_F(ProcessoServidor, TheSampleTableReadsItsModbusRowsThroughTheShippedDriver) {
    const std::filesystem::path Driver = std::filesystem::path(ZENT_OPC_PROGRAM).parent_path() / "quarvel.dll";
    ASSERT_TRUE(std::filesystem::exists(Driver)) << "the driver is built beside the program";
    std::filesystem::copy(ZENT_SAMPLES, ProgramFolder(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(Driver, std::filesystem::path(ProgramFolder()) / "quarvel.dll",
                               std::filesystem::copy_options::overwrite_existing);
    const auto Home = ZentTest::TestHome();
    const std::string A = (Home / "ttyA").string(), B = (Home / "ttyB").string(), Valores = (Home / "valores").string();
    // Registers 2 and 3 as 0x0000 and 0xAC41: 21.5f (0x41AC0000).
    std::ofstream(Valores) << "2 0\n3 44097\n";
    Socat = ZentTest::SpawnSocatPair(A, B);
    ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
    Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, "2", Valores});
    ::setenv("ZENT_COM1", A.c_str(), 1);
    auto C = Inicia();
    ASSERT_TRUE(C);
    TComPtr<IOPCServer> S;
    ASSERT_EQ(C->CreateObject(CLSID_DA2, IOPCServer::IID_, S.PutVoid()), S_OK);
    auto Sink = MakeCom<TSink>();
    auto G = Assina(*S, {u"TANQUE1.NIVEL"}, *Sink);
    ASSERT_TRUE(Espera(*C, [&] { return Sink->Valores[1] == "21.5"; })) << Sink->Valores[1];
    std::ofstream(Valores) << "3 46145\n"; // 0xB441: 22.5f
    EXPECT_TRUE(Espera(*C, [&] { return Sink->Valores[1] == "22.5"; })) << Sink->Valores[1];
}

// The settings' attempts reach the driver's rows from the very first pass after the program
// starts: a table whose channel reads a row of node 3, which is not on the line, then a row of
// node 2, with "Tentativas=3" in the settings. The slave hears three requests for node 3 before
// the first for node 2 (the block's default of one attempt used to reach the driver at the
// first start).
TEST_F(ProcessoServidor, TheSettingsAttemptsReachTheDriversFirstPass) {
    const auto Home = ZentTest::TestHome();
    const std::string A = (Home / "ttyA").string(), B = (Home / "ttyB").string(), Valores = (Home / "valores").string();
    std::ofstream(Valores) << "5 0\n6 8257\n";
    std::ofstream(Valores + ".pedidos"); // the slave writes down every request it hears
    Socat = ZentTest::SpawnSocatPair(A, B);
    ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
    std::filesystem::remove(Valores + ".pronto");
    Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, "2", Valores});
    ASSERT_TRUE(ZentTest::WaitUntil([&] { return std::filesystem::exists(Valores + ".pronto"); }, 60s))
        << "the slave never opened its end";
    ::setenv("ZENT_COM1", A.c_str(), 1);
    std::filesystem::copy_file(ZENT_MODBUS_DRIVER, std::filesystem::path(ProgramFolder()) / "quarvel.dll");
    Grava("t.ols", "MORTO\t5 - Double\t0\t301\t3\t\t\tMODBUS\t1:19200,E,8,1\t\r\n"
                   "REG\t5 - Double\t0\t601\t2\t\t\tMODBUS\t1:19200,E,8,1\t\r\n"
                   "PASTA\t8 - String\t\t\t\t\t\tVAR\t1:19200,E,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=1\r\nSeletivo=0\r\nTentativas=3\r\n");
    auto C = Inicia();
    ASSERT_TRUE(C);
    // The nodes of the requests heard, in order ("node function start microseconds" a line).
    std::vector<int> Nos;
    const auto Ouvidos = [&] {
        Nos.clear();
        std::ifstream F(Valores + ".pedidos");
        int No = 0, Funcao = 0, Inicio = 0;
        long long Micros = 0;
        while (F >> No >> Funcao >> Inicio >> Micros)
            Nos.push_back(No);
        return std::find(Nos.begin(), Nos.end(), 2) != Nos.end();
    };
    ASSERT_TRUE(ZentTest::WaitUntil(Ouvidos, 60s)) << "the channel never asked node 2";
    EXPECT_EQ(std::find(Nos.begin(), Nos.end(), 2) - Nos.begin(), 3) << "requests for node 3 before node 2's first";
}

// A second copy started by a user on the same folder (the same settings, table and port)
// while the first serves: its reading is refused the port, which it says in Portuguese on its
// errors, and the first copy's client goes on getting the device's value, never the no-value
// marker.
TEST_F(ProcessoServidor, ASecondCopyOnThePortIsRefusedAndTheFirstReadsOn) {
    const auto Home = ZentTest::TestHome();
    const std::string A = (Home / "ttyA").string(), B = (Home / "ttyB").string(), Valores = (Home / "valores").string();
    Socat = ZentTest::SpawnSocatPair(A, B);
    ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
    Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, "2", Valores});
    std::filesystem::copy_file(ZENT_MODBUS_DRIVER, std::filesystem::path(ProgramFolder()) / "quarvel.dll");
    std::ofstream(Valores) << "5 0\n6 8257\n20 0\n21 59456\n"; // 10.0f and 7.25f: two blocks, two values
    ::setenv("ZENT_COM1", A.c_str(), 1); // and in the settings: whichever a copy follows
    Grava("t.ols", "REG\t5 - Double\t0\t601\t2\t\t\tMODBUS\t1:19200,E,8,1\t\r\n"
                   "REG2\t5 - Double\t0\t2101\t2\t\t\tMODBUS\t1:19200,E,8,1\t\r\n"
                   "PASTA\t8 - String\t\t\t\t\t\tVAR\t1:19200,E,8,1\t\r\n");
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=1\r\nSeletivo=0\r\n[MODBUS]\r\nDispositivo=" + A +
                                       "\r\n");
    auto C = Inicia();
    ASSERT_TRUE(C);
    TComPtr<IOPCServer> S;
    ASSERT_EQ(C->CreateObject(CLSID_DA2, IOPCServer::IID_, S.PutVoid()), S_OK);
    auto Sink = MakeCom<TSink>();
    auto G = Assina(*S, {u"REG", u"REG2"}, *Sink);
    ASSERT_TRUE(Espera(*C, [&] { return Sink->Valores[1] == "10" && Sink->Valores[2] == "7.25"; }))
        << Sink->Valores[1] << " " << Sink->Valores[2];

    const std::string Erros = (Home / "segundo.txt").string();
    // A copy of another session (its own endpoint, so it runs on) on the same device: a copy
    // of this session would end at once, another one serving its clients.
    const std::filesystem::path Sessao = Home / "outra-sessao";
    std::filesystem::create_directories(Sessao);
    std::filesystem::permissions(Sessao, std::filesystem::perms::owner_all);
    Segundo = ComErros({ZENT_OPC_PROGRAM}, Erros, "XDG_RUNTIME_DIR=" + Sessao.string());
    ASSERT_GT(Segundo, 0);
    std::string Texto;
    const auto Recusa = [&] {
        std::ifstream In(Erros);
        Texto.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
        return Texto.find("A porta COM1 (" + A + ") está em uso por outro programa") != std::string::npos;
    };
    EXPECT_TRUE(Espera(*C, Recusa)) << "the second copy never said its port was refused: " << Texto;
    // The first copy's values while the second one runs and tries the port.
    Sink->Historico.clear();
    ASSERT_TRUE(Espera(*C, [&] { return Sink->Historico[2].size() >= 30; }));
    for (const auto& [Item, Esperado] : {std::pair<OPCHANDLE, AnsiString>{1, "10"}, {2, "7.25"}})
        for (const AnsiString& V : Sink->Historico[Item])
            EXPECT_EQ(V, Esperado) << "item " << Item;
}

// A copy a client starts shows no box nobody would see: the warning of a damaged table goes to
// its errors, and it goes on to serve its clients.
TEST_F(ProcessoServidor, ACopyStartedForAClientWritesItsWarningsInsteadOfShowingThem) {
    Grava("ruim.ols", std::string("A\t5 - Double\0\t\r\n", 16));
    Grava("TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=ruim.ols\r\nLendo=0\r\n");
    const std::string Erros = (ZentTest::TestHome() / "erros.txt").string();
    posix_spawn_file_actions_t Acoes;
    posix_spawn_file_actions_init(&Acoes);
    posix_spawn_file_actions_addopen(&Acoes, 2, Erros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string P = ZENT_OPC_PROGRAM, E = "-Embedding";
    char* Argv[] = {P.data(), E.data(), nullptr};
    ASSERT_EQ(::posix_spawn(&Programa, Argv[0], &Acoes, nullptr, Argv, environ), 0);
    posix_spawn_file_actions_destroy(&Acoes);
    const auto Fim = std::chrono::steady_clock::now() + 60s;
    TActivationOptions SemIniciar;
    SemIniciar.Start = false;
    std::shared_ptr<TConnection> C;
    HRESULT Hr = E_FAIL;
    while (!(C = ServerConnection(CLSID_DA2, Hr, SemIniciar)) && std::chrono::steady_clock::now() < Fim)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(C) << "a box held the copy before it served";
    std::ifstream In(Erros);
    const std::string Texto{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    EXPECT_NE(Texto.find("opcTavrixMODBUS: AVISO: "), std::string::npos) << Texto;
    // In UTF-8, as the terminal and the log read it, not in the table's Windows-1252.
    EXPECT_NE(Texto.find(" est\xC3\xA1 danificada: cont\xC3\xA9m um byte nulo.\n"), std::string::npos) << Texto;
}

} // namespace
