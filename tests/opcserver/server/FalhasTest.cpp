// Task memory that runs out: each call answers E_OUTOFMEMORY with its outputs cleared and
// nothing left allocated; a tick that cannot allocate its callback's arrays sends nothing
// and loses nothing. And a client that lets go of everything from inside its callback.
#include "opcserver/server/DA2.h"
#include "tests/opcserver/server/TabelaTeste.h"

#include <gtest/gtest.h>

namespace {

class FalhaDeMemoria : public ::testing::Test {
protected:
    void SetUp() override {
        RegistraFabricaDA2();
        DefineTabelaOPC(&Tabela);
        // The group is asked for IOPCItemMgt directly, so Grupo needs no later cast; the server's
        // own pointer S keeps the server alive beside Servidor.
        ASSERT_EQ(CoCreateInstance(CLSID_DA2, nullptr, IUnknown::IID_, S.PutVoid()), S_OK);
        Servidor = S.As<IOPCServer>();
        OPCHANDLE H;
        DWORD R;
        ASSERT_EQ(Servidor->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                                     reinterpret_cast<IUnknown**>(Grupo.Put())),
                  S_OK);
        // The baseline is taken after the group exists, so the leak checks count only what the
        // test's own calls leave allocated.
        Blocos = TaskMemEmUso();
    }
    void TearDown() override {
        // Failure injection is turned off first, so the leak check and the releases below run with
        // normal allocation.
        TaskMemFalhaNa(0);
        EXPECT_EQ(TaskMemEmUso(), Blocos);
        Grupo.Reset();
        Servidor.Reset();
        S.Reset();
        DefineTabelaOPC(nullptr);
    }
    // Adds one active item by name and returns its server handle, or 0 if no result came back. The
    // caller frees both returned arrays, and the baseline moves up because the item keeps its own
    // memory in the group.
    OPCHANDLE Adiciona(const char16_t* Nome) {
        std::u16string N = Nome;
        OPCITEMDEF D{nullptr, N.data(), TRUE, 5, 0, nullptr, VT_EMPTY, 0};
        OPCITEMRESULT* R = nullptr;
        HRESULT* E = nullptr;
        EXPECT_EQ(Grupo->AddItems(1, &D, &R, &E), S_OK);
        const OPCHANDLE H = R ? R->hServer : 0;
        CoTaskMemFree(R);
        CoTaskMemFree(E);
        Blocos = TaskMemEmUso();
        return H;
    }
    TTabelaTeste Tabela;
    TComPtr<IUnknown> S;
    TComPtr<IOPCServer> Servidor;
    TComPtr<IOPCItemMgt> Grupo;
    long Blocos = 0;
};

TEST_F(FalhaDeMemoria, EveryCallAnswersItAndClearsItsOutputs) {
    const OPCHANDLE H = Adiciona(u"TEMP");
    // Each call runs once with the failure set at 1 and once at 2, so the injected failure falls
    // on different allocations within the same call.
    for (long N : {1L, 2L}) {
        SCOPED_TRACE(N);
        std::u16string Nome = u"NIVEL";
        OPCITEMDEF D{nullptr, Nome.data(), TRUE, 5, 0, nullptr, VT_EMPTY, 0};
        // Outputs start as a non-null dummy, so a passing check proves the call cleared them
        // rather than leaving them untouched.
        OPCITEMRESULT* R = reinterpret_cast<OPCITEMRESULT*>(1);
        HRESULT* E = reinterpret_cast<HRESULT*>(1);
        TaskMemFalhaNa(N);
        EXPECT_EQ(Grupo->AddItems(1, &D, &R, &E), E_OUTOFMEMORY);
        EXPECT_EQ(R, nullptr);
        EXPECT_EQ(E, nullptr);

        OPCITEMSTATE* Es = reinterpret_cast<OPCITEMSTATE*>(1);
        TaskMemFalhaNa(N);
        EXPECT_EQ(Grupo.As<IOPCSyncIO>()->Read(OPC_DS_CACHE, 1, &H, &Es, &E), E_OUTOFMEMORY);
        EXPECT_EQ(Es, nullptr);
        EXPECT_EQ(E, nullptr);

        OPCSERVERSTATUS* St = reinterpret_cast<OPCSERVERSTATUS*>(1);
        TaskMemFalhaNa(N);
        EXPECT_EQ(Servidor->GetStatus(&St), E_OUTOFMEMORY);
        EXPECT_EQ(St, nullptr);

        // Qt starts at 9 for the same reason: the failed call must reset the count to 0, not leave
        // it as it was.
        DWORD Qt = 9;
        DWORD* Ids = nullptr;
        LPWSTR* Ds = nullptr;
        VARTYPE* Ts = nullptr;
        Tabela.FPropriedades = false;
        TaskMemFalhaNa(N + 3); // one of the descriptions
        EXPECT_EQ(S.As<IOPCItemProperties>()->QueryAvailableProperties(u"TEMP", &Qt, &Ids, &Ds, &Ts), E_OUTOFMEMORY);
        EXPECT_EQ(Qt, 0u);
        EXPECT_EQ(Ids, nullptr);
        // Injection is turned off after every pass, and nothing the failed calls made may remain
        // in use.
        TaskMemFalhaNa(0);
        EXPECT_EQ(TaskMemEmUso(), Blocos);
    }
    // Nothing was added by the failed calls.
    TComPtr<IEnumOPCItemAttributes> En;
    ASSERT_EQ(Grupo->CreateEnumerator(IEnumOPCItemAttributes::IID_, reinterpret_cast<IUnknown**>(En.Put())), S_OK);
    OPCITEMATTRIBUTES* At = nullptr;
    DWORD Vieram = 0;
    // The enumerator's Next also fails under injection; the retry below then shows the item list
    // is unchanged.
    TaskMemFalhaNa(1);
    EXPECT_EQ(En->Next(2, &At, &Vieram), E_OUTOFMEMORY);
    TaskMemFalhaNa(0);
    // Two are asked for and only TEMP exists, so S_FALSE with one entry shows the failed AddItems
    // of NIVEL left no item behind.
    ASSERT_EQ(En->Next(2, &At, &Vieram), S_FALSE);
    EXPECT_EQ(Vieram, 1u);
    // The caller owns the returned strings and array and must free each of them.
    CoTaskMemFree(At[0].szAccessPath);
    CoTaskMemFree(At[0].szItemID);
    CoTaskMemFree(At);
}

// Counts data changes and runs AoReceber inside the callback, so a test can act from within the
// server's notification.
class TSinkSimples : public TComClass<IOPCDataCallback> {
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                         const FILETIME*, const HRESULT*) override {
        ++Mudancas;
        if (AoReceber)
            AoReceber();
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                           const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    int Mudancas = 0;
    std::function<void()> AoReceber;
};

TEST_F(FalhaDeMemoria, ATickWithoutMemorySendsNothingAndLosesNothing) {
    Adiciona(u"TEMP");
    auto Sink = MakeCom<TSinkSimples>();
    TComPtr<IConnectionPoint> P;
    ASSERT_EQ(Grupo.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put()), S_OK);
    std::uint32_t Cookie;
    ASSERT_EQ(P->Advise(Sink->Unknown(), &Cookie), S_OK);
    // Injected at 3, the failure lands during the tick. The sink sees nothing then, but the next
    // tick still delivers the change.
    TaskMemFalhaNa(3);
    TicServidores(Now());
    EXPECT_EQ(Sink->Mudancas, 0);
    TaskMemFalhaNa(0);
    TicServidores(Now());
    EXPECT_EQ(Sink->Mudancas, 1);
    P->Unadvise(Cookie);
}

TEST_F(FalhaDeMemoria, AClientLettingGoOfAllInItsCallbackIsServedToTheEnd) {
    Adiciona(u"TEMP");
    auto Sink = MakeCom<TSinkSimples>();
    TComPtr<IConnectionPoint> P;
    ASSERT_EQ(Grupo.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put()), S_OK);
    std::uint32_t Cookie;
    ASSERT_EQ(P->Advise(Sink->Unknown(), &Cookie), S_OK);
    // The connection point is released before counting, so only the test's group, server and sink
    // references hold the server side.
    P.Reset();
    const long Objetos = TComObject::ObjetosVivos();
    Sink->AoReceber = [&] {
        Grupo.Reset();
        Servidor.Reset();
        S.Reset();
    };
    TicServidores(Now());
    EXPECT_EQ(Sink->Mudancas, 1);
    // Dropping every reference inside the callback frees two objects once the tick ends.
    EXPECT_EQ(TComObject::ObjetosVivos(), Objetos - 2) << "the group and its server went after the tick";
    // No entry of the server table may still point at a server.
    for (TDA2* X : TabelaServidores())
        EXPECT_EQ(X, nullptr);
}

} // namespace
