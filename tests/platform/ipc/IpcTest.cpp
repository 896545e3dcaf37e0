// The transport between the suite's processes, on real Unix sockets: a server of this
// process (its objects on the main thread) and clients on other threads or in other
// processes.
#include "platform/ipc/Activation.h"
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/rtl/Atoms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SessionFolder.h"
#include "platform/rtl/Thread.h"
#include "tests/platform/ipc/ajudante/TesteIpc.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs Cliente on a thread of its own while the main thread serves the objects.
void ComCliente(const std::function<void()>& Cliente) {
    std::atomic<bool> Feito{false};
    std::thread T([&] {
        Cliente();
        Feito = true;
    });
    while (!Feito)
        CheckSynchronize(5);
    T.join();
    CheckSynchronize(0);
}

// Serves the main thread until Cond holds (at most 5 s).
bool Serve(const std::function<bool()>& Cond) {
    const auto Fim = std::chrono::steady_clock::now() + 5s;
    while (!Cond() && std::chrono::steady_clock::now() < Fim)
        CheckSynchronize(5);
    return Cond();
}

class Transporte : public testing::Test {
protected:
    void SetUp() override {
        RegistraTeste();
        Servidor = std::make_unique<TIpcServer>(Ipc::EndpointOf(CLSID_Teste));
        ASSERT_TRUE(Servidor->Listening());
        Servidor->Start();
    }
    void TearDown() override {
        Servidor->Stop(0);
        Servidor.reset();
        EXPECT_EQ(TObjetoTeste::Vivos, 0) << "the server let go of everything";
    }
    std::shared_ptr<TConnection> Liga() { return Ipc::ConnectClient(Servidor->Endpoint()); }
    TComPtr<ITeste> Cria(TConnection& C) {
        TComPtr<ITeste> T;
        EXPECT_EQ(C.CreateObject(CLSID_Teste, ITeste::IID_, T.PutVoid()), S_OK);
        return T;
    }
    std::unique_ptr<TIpcServer> Servidor;
};

TEST_F(Transporte, CallsCarryScalarsStringsVariantsAndNullablePointers) {
    ComCliente([&] {
        auto C = Liga();
        ASSERT_TRUE(C);
        auto T = Cria(*C);
        ASSERT_TRUE(T);
        std::int32_t R = 0;
        const std::int32_t B = 5;
        EXPECT_EQ(T->Soma(2, &B, &R), S_OK);
        EXPECT_EQ(R, 7);
        EXPECT_EQ(T->Soma(2, nullptr, &R), S_FALSE) << "a null input stays null";
        EXPECT_EQ(R, 1002);
        EXPECT_EQ(T->Soma(2, &B, nullptr), E_INVALIDARG) << "a null output stays null";

        const long Antes = TaskMemEmUso();
        struct {
            VARTYPE Vt;
            std::function<void(VARIANT&)> Poe;
        } Casos[] = {
            {VT_EMPTY, [](VARIANT&) {}},
            {VT_I2, [](VARIANT& V) { V.iVal = -3; }},
            {VT_I4, [](VARIANT& V) { V.lVal = -70000; }},
            {VT_R4, [](VARIANT& V) { V.fltVal = 2.5f; }},
            {VT_R8, [](VARIANT& V) { V.dblVal = 21.5; }},
            {VT_BOOL, [](VARIANT& V) { V.boolVal = VARIANT_TRUE; }},
            {VT_UI1, [](VARIANT& V) { V.bVal = 200; }},
            {VT_I8, [](VARIANT& V) { V.llVal = -(1LL << 40); }},
            {VT_CY, [](VARIANT& V) { V.cyVal = 123456; }},
            {VT_DATE, [](VARIANT& V) { V.date = 45000.25; }},
            {VT_ERROR, [](VARIANT& V) { V.scode = E_FAIL; }},
            {VT_BSTR, [](VARIANT& V) { V.bstrVal = SysAllocString(u"alô"); }},
        };
        for (auto& Caso : Casos) {
            VARIANT V;
            Caso.Poe(V);
            V.vt = Caso.Vt;
            LPWSTR S = nullptr;
            VARIANT Volta;
            ASSERT_EQ(T->Eco(u"texto ç", &V, &S, &Volta), S_OK) << Caso.Vt;
            EXPECT_EQ(std::u16string(S), u"texto ç");
            EXPECT_EQ(Volta.vt, Caso.Vt);
            if (Caso.Vt == VT_BSTR)
                EXPECT_EQ(std::u16string(Volta.bstrVal), u"alô");
            else
                EXPECT_EQ(Volta.ullVal, V.ullVal) << Caso.Vt;
            CoTaskMemFree(S);
            VariantClear(&Volta);
            VariantClear(&V);
        }
        EXPECT_EQ(TaskMemEmUso(), Antes) << "the client frees what it received";
        LPWSTR S = reinterpret_cast<LPWSTR>(1);
        EXPECT_EQ(T->Eco(nullptr, nullptr, &S, nullptr), S_FALSE) << "a null string stays null";
        EXPECT_EQ(S, nullptr);

        VARIANT Objeto;
        Objeto.vt = VT_UNKNOWN;
        Objeto.punkVal = nullptr;
        EXPECT_EQ(T->Eco(u"x", &Objeto, nullptr, nullptr), DISP_E_BADVARTYPE) << "an object in a VARIANT cannot go";
        EXPECT_TRUE(C->Connected());
    });
}

TEST_F(Transporte, ReferencesMirrorTheClientsAndGoWithTheConnection) {
    ComCliente([&] {
        auto C = Liga();
        auto T = Cria(*C);
        std::uint32_t R = 0;
        ASSERT_EQ(T->Referencias(&R), S_OK);
        EXPECT_EQ(R, 1u) << "one reference: the client's";
        {
            TComPtr<ITeste> Segunda = T;
            TComPtr<IUnknown> Terceira = T.As<IUnknown>();
            T->Referencias(&R);
            EXPECT_EQ(R, 3u) << "each AddRef and QueryInterface of the client counts";
            EXPECT_EQ(Terceira.Get(), T.As<IUnknown>().Get()) << "one identity";
        }
        T->Referencias(&R);
        EXPECT_EQ(R, 1u);
        TComPtr<ITeste> Outro;
        ASSERT_EQ(T->Outro(Outro.Put()), S_OK);
        ASSERT_TRUE(Outro);
        Outro.Reset();
        T->Referencias(&R);
        EXPECT_EQ(R, 1u);
        EXPECT_EQ(C->ExportedObjects(), 0u);
        // A second object and the connection's end: the server releases both.
        ASSERT_EQ(T->Outro(Outro.Put()), S_OK);
        C->Disconnect();
        EXPECT_EQ(T->Referencias(&R), RPC_E_DISCONNECTED);
    });
    EXPECT_TRUE(Serve([] { return TObjetoTeste::Vivos == 0; })) << "a dead client's objects are released";
}

class TSink : public TComClass<ISinkTeste> {
public:
    HRESULT Evento(std::int32_t N, LPCWSTR) override {
        Recebidos.push_back(N);
        if (NaChamada)
            NaChamada(N);
        if (Lanca)
            throw std::runtime_error("client failure");
        return S_OK;
    }
    std::vector<int> Recebidos;
    std::function<void(int)> NaChamada;
    bool Lanca = false;
};

TEST_F(Transporte, CallbacksReachTheClientWhichMayCallBackFromInsideThem) {
    ComCliente([&] {
        auto C = Liga();
        auto T = Cria(*C);
        auto Sink = MakeCom<TSink>();
        ASSERT_EQ(T->Guarda(Sink.Get()), S_OK);
        EXPECT_EQ(Sink->RefCount(), 2u) << "the server's proxy holds the sink";
        std::vector<std::int32_t> Somas;
        Sink->NaChamada = [&](int N) {
            std::int32_t R = 0;
            const std::int32_t B = 1;
            EXPECT_EQ(T->Soma(N, &B, &R), S_OK);
            Somas.push_back(R);
        };
        Sink->Lanca = true;
        ASSERT_EQ(T->Dispara(3, FALSE, 0), S_OK);
        EXPECT_EQ(C->Process(1000), 3);
        EXPECT_EQ(Sink->Recebidos, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(Somas, (std::vector<std::int32_t>{1, 2, 3}));
        EXPECT_TRUE(C->Connected()) << "a callback that raises ends nothing";
        ASSERT_EQ(T->Guarda(nullptr), S_OK);
        C->Process(200);
        EXPECT_EQ(Sink->RefCount(), 1u) << "the server let go of the sink";
    });
}

TEST_F(Transporte, AStuckClientNeverHoldsUpTheServer) {
    Servidor->Limits.Drop = 256 << 10;
    Servidor->Limits.Close = 1 << 20;
    std::shared_ptr<TConnection> C;
    TComPtr<ITeste> T;
    auto Sink = MakeCom<TSink>();
    ComCliente([&] {
        C = Liga();
        T = Cria(*C);
        T->Guarda(Sink.Get());
    });
    ASSERT_EQ(Servidor->Connections().size(), 1u);
    // From here the client reads nothing. It asks, without waiting for a reply, for 2000
    // callbacks of 20 KB each: the server must neither wait on it nor queue them all.
    const auto Inicio = std::chrono::steady_clock::now();
    std::thread Pede([&] {
        Ipc::TWriter E(Ipc::THeader{Ipc::TKind::OneWay, 4, 0, 1, ITeste::IID_});
        E.Put<std::int32_t>(2000);
        E.Put<BOOL>(TRUE);
        E.Put<std::int32_t>(10000);
        C->Notify(E.Frame(), false);
    });
    Pede.join();
    EXPECT_TRUE(Serve([&] { return Servidor->Dropped() > 0; })) << "data changes beyond the limit are dropped";
    EXPECT_LT(std::chrono::steady_clock::now() - Inicio, 20s) << "the main thread never waited on the client";
    EXPECT_EQ(Servidor->Connections().size(), 1u) << "dropping does not end the connection";
    // Frames that cannot be dropped (replies) past the hard limit end the connection.
    std::thread Mais([&] {
        for (int I = 0; I < 200; ++I) {
            Ipc::TWriter E(Ipc::THeader{Ipc::TKind::Call, 2, 100000u + I, 1, ITeste::IID_});
            const std::u16string Grande(8000, u'y');
            E.PutWStr(Grande.c_str());
            E.Put<std::uint8_t>(0);
            E.Put<std::uint8_t>(1);
            E.Put<std::uint8_t>(0);
            C->Notify(E.Frame(), false);
        }
    });
    Mais.join();
    EXPECT_TRUE(Serve([&] { return Servidor->Connections().empty(); })) << "a client that reads no replies is gone";
    EXPECT_TRUE(Serve([] { return TObjetoTeste::Vivos == 0; }));
    T = TComPtr<ITeste>();
    C.reset();
}

// Sends raw bytes on a connection of its own; true when the server closed it.
bool FechadaApos(const std::string& Endpoint, const std::vector<std::uint8_t>& Bytes) {
    const int Fd = Ipc::Connect(Endpoint);
    if (Fd < 0)
        return false;
    [[maybe_unused]] const ssize_t W = ::send(Fd, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
    bool Fechada = false;
    const auto Fim = std::chrono::steady_clock::now() + 3s;
    while (!Fechada && std::chrono::steady_clock::now() < Fim) {
        CheckSynchronize(5);
        pollfd P{Fd, POLLIN, 0};
        if (::poll(&P, 1, 5) > 0) {
            char B[256];
            const ssize_t R = ::recv(Fd, B, sizeof B, MSG_DONTWAIT);
            Fechada = R == 0 || (R < 0 && errno != EAGAIN);
        }
    }
    ::close(Fd);
    return Fechada;
}

std::vector<std::uint8_t> Quadro(Ipc::TKind Tipo, std::uint16_t Metodo, std::uint32_t Objeto, const IID& Iid,
                                 const std::function<void(Ipc::TWriter&)>& Args = {}) {
    Ipc::TWriter E(Ipc::THeader{Tipo, Metodo, 1, Objeto, Iid});
    if (Args)
        Args(E);
    return E.Frame();
}

TEST_F(Transporte, MalformedFramesCloseTheirConnectionAndNothingElse) {
    // A client that holds an object all along: it must be served after every bad frame.
    std::shared_ptr<TConnection> Bom;
    TComPtr<ITeste> T;
    ComCliente([&] {
        Bom = Liga();
        T = Cria(*Bom);
    });
    auto Cria1 = [](Ipc::TWriter& E) {
        E.PutGuid(CLSID_Teste);
        E.PutGuid(ITeste::IID_);
    };
    std::vector<std::uint8_t> Versao = Quadro(Ipc::TKind::Call, 1, 0, {}, Cria1);
    Versao[5] = 9;
    std::vector<std::uint8_t> Tipo = Quadro(Ipc::TKind::Call, 1, 0, {}, Cria1);
    Tipo[4] = 42;
    std::vector<std::uint8_t> Curto = {4, 0, 0, 0, 1, 1, 0, 0};
    std::vector<std::uint8_t> Enorme = {0xFF, 0xFF, 0xFF, 0x7F, 1, 1};
    const struct {
        const char* Nome;
        std::vector<std::uint8_t> Bytes;
    } Casos[] = {
        {"shorter than a header", Curto},
        {"longer than the limit", Enorme},
        {"another version", Versao},
        {"unknown kind", Tipo},
        {"arguments cut short", Quadro(Ipc::TKind::Call, 1, 0, {}, [](Ipc::TWriter& E) { E.Put<std::uint32_t>(7); })},
        {"bytes after the arguments", Quadro(Ipc::TKind::Call, 1, 0, {}, [&](Ipc::TWriter& E) {
             Cria1(E);
             E.Put<std::uint8_t>(0);
         })},
        {"a release of references never given", Quadro(Ipc::TKind::Release, 0, 77, {})},
        {"an AddRef of an unknown object", Quadro(Ipc::TKind::AddRef, 0, 77, {})},
        {"a count the frame does not hold", Quadro(Ipc::TKind::Message, 0, 0, {}, [](Ipc::TWriter& E) {
             E.Put<std::uint32_t>(0x4A);
             E.Put<std::uint64_t>(0);
             E.Put<std::int64_t>(0);
             E.Put<std::uint64_t>(0);
             E.Put<std::uint32_t>(1000); // a count the frame does not hold
         })},
    };
    for (const auto& Caso : Casos)
        EXPECT_TRUE(FechadaApos(Servidor->Endpoint(), Caso.Bytes)) << Caso.Nome;
    // Calls on an object of the raw connection itself.
    for (const int Caso : {0, 1, 2}) {
        const int Fd = Ipc::Connect(Servidor->Endpoint());
        auto Cria = Quadro(Ipc::TKind::Call, 1, 0, {}, Cria1);
        ::send(Fd, Cria.data(), Cria.size(), MSG_NOSIGNAL);
        ASSERT_TRUE(Serve([&] {
            pollfd P{Fd, POLLIN, 0};
            return ::poll(&P, 1, 0) > 0;
        }));
        char Resposta[512];
        ASSERT_GT(::recv(Fd, Resposta, sizeof Resposta, 0), 0);
        std::vector<std::uint8_t> Mau;
        if (Caso == 0) // Eco with a string that claims more than the frame holds
            Mau = Quadro(Ipc::TKind::Call, 2, 1, ITeste::IID_, [](Ipc::TWriter& E) { E.Put<std::uint32_t>(1u << 30); });
        else if (Caso == 1) // Soma with a presence byte of 7
            Mau = Quadro(Ipc::TKind::Call, 1, 1, ITeste::IID_, [](Ipc::TWriter& E) {
                E.Put<std::int32_t>(1);
                E.Put<std::uint8_t>(7);
            });
        else // Eco with a VARIANT of type 999
            Mau = Quadro(Ipc::TKind::Call, 2, 1, ITeste::IID_, [](Ipc::TWriter& E) {
                E.PutWStr(u"a");
                E.Put<std::uint8_t>(1);
                E.Put<std::uint16_t>(999);
            });
        ::send(Fd, Mau.data(), Mau.size(), MSG_NOSIGNAL);
        bool Fechada = false;
        Serve([&] {
            pollfd P{Fd, POLLIN, 0};
            if (::poll(&P, 1, 0) > 0) {
                char B[64];
                Fechada = ::recv(Fd, B, sizeof B, MSG_DONTWAIT) == 0;
            }
            return Fechada;
        });
        EXPECT_TRUE(Fechada) << Caso;
        ::close(Fd);
    }
    EXPECT_TRUE(Serve([] { return TObjetoTeste::Vivos == 1; })) << "the bad connections' objects are released";
    ComCliente([&] {
        std::int32_t R = 0;
        const std::int32_t B = 2;
        EXPECT_EQ(T->Soma(1, &B, &R), S_OK) << "the good client is still served";
        EXPECT_EQ(R, 3);
        T = TComPtr<ITeste>();
        Bom.reset();
    });
}

TEST_F(Transporte, PeersOfAnotherUserAreRefused) {
    if (::getuid() != 0)
        GTEST_SKIP() << "only root can run a peer as another user here";
    // The folder's mode alone would keep another user out; opened for the moment, the
    // server's own check of the peer is what refuses it.
    const std::string Pasta = SessionFolder();
    const std::vector<std::string> Caminho = {ZentTest::TestHome().string(), (ZentTest::TestHome() / "run").string(),
                                              Pasta};
    for (const std::string& P : Caminho)
        ASSERT_EQ(::chmod(P.c_str(), 0711), 0) << P;
    ASSERT_EQ(::chmod(Servidor->Endpoint().c_str(), 0666), 0);
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const int Fd = Ipc::Connect(Servidor->Endpoint());
        if (Fd < 0)
            ::_exit(4);
        char B;
        // The server closes it without a word.
        ::_exit(::recv(Fd, &B, 1, 0) == 0 ? 0 : 5);
    }
    int Status = 0;
    while (::waitpid(Filho, &Status, WNOHANG) == 0)
        CheckSynchronize(5);
    for (const std::string& P : Caminho)
        ::chmod(P.c_str(), 0700);
    ::chmod(Servidor->Endpoint().c_str(), 0600);
    ASSERT_TRUE(WIFEXITED(Status));
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "the peer of another user was let in";
    EXPECT_EQ(Servidor->Refused(), 1u);
    EXPECT_TRUE(Servidor->Connections().empty());
}

// Waits (at most 30 s) for Cond, without serving the main thread.
bool Aguarda(const std::function<bool()>& Cond) {
    const auto Fim = std::chrono::steady_clock::now() + 30s;
    while (!Cond() && std::chrono::steady_clock::now() < Fim)
        std::this_thread::sleep_for(1ms);
    return Cond();
}

// True when the peer closed the socket (at most 30 s).
bool FechadoPeloServidor(int Fd) {
    pollfd P{Fd, POLLIN, 0};
    if (::poll(&P, 1, 30000) <= 0)
        return false;
    char B;
    return ::recv(Fd, &B, 1, MSG_DONTWAIT) == 0;
}

TEST_F(Transporte, AConnectionAcceptedWhileTheServerEndsIsClosedAndFreed) {
    // The I/O thread accepts a client and hands it to the main thread, which comes round to it
    // only once the server is ending, after it closed the connections it had.
    std::atomic<bool> Entregue{false};
    const TWakeMainThread Anterior = SetWakeMainThread([&] { Entregue = true; });
    const int Fd = Ipc::Connect(Servidor->Endpoint());
    ASSERT_GE(Fd, 0);
    EXPECT_TRUE(Aguarda([&] { return Entregue.load(); })) << "the connection was accepted";
    int Avisos = 0;
    Servidor->OnConnections = [&] { ++Avisos; };
    Servidor->Stop(0);
    SetWakeMainThread(Anterior);
    EXPECT_TRUE(Servidor->Connections().empty()) << "the late connection got no place in the ended server";
    EXPECT_EQ(Avisos, 0);
    EXPECT_TRUE(FechadoPeloServidor(Fd)) << "and it was closed";
    ::close(Fd);
    // Nothing holds the server past its end: the leak check at the program's end sees it.
}

TEST_F(Transporte, InboxMessagesGetTheMainWindowsResult) {
    std::vector<TIpcMessage> Vistas;
    // The hook is taken by each new connection.
    Servidor->OnMessage = [&](const TIpcMessage& M) -> std::int64_t {
        Vistas.push_back(M);
        return M.Msg == 0x4A ? 1 : 0xC123;
    };
    ComCliente([&] {
        auto C = Liga();
        TIpcMessage M;
        M.Msg = 0x4A;
        M.DwData = 9;
        M.Data = {1, 2, 3};
        std::int64_t R = 0;
        ASSERT_TRUE(C->SendWindowMessage(M, R));
        EXPECT_EQ(R, 1);
        TIpcMessage A;
        A.Msg = 0x469;
        A.WParam = 773;
        A.LParam = 0xC001;
        ASSERT_TRUE(C->SendWindowMessage(A, R));
        EXPECT_EQ(R, 0xC123);
    });
    ASSERT_EQ(Vistas.size(), 2u);
    EXPECT_EQ(Vistas[0].Data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Vistas[0].DwData, 9u);
    EXPECT_EQ(Vistas[1].WParam, 773u);
    EXPECT_EQ(Vistas[1].LParam, 0xC001);
}

TEST(SessaoIpc, TheSessionFolderIsPrivateAndRefusedWhenNot) {
    const std::string Pasta = SessionFolder();
    struct stat St {};
    ASSERT_EQ(::lstat(Pasta.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    EXPECT_EQ(CheckPrivateFolder(Pasta), "");
    ::chmod(Pasta.c_str(), 0755);
    EXPECT_THROW(SessionFolder(), Exception) << "open to others";
    ::chmod(Pasta.c_str(), 0700);
    ::rmdir(Pasta.c_str());
    const std::string Alvo = (ZentTest::TestHome() / "alvo").string();
    ::mkdir(Alvo.c_str(), 0700);
    ASSERT_EQ(::symlink(Alvo.c_str(), Pasta.c_str()), 0);
    EXPECT_THROW(SessionFolder(), Exception) << "a link";
    ::unlink(Pasta.c_str());
    std::ofstream(Pasta) << "x";
    EXPECT_THROW(SessionFolder(), Exception) << "a file";
}

TEST(SessaoIpc, AtomsAreSharedByTheSessionsProcesses) {
    ResetGlobalAtoms();
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        const ATOM A = GlobalAddAtom("Tanque1=3.5");
        ::_exit(A == 0 ? 255 : A - MinStringAtom);
    }
    int Status = 0;
    ::waitpid(Filho, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status));
    const ATOM A = static_cast<ATOM>(MinStringAtom + WEXITSTATUS(Status));
    char Nome[256];
    ASSERT_EQ(GlobalGetAtomName(A, Nome, sizeof Nome), 11u) << "another process's atom reads here";
    EXPECT_STREQ(Nome, "Tanque1=3.5");
    EXPECT_EQ(GlobalFindAtom("TANQUE1=3.5"), A);
    EXPECT_EQ(GlobalDeleteAtom(A), 0);
    EXPECT_EQ(GlobalFindAtom("Tanque1=3.5"), 0);
    // A damaged table starts afresh.
    { std::ofstream(SessionFolder() + "/atoms", std::ios::trunc) << "lixo"; }
    const ATOM B = GlobalAddAtom("Outro");
    EXPECT_NE(B, 0);
    EXPECT_EQ(GlobalFindAtom("outro"), B);
}

// The helper server registered under a ProgID, as a server registers itself.
void RegistraAjudante(const std::string& Programa) {
    TRegistry R;
    R.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(R.OpenKey("\\Zent.Teste.1\\Clsid", true));
    R.WriteString("", GUIDToString(CLSID_Teste));
    R.CloseKey();
    ASSERT_TRUE(R.OpenKey("\\CLSID\\" + GUIDToString(CLSID_Teste) + "\\LocalServer32", true));
    R.WriteString("", Programa);
}

// The helper servers started so far, in order (each appends its process number).
std::vector<pid_t> Inicios(const std::string& Arquivo) {
    std::ifstream In(Arquivo);
    std::vector<pid_t> P;
    for (std::string L; std::getline(In, L);)
        P.push_back(static_cast<pid_t>(std::stol(L)));
    return P;
}

// True once the process has ended (gone, or a zombie its parent has not reaped yet).
bool Terminou(pid_t Pid) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string L;
    if (!std::getline(Stat, L))
        return true;
    const std::size_t Nome = L.rfind(')');
    return Nome == std::string::npos || Nome + 2 >= L.size() || L[Nome + 2] == 'Z';
}

// Clients in processes of their own that activate the class and each create an object; each
// reports its result and holds its object until Solta.
class TClientes {
public:
    explicit TClientes(int N) {
        if (::pipe2(FProntos, O_CLOEXEC) != 0 || ::pipe2(FSolta, O_CLOEXEC) != 0)
            return;
        for (int I = 0; I < N; ++I) {
            const pid_t F = ::fork();
            if (F == 0)
                Cliente(I);
            if (F > 0)
                FFilhos.push_back(F);
        }
        ::close(FProntos[1]);
        ::close(FSolta[0]);
    }
    // Clients still there (a test that failed half-way) are ended.
    ~TClientes() {
        if (FSolta[1] >= 0)
            ::close(FSolta[1]);
        for (const pid_t F : FFilhos) {
            ::kill(F, SIGKILL);
            ::waitpid(F, nullptr, 0);
        }
        ::close(FProntos[0]);
    }
    // The results of the clients (at most 60 s): '0' for a client that got its own object and
    // a correct answer from it.
    std::string Resultados() {
        std::string R;
        const auto Fim = std::chrono::steady_clock::now() + 60s;
        while (R.size() < FFilhos.size() && std::chrono::steady_clock::now() < Fim) {
            pollfd P{FProntos[0], POLLIN, 0};
            if (::poll(&P, 1, 100) <= 0)
                continue;
            char B[16];
            const ssize_t N = ::read(FProntos[0], B, sizeof B);
            if (N <= 0)
                break; // every client ended
            R.append(B, static_cast<std::size_t>(N));
        }
        return R;
    }
    // The clients let their objects go and end; true when all ended well.
    bool Solta() {
        if (FSolta[1] >= 0)
            ::close(FSolta[1]);
        FSolta[1] = -1;
        bool Ok = true;
        for (const pid_t F : FFilhos) {
            int Status = 0;
            Ok = ::waitpid(F, &Status, 0) == F && WIFEXITED(Status) && WEXITSTATUS(Status) == 0 && Ok;
        }
        FFilhos.clear();
        return Ok;
    }

private:
    [[noreturn]] void Cliente(int I) {
        ::close(FProntos[0]);
        ::close(FSolta[1]);
        char Resultado = '0';
        TComPtr<ITeste> T;
        if (CoCreateInstanceLocal(CLSID_Teste, ITeste::IID_, T.PutVoid()) != S_OK) {
            Resultado = '1';
        } else {
            std::int32_t R = 0;
            const std::int32_t B = I;
            std::uint32_t Refs = 0;
            if (T->Soma(10, &B, &R) != S_OK || R != 10 + I || T->Referencias(&Refs) != S_OK || Refs != 1)
                Resultado = '2';
        }
        [[maybe_unused]] const ssize_t W = ::write(FProntos[1], &Resultado, 1);
        char B;
        [[maybe_unused]] const ssize_t R = ::read(FSolta[0], &B, 1); // the end of the pipe
        ::_exit(0);
    }
    int FProntos[2] = {-1, -1};
    int FSolta[2] = {-1, -1};
    std::vector<pid_t> FFilhos;
};

TEST(AtivacaoIpc, ClientsStartOneServerAndEachGetsItsObject) {
    RegistraTeste();
    RegistraAjudante(ZENT_IPC_AJUDANTE);
    const std::string Arquivo = (ZentTest::TestHome() / "inicios").string();
    ::setenv("ZENT_IPC_INICIOS", Arquivo.c_str(), 1);
    CLSID C;
    ASSERT_EQ(ClassOf("Zent.Teste.1", C), S_OK);
    EXPECT_EQ(C, CLSID_Teste);
    EXPECT_EQ(ClassOf("Zent.Ninguem", C), CO_E_CLASSSTRING);
    // Four processes activate at once, and none lets go before all four have their objects:
    // they activate while one server runs, so they share it; the lock let one of them start it.
    {
        TClientes Clientes(4);
        EXPECT_EQ(Clientes.Resultados(), "0000");
        EXPECT_TRUE(Clientes.Solta());
    }
    const std::vector<pid_t> Primeiro = Inicios(Arquivo);
    ASSERT_EQ(Primeiro.size(), 1u) << "the lock kept the clients from starting two servers";
    // The server ends with its last client; a client that comes after that starts another.
    ASSERT_TRUE(Aguarda([&] { return Terminou(Primeiro[0]); })) << "the server ended with its last client";
    {
        TComPtr<ITeste> T;
        ASSERT_EQ(CoCreateInstanceLocal(CLSID_Teste, ITeste::IID_, T.PutVoid()), S_OK);
        std::int32_t R = 0;
        const std::int32_t B = 5;
        EXPECT_EQ(T->Soma(1, &B, &R), S_OK);
        EXPECT_EQ(R, 6);
        const std::vector<pid_t> Dois = Inicios(Arquivo);
        ASSERT_EQ(Dois.size(), 2u) << "an ended server is started again";
        EXPECT_NE(Dois[1], Dois[0]);
        T = TComPtr<ITeste>();
        ForgetConnections();
        ASSERT_TRUE(Aguarda([&] { return Terminou(Dois[1]); }));
    }
    // A program that is not there fails at once with a clear result.
    RegistraAjudante((ZentTest::TestHome() / "nao-existe").string());
    TComPtr<ITeste> T;
    const auto Antes = std::chrono::steady_clock::now();
    EXPECT_EQ(CoCreateInstanceLocal(CLSID_Teste, ITeste::IID_, T.PutVoid()), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_LT(std::chrono::steady_clock::now() - Antes, 5s);
    ForgetConnections();
    ::unsetenv("ZENT_IPC_INICIOS");
}

TEST(AtivacaoIpc, TheRegisteredCommandSplitsIntoItsWords) {
    const std::vector<std::string> Palavras = {"/opt/zent 2/opc", "-pasta", "/home/a \"b\"\\c/", ""};
    const std::string Texto = ServerCommand(Palavras);
    EXPECT_EQ(Texto, "\"/opt/zent 2/opc\" \"-pasta\" \"/home/a \\\"b\\\"\\\\c/\" \"\"");
    EXPECT_EQ(CommandWords(Texto), Palavras);
    struct TCase {
        const char* Texto;
        std::vector<std::string> Palavras;
    } Cases[] = {
        {"/bin/sh", {"/bin/sh"}},                      // a bare program, as older registrations held it
        {"prog  -a   b", {"prog", "-a", "b"}},
        {"\"a b\"c d", {"a bc", "d"}},
        {"\"sem fim", {}},                              // an unterminated quote: no command
        {"", {}},
        {"   ", {}},
    };
    for (const TCase& K : Cases)
        EXPECT_EQ(CommandWords(K.Texto), K.Palavras) << K.Texto;
    const std::string ComEspaco = (ZentTest::TestHome() / "um programa").string();
    std::ofstream(ComEspaco) << "#!/bin/sh\n";
    EXPECT_EQ(CommandWords(ComEspaco), std::vector<std::string>{ComEspaco}) << "a bare path with a space";
}

// A started server holds nothing of its client: its input is /dev/null, its output and errors
// go to the endpoint's log, so a caller reading the client's output to its end
// ("X=$(client)") gets it when the client ends. The registered command's arguments reach it.
TEST(AtivacaoIpc, TheStartedServerGetsItsCommandAndNoneOfTheClientsFiles) {
    RegistraTeste();
    RegistraAjudante(ServerCommand({ZENT_IPC_AJUDANTE, "-pasta", "/um lugar/"}));
    const std::string Arranque = (ZentTest::TestHome() / "arranque").string();
    ::unlink(Arranque.c_str());
    ::setenv("ZENT_IPC_ARRANQUE", Arranque.c_str(), 1);
    int Canal[2];
    ASSERT_EQ(::pipe(Canal), 0);
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        ::dup2(Canal[1], 1);
        ::dup2(Canal[1], 2);
        ::close(Canal[0]);
        ::close(Canal[1]);
        TComPtr<ITeste> T;
        ::_exit(CoCreateInstanceLocal(CLSID_Teste, ITeste::IID_, T.PutVoid()) == S_OK ? 0 : 1);
    }
    ::close(Canal[1]);
    // The pipe ends when every writer has let go of it: the client, and the server it started.
    bool Fim = false;
    const auto Limite = std::chrono::steady_clock::now() + 30s;
    while (!Fim && std::chrono::steady_clock::now() < Limite) {
        pollfd P{Canal[0], POLLIN, 0};
        if (::poll(&P, 1, 100) > 0) {
            char B[256];
            Fim = ::read(Canal[0], B, sizeof B) == 0;
        }
    }
    ::close(Canal[0]);
    int Status = 0;
    ::waitpid(Filho, &Status, 0);
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    EXPECT_TRUE(Fim) << "the started server holds the client's output";
    std::ifstream In(Arranque);
    std::vector<std::string> Linhas;
    for (std::string L; std::getline(In, L);)
        Linhas.push_back(L);
    ASSERT_EQ(Linhas.size(), 4u);
    EXPECT_EQ(Linhas[0], "-pasta|/um lugar/|-Embedding");
    EXPECT_EQ(Linhas[1], "/dev/null");
    const std::string Log = ServerLog(Ipc::EndpointOf(CLSID_Teste));
    EXPECT_EQ(Linhas[2], Log);
    EXPECT_EQ(Linhas[3], Log);
    struct stat St {};
    ASSERT_EQ(::stat(Log.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0600u) << "the log is the user's alone";
    ::unsetenv("ZENT_IPC_ARRANQUE");
    ForgetConnections();
}

// A session folder whose endpoint path would not fit a socket's address: the endpoint goes
// to the user's short private folder, and a server and a client meet there.
TEST(SessaoIpc, AnEndpointTooLongForASocketGoesToTheShortPrivateFolder) {
    const char* Antes = std::getenv("XDG_RUNTIME_DIR");
    const std::string Guardado = Antes ? Antes : "";
    std::string Longo = (ZentTest::TestHome() / "run").string();
    while (Longo.size() < 120)
        Longo += "/pasta-longa";
    std::filesystem::create_directories(Longo);
    ::setenv("XDG_RUNTIME_DIR", Longo.c_str(), 1);
    const std::string Endpoint = Ipc::EndpointOf(CLSID_Teste);
    EXPECT_LT(Endpoint.size(), sizeof(sockaddr_un::sun_path));
    EXPECT_EQ(Endpoint, Ipc::ShortFolder() + "/" + std::string(GUIDToString(CLSID_Teste)));
    EXPECT_EQ(CheckPrivateFolder(Ipc::ShortFolder()), "");
    {
        RegistraTeste();
        TIpcServer S(Endpoint);
        ASSERT_TRUE(S.Listening());
        S.Start();
        std::shared_ptr<TConnection> C;
        ComCliente([&] { C = Ipc::ConnectClient(Ipc::EndpointOf(CLSID_Teste)); });
        EXPECT_TRUE(C) << "the client finds the server in the same place";
        if (C)
            C->Disconnect();
        S.Stop(0);
    }
    ::setenv("XDG_RUNTIME_DIR", Guardado.c_str(), 1);
}

// The short folder is checked as the session folder is.
TEST(SessaoIpc, TheShortFolderIsRefusedWhenNotPrivate) {
    char Modelo[] = "/tmp/zt-XXXXXX";
    ASSERT_NE(::mkdtemp(Modelo), nullptr);
    const std::string Base = Modelo;
    const std::string Pasta = Base + "/zent-" + std::to_string(::getuid());
    EXPECT_EQ(Ipc::ShortFolder(Base), Pasta);
    struct stat St {};
    ASSERT_EQ(::lstat(Pasta.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 0777, 0700u);
    ::chmod(Pasta.c_str(), 0755);
    EXPECT_THROW(Ipc::ShortFolder(Base), Exception) << "open to others";
    ::rmdir(Pasta.c_str());
    ASSERT_EQ(::symlink(Base.c_str(), Pasta.c_str()), 0);
    EXPECT_THROW(Ipc::ShortFolder(Base), Exception) << "a link";
    ::unlink(Pasta.c_str());
    std::ofstream(Pasta) << "x";
    EXPECT_THROW(Ipc::ShortFolder(Base), Exception) << "a file";
    ::unlink(Pasta.c_str());
    ::rmdir(Base.c_str());
}

} // namespace
