// The server objects on the running form, reached by clients through interface pointers
// only: a client's group reads what the acquisition tests' driver published and gets it at
// the form's tick, its write reaches the driver, the counters and the shutdown button follow
// the clients, the shutdown dialog asks the chosen client's sink, the menu registers, and the
// program registers and unregisters itself from its command line.
#include "apps/opcTavrixMODBUS/ServidorOPC.h"
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "apps/opcTavrixMODBUS/ShutDown.h"
#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/server/DA2.h"
#include "opcserver/server/RegistroOPC.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Menus.h"
#include "platform/gui/RadioButton.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Registry.h"
#include "tests/support/TestHome.h"

#include <cstdlib>

namespace {

using namespace OpcTesting;
using namespace ZentTest;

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

// A client's shutdown sink; with Responde off it no longer answers for IOPCShutdown (as a
// client gone half away).
class TSinkShutdown : public TComClass<IOPCShutdown> {
public:
    HRESULT QueryInterface(REFIID Iid, void** Object) override {
        if (!Responde && Iid == IOPCShutdown::IID_) {
            if (Object)
                *Object = nullptr;
            return E_NOINTERFACE;
        }
        return TComClass<IOPCShutdown>::QueryInterface(Iid, Object);
    }
    HRESULT ShutdownRequest(LPCWSTR szReason) override {
        Pedidos.push_back(WideToAnsi(szReason));
        return S_OK;
    }
    bool Responde = true;
    std::vector<AnsiString> Pedidos;
};

// One client: its server object, as a client creates it by the class identifier.
struct TCliente {
    TCliente() { EXPECT_EQ(CoCreateInstance(CLSID_DA2, nullptr, IUnknown::IID_, Servidor.PutVoid()), S_OK); }
    // Advises Sink on the server's shutdown connection point.
    void AvisaShutdown(IUnknown* Sink) {
        TComPtr<IConnectionPoint> P;
        ASSERT_EQ(Servidor.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCShutdown::IID_, P.Put()), S_OK);
        std::uint32_t Cookie = 0;
        ASSERT_EQ(P->Advise(Sink, &Cookie), S_OK);
    }
    TComPtr<IUnknown> Servidor;
};

class ServidorNoForm : public FormComDriver {
protected:
    void TearDown() override {
        DefineTabelaOPC(nullptr);
        FormComDriver::TearDown();
    }
    // The acquisition tests' driver as the program folder's driver: it gives a read the
    // value 1000 * node + parametro and logs every call.
    void Driver() { ASSERT_TRUE(CopyFile(ZENT_TEST_DRIVER, ProgramFolder() + "quarvel.dll", false)); }
    void Item(int Lin, const AnsiString& Nome, const AnsiString& Tipo, const AnsiString& Parametro) {
        Linha(Lin, Nome, "DRV");
        Grade().SetCells(colTipo, Lin, Tipo);
        Grade().SetCells(colParametro, Lin, Parametro);
        Grade().SetCells(colNo, Lin, "2");
        Grade().SetCells(colConfig, Lin, "1:A");
    }
};

// The values a client's synchronous read of the group's cache gives.
std::vector<TOleVariant> LeCache(IOPCSyncIO& Io, const std::vector<OPCHANDLE>& Handles) {
    OPCITEMSTATE* Estados = nullptr;
    HRESULT* Erros = nullptr;
    std::vector<TOleVariant> Valores;
    if (FAILED(Io.Read(OPC_DS_CACHE, static_cast<DWORD>(Handles.size()), Handles.data(), &Estados, &Erros)))
        return Valores;
    for (std::size_t I = 0; I < Handles.size(); ++I) {
        Valores.emplace_back(Estados[I].vDataValue);
        VariantClear(&Estados[I].vDataValue);
    }
    CoTaskMemFree(Estados);
    CoTaskMemFree(Erros);
    return Valores;
}

TEST_F(ServidorNoForm, AClientReadsWhatTheDriverPublishesAndItsWriteReachesTheDriver) {
    Driver();
    Cria();
    LigaServidorOPC(*Form);
    Item(1, "NIVEL", "5 - Double", "11");  // the driver gives 2011
    Item(2, "CONTA", "2 - Integer", "33"); // 2033
    Item(3, "MSG", "8 - String", "12");
    Grade().SetCells(colValor, 3, "ligado");
    Form->CalculaN();
    Form->LendoClick(Form->Lendo); // reading over the new rows
    ASSERT_EQ(Form->Leitura().Threads(), 1);
    EXPECT_FALSE(Form->SDButton->Enabled()) << "no client";

    TCliente C;
    EXPECT_EQ(Form->ClientConLbl->Caption(), "1");
    EXPECT_TRUE(Form->SDButton->Enabled()) << "a client is connected";
    auto Servidor = C.Servidor.As<IOPCServer>();
    OPCHANDLE H;
    DWORD R;
    TComPtr<IOPCItemMgt> G;
    ASSERT_EQ(Servidor->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &R, IOPCItemMgt::IID_,
                                 reinterpret_cast<IUnknown**>(G.Put())),
              S_OK);
    EXPECT_EQ(Form->GrpCountLbl->Caption(), "1");
    std::u16string N1 = u"NIVEL", N2 = u"CONTA", N3 = u"MSG";
    OPCITEMDEF D[3] = {{nullptr, N1.data(), TRUE, 1, 0, nullptr, VT_EMPTY, 0},
                       {nullptr, N2.data(), TRUE, 2, 0, nullptr, VT_EMPTY, 0},
                       {nullptr, N3.data(), TRUE, 3, 0, nullptr, VT_EMPTY, 0}};
    OPCITEMRESULT* Res = nullptr;
    HRESULT* Err = nullptr;
    ASSERT_EQ(G->AddItems(3, D, &Res, &Err), S_OK);
    const std::vector<OPCHANDLE> Handles = {Res[0].hServer, Res[1].hServer, Res[2].hServer};
    CoTaskMemFree(Res);
    CoTaskMemFree(Err);
    auto Sink = MakeCom<TSink>();
    TComPtr<IConnectionPoint> P;
    ASSERT_EQ(G.As<IConnectionPointContainer>()->FindConnectionPoint(IOPCDataCallback::IID_, P.Put()), S_OK);
    std::uint32_t Cookie;
    ASSERT_EQ(P->Advise(Sink->Unknown(), &Cookie), S_OK);

    // Selective reading (the default): the servers' tick asks for the items, a later pass of
    // the reader thread reads them, a later tick takes the driver's values.
    auto Io = G.As<IOPCSyncIO>();
    std::vector<TOleVariant> V;
    ASSERT_TRUE(PumpUntil([&] {
        Form->Button1Click(nullptr); // the form's tick
        V = LeCache(*Io, Handles);
        return V.size() == 3 && V[0].AsString() == "2011" && V[1].AsString() == "2033";
    }));
    EXPECT_EQ(V[0].Type(), VT_R8);
    EXPECT_EQ(V[1].Type(), VT_I4);
    EXPECT_EQ(V[2].AsString(), "ligado") << "a text row's value is its cell";
    EXPECT_EQ(Cel(colSeletivo, 1), "X");
    ASSERT_GE(Sink->Valores.size(), 3u);
    EXPECT_EQ(Sink->Valores[Sink->Valores.size() - 3].AsString(), "2011") << "the tick's data change";

    // A client's write goes through the channel's thread to its driver copy.
    TOleVariant Novo = 7.5;
    VARIANT Vs[1] = {Novo.Raw()};
    ASSERT_EQ(Io->Write(1, Handles.data(), Vs, &Err), S_OK);
    EXPECT_EQ(Err[0], S_OK);
    CoTaskMemFree(Err);
    EXPECT_NE(ZentTest::ReadFileBytes(Log).find("|2|DRV|1|1:A|0|2|1|7.5|11|"), std::string::npos)
        << ZentTest::ReadFileBytes(Log);
    // A text that is no number never reaches the device, and the client is told.
    TOleVariant Texto = "abc";
    VARIANT Vt[1] = {Texto.Raw()};
    EXPECT_EQ(Io->Write(1, Handles.data(), Vt, &Err), S_FALSE);
    EXPECT_EQ(Err[0], E_FAIL);
    CoTaskMemFree(Err);
    EXPECT_EQ(ZentTest::ReadFileBytes(Log).find("|abc|"), std::string::npos);

    P->Unadvise(Cookie);
    P.Reset();
    Io.Reset();
    G.Reset();
    Servidor.Reset();
    C.Servidor.Reset();
    EXPECT_EQ(Form->ClientConLbl->Caption(), "0");
    EXPECT_FALSE(Form->SDButton->Enabled()) << "the last client left";
    Form->Lendo->SetChecked(false);
    Form->LendoClick(Form->Lendo);
    EXPECT_EQ(ZentTest::ReadFileBytes(Log).find("OVERLAP"), std::string::npos);
}

// The dialog offers the slots of the clients there are; the chosen client's shutdown sink
// gets the request, a client without one gets nothing, and one whose sink no longer answers
// for IOPCShutdown is told of.
TEST_F(ServidorNoForm, ShutdownRequestReachesTheChosenClientsSink) {
    Cria();
    LigaServidorOPC(*Form);
    TCliente A, B, Cl;
    auto SinkA = MakeCom<TSinkShutdown>();
    auto SinkC = MakeCom<TSinkShutdown>();
    A.AvisaShutdown(SinkA->Unknown());
    Cl.AvisaShutdown(SinkC->Unknown());
    SinkC->Responde = false;
    ASSERT_EQ(Form->ClientConLbl->Caption(), "3");
    ASSERT_TRUE(Form->SDButton->Enabled());

    std::vector<bool> Habilitados;
    QuandoAberto([&](TShutDownDlg& D) {
        for (TRadioButton* R : D.Item)
            Habilitados.push_back(R->Enabled());
        EXPECT_TRUE(D.Item[2]->Checked()) << "the last client's slot";
        MouseClick(*D.Item[0], 6, 8);
        PumpEvents();
        MouseClick(*D.OKBtn, 10, 10);
    });
    Form->SDButton->Click();
    EXPECT_EQ(Habilitados, (std::vector<bool>{true, true, true, false, false, false, false, false, false, false, false}));
    EXPECT_EQ(SinkA->Pedidos, std::vector<AnsiString>{"Pedido de IOPCShutdown."});

    ScriptedDialogs Dialogos;
    Dialogos.Answer(IDOK);
    QuandoAberto([&](TShutDownDlg& D) {
        MouseClick(*D.Item[1], 6, 8);
        PumpEvents();
        MouseClick(*D.OKBtn, 10, 10);
    });
    Form->SDButton->Click();
    EXPECT_TRUE(Dialogos.Requests().empty()) << "no sink: nothing asked, nothing shown";
    EXPECT_EQ(SinkA->Pedidos.size(), 1u);

    QuandoAberto([&](TShutDownDlg& D) { MouseClick(*D.OKBtn, 10, 10); }); // the last: C's
    Form->SDButton->Click();
    ASSERT_EQ(Dialogos.Requests().size(), 1u);
    EXPECT_EQ(Dialogos.Requests()[0].Request.Text, "O cliente não suporta IOPCShutdown."_a);
    EXPECT_TRUE(SinkC->Pedidos.empty());

    // A client that leaves frees its slot for the next question.
    A.Servidor.Reset();
    QuandoAberto([&](TShutDownDlg& D) {
        Habilitados.clear();
        for (TRadioButton* R : D.Item)
            Habilitados.push_back(R->Enabled());
        MouseClick(*D.CancelBtn, 10, 10);
    });
    Form->SDButton->Click();
    EXPECT_EQ(Habilitados, (std::vector<bool>{false, true, true, false, false, false, false, false, false, false, false}));
}

// The menu's commands register and unregister with the ProgID the settings give EServidor.
TEST_F(ServidorNoForm, TheMenuRegistersWithTheSettingsProgID) {
    ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini", "[OPC Servidor]\r\nProgID=ZENT.Teste.7\r\nLendo=0\r\n");
    Cria();
    ASSERT_EQ(Form->EServidor->Text(), "ZENT.Teste.7");
    EXPECT_FALSE(Form->Registrar1->Enabled()) << "nothing to register before the servers";
    LigaServidorOPC(*Form);
    ASSERT_TRUE(Form->Registrar1->Enabled());
    ASSERT_TRUE(Form->Desregistrar1->Enabled());
    Form->Registrar1->Click();
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\ZENT.Teste.7\\Clsid"));
    EXPECT_EQ(Reg.ReadString(""), GUIDToString(CLSID_DA2));
    Reg.CloseKey();
    EXPECT_FALSE(Reg.KeyExists("\\ZENT.Tavrix.3")) << "the settings' ProgID, not the default";
    Form->Desregistrar1->Click();
    EXPECT_FALSE(Reg.KeyExists("\\ZENT.Teste.7"));
    EXPECT_FALSE(Reg.KeyExists("\\CLSID\\" + GUIDToString(CLSID_DA2)));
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
        {{"p", "-pasta", "/a b/", "-Embedding"}, false, false, true},
        {{"p", "/PASTA", "/x/"}, false, false, false},
        {{"p", "-pasta"}, false, false, false},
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
    struct {
        std::vector<const char*> Args;
        const char* Pasta;
    } const Pastas[] = {
        {{"p", "-pasta", "/a b/", "-Embedding"}, "/a b/"},
        {{"p", "/PASTA", "/x/"}, "/x/"},
        {{"p", "-pasta"}, ""}, // no folder follows
        {{"p", "/embedding"}, ""},
    };
    for (const auto& C : Pastas) {
        std::vector<char*> Argv;
        for (const char* A : C.Args)
            Argv.push_back(const_cast<char*>(A));
        EXPECT_EQ(LeLinhaDeComando(static_cast<int>(Argv.size()), Argv.data()).Pasta, C.Pasta) << C.Args.back();
    }
}

TEST(LinhaDeComando, TheProgramRegistersAndUnregistersItself) {
    const std::string Programa = ZENT_OPC_PROGRAM;
    ASSERT_EQ(std::system(("QT_QPA_PLATFORM=offscreen '" + Programa + "' /regserver").c_str()), 0);
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\CLSID\\" + GUIDToString(CLSID_DA2) + "\\LocalServer32"));
    // The command that starts this copy again: its program and its program folder.
    const std::string Pasta = std::getenv("ZENT_HOME");
    EXPECT_EQ(Reg.ReadString(""), "\"" + Programa + "\" \"-pasta\" \"" + Pasta + (Pasta.back() == '/' ? "" : "/") + "\"");
    Reg.CloseKey();
    ASSERT_EQ(std::system(("QT_QPA_PLATFORM=offscreen '" + Programa + "' /unregserver").c_str()), 0);
    EXPECT_FALSE(Reg.KeyExists("\\CLSID\\" + GUIDToString(CLSID_DA2)));
    EXPECT_FALSE(Reg.KeyExists("\\ZENT.Tavrix.3"));
}

} // namespace
