// The master on its own thread: against the libmodbus slave on a socat pair it reads and
// answers on the main thread in the order asked; against a line nobody answers on (this test
// holds the other end and counts the requests that reach it) requests for a value already
// waiting are answered by one read, and a reader that goes drops the answers still to come.
#include "opcserver/acquisition/LeitorModbus.h"
#include "opcserver/acquisition/ocomnt.h"
#include "platform/rtl/Thread.h"
#include "tests/opcserver/acquisition/EsperaSincronizada.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

double Float(std::uint8_t X0, std::uint8_t X1, std::uint8_t X2, std::uint8_t X3) {
    const std::uint32_t Bits = X0 | (X1 << 8) | (X2 << 16) | (static_cast<std::uint32_t>(X3) << 24);
    float F;
    std::memcpy(&F, &Bits, 4);
    return F;
}

class LeitorModbusTest : public testing::Test {
protected:
    void SetUp() override {
        const auto Home = ZentTest::TestHome();
        A = (Home / "ttyA").string();
        B = (Home / "ttyB").string();
        Socat = ZentTest::SpawnSocatPair(A, B);
        ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
        DefineDispositivoCom(1, A);
    }
    void TearDown() override {
        DefineDispositivoCom(1, "");
        if (Linha >= 0)
            ::close(Linha);
        for (pid_t* P : {&Slave, &Socat})
            ZentTest::EndProgram(*P);
    }
    // Every byte that reached the other end so far.
    std::string Chegou() {
        std::string Bytes;
        char Buf[256];
        pollfd P{Linha, POLLIN, 0};
        while (::poll(&P, 1, 0) > 0) {
            const ssize_t N = ::read(Linha, Buf, sizeof Buf);
            if (N <= 0)
                break;
            Bytes.append(Buf, static_cast<std::size_t>(N));
        }
        return Bytes;
    }
    std::string A, B;
    pid_t Socat = -1, Slave = -1;
    int Linha = -1;
};

TEST_F(LeitorModbusTest, ReadsOnItsThreadAndAnswersOnTheMainThreadInOrder) {
    Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, "2"});
    TConfigModbus C;
    C.IdadeCache = 0;
    C.TimeOutTotal = 1000; // socat's gaps on a loaded machine
    C.TimeOutIntervalo = 100;
    TLeitorModbus L(C);
    // The slave opens its end a moment after it starts: ask until a value comes.
    double Primeiro = MarcadorSemValor;
    const auto Limite = std::chrono::steady_clock::now() + 30s;
    while (Primeiro == MarcadorSemValor && std::chrono::steady_clock::now() < Limite) {
        bool Veio = false;
        L.Le(2, 301, [&](double X) {
            EXPECT_TRUE(IsMainThread());
            Primeiro = X;
            Veio = true;
        });
        EXPECT_EQ(L.Pendentes(), 1u);
        ASSERT_TRUE(Espera([&] { return Veio; }));
    }
    EXPECT_EQ(Primeiro, Float(0x41, 0x02, 0x41, 0x03));
    // The slave's input register k holds 0x4100 + k, high byte first.
    std::vector<std::pair<int, double>> Respostas;
    for (int K = 1; K <= 30; ++K) {
        const int Parametro = 100 * (K + 1) + 1 + K % 11; // block from register K, value 1 + K % 11
        L.Le(2, Parametro, [&, Parametro](double X) { Respostas.emplace_back(Parametro, X); });
    }
    ASSERT_TRUE(Espera([&] { return Respostas.size() == 30; }));
    EXPECT_EQ(L.Pendentes(), 0u);
    for (int K = 1; K <= 30; ++K) {
        const int Parametro = 100 * (K + 1) + 1 + K % 11;
        const int Registro = K + K % 11; // the value's first register
        EXPECT_EQ(Respostas[static_cast<std::size_t>(K - 1)],
                  std::make_pair(Parametro, Float(0x41, static_cast<std::uint8_t>(Registro), 0x41,
                                                  static_cast<std::uint8_t>(Registro + 1))))
            << "answer " << K;
    }
}

TEST_F(LeitorModbusTest, ARequestAlreadyWaitingIsAnsweredByTheSameRead) {
    Linha = ::open(B.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Linha, 0);
    TLeitorModbus L{TConfigModbus{}};
    std::vector<double> Respostas;
    L.Le(2, 301, [&](double X) { Respostas.push_back(X); });
    // The first request is on the line (the master waits for its reply): the next 30, all of
    // one value, wait behind it. They are of another node: node 2, silent, owes its reply
    // and is not asked again meanwhile.
    std::string Bytes;
    ASSERT_TRUE(Espera([&] {
        Bytes += Chegou();
        return Bytes.size() >= 8;
    }));
    for (int I = 0; I < 30; ++I)
        L.Le(3, 401, [&](double X) { Respostas.push_back(X); });
    EXPECT_EQ(L.Pendentes(), 31u);
    ASSERT_TRUE(Espera([&] { return Respostas.size() == 31; }));
    EXPECT_EQ(Respostas, std::vector<double>(31, MarcadorSemValor)) << "nobody answers";
    Bytes += Chegou();
    EXPECT_EQ(Bytes, TMestreModbus::Pedido(2, 2) + TMestreModbus::Pedido(3, 3)) << "one request for the 30";
}

TEST_F(LeitorModbusTest, AReaderThatGoesDropsTheAnswersStillToCome) {
    Linha = ::open(B.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Linha, 0);
    int Respostas = 0;
    {
        TLeitorModbus L{TConfigModbus{}};
        for (int K = 1; K <= 10; ++K)
            L.Le(2, 100 * (K + 1) + 1, [&](double) { ++Respostas; });
        std::string Bytes;
        ASSERT_TRUE(Espera([&] {
            Bytes += Chegou();
            return Bytes.size() >= 8;
        }));
    } // while the first read waits for its reply
    CheckSynchronize(); // whatever the thread queued before it ended
    EXPECT_EQ(Respostas, 0);
}

} // namespace
