// The driver the program ships (quarvel.dll), hosted as the server hosts it (TDrivers, a copy
// per channel), reading the tests' libmodbus slave on a socat pair: two rows of one node on
// two register blocks must never show each other's value with good quality, whatever the
// line held before (a reply left on it) or brings late (a reply past the time-out); a device
// that goes away and comes back is read again.
#include "opcserver/acquisition/Drivers.h"
#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/acquisition/ocomnt.h"
#include "tests/opcserver/acquisition/EsperaSincronizada.h"
#include "tests/opcserver/acquisition/TabelaLeitura.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const AnsiString Canal = "1:19200,E,8,1";

// Row A: "Parâmetro" 301, the first value of the block from register 2 (registers 2 and 3);
// row B: 2101, the block from register 20 (registers 20 and 21). Their registers as the
// slave's values file sets them, and the floats they make (bytes in reply order, first byte
// least significant): 0x0000 0xAC41 is 21.5f, 0x0000 0xE840 is 7.25f.
constexpr double ValorA = 21.5, ValorB = 7.25;
constexpr const char* Registros = "2 0\n3 44097\n20 0\n21 59456\n";

// What the slave answers for the block from register 20 of node 2: registers 20 and 21 as
// set, the others 0x4100 + their address.
std::vector<std::uint8_t> RespostaDoBlocoB() {
    std::vector<std::uint8_t> R{0x02, 0x04, 24};
    for (int Reg = 20; Reg < 32; ++Reg) {
        const int V = Reg == 20 ? 0 : Reg == 21 ? 0xE840 : 0x4100 + Reg;
        R.push_back(static_cast<std::uint8_t>(V >> 8));
        R.push_back(static_cast<std::uint8_t>(V & 0xFF));
    }
    const std::uint16_t Crc = CRC16Modbus(std::string(R.begin(), R.end()));
    R.push_back(static_cast<std::uint8_t>(Crc & 0xFF));
    R.push_back(static_cast<std::uint8_t>(Crc >> 8));
    return R;
}

// A request the slave heard: its node, function, first register and when (the monotonic
// clock, the one steady_clock reads).
struct TPedidoOuvido {
    int No = 0, Funcao = 0, Inicio = 0;
    std::chrono::microseconds Quando{};
};

bool EsperaArquivo(const std::string& Caminho, bool Existe) {
    return ZentTest::WaitUntil([&] { return std::filesystem::exists(Caminho) == Existe; }, 60s);
}

class DriverModbusTest : public testing::Test {
protected:
    void SetUp() override {
        const auto Home = ZentTest::TestHome();
        A = (Home / "ttyA").string();
        B = (Home / "ttyB").string();
        Valores = (Home / "valores").string();
        std::ofstream(Valores) << Registros;
        // The slave keeps within the bound of a late reply (2 s), as the protocol asks of a
        // device: a reply a loaded machine would have it send later is not sent. A reply past
        // the bound cannot be told from the answer to the node's next request.
        std::ofstream(Valores + ".prazo") << 1500;
        ::setenv("ZENT_COM1", A.c_str(), 1);
    }
    void TearDown() override {
        if (Drivers)
            Drivers->FinalizaDriver("MODBUS", Canal); // the stop call lets the port go
        Drivers.reset();
        ::unsetenv("ZENT_COM1");
        for (pid_t* P : {&Slave, &Socat})
            ZentTest::EndProgram(*P);
    }
    // The pair and the slave on its B end, listening, for the nodes Nos.
    void Liga(const char* Nos = "2") {
        std::filesystem::remove(Valores + ".pronto");
        Socat = ZentTest::SpawnSocatPair(A, B);
        ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
        Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, Nos, Valores});
        ASSERT_TRUE(EsperaArquivo(Valores + ".pronto", true)) << "the slave never opened its end";
    }
    // The channel's copy of the shipped driver, configured as reading starts.
    void Carrega() {
        Drivers = std::make_unique<TDrivers>(ZENT_MODBUS_DRIVER);
        ASSERT_EQ(Drivers->CanalDoDriver(true, Canal), 0);
        ASSERT_TRUE(Drivers->Carregado(0));
        Drivers->ConfiguraDriver("MODBUS", Canal);
    }
    double Le(const char* Parametro, std::int32_t& Status, int No = 2) {
        return Drivers->LeDriver(No, Parametro, "", "MODBUS", Canal, Status);
    }
    // Reads A and B in turn N times: a read that answers (status 0) gives its own row's
    // value, never the other's; a read that fails is bad quality, which is allowed. The
    // number of good reads.
    int LeAsDuas(int N) {
        int Boas = 0;
        for (int I = 0; I < N; ++I) {
            const bool LinhaA = I % 2 == 0;
            std::int32_t Status = -1;
            const double V = Le(LinhaA ? "301" : "2101", Status);
            if (Status == 0) {
                EXPECT_EQ(V, LinhaA ? ValorA : ValorB) << "read " << I << " of row " << (LinhaA ? "A" : "B")
                                                        << " answered with good quality";
                ++Boas;
            }
        }
        return Boas;
    }
    // Reads A and B in turn until Boas of them answered, each with its own row's value, at
    // most 30 s: a node whose reply is still owed is not asked, and its reads fail at once.
    bool LeAteBoas(int Boas) {
        int Lidas = 0;
        return ZentTest::WaitUntil(
            [&] {
                const bool LinhaA = Lidas++ % 2 == 0;
                std::int32_t Status = -1;
                const double V = Le(LinhaA ? "301" : "2101", Status);
                if (Status == 0) {
                    EXPECT_EQ(V, LinhaA ? ValorA : ValorB) << "read " << Lidas << " of row " << (LinhaA ? "A" : "B")
                                                            << " answered with good quality";
                    --Boas;
                }
                return Boas <= 0;
            },
            30s);
    }
    // Until a read of A answers (the slave may still be starting): at most 60 s.
    bool LeAteResponder() {
        std::int32_t Status = -1;
        return ZentTest::WaitUntil([&] { return Le("301", Status) == ValorA && Status == 0; }, 60s);
    }
    // From now on the slave writes down every request it hears.
    void AnotaPedidos() { std::ofstream(Valores + ".pedidos"); }
    std::vector<TPedidoOuvido> PedidosOuvidos() const {
        std::vector<TPedidoOuvido> P;
        std::ifstream F(Valores + ".pedidos");
        TPedidoOuvido Um;
        long long Micros = 0;
        while (F >> Um.No >> Um.Funcao >> Um.Inicio >> Micros) {
            Um.Quando = std::chrono::microseconds(Micros);
            P.push_back(Um);
        }
        return P;
    }
    // The first pass of reading started as the server starts it, with Tentativas attempts of
    // TimeOut ms: a row of node 3, which is not on the line, then one of node 2, whose first
    // reply comes AtrasoMs late. The requests the slave heard for node 3 before node 2's first,
    // and the value of node 2's row published after that pass.
    struct TPrimeiraPassagem {
        std::vector<TPedidoOuvido> Do3;
        double Valor = 0;
    };
    TPrimeiraPassagem PrimeiraPassagem(int Tentativas, int TimeOut, int AtrasoMs) {
        Liga();
        AnotaPedidos();
        std::ofstream(Valores + ".atraso") << AtrasoMs;
        TTabela T;
        T.Valores.Tentativas = Tentativas;
        T.Valores.TimeOut = TimeOut;
        T.Linha(1, "5 - Double", "301", "3", "MODBUS", Canal);
        T.Linha(2, "5 - Double", "301", "2", "MODBUS", Canal);
        T.Linha(3, "8 - String", "", "", "VAR", Canal); // the reading takes the rows before the last
        TPrimeiraPassagem R;
        T.AoPublicar = [&](int Publicacao) {
            if (Publicacao == 2)
                R.Valor = T.Lidos[2];
        };
        TLeitura L(T, ZENT_MODBUS_DRIVER);
        L.IniciaLeitura();
        EXPECT_EQ(L.Threads(), 1);
        EXPECT_TRUE(Espera([&] { return T.Publicacoes >= 2; })) << "the first pass never ended";
        L.ParaLeitura();
        for (const TPedidoOuvido& P : PedidosOuvidos()) {
            if (P.No == 2)
                break;
            R.Do3.push_back(P);
        }
        return R;
    }
    std::string A, B, Valores;
    pid_t Socat = -1, Slave = -1;
    std::unique_ptr<TDrivers> Drivers;
};

// The reading as the server starts it, with settings other than the defaults: three attempts
// and a read time-out of 1.5 s. The channel's first pass reads a row of node 3, which is not on
// the line, then a row of node 2, whose first reply comes 0.6 s late. The slave hears three
// requests for node 3 before the first for node 2, and the value published after that first
// pass is node 2's (one attempt of 100 ms, the defaults, would have given neither).
TEST_F(DriverModbusTest, TheSettingsAttemptsAndTimeOutReachTheFirstPassOfTheFirstStart) {
    const TPrimeiraPassagem P = PrimeiraPassagem(3, 1500, 600);
    for (const TPedidoOuvido& Pedido : P.Do3)
        EXPECT_EQ(Pedido.No, 3);
    EXPECT_EQ(P.Do3.size(), 3u) << "requests for node 3 before node 2's first";
    EXPECT_EQ(P.Valor, ValorA) << "node 2's late reply met the settings' time-out";
    EXPECT_FALSE(std::filesystem::exists(Valores + ".atraso")) << "the slave took the delay";
}

// A retry sends the same frame to the same node, so it need not wait out the late reply the
// attempt before it may still get (2 s): the first pass of a channel whose settings give three
// attempts of 300 ms reads a row of node 3, which is not on the line, then one of node 2, whose
// first reply comes 450 ms late. Node 3's three requests reach the slave well within the 2 s
// (they waited 2 s each before), and node 2's late reply answers its retry: the value is there
// after the first pass.
TEST_F(DriverModbusTest, RetriesGoOutAtOnceAndALateReplyAnswersTheRetry) {
    const TPrimeiraPassagem P = PrimeiraPassagem(3, 300, 450);
    ASSERT_EQ(P.Do3.size(), 3u) << "node 3's attempts in the first pass";
    EXPECT_LT(P.Do3[2].Quando - P.Do3[0].Quando, 2s) << "the retries waited for the reply the node owed";
    EXPECT_EQ(P.Valor, ValorA) << "the late reply answers the retry";
}

// A reply left on the line before reading starts (the block B answer, complete and with a good
// CRC) is no answer to the first request; then one reply comes 1.3 s late, past the time-out:
// neither makes the rows trade values, and the line is read again once the late reply is gone.
// The old reply is on the line when the reading starts: socat relays it when it runs, and on a
// loaded machine it once came after the first request went out, where it is that request's
// answer as far as any master can tell (row A showed row B's value, then B A's).
TEST_F(DriverModbusTest, StaleAndLateRepliesNeverMakeTwoBlocksTradeValues) {
    ASSERT_NO_FATAL_FAILURE(Liga());
    const auto Velha = RespostaDoBlocoB();
    // The master's end held open meanwhile, so the reply waits there until the master opens it.
    const int NaPonta = ::open(A.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(NaPonta, 0);
    {
        const int Fd = ::open(B.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(Fd, 0);
        ASSERT_EQ(::write(Fd, Velha.data(), Velha.size()), static_cast<ssize_t>(Velha.size()));
        ::close(Fd);
    }
    int Esperando = 0;
    EXPECT_TRUE(ZentTest::WaitUntil(
        [&] { return ::ioctl(NaPonta, FIONREAD, &Esperando) == 0 && Esperando >= static_cast<int>(Velha.size()); },
        30s))
        << "socat never brought the old reply to the master's end";
    Carrega();
    LeAsDuas(24);
    ::close(NaPonta);
    EXPECT_TRUE(LeAteBoas(2)) << "the device answers";

    std::ofstream(Valores + ".atraso") << 1300;
    // The slave takes the delay at the next request it answers; 20 reads and more after it.
    std::int32_t Status = -1;
    Le("301", Status);
    ASSERT_TRUE(EsperaArquivo(Valores + ".atraso", false)) << "the slave never took the delay";
    LeAsDuas(30);
    EXPECT_TRUE(LeAteBoas(10)) << "the device answers again after its late reply";
}

// What the line owes after an unanswered request goes stale when the late reply has come and
// gone: 30 late replies in a row (0.3 to 0.9 s late, past the 100 ms time-out), each between
// reads of the two rows, and after each the rows still read their own values.
TEST_F(DriverModbusTest, LateRepliesOneAfterAnotherNeverMakeTheRowsTradeValues) {
    ASSERT_NO_FATAL_FAILURE(Liga());
    Carrega();
    ASSERT_TRUE(LeAteResponder());
    for (int Vez = 0; Vez < 30; ++Vez) {
        SCOPED_TRACE(Vez);
        std::ofstream(Valores + ".atraso") << 300 + 20 * Vez;
        std::int32_t Status = -1;
        EXPECT_NE(Le(Vez % 2 ? "2101" : "301", Status), Vez % 2 ? ValorA : ValorB);
        ASSERT_TRUE(EsperaArquivo(Valores + ".atraso", false)) << "the slave never took the delay";
        EXPECT_TRUE(LeAteBoas(2)) << "the rows are read again once the late reply came";
    }
    EXPECT_TRUE(LeAteBoas(2)) << "the device is read again";
}

// A channel's pass as the reader thread makes it: a row of node 3, which is not on the line,
// then node 2's rows on two blocks, ten times. Node 3's row never has a value; node 2's rows
// are asked at once after it (only node 3 is not asked while it owes its late reply) and never
// show each other's value, nor anything of node 3's.
TEST_F(DriverModbusTest, ASilentNodeOnTheLineLeavesTheOtherNodesRowsTheirOwnValues) {
    ASSERT_NO_FATAL_FAILURE(Liga());
    Carrega();
    ASSERT_TRUE(LeAteResponder());
    int Boas = 0;
    for (int Passo = 0; Passo < 10; ++Passo) {
        SCOPED_TRACE(Passo);
        std::int32_t Status = 0;
        EXPECT_EQ(Le("301", Status, 3), MarcadorSemValor);
        EXPECT_NE(Status, 0) << "node 3 never answers";
        // Node 2 too may owe a reply a loaded machine made late: it is read once it no longer does.
        Boas += LeAteBoas(2) ? 2 : 0;
    }
    EXPECT_GE(Boas, 15) << "node 2's rows are read beside the silent node";
}

// The value of "Parâmetro" 100 x (S + 1) + 1 as the slave holds its registers: registers S
// and S + 1, high byte first, made a float first byte least significant.
double ValorDoRegistro(int S) {
    const auto Reg = [](int R) { return R == 2 ? 0 : R == 3 ? 44097 : R == 20 ? 0 : R == 21 ? 59456 : 0x4100 + R; };
    const std::uint32_t Bits = static_cast<std::uint32_t>(Reg(S) >> 8) | static_cast<std::uint32_t>(Reg(S) & 0xFF) << 8 |
                               static_cast<std::uint32_t>(Reg(S + 1) >> 8) << 16 |
                               static_cast<std::uint32_t>(Reg(S + 1) & 0xFF) << 24;
    float F;
    std::memcpy(&F, &Bits, 4);
    return F;
}

// One row of node 2 and ten rows of node 3, each on a block of its own, read by the channel's
// thread with three attempts a read. Node 3 stops answering: every one of its rows shows the
// no-value marker (never its last value) by the publication after the pass in which its first
// read failed, and the pass asks node 3 for one read at most (its three attempts) between two
// requests to node 2, which keeps its pace; node 3 is not asked again until its bound has
// passed. Once node 3 answers again its rows have their values back. Decided from the requests
// the slave heard and the values the thread published, not from how fast the machine was.
TEST_F(DriverModbusTest, ADeviceThatStopsAnsweringFailsAllItsRowsAtOnceAndHoldsNotItsLine) {
    ASSERT_NO_FATAL_FAILURE(Liga("2,3"));
    AnotaPedidos();
    TTabela T;
    T.Valores.Tentativas = 3;
    T.Valores.TimeOut = 100;
    // Node 3's rows last: the channel's error is its last read's.
    constexpr int LinhaDo2 = 1, Linhas3 = 10, Ultima3 = LinhaDo2 + Linhas3;
    T.Linha(LinhaDo2, "5 - Double", "301", "2", "MODBUS", Canal);
    for (int R = LinhaDo2 + 1; R <= Ultima3; ++R)
        T.Linha(R, "5 - Double", AnsiString(std::to_string(100 * (R + 1) + 1)), "3", "MODBUS", Canal);
    T.Linha(Ultima3 + 1, "8 - String", "", "", "VAR", Canal); // the reading takes the rows before the last
    const auto Esperado3 = [](int R) { return ValorDoRegistro(R); };
    // Each publication's values of node 3's rows, from the moment the test asks.
    std::atomic<bool> Anota{false};
    std::vector<std::vector<double>> Publicadas;
    T.AoPublicar = [&](int) {
        for (int R = 1; R <= Ultima3; ++R) {
            const double V = T.Lidos[static_cast<std::size_t>(R)];
            const double Proprio = R == LinhaDo2 ? ValorA : Esperado3(R);
            if (V != MarcadorSemValor)
                EXPECT_EQ(V, Proprio) << "row " << R << " shows another row's value";
        }
        if (Anota)
            Publicadas.emplace_back(T.Lidos.begin() + LinhaDo2 + 1, T.Lidos.begin() + Ultima3 + 1);
    };
    const auto TodasCom = [&](bool Valor) {
        for (int R = LinhaDo2 + 1; R <= Ultima3; ++R)
            if ((T.Lidos[static_cast<std::size_t>(R)] != MarcadorSemValor) != Valor)
                return false;
        return true;
    };
    TLeitura L(T, ZENT_MODBUS_DRIVER);
    L.IniciaLeitura();
    ASSERT_TRUE(Espera([&] { return TodasCom(true) && T.Lidos[LinhaDo2] == ValorA; })) << "the rows were never read";

    const std::size_t OuvidosAntes = PedidosOuvidos().size();
    std::ofstream(Valores + ".mudos") << 3;
    Anota = true;
    ASSERT_TRUE(Espera([&] { return TodasCom(false); })) << "node 3's rows never all showed the failure";
    const std::size_t PublicacoesAteFalhar = Publicadas.size();
    const int ErrosAntes = T.PublicacoesComErro;
    // Two passes more, node 3 still silent: its rows stay failed.
    const int Ate = T.Publicacoes + 2;
    ASSERT_TRUE(Espera([&] { return T.Publicacoes >= Ate; }));
    EXPECT_TRUE(TodasCom(false)) << "a row of the silent node showed a value again";
    EXPECT_GT(T.PublicacoesComErro, ErrosAntes) << "the channel shows the error";
    Anota = false;

    // Between the first publication in which a row of node 3 failed and the one in which all
    // did, one pass at most: the rows read before the failure in that pass fail in the next.
    std::size_t PrimeiraFalha = 0;
    while (PrimeiraFalha < Publicadas.size() &&
           std::none_of(Publicadas[PrimeiraFalha].begin(), Publicadas[PrimeiraFalha].end(),
                        [](double V) { return V == MarcadorSemValor; }))
        ++PrimeiraFalha;
    EXPECT_LE(PublicacoesAteFalhar - PrimeiraFalha, 2u) << "publications from the first failed row to all of them";

    // Between two requests to node 2, node 3 is asked for one read at most (its attempts), or
    // two when node 2's own request went unanswered (the slave run late): node 2 then waits
    // out its own bound, 2 s, in which node 3's bound lets one more read of it go.
    // Node 2 is read on: the slave hears it (at most a minute, node 3 still silent).
    const auto Do2Ouvidos = [&] {
        const std::vector<TPedidoOuvido> P = PedidosOuvidos();
        return std::count_if(P.begin() + static_cast<long>(std::min(OuvidosAntes, P.size())), P.end(),
                             [](const TPedidoOuvido& U) { return U.No == 2; });
    };
    EXPECT_TRUE(Espera([&] { return Do2Ouvidos() >= 3; })) << "node 2 was not read on";
    const std::vector<TPedidoOuvido> Ouvidos = PedidosOuvidos();
    int Do3 = 0, PiorDo3 = 0, Do2 = 0;
    for (std::size_t I = OuvidosAntes; I < Ouvidos.size(); ++I) {
        if (Ouvidos[I].No == 3) {
            PiorDo3 = std::max(PiorDo3, ++Do3);
        } else if (Ouvidos[I].No == 2) {
            Do3 = 0;
            ++Do2;
        }
    }
    EXPECT_LE(PiorDo3, 2 * T.Valores.Tentativas) << "requests to the silent node between two to node 2";
    EXPECT_GE(Do2, 3) << "node 2 was read on";

    std::filesystem::remove(Valores + ".mudos");
    const auto Volta = std::chrono::steady_clock::now();
    ASSERT_TRUE(Espera([&] { return TodasCom(true); })) << "node 3's rows never had their values back";
    RecordProperty("ms_ate_voltar", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          std::chrono::steady_clock::now() - Volta)
                                                          .count()));
    L.ParaLeitura();
}

// The device goes away (socat and its slave end: the pseudo-terminals are gone) and comes
// back at the same name: the reads in between fail, and once the device is there again a
// read has a value (the first may meet the old device's failure; the second opens the new
// one). A pair or a slave that does not come up ends the test at once
// (its 30 rounds each start two programs, and their waits are bounded one by one).
TEST_F(DriverModbusTest, ADeviceThatComesBackIsReadAgain) {
    ASSERT_NO_FATAL_FAILURE(Liga());
    Carrega();
    ASSERT_TRUE(LeAteResponder());
    for (int Vez = 0; Vez < 30; ++Vez) {
        SCOPED_TRACE(Vez);
        for (pid_t* P : {&Slave, &Socat})
            ZentTest::EndProgram(*P);
        std::int32_t Status = -1;
        EXPECT_EQ(Le("301", Status), MarcadorSemValor);
        EXPECT_NE(Status, 0);
        ASSERT_NO_FATAL_FAILURE(Liga());
        const auto Volta = std::chrono::steady_clock::now();
        int Leituras = 0;
        double V = MarcadorSemValor;
        // A slave the machine runs late may leave a read without its reply, and its node is
        // then not asked for 2 s: read until a value, at most 30 s (the driver's master has no
        // periodic reset, so a port not opened again after the failure would give none).
        ZentTest::WaitUntil(
            [&] {
                ++Leituras;
                V = Le("301", Status);
                return V == ValorA;
            },
            30s);
        EXPECT_EQ(V, ValorA) << "no value within " << Leituras << " reads of the device's return";
        RecordProperty("ms_ate_o_valor_" + std::to_string(Vez),
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - Volta)
                                            .count()));
    }
}

} // namespace
