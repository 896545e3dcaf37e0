// The server objects on the main form: a client's group reads the values the form holds and
// gets them at the form's tick, the counters follow the clients, the menu registers, and
// the program registers and unregisters itself from its command line.
#include "apps/opcTavrixMODBUS/ServidorOPC.h"
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "opcserver/server/DA2.h"
#include "opcserver/server/RegistroOPC.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/Registry.h"

#include <cstdlib>

namespace {

using namespace OpcTesting;

class TSink : public TComClass<IOPCDataCallback> {
public:
    HRESULT OnDataChange(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD N, const OPCHANDLE*, const VARIANT* V,
                         const WORD*, const FILETIME*, const HRESULT*) override {
        for (DWORD I = 0; I < N; ++I)
            Valores.emplace_back(V[I]);
        return S_OK;
    }
    HRESULT OnReadComplete(DWORD, OPCHANDLE, HRESULT, HRESULT, DWORD, const OPCHANDLE*, const VARIANT*, const WORD*,
                           const FILETIME*, const HRESULT*) override {
        return S_OK;
    }
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    std::vector<TOleVariant> Valores;
};

class ServidorNoForm : public FormFixture {
protected:
    void TearDown() override {
        DefineTabelaOPC(nullptr);
        FormFixture::TearDown();
    }
};

TEST_F(ServidorNoForm, AClientGetsTheFormsValuesAtItsTick) {
    Cria();
    auto& Tabela = LigaServidorOPC(*Form);
    Linha(1, "NIVEL", "MODBUS");
    Grade().SetCells(colTipo, 1, "5 - Double");
    Linha(2, "ESTADO", "MODBUS", "ligado");
    Grade().SetCells(colTipo, 2, "8 - String");
    Form->CalculaN();
    Form->ValoresLidos[1] = 12.25;
    std::vector<std::pair<int, AnsiString>> Escritas;
    Tabela.Escreve = [&](int L, const AnsiString& T) {
        Escritas.emplace_back(L, T);
        return true;
    };

    TComPtr<IUnknown> S;
    ASSERT_EQ(CoCreateInstance(CLSID_DA2, nullptr, IUnknown::IID_, S.PutVoid()), S_OK);
    EXPECT_EQ(Form->ClientConLbl->Caption(), "1");
    auto Servidor = S.As<IOPCServer>();
    OPCHANDLE H;
    DWORD R;
    TComPtr<IOPCItemMgt> G;
    ASSERT_EQ(Servidor->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                                 reinterpret_cast<IUnknown**>(G.Put())),
              S_OK);
    EXPECT_EQ(Form->GrpCountLbl->Caption(), "1");
    std::u16string N1 = u"NIVEL", N2 = u"ESTADO";
    OPCITEMDEF D[2] = {{nullptr, N1.data(), TRUE, 1, 0, nullptr, VT_EMPTY, 0},
                       {nullptr, N2.data(), TRUE, 2, 0, nullptr, VT_EMPTY, 0}};
    OPCITEMRESULT* Res = nullptr;
    HRESULT* Err = nullptr;
    ASSERT_EQ(G->AddItems(2, D, &Res, &Err), S_OK);
    const OPCHANDLE Handles[2] = {Res[0].hServer, Res[1].hServer};
    CoTaskMemFree(Res);
    CoTaskMemFree(Err);
    auto Sink = MakeCom<TSink>();
    TComPtr<IConnectionPoint> P;
    ASSERT_EQ(G.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put()), S_OK);
    std::uint32_t Cookie;
    ASSERT_EQ(P->Advise(Sink->Unknown(), &Cookie), S_OK);

    Form->Button1Click(nullptr); // the form's tick
    ASSERT_EQ(Sink->Valores.size(), 2u);
    EXPECT_EQ(Sink->Valores[0].AsString(), "12.25");
    EXPECT_EQ(Sink->Valores[1].AsString(), "ligado");

    TOleVariant V = 3.5;
    VARIANT Vs[1] = {V.Raw()};
    ASSERT_EQ(G.As<IOPCSyncIO>()->Write(1, Handles, Vs, &Err), S_OK);
    CoTaskMemFree(Err);
    EXPECT_EQ(Escritas, (std::vector<std::pair<int, AnsiString>>{{1, "3.5"}}));

    P->Unadvise(Cookie);
    P.Reset();
    G.Reset();
    Servidor.Reset();
    S.Reset();
    EXPECT_EQ(Form->ClientConLbl->Caption(), "0");
}

TEST_F(ServidorNoForm, TheMenuRegistersWithTheSettingsProgID) {
    Cria();
    LigaServidorOPC(*Form);
    ASSERT_TRUE(Form->Registrar1->Enabled());
    Form->Registrar1->OnClick(nullptr);
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\ZENT.Tavrix.3\\Clsid"));
    EXPECT_EQ(Reg.ReadString(""), GUIDToString(CLSID_DA2));
    Form->Desregistrar1->OnClick(nullptr);
    EXPECT_FALSE(Reg.KeyExists("\\ZENT.Tavrix.3"));
}

TEST(LinhaDeComando, TheSwitchesInEitherForm) {
    struct {
        std::vector<const char*> Args;
        bool Registra, Desregistra, Embedding;
    } const Casos[] = {
        {{"p"}, false, false, false},
        {{"p", "/regserver"}, true, false, false},
        {{"p", "-RegServer"}, true, false, false},
        {{"p", "/unregserver"}, false, true, false},
        {{"p", "-Embedding"}, false, false, true},
        {{"p", "/embedding", "arquivo"}, false, false, true},
        {{"p", "regserver"}, false, false, false},
    };
    for (const auto& C : Casos) {
        std::vector<char*> Argv;
        for (const char* A : C.Args)
            Argv.push_back(const_cast<char*>(A));
        const TLinhaDeComando L = LeLinhaDeComando(static_cast<int>(Argv.size()), Argv.data());
        EXPECT_EQ(L.Registra, C.Registra) << C.Args.back();
        EXPECT_EQ(L.Desregistra, C.Desregistra) << C.Args.back();
        EXPECT_EQ(L.Embedding, C.Embedding) << C.Args.back();
    }
}

TEST(LinhaDeComando, TheProgramRegistersAndUnregistersItself) {
    const std::string Programa = ZENT_OPC_PROGRAM;
    ASSERT_EQ(std::system(("QT_QPA_PLATFORM=offscreen '" + Programa + "' /regserver").c_str()), 0);
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\CLSID\\" + GUIDToString(CLSID_DA2) + "\\LocalServer32"));
    EXPECT_EQ(Reg.ReadString(""), Programa) << "the program's own path";
    Reg.CloseKey();
    ASSERT_EQ(std::system(("QT_QPA_PLATFORM=offscreen '" + Programa + "' /unregserver").c_str()), 0);
    EXPECT_FALSE(Reg.KeyExists("\\CLSID\\" + GUIDToString(CLSID_DA2)));
    EXPECT_FALSE(Reg.KeyExists("\\ZENT.Tavrix.3"));
}

} // namespace
