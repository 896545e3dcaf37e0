// A stub that answers later (TConnection::DeferReply), on real Unix sockets: a server of this
// process (its objects on the main thread) and clients on threads of their own. While a reply
// waits, the main thread serves every other call; the reply reaches its caller when the stub's
// work sends it, in any order; a reply whose caller went goes nowhere.
#include "platform/com/ClassFactory.h"
#include "platform/ipc/Connection.h"
#include "platform/ipc/IpcServer.h"
#include "platform/ipc/Socket.h"
#include "platform/rtl/Thread.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// {6A1E2F30-2C4B-4D5E-8F70-1A2B3C4D5E61}
struct IDobro : IUnknown {
    static constexpr IID IID_{0x6A1E2F30, 0x2C4B, 0x4D5E, {0x8F, 0x70, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x61}};
    virtual HRESULT Dobra(std::int32_t A, std::int32_t* R) = 0;
};
// {6A1E2F30-2C4B-4D5E-8F70-1A2B3C4D5E62}
constexpr CLSID CLSID_Dobro{0x6A1E2F30, 0x2C4B, 0x4D5E, {0x8F, 0x70, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x62}};

class TDobro : public TComClass<IDobro> {
public:
    HRESULT Dobra(std::int32_t A, std::int32_t* R) override {
        *R = 2 * A;
        return S_OK;
    }
};

class TProxyDobro : public Ipc::TPart<IDobro> {
public:
    using TPart::TPart;
    HRESULT Dobra(std::int32_t A, std::int32_t* R) override {
        auto C = Call(1);
        C.In.Put(A);
        return C.Invoke([&](Ipc::TReader& L) { *R = L.Get<std::int32_t>(); });
    }
};

// The stub keeps each call's reply with its argument; the test sends them.
struct TPendente {
    std::shared_ptr<TDeferredReply> Resposta;
    std::int32_t A;
};
std::vector<TPendente> Pendentes;

void StubDobro(IUnknown*, std::uint16_t Metodo, Ipc::TReader& In, Ipc::TWriter& Out) {
    if (Metodo != 1) {
        Out.Put(E_NOTIMPL);
        return;
    }
    const auto A = In.Get<std::int32_t>();
    Pendentes.push_back({Out.Connection()->DeferReply(), A});
}

void Responde(const TPendente& P) {
    P.Resposta->Send([&](Ipc::TWriter& E) {
        E.Put(S_OK);
        E.Put(2 * P.A);
    });
}

bool Serve(const std::function<bool()>& Cond) {
    const auto Fim = std::chrono::steady_clock::now() + 30s;
    while (!Cond() && std::chrono::steady_clock::now() < Fim)
        CheckSynchronize(5);
    return Cond();
}

// A client on a thread of its own: one call of Dobra(A).
struct TCliente {
    std::atomic<bool> Feito{false};
    HRESULT Hr = E_UNEXPECTED;
    std::int32_t R = 0;
    std::thread T;
    TCliente(const std::string& Endpoint, std::int32_t A, int TimeLimitMs) {
        T = std::thread([this, Endpoint, A, TimeLimitMs] {
            if (auto C = Ipc::ConnectClient(Endpoint)) {
                TComPtr<IDobro> D;
                if (SUCCEEDED(C->CreateObject(CLSID_Dobro, IDobro::IID_, D.PutVoid()))) {
                    C->TimeLimitMs = TimeLimitMs;
                    Hr = D->Dobra(A, &R);
                }
                D = TComPtr<IDobro>();
                C->Disconnect();
            }
            Feito = true;
        });
    }
    ~TCliente() {
        if (T.joinable())
            T.join();
    }
};

class RespostaAdiada : public testing::Test {
protected:
    void SetUp() override {
        Ipc::RegisterInterface(IDobro::IID_, [](Ipc::TProxyObject& D) { return std::make_unique<TProxyDobro>(D); },
                               StubDobro);
        Pendentes.clear();
        Servidor = std::make_unique<TIpcServer>(Ipc::EndpointOf(CLSID_Dobro));
        ASSERT_TRUE(Servidor->Listening());
        Servidor->CreateInstance = [](const CLSID&, REFIID Iid, IUnknown** P) {
            return MakeCom<TDobro>()->QueryInterface(Iid, reinterpret_cast<void**>(P));
        };
        Servidor->Start();
    }
    void TearDown() override {
        Pendentes.clear();
        Servidor->Stop(0);
        Servidor.reset();
    }
    std::unique_ptr<TIpcServer> Servidor;
};

TEST_F(RespostaAdiada, OtherCallsAreServedWhileAReplyWaitsAndEachReachesItsCaller) {
    TCliente Primeiro(Servidor->Endpoint(), 21, 30000);
    ASSERT_TRUE(Serve([] { return Pendentes.size() == 1; }));
    TCliente Segundo(Servidor->Endpoint(), 5, 30000);
    ASSERT_TRUE(Serve([] { return Pendentes.size() == 2; })) << "a waiting reply held the other connection";
    EXPECT_FALSE(Primeiro.Feito) << "answered before the stub sent its reply";
    Responde(Pendentes[1]);
    ASSERT_TRUE(Serve([&] { return Segundo.Feito.load(); }));
    EXPECT_FALSE(Primeiro.Feito);
    Responde(Pendentes[0]);
    Responde(Pendentes[0]); // a second send sends nothing
    ASSERT_TRUE(Serve([&] { return Primeiro.Feito.load(); }));
    EXPECT_EQ(Segundo.Hr, S_OK);
    EXPECT_EQ(Segundo.R, 10);
    EXPECT_EQ(Primeiro.Hr, S_OK);
    EXPECT_EQ(Primeiro.R, 42);
}

// Callers that gave up and went, many times over: their replies, sent afterwards, go nowhere,
// and the server serves the next caller as before.
TEST_F(RespostaAdiada, AReplyWhoseCallerWentGoesNowhere) {
    for (int I = 0; I < 30; ++I) {
        TCliente Impaciente(Servidor->Endpoint(), I, 20);
        ASSERT_TRUE(Serve([&] { return Impaciente.Feito.load(); }));
        EXPECT_EQ(Impaciente.Hr, RPC_E_TIMEOUT);
    }
    ASSERT_TRUE(Serve([&] { return Servidor->Connections().empty(); }));
    EXPECT_FALSE(Pendentes.empty()) << "no call reached the stub before its caller went";
    for (const TPendente& P : Pendentes)
        Responde(P);
    const std::size_t Antes = Pendentes.size();
    TCliente Cliente(Servidor->Endpoint(), 8, 30000);
    ASSERT_TRUE(Serve([&] { return Pendentes.size() == Antes + 1; }));
    Responde(Pendentes.back());
    ASSERT_TRUE(Serve([&] { return Cliente.Feito.load(); }));
    EXPECT_EQ(Cliente.Hr, S_OK);
    EXPECT_EQ(Cliente.R, 16);
}

} // namespace
