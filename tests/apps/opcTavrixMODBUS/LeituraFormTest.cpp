// The main form running its reader threads: on the acquisition tests' driver (values in the
// table's cells at each publication, selective reading asked for by the servers, a write
// with the settings the timer copies), and end to end on the driver the program ships, which
// reads through the program's master, from a libmodbus slave on a socat pair (a value that
// changes, a device that goes away, the device the settings name). Also the items' values for the servers, the MODBUS master's row
// read, and the shutdown request's dialog.
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "apps/opcTavrixMODBUS/ItensDaGrade.h"
#include "apps/opcTavrixMODBUS/ShutDown.h"
#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/acquisition/ocomnt.h"
#include "platform/gui/Button.h"
#include "platform/gui/Menus.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/RadioButton.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/FloatFormat.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"

#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using namespace OpcTesting;
using namespace std::chrono_literals;
using namespace ZentTest;

const AnsiString Marcador = FloatToStr(MarcadorSemValor);
const TColor Vermelho = PaletteRGB(192, 0, 0);
const TColor Verde = RGB(0, 255, 0);

class LeituraFormTest : public FormComDriver {
protected:
    void Driver(const char* Arquivo) { ASSERT_TRUE(CopyFile(Arquivo, ProgramFolder() + "quarvel.dll", false)); }
    void Item(int Lin, const AnsiString& Tipo, const AnsiString& Parametro, const AnsiString& No,
              const AnsiString& Drv, const AnsiString& Config) {
        Grade().SetCells(colTipo, Lin, Tipo);
        Grade().SetCells(colParametro, Lin, Parametro);
        Grade().SetCells(colNo, Lin, No);
        Grade().SetCells(colDriver, Lin, Drv);
        Grade().SetCells(colConfig, Lin, Config);
    }
    // Reading started as the user starts it: a click on "Leitura".
    void ClicaLeitura() {
        MouseClick(*Form->Lendo, 8, 8);
        PumpEvents();
    }
    std::string LeLog() const { return ZentTest::ReadFileBytes(Log); }
};

TEST_F(LeituraFormTest, ThreadsFillTheTableAsTheFormRuns) {
    Driver(ZENT_TEST_DRIVER);
    std::ofstream(ZentTest::TestHome() / "driver.script") << "33 3 0 0\n";
    ::setenv("ZENT_TEST_DRIVER_SCRIPT", (ZentTest::TestHome() / "driver.script").c_str(), 1);
    Cria();
    ASSERT_TRUE(ShowAndActivate(*Form));
    EXPECT_EQ(Form->Leitura().Threads(), 0) << "the new table names no driver";
    Item(1, "5 - Double", "11", "2", "DRV", "1:A");
    Item(2, "2 - Integer", "33", "2", "DRV", "1:A"); // status 3
    Item(3, "8 - String", "12", "2", "DRV", "1:A");
    Grade().SetCells(colValor, 3, "texto");
    Item(4, "5 - Double", "21", "3", "DRV", "2:B");
    Item(5, "5 - Double", "22", "3", "DRV", "2:B");
    Form->CalculaN();
    ASSERT_TRUE(Form->Lendo->Checked());
    ClicaLeitura(); // off
    ASSERT_FALSE(Form->Lendo->Checked());
    EXPECT_EQ(Form->Leitura().Threads(), 0);
    ClicaLeitura(); // on: one thread per channel
    ASSERT_EQ(Form->Leitura().Threads(), 2);

    // Selective (on by default): nothing is read until a server asks for the item.
    ASSERT_TRUE(PumpUntil([&] { return Cel(colValor, 1) == Marcador && Cel(colValor, 4) == Marcador; }));
    TF_OPC_Tavrix::TValorDoItem V;
    Form->ValorDoItem(0, V);
    EXPECT_EQ(Cel(colSeletivo, 1), "X") << "asked for: read at the next pass";
    Form->ValorDoItem(1, V);
    EXPECT_EQ(Cel(colSeletivo, 2), "X") << "integer rows are read in selective mode too";
    Form->ValorDoItem(2, V);
    EXPECT_EQ(std::get<AnsiString>(V), "texto");
    EXPECT_EQ(Cel(colSeletivo, 3), "") << "a text row's value is its cell";
    ASSERT_TRUE(PumpUntil([&] { return Cel(colValor, 1) == "2011" && Cel(colValor, 2) == "-32768"; }));
    EXPECT_EQ(Cel(colValor, 4), Marcador) << "never asked for";
    EXPECT_EQ(Cel(colValor, 3), "texto") << "the publication leaves a text row's value alone";
    Form->ValorDoItem(0, V);
    EXPECT_EQ(std::get<double>(V), 2011.0);
    EXPECT_EQ(Form->ValoresLidos[1], 2011.0);

    // Every row, with selective off.
    Form->CSeletivo->SetChecked(false);
    ASSERT_TRUE(PumpUntil([&] { return Cel(colValor, 4) == "3021" && Cel(colValor, 5) == "3022"; }));
    // The status light blinks while reads succeed.
    ASSERT_TRUE(PumpUntil([&] { return Form->PLed->Color() == Verde; }));
    ASSERT_TRUE(PumpUntil([&] { return Form->PLed->Color() == clBtnFace; }));

    // A client's write: after a timer tick the settings block carries "Batelada".
    ASSERT_TRUE(PumpUntil([&] { return Form->Opcoes().Assincrono == false; })) << "a timer tick";
    EXPECT_TRUE(Form->EscreveItem(0, "7,5"));
    EXPECT_EQ(Cel(colValor, 1), "7.5");
    EXPECT_NE(LeLog().find("|2|DRV|1|1:A|0|2|1|7.5|11||tempo=1000 batelada=12|"), std::string::npos) << LeLog();
    EXPECT_FALSE(Form->EscreveItem(0, "abc")) << "no number reaches the device";
    EXPECT_FALSE(Form->EscreveItem(7000, "1"));

    ClicaLeitura(); // off: the threads end
    EXPECT_EQ(Form->Leitura().Threads(), 0);
    const std::string L = LeLog();
    EXPECT_EQ(L.find("OVERLAP"), std::string::npos);
    EXPECT_NE(L.find("|1000|DRV|2|2:B|"), std::string::npos) << "each channel's rows stopped";
}

TEST_F(LeituraFormTest, TheSettingsTableIsReadFromStartUp) {
    Driver(ZENT_TEST_DRIVER);
    ZentTest::WriteFileBytes(Pasta() / "t.ols", "A\t5 - Double\t0\t41\t2\t\t\tDRV\t1:A\t\r\n"
                                                "B\t3 - Long\t0\t42\t2\t\t\tDRV\t1:A\t\r\n");
    ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini", "[OPC Servidor]\r\nArquivo=t.ols\r\nSeletivo=0\r\n");
    Cria();
    ASSERT_EQ(Form->Leitura().Threads(), 1) << "\"Lendo\" is on by default";
    ASSERT_TRUE(ShowAndActivate(*Form));
    ASSERT_TRUE(PumpUntil([&] { return Cel(colValor, 1) == "2041" && Cel(colValor, 2) == "2042"; }));
    TF_OPC_Tavrix::TValorDoItem V;
    Form->ValorDoItem(1, V);
    EXPECT_EQ(std::get<std::int32_t>(V), 2042);
    Form.reset(); // closing ends the threads before the table goes
    EXPECT_EQ(ZentTest::ReadFileBytes(Log).find("OVERLAP"), std::string::npos);
}

// A thread stopped by a failure is told once the message loop runs, not inside the thread's
// synchronised call, which would hold the thread while the box is open.
TEST_F(LeituraFormTest, AThreadsFailureIsToldByTheMessageLoop) {
    Cria();
    ScriptedDialogs Dialogos;
    Dialogos.Answer(IDOK);
    TItensDaGrade Itens(*Form);
    Itens.FalhaNaLeitura("1:A", "tabela fora");
    EXPECT_TRUE(Dialogos.Requests().empty()) << "not from inside the call";
    ASSERT_TRUE(PumpUntil([&] { return !Dialogos.Requests().empty(); }));
    EXPECT_EQ(Dialogos.Requests()[0].Request.Caption, "AVISO");
    EXPECT_EQ(Dialogos.Requests()[0].Request.Text, "Leitura do canal 1:A parada: tabela fora");
}

// ValorDoItem over a table of types, published values and the error flag.
TEST_F(LeituraFormTest, TheValueOfAnItemByItsType) {
    Cria();
    Form->Lendo->SetChecked(false);
    struct Case {
        const char* Tipo;
        double Lido;
        bool Erro, Avisar;
        TF_OPC_Tavrix::TValorDoItem Esperado;
        bool Marca;
    };
    const Case Cases[] = {
        {"2 - Integer", 2.5, false, false, std::int32_t{2}, true},
        {"2 - Integer", 3.5, false, false, std::int32_t{4}, true},
        {"3 - Long", -2.5, false, false, std::int32_t{-2}, true},
        {"3 - Long", 3e10, false, false, std::int32_t{0}, false},
        {"2 - Integer", 7.0, true, true, std::int32_t{-32768}, true},
        {"3 - Long", 7.0, true, true, std::int32_t{-2147483647}, true},
        {"2 - Integer", 7.0, true, false, std::int32_t{7}, true},
        {"5 - Double", 1.25, true, true, MarcadorSemValor, true},
        {"4 - Single", 1.25, true, false, 1.25, true},
        {"5 - Double", 1.25, false, true, 1.25, true},
        {"8 - String", 1.25, true, true, AnsiString("o texto"), false},
        {"B - Boolean", 1.25, false, false, AnsiString("o texto"), false},
        {"", 1.25, false, false, std::int32_t{0}, false},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::string(C.Tipo) + " " + std::to_string(C.Lido));
        Grade().SetCells(colTipo, 4, C.Tipo);
        Grade().SetCells(colValor, 4, "o texto");
        Grade().SetCells(colSeletivo, 4, "");
        Form->ValoresLidos[4] = C.Lido;
        Form->ErroLeitura = C.Erro;
        Form->CErroLogo1->SetChecked(C.Avisar);
        TF_OPC_Tavrix::TValorDoItem V = AnsiString("antes");
        Form->ValorDoItem(3, V);
        EXPECT_EQ(V, C.Esperado);
        EXPECT_EQ(Cel(colSeletivo, 4), C.Marca ? "X" : "");
    }
    Form->CSeletivo->SetChecked(false);
    Grade().SetCells(colTipo, 4, "5 - Double");
    TF_OPC_Tavrix::TValorDoItem V;
    Form->ValorDoItem(3, V);
    EXPECT_EQ(Cel(colSeletivo, 4), "") << "not selective: no mark";
    for (const int Indice : {-1, Grade().RowCount() - 1, 100000}) {
        V = 1.5;
        Form->ValorDoItem(Indice, V);
        EXPECT_EQ(V, TF_OPC_Tavrix::TValorDoItem(std::int32_t{0})) << Indice;
    }
}

// A socat pair with the libmodbus slave (node 2) on one end, COM1 the other; the slave's
// registers change through its values file.
class ModbusFormTest : public LeituraFormTest {
protected:
    void SetUp() override {
        LeituraFormTest::SetUp();
        const auto Home = ZentTest::TestHome();
        A = (Home / "ttyA").string();
        B = (Home / "ttyB").string();
        Valores = (Home / "valores").string();
        Socat = ZentTest::SpawnSocatPair(A, B);
        ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
        Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, "2", Valores});
        ::setenv("ZENT_COM1", A.c_str(), 1);
    }
    void TearDown() override {
        LeituraFormTest::TearDown();
        ::unsetenv("ZENT_COM1");
        for (pid_t* P : {&Slave, &Socat})
            ZentTest::EndProgram(*P);
    }
    std::string A, B, Valores;
    pid_t Socat = -1, Slave = -1;
};

TEST_F(ModbusFormTest, ADevicesValuesReachTheTableAndItsLossShowsAsAnError) {
    Driver(ZENT_MODBUS_DRIVER);
    // A value is two registers of a block, their bytes in reply order, first byte least
    // significant: registers 5 and 6 as 0x0000 and 0x2041 are 10.0f (0x41200000), registers 7
    // and 8 as 0x0000 and 0x4842 are 50.0f.
    std::ofstream(Valores) << "5 0\n6 8257\n7 0\n8 18498\n";
    Cria();
    ASSERT_TRUE(ShowAndActivate(*Form));
    Form->CSeletivo->SetChecked(false);
    Form->CErroLogo1->SetChecked(true);
    Item(1, "5 - Double", "601", "2", "MODBUS", "1:19200,E,8,1"); // the block from register 5, its first value
    Item(2, "2 - Integer", "801", "2", "MODBUS", "1:19200,E,8,1");
    // A folder last: no driver reads it, so it must not hide the others' failure.
    Item(3, "8 - String", "", "", "VAR", "1:19200,E,8,1");
    Form->CalculaN();
    ClicaLeitura(); // off
    ClicaLeitura(); // on
    ASSERT_EQ(Form->Leitura().Threads(), 1);
    ASSERT_TRUE(PumpUntil([&] { return Cel(colValor, 1) == "10" && Cel(colValor, 2) == "50"; }, 60s))
        << Cel(colValor, 1) << " " << Cel(colValor, 2);
    EXPECT_FALSE(Form->ErroLeitura);

    std::ofstream(Valores) << "6 41025\n"; // 0xA041: 20.0f
    ASSERT_TRUE(PumpUntil([&] { return Cel(colValor, 1) == "20"; }, 60s)) << Cel(colValor, 1);
    EXPECT_EQ(Cel(colValor, 2), "50");

    ZentTest::EndProgram(Slave); // the device goes away
    ASSERT_TRUE(PumpUntil([&] { return Cel(colValor, 2) == "-32768"; }, 60s)) << Cel(colValor, 2);
    // Every publication from now on shows the failure.
    for (int I = 0; I < 5; ++I) {
        Form->ValoresLidos[1] = 0;
        ASSERT_TRUE(PumpUntil([&] { return Form->ValoresLidos[1] != 0; }, 60s));
        EXPECT_TRUE(Form->ErroLeitura);
        EXPECT_EQ(Form->PLed->Color(), Vermelho);
    }
    EXPECT_EQ(Cel(colValor, 1), Marcador) << "no answer: no value";
    TF_OPC_Tavrix::TValorDoItem V;
    Form->ValorDoItem(1, V);
    EXPECT_EQ(V, TF_OPC_Tavrix::TValorDoItem(std::int32_t{-32768}));
    Form->ValorDoItem(0, V);
    EXPECT_EQ(V, TF_OPC_Tavrix::TValorDoItem(MarcadorSemValor));

    // The form goes on: its timer ticks, the threads go on publishing, the table is edited.
    EXPECT_TRUE(Form->PulseTimer->Enabled());
    Form->ValoresLidos[1] = 0;
    ASSERT_TRUE(PumpUntil([&] { return Form->ValoresLidos[1] == MarcadorSemValor; }, 60s)) << "still publishing";
    Grade().SetCells(colNome, 5, "NOVO");
    EXPECT_EQ(Cel(colNome, 5), "NOVO");
    ClicaLeitura(); // off
    EXPECT_EQ(Form->Leitura().Threads(), 0) << "stopping ends the threads";
    EXPECT_FALSE(Form->Lendo->Checked());
}

// The master's row read of item Indice, answered on the main thread (-1 when no answer came).
double LeituraDoMestre(TF_OPC_Tavrix& Form, int Indice) {
    auto Valor = std::make_shared<std::optional<double>>();
    Form.LeituraSincrona(Indice, [Valor](double X) { *Valor = X; });
    EXPECT_TRUE(PumpUntil([&] { return Valor->has_value(); }, 60s));
    return Valor->value_or(-1);
}

// The master's row read on the port the settings name, to the device they name.
TEST_F(ModbusFormTest, TheRowReadOfTheMasterUsesThePortOfTheSettings) {
    ::unsetenv("ZENT_COM1");
    ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini", "[MODBUS]\r\nPorta=3\r\nDispositivo=" + A + "\r\n");
    Cria();
    EXPECT_EQ(Form->PortaModbus(), 3);
    EXPECT_EQ(DispositivoCom(3), A);
    Grade().SetCells(colParametro, 1, "301");
    Grade().SetCells(colNo, 1, "2");
    // The slave opens its end a moment after it starts: read until a value comes.
    double X = MarcadorSemValor;
    const auto Limite = std::chrono::steady_clock::now() + 30s;
    while (X == MarcadorSemValor && std::chrono::steady_clock::now() < Limite) {
        X = LeituraDoMestre(*Form, 0);
        std::this_thread::sleep_for(50ms);
    }
    // Registers 2 and 3 (0x4102, 0x4103) make one float, first byte least significant.
    const std::uint8_t Bytes[4] = {0x41, 0x02, 0x41, 0x03};
    float F;
    std::memcpy(&F, Bytes, 4);
    EXPECT_EQ(X, static_cast<double>(F));
    EXPECT_EQ(Cel(colValor, 1), FloatToStr(X)) << "the row's \"Valor\" gets it";
    ZentTest::EndProgram(Slave);
    const auto Limite2 = std::chrono::steady_clock::now() + 30s;
    do {
        std::this_thread::sleep_for(1100ms); // past the cache's age
        X = LeituraDoMestre(*Form, 0);
    } while (X != MarcadorSemValor && std::chrono::steady_clock::now() < Limite2);
    EXPECT_EQ(X, MarcadorSemValor);
    EXPECT_EQ(Cel(colValor, 1), Marcador) << "nothing read: the marker's text";
    EXPECT_EQ(LeituraDoMestre(*Form, -1), MarcadorSemValor);
}

// The device the settings name for a port is the one the driver's rows of that channel read,
// as the server's own reads do: with the settings alone (no $ZENT_COM<n>) the rows get values.
TEST_F(ModbusFormTest, TheDriversRowsReadTheDeviceOfTheSettings) {
    ::unsetenv("ZENT_COM1");
    Driver(ZENT_MODBUS_DRIVER);
    std::ofstream(Valores) << "5 0\n6 8257\n"; // 10.0f, as above
    ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini", "[MODBUS]\r\nPorta=2\r\nDispositivo=" + A + "\r\n");
    Cria();
    ASSERT_TRUE(ShowAndActivate(*Form));
    Form->CSeletivo->SetChecked(false);
    Item(1, "5 - Double", "601", "2", "MODBUS", "2:19200,E,8,1");
    Item(2, "8 - String", "", "", "VAR", "2:19200,E,8,1");
    Form->CalculaN();
    ClicaLeitura(); // off
    ClicaLeitura(); // on
    ASSERT_EQ(Form->Leitura().Threads(), 1);
    EXPECT_TRUE(PumpUntil([&] { return Cel(colValor, 1) == "10"; }, 60s)) << Cel(colValor, 1);
    ClicaLeitura(); // off
}

// The shutdown request: one item per slot, enabled where a client is, the last selected.
class ShutdownTest : public FormFixture {
protected:
};

TEST_F(ShutdownTest, TheDialogOffersTheSlotsThatHoldAServer) {
    Cria();
    std::vector<int> Pedidos;
    auto Resposta = TF_OPC_Tavrix::TPedidoShutdown::Pedido;
    Form->ServidorNoSlot = [](int Slot) { return Slot == 0 || Slot == 3; };
    Form->PedeShutdown = [&](int Slot) {
        Pedidos.push_back(Slot);
        return Resposta;
    };
    EXPECT_FALSE(Form->SDButton->Enabled()) << "no client";
    Form->AtualizaContadores(2, 3);
    EXPECT_TRUE(Form->SDButton->Enabled());

    std::vector<bool> Habilitados;
    QuandoAberto([&](TShutDownDlg& D) {
        EXPECT_EQ(D.Caption(), "Select Server to Shutdown...");
        for (TRadioButton* R : D.Item)
            Habilitados.push_back(R->Enabled());
        EXPECT_TRUE(D.Item[3]->Checked()) << "the last enabled item";
        EXPECT_TRUE(Grab(D).SavePng(ArtifactPath("opcTavrixMODBUS-shutdown.png").string()));
        MouseClick(*D.Item[0], 6, 8);
        PumpEvents();
        MouseClick(*D.OKBtn, 10, 10);
    });
    Form->SDButton->Click();
    EXPECT_EQ(Habilitados, (std::vector<bool>{true, false, false, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(Pedidos, std::vector<int>{0});

    ScriptedDialogs Dialogos;
    Dialogos.Answer(IDOK);
    Resposta = TF_OPC_Tavrix::TPedidoShutdown::NaoSuporta;
    QuandoAberto([&](TShutDownDlg& D) { MouseClick(*D.OKBtn, 10, 10); });
    Form->SDButton->Click();
    EXPECT_EQ(Pedidos, (std::vector<int>{0, 3}));
    ASSERT_EQ(Dialogos.Requests().size(), 1u);
    EXPECT_EQ(Dialogos.Requests()[0].Request.Text, "O cliente não suporta IOPCShutdown."_a);

    QuandoAberto([&](TShutDownDlg& D) { MouseClick(*D.CancelBtn, 10, 10); });
    Form->SDButton->Click();
    EXPECT_EQ(Pedidos.size(), 2u) << "cancelled: nobody asked";
}

} // namespace

namespace {

// Registration comes from the server objects: until given, the commands cannot be chosen.
TEST_F(ShutdownTest, TheRegistrationCommandsCallWhatTheServersGive) {
    Cria();
    EXPECT_FALSE(Form->Registrar1->Enabled());
    EXPECT_FALSE(Form->Desregistrar1->Enabled());
    Form->Registrar1->Click();
    std::vector<std::string> Chamadas;
    Form->LigaRegistro([&](const AnsiString& P) { Chamadas.push_back("+" + P); },
                       [&](const AnsiString& P) { Chamadas.push_back("-" + P); });
    EXPECT_TRUE(Form->Registrar1->Enabled());
    EXPECT_TRUE(Form->Desregistrar1->Enabled());
    Form->Registrar1->Click();
    Form->Desregistrar1->Click();
    EXPECT_EQ(Chamadas, (std::vector<std::string>{"+ZENT.Tavrix.3", "-ZENT.Tavrix.3"}));
}

} // namespace
