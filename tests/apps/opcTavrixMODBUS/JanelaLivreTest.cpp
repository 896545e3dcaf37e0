// A client's asynchronous read of 50 items of a device that never answers (a pseudo-terminal
// pair nobody answers on): the window keeps handling its events while the master reads the
// items again, each a failed exchange of several hundred milliseconds or more.
#include "apps/opcTavrixMODBUS/ServidorOPC.h"
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/server/DA2.h"
#include "platform/gui/Label.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/FloatFormat.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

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
    HRESULT OnWriteComplete(DWORD, OPCHANDLE, HRESULT, DWORD, const OPCHANDLE*, const HRESULT*) override { return S_OK; }
    HRESULT OnCancelComplete(DWORD, OPCHANDLE) override { return S_OK; }
    std::vector<std::pair<DWORD, DWORD>> Leituras;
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
            Grade().SetCells(colNo, R, "2");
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
    std::string A, B;
    pid_t Socat = -1;
};

// How long this process's main thread (the window's) has waited for a processor, ready to run.
std::chrono::steady_clock::duration NaFila() {
    std::ifstream In("/proc/self/schedstat");
    unsigned long long NaCpu = 0, Esperando = 0;
    In >> NaCpu >> Esperando;
    return std::chrono::nanoseconds(Esperando);
}

// A client of the form's servers: its group of items I1..In, advised for callbacks.
struct TClienteDoForm {
    TComPtr<IUnknown> Servidor;
    TComPtr<IOPCItemMgt> G;
    std::vector<OPCHANDLE> Handles;
    TComPtr<TSinkLeitura> Sink = MakeCom<TSinkLeitura>();
    TComPtr<IConnectionPoint> P;
    std::uint32_t Cookie = 0;

    void Assina(int Itens) {
        ASSERT_EQ(CoCreateInstance(CLSID_DA2, nullptr, IUnknown::IID_, Servidor.PutVoid()), S_OK);
        OPCHANDLE H;
        DWORD Taxa;
        ASSERT_EQ(Servidor.As<IOPCServer>()->AddGroup(u"g", TRUE, 1000, 0, nullptr, nullptr, 0, &H, &Taxa,
                                                      IOPCItemMgt::IID_, reinterpret_cast<IUnknown**>(G.Put())),
                  S_OK);
        std::vector<std::u16string> Nomes;
        for (int R = 1; R <= Itens; ++R)
            Nomes.push_back(u"I" + AnsiToWide(std::to_string(R)));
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

} // namespace
