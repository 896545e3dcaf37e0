// The MODBUS master against a real libmodbus slave on a socat pseudo-terminal pair, and
// against a scripted slave on a pty of the test's own for the replies a real one does not
// give: late, short, bad CRC, wrong address, exception, gapped, stale bytes.
#include "opcserver/acquisition/MODBUS1.h"
#include "opcserver/acquisition/ocomnt.h"
#include "platform/rtl/TickCount.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

using TBytes = std::vector<std::uint8_t>;

std::string Texto(const TBytes& B) {
    return std::string(B.begin(), B.end());
}

TBytes ComCRC(TBytes B) {
    const std::uint16_t Crc = CRC16Modbus(Texto(B));
    B.push_back(static_cast<std::uint8_t>(Crc & 0xFF));
    B.push_back(static_cast<std::uint8_t>(Crc >> 8));
    return B;
}

// The float the master makes of four data bytes, first byte least significant.
double Float(std::uint8_t X0, std::uint8_t X1, std::uint8_t X2, std::uint8_t X3) {
    const std::uint32_t Bits = X0 | (X1 << 8) | (X2 << 16) | (static_cast<std::uint32_t>(X3) << 24);
    float F;
    std::memcpy(&F, &Bits, 4);
    return F;
}

TEST(ModbusTest, CrcAndRequestFrames) {
    // Published MODBUS examples: read holding registers 0..9 of slave 1 ends C5 CD, read input
    // registers 0..9 of slave 1 ends 70 0D.
    EXPECT_EQ(CRC16Modbus(Texto({0x01, 0x03, 0x00, 0x00, 0x00, 0x0A})), 0xCDC5);
    EXPECT_EQ(CRC16Modbus(Texto({0x01, 0x04, 0x00, 0x00, 0x00, 0x0A})), 0x0D70);
    EXPECT_EQ(CRC16Modbus(""), 0xFFFF);
    EXPECT_EQ(TMestreModbus::Pedido(2, 2), Texto({0x02, 0x04, 0x00, 0x02, 0x00, 0x0C, 0x51, 0xFC}))
        << "node 2, \"Parâmetro\" 301";
    EXPECT_EQ(TMestreModbus::Pedido(0x1F7, 0x1234).substr(0, 6), Texto({0xF7, 0x04, 0x12, 0x34, 0x00, 0x0C}))
        << "the node's low byte, the start high byte first";
    const double M = MarcadorSemValor;
    std::uint64_t MBits;
    std::memcpy(&MBits, &M, 8);
    EXPECT_EQ(MBits, 0x380FFFF83CE549CAull);
}

// How long the calling thread has waited for a processor, ready to run: the part of a
// measured time that is the loaded machine's, not the product's.
std::chrono::steady_clock::duration NaFilaDoThread() {
    std::ifstream In("/proc/thread-self/schedstat");
    unsigned long long NaCpu = 0, Esperando = 0;
    In >> NaCpu >> Esperando;
    return std::chrono::nanoseconds(Esperando);
}

// A socat pair with the libmodbus slave (node 2) on one end; the master's COM1 is the other.
class RealSlaveTest : public testing::Test {
protected:
    void SetUp() override {
        const auto Home = ZentTest::TestHome();
        A = (Home / "ttyA").string();
        B = (Home / "ttyB").string();
        Socat = ZentTest::SpawnSocatPair(A, B);
        ASSERT_TRUE(std::filesystem::exists(B)) << "socat made no pair";
        Slave = ZentTest::SpawnProgram({ZENT_MODBUS_SLAVE, B, "2"});
        DefineDispositivoCom(1, A);
    }
    void TearDown() override {
        DefineDispositivoCom(1, "");
        for (pid_t* P : {&Slave, &Socat})
            ZentTest::EndProgram(*P);
    }
    // The slave opens its end a moment after it starts: read until a value comes.
    // A read that found its node owing (its request before went unheard) fails at once: the
    // reads are a few milliseconds apart, not one after the other.
    static double PrimeiraLeitura(TMestreModbus& M, int Node, int Parametro) {
        double V = MarcadorSemValor;
        ZentTest::WaitUntil(
            [&] {
                V = M.LeModbus(Node, Parametro);
                return V != MarcadorSemValor;
            },
            std::chrono::seconds(30));
        return V;
    }
    std::string A, B;
    pid_t Socat = -1, Slave = -1;
};

TEST_F(RealSlaveTest, ReadsInputRegistersOfARealSlave) {
    TConfigModbus C;
    C.IdadeCache = 0; // every read a real exchange
    // socat relays the bytes: on a loaded machine its gaps pass the line's 5 ms, so this test
    // of frames and decoding gives the line room (the scripted slave tests the time-outs).
    C.TimeOutTotal = 1000;
    C.TimeOutIntervalo = 100;
    TMestreModbus M(C);
    // The slave's input register k holds 0x4100 + k, sent high byte first.
    EXPECT_EQ(PrimeiraLeitura(M, 2, 301), Float(0x41, 0x02, 0x41, 0x03)) << "block from register 2, value 1";
    struct TCase {
        int Parametro;
        double Esperado;
        const char* Why;
    } Cases[] = {
        {302, Float(0x41, 0x03, 0x41, 0x04), "second value of the block"},
        {111, Float(0x41, 0x0A, 0x41, 0x0B), "the last pair the request asked for"},
        {2011, Float(0x41, 0x1D, 0x41, 0x1E), "block from register 19"},
        {312, MarcadorSemValor, "would take the CRC: not asked for"},
        {313, MarcadorSemValor, "past the reply"},
        {300, MarcadorSemValor, "register 0 would take the header"},
        {99, MarcadorSemValor, "start -1 sends nothing"},
        {1, MarcadorSemValor, "the default for a non-number"},
    };
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Why);
        EXPECT_EQ(M.LeModbus(2, K.Parametro), K.Esperado) << K.Parametro;
    }
    EXPECT_EQ(M.LeModbus(3, 301), MarcadorSemValor) << "no device 3 on the line: the time-out";
    // libmodbus waits for the line to go quiet after a frame for another node.
    EXPECT_EQ(PrimeiraLeitura(M, 2, 301), Float(0x41, 0x02, 0x41, 0x03)) << "and the line recovers";
}

// A real slave (node 2) beside a node that never answers (3): after a request to node 3, node
// 2's rows on two blocks are still read at once with their own registers, while node 3's reply
// is still owed (its next request would wait for it). 24 rounds; no read of node 2 shows the
// other block's value.
TEST_F(RealSlaveTest, ASilentNodeLeavesTheOtherNodesRowsTheirPaceAndValues) {
    TConfigModbus C;
    C.IdadeCache = 0;
    C.TimeOutTotal = 1000; // socat's relaying on a loaded machine, as above
    C.TimeOutIntervalo = 100;
    C.AtrasoMaximo = 60000; // far longer than the test: a read that waited for it shows
    const double Bloco2 = Float(0x41, 0x02, 0x41, 0x03), Bloco20 = Float(0x41, 0x14, 0x41, 0x15);
    // Until the slave listens, with the usual bound (a request it did not hear owes 2 s).
    TMestreModbus Primeiro;
    ASSERT_EQ(PrimeiraLeitura(Primeiro, 2, 301), Bloco2);
    TMestreModbus M(C); // the same line
    const auto Inicio = std::chrono::steady_clock::now();
    int Boas = 0;
    EXPECT_EQ(M.LeModbus(3, 301), MarcadorSemValor) << "node 3 is silent";
    for (int Vez = 0; Vez < 24; ++Vez) {
        SCOPED_TRACE(Vez);
        for (const auto& [Parametro, Esperado] : {std::pair{301, Bloco2}, std::pair{2101, Bloco20}}) {
            const double V = M.LeModbus(2, Parametro);
            if (V != MarcadorSemValor) {
                EXPECT_EQ(V, Esperado) << Parametro;
                ++Boas;
            }
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - Inicio, std::chrono::milliseconds(C.AtrasoMaximo))
        << "no read of node 2 waited for node 3's reply";
    EXPECT_GE(Boas, 40) << "node 2 is read at its pace";
}

TEST(ModbusPortTest, APortThatDoesNotOpenAnswersAtOnce) {
    DefineDispositivoCom(1, (ZentTest::TestHome() / "no-such-tty").string());
    TMestreModbus M;
    EXPECT_EQ(M.LeModbus(2, 301), MarcadorSemValor);
    EXPECT_EQ(M.Status(), 1);
    DefineDispositivoCom(1, "");
    TConfigModbus C;
    C.Porta = 0;
    TMestreModbus Com0(C);
    EXPECT_EQ(Com0.LeModbus(2, 301), MarcadorSemValor) << "COM0 names no port";
    EXPECT_EQ(Com0.Status(), 1);
}

// A slave the test scripts: it answers every request it reads through Answer, which returns
// the chunks to send (with a pause before each).
class ScriptedSlaveTest : public testing::Test {
protected:
    struct TPedaco {
        int AntesMs;
        TBytes Bytes;
        // A slave that answers within a bound: the chunk is dropped when, after its pause,
        // more than this has passed since the request was sent (0: no bound). The request
        // was sent no earlier than the read the test asked for with Pede, nor later than the
        // slave read it; on a loaded machine the slave may read it long after it was sent.
        int AteMs = 0;
    };
    using TRelogio = std::chrono::steady_clock;
    void SetUp() override {
        int SlaveFd = -1;
        char Name[128] = {};
        ASSERT_EQ(::openpty(&Master, &SlaveFd, Name, nullptr, nullptr), 0);
        ::close(SlaveFd);
        SlaveName = Name;
        // The master's COM1 is a link to the terminal, as socat and udev name devices: the
        // name stays when the device behind it is made again.
        Enlace = ZentTest::TestHome() / "ttyM";
        std::filesystem::create_symlink(Name, Enlace);
        DefineDispositivoCom(1, Enlace.string());
        Peer = std::thread([this] { Serve(); });
    }
    void TearDown() override {
        Stop = true;
        Peer.join();
        ::close(Master);
        DefineDispositivoCom(1, "");
    }
    void Serve() {
        TBytes Pending;
        while (!Stop) {
            pollfd P{Master, POLLIN, 0};
            if (::poll(&P, 1, 20) <= 0 || !(P.revents & POLLIN))
                continue;
            std::uint8_t Buf[256];
            const ssize_t N = ::read(Master, Buf, sizeof Buf);
            if (N <= 0)
                continue;
            Pending.insert(Pending.end(), Buf, Buf + N);
            const TRelogio::time_point Chegada = TRelogio::now();
            while (Pending.size() >= 8) {
                const TBytes Request(Pending.begin(), Pending.begin() + 8);
                Pending.erase(Pending.begin(), Pending.begin() + 8);
                std::vector<TPedaco> Reply;
                TRelogio::time_point Enviado = Chegada;
                {
                    std::lock_guard G(Lock);
                    Requests.push_back(Request);
                    Chegadas.push_back(Chegada);
                    if (!Pedidos.empty()) {
                        Enviado = std::min(Enviado, Pedidos.front());
                        Pedidos.pop_front();
                    }
                    if (Answer)
                        Reply = Answer(Request);
                }
                for (const TPedaco& C : Reply) {
                    if (C.AntesMs > 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(C.AntesMs));
                    const TRelogio::time_point Agora = TRelogio::now();
                    if (C.AteMs > 0 && Agora - Enviado > std::chrono::milliseconds(C.AteMs))
                        continue;
                    {
                        std::lock_guard G(Lock);
                        UltimoEnvio = Agora;
                    }
                    if (::write(Master, C.Bytes.data(), C.Bytes.size()) < 0)
                        break;
                }
                {
                    std::lock_guard G(Lock);
                    FimDasRespostas.push_back(UltimoEnvio);
                }
                ++Answered;
            }
        }
    }
    // A read whose one request the slave pairs with the moment the test asked for it. A read
    // that sent nothing (its node still owed a reply, the line was noisy) takes its moment back.
    double Pede(TMestreModbus& M, int Node, int Parameter) {
        {
            std::lock_guard G(Lock);
            Pedidos.push_back(TRelogio::now());
        }
        const double V = M.LeModbus(Node, Parameter);
        if (!Enviou(M)) {
            std::lock_guard G(Lock);
            if (!Pedidos.empty())
                Pedidos.pop_back();
        }
        return V;
    }
    // Whether the master's last read sent a request.
    static bool Enviou(const TMestreModbus& M) {
        switch (M.UltimaFalha()) {
        case TFalhaModbus::Devedor:
        case TFalhaModbus::Linha:
        case TFalhaModbus::Porta:
        case TFalhaModbus::Parametro: return false;
        default: return true;
        }
    }
    // A read once the node is asked again: while it owes a reply (its last request got no
    // byte), its reads fail at once and send nothing; it is asked once the reply has come or its
    // bound has passed (at most 30 s here).
    double PedeQuandoPedir(TMestreModbus& M, int Node, int Parameter) {
        double V = MarcadorSemValor;
        ZentTest::WaitUntil(
            [&] {
                V = Pede(M, Node, Parameter);
                return M.UltimaFalha() != TFalhaModbus::Devedor;
            },
            std::chrono::seconds(30));
        return V;
    }
    // A read of node 2's good reply that a loaded machine cannot spoil. A loaded machine may
    // run the slave's thread so late that its reply goes out after the master gave the read
    // up: that read is made again (once the node is asked again: the master does not ask a node
    // while its reply may still come). A reply that went out while the master still waited is
    // the line's answer, and what the read gave stands. Sent counts the requests; each is
    // answered in full before the next read.
    double LeBom(TMestreModbus& M, std::size_t& Sent) {
        Script([&](const TBytes&) { return std::vector<TPedaco>{{0, Good(2)}}; });
        double V = MarcadorSemValor;
        for (int Vez = 0; Vez < 20; ++Vez) {
            V = PedeQuandoPedir(M, 2, 301);
            const TRelogio::time_point Desistiu = TRelogio::now();
            ++Sent;
            if (!AnsweredAll(Sent) || V != MarcadorSemValor)
                break;
            std::lock_guard G(Lock);
            if (UltimoEnvio < Desistiu)
                break;
        }
        return V;
    }
    // A read of a slave that answers at once, made again while a loaded machine runs the slave
    // so late that the read gave up first: until it has a value, at most 30 s. Every request
    // sent for it has been read by the slave when it returns with one.
    double LeAteResponder(TMestreModbus& M, int Node, int Parameter) {
        double V = MarcadorSemValor;
        ZentTest::WaitUntil(
            [&] {
                V = Pede(M, Node, Parameter);
                return V != MarcadorSemValor;
            },
            std::chrono::seconds(30));
        return V;
    }
    void Script(std::function<std::vector<TPedaco>(const TBytes&)> F) {
        std::lock_guard G(Lock);
        Answer = std::move(F);
    }
    // Declared after the locals a script reads, so that it goes before them: the slave may
    // still be answering a request when the test's body ends (the script runs under Lock).
    class TFimDoRoteiro {
    public:
        explicit TFimDoRoteiro(ScriptedSlaveTest& T) : FT(T) {}
        ~TFimDoRoteiro() { FT.Script({}); }
        TFimDoRoteiro(const TFimDoRoteiro&) = delete;
        TFimDoRoteiro& operator=(const TFimDoRoteiro&) = delete;

    private:
        ScriptedSlaveTest& FT;
    };
    std::size_t RequestCount() {
        std::lock_guard G(Lock);
        return Requests.size();
    }
    // Waits (at most 30 s) until the slave has read N requests and sent the whole reply to
    // each: what it sent is on the line from then on.
    bool AnsweredAll(std::size_t N) {
        return ZentTest::WaitUntil([&] { return Answered >= N; }, std::chrono::seconds(30));
    }
    // Waits (at most 30 s) until N bytes wait to be read at the master's port.
    bool Waiting(int N) {
        const int Fd = ::open(SlaveName.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        int Count = 0;
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Fd >= 0 && ::ioctl(Fd, FIONREAD, &Count) == 0 && Count < N && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (Fd >= 0)
            ::close(Fd);
        return Count >= N;
    }
    // A good reply of node Node: data bytes 0x10 + i.
    static TBytes Good(std::uint8_t Node) {
        TBytes R{Node, 0x04, 24};
        for (int I = 0; I < 24; ++I)
            R.push_back(static_cast<std::uint8_t>(0x10 + I));
        return ComCRC(R);
    }
    // The reply of block Inicio (the request's start) of node Node: its data bytes name the
    // block, so a reply taken for another request shows.
    static TBytes DoBloco(std::uint8_t Node, int Inicio) {
        TBytes R{Node, 0x04, 24};
        for (int I = 0; I < 24; ++I)
            R.push_back(static_cast<std::uint8_t>(Inicio * 32 + I));
        return ComCRC(R);
    }
    static int InicioDe(const TBytes& Request) { return (Request[2] << 8) | Request[3]; }
    // The value LeModbus gives for register 1 of the block DoBloco makes.
    static double ValorDoBloco(int Inicio) {
        const auto B = static_cast<std::uint8_t>(Inicio * 32);
        return Float(B, B + 1, B + 2, B + 3);
    }
    // A new pseudo-terminal in place of the old one, whose end the master holds is closed:
    // the device went away and came back (under the same link).
    void RefazTerminal() {
        Stop = true;
        Peer.join();
        ::close(Master);
        int SlaveFd = -1;
        char Name[128] = {};
        ASSERT_EQ(::openpty(&Master, &SlaveFd, Name, nullptr, nullptr), 0);
        ::close(SlaveFd);
        SlaveName = Name;
        std::filesystem::remove(Enlace);
        std::filesystem::create_symlink(Name, Enlace);
        Stop = false;
        Peer = std::thread([this] { Serve(); });
    }
    int Master = -1;
    std::string SlaveName;
    std::filesystem::path Enlace;
    std::vector<TRelogio::time_point> Chegadas, FimDasRespostas;
    std::deque<TRelogio::time_point> Pedidos; // when the test asked for the reads the slave has not read yet
    TRelogio::time_point UltimoEnvio{};
    std::thread Peer;
    std::atomic<bool> Stop{false};
    std::atomic<std::size_t> Answered{0};
    std::mutex Lock;
    std::vector<TBytes> Requests;
    std::function<std::vector<TPedaco>(const TBytes&)> Answer;
};

TEST_F(ScriptedSlaveTest, EveryBadReplyGivesTheMarkerAndTheLineRecovers) {
    const double Bom = Float(0x10, 0x11, 0x12, 0x13);
    struct TCase {
        const char* Why;
        std::vector<TPedaco> Reply;
    };
    TBytes Curta = Good(2);
    Curta.pop_back();
    TBytes CrcRuim = Good(2);
    CrcRuim[10] ^= 0x01;
    const TBytes Inteira = Good(2);
    TBytes Gap1(Inteira.begin(), Inteira.begin() + 10), Gap2(Inteira.begin() + 10, Inteira.end());
    TBytes Contagem = Good(2);
    Contagem[2] = 22;
    Contagem = ComCRC(TBytes(Contagem.begin(), Contagem.end() - 2));
    const TCase Cases[] = {
        {"no reply at all", {}},
        {"late: after the 100 ms total", {{400, Good(2)}}},
        {"28 bytes", {{0, Curta}}},
        {"bad CRC", {{0, CrcRuim}}},
        {"another node's reply", {{0, Good(3)}}},
        {"exception reply 0x84", {{0, ComCRC({0x02, 0x84, 0x02})}}},
        {"a 60 ms gap inside the reply", {{0, Gap1}, {60, Gap2}}},
        {"a byte count other than 24", {{0, Contagem}}},
    };
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    std::size_t Sent = 0; // one request a read
    for (const TCase& K : Cases) {
        SCOPED_TRACE(K.Why);
        Script([&](const TBytes&) { return K.Reply; });
        EXPECT_EQ(M.LeModbus(2, 301), MarcadorSemValor);
        ++Sent;
        EXPECT_EQ(M.Status(), 0) << "reset so that the next read tries again";
        // Whatever the bad reply left on the line is purged before the next request.
        ASSERT_TRUE(AnsweredAll(Sent)) << "the slave sent its whole reply";
        EXPECT_EQ(LeBom(M, Sent), Bom);
    }
}

TEST_F(ScriptedSlaveTest, StaleBytesArePurgedBeforeTheRequest) {
    Script([&](const TBytes&) { return std::vector<TPedaco>{{0, Good(2)}}; });
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    ASSERT_EQ(LeAteResponder(M, 2, 301), Float(0x10, 0x11, 0x12, 0x13)); // the port is open now
    Script({});
    const TBytes Lixo = Good(2);
    ASSERT_EQ(::write(Master, Lixo.data(), Lixo.size()), static_cast<ssize_t>(Lixo.size()));
    ASSERT_TRUE(Waiting(static_cast<int>(Lixo.size()))) << "the old reply waits on the line";
    EXPECT_EQ(M.LeModbus(2, 301), MarcadorSemValor) << "an old reply waiting on the line is not this request's";
}

// A slow slave: every reply comes 120 to 300 ms after its request, past the master's 100 ms.
// An RTU reply does not say which block it holds, so a late one taken for the next request
// would give that request another block's registers with good quality. Each read here is one
// the master sends: while the node owes its late reply it is not asked.
TEST_F(ScriptedSlaveTest, ALateReplyIsNeverTakenForTheNextRequest) {
    std::mt19937 Sorte(41);
    std::uniform_int_distribution<int> Atraso(120, 300);
    Script([&](const TBytes& Request) {
        return std::vector<TPedaco>{{Atraso(Sorte), DoBloco(Request[0], InicioDe(Request)), 300}};
    });
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    int SemResposta = 0;
    for (int I = 0; I < 20; ++I) {
        const int Bloco = 2 + I % 2; // "Parâmetro" 301 and 401: starts 2 and 3, alternating
        SCOPED_TRACE(I);
        const double V = PedeQuandoPedir(M, 2, (Bloco + 1) * 100 + 1);
        // A loaded machine may run the master's read so late that the reply is there when it
        // looks: that is the request's own reply, and its own value.
        if (V != MarcadorSemValor)
            EXPECT_EQ(V, ValorDoBloco(Bloco)) << "a reply after the time-out is no answer, least of all to the next request";
        SemResposta += M.UltimaFalha() == TFalhaModbus::SemResposta ? 1 : 0;
    }
    EXPECT_GT(SemResposta, 0) << "every late reply was taken";
    Script([&](const TBytes& Request) { return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}}; });
    EXPECT_EQ(LeAteResponder(M, 2, 401), ValorDoBloco(3)) << "and a slave back in time is read once its reply came";
    EXPECT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2));
}

// Noise after each reply: 1 to 60 bytes, 0 to 30 ms after it, before the slave reads the
// next request. A read that the noise spoiled must not leave the next read the reply that
// was meant for it.
TEST_F(ScriptedSlaveTest, NoiseAfterRepliesNeverGivesAnotherBlocksValue) {
    std::mt19937 Sorte(7);
    std::uniform_int_distribution<int> Pausa(0, 30), Tamanho(1, 60), Byte(0, 255);
    const TFimDoRoteiro Fim(*this);
    Script([&](const TBytes& Request) {
        TBytes Lixo(static_cast<std::size_t>(Tamanho(Sorte)));
        for (auto& B : Lixo)
            B = static_cast<std::uint8_t>(Byte(Sorte));
        return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}, {Pausa(Sorte), Lixo}};
    });
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    int Certas = 0;
    for (int I = 0; I < 30; ++I) {
        const int Bloco = 2 + I % 3;
        SCOPED_TRACE(I);
        const double V = Pede(M, 2, (Bloco + 1) * 100 + 1);
        if (V != MarcadorSemValor) {
            EXPECT_EQ(V, ValorDoBloco(Bloco)) << "a value with good quality is this block's";
            ++Certas;
        }
    }
    EXPECT_GT(Certas, 0) << "the replies themselves are good";
}

// A line that never goes quiet (noise faster than the 3.5 characters of silence: a wrong
// rate, a second master on the bus) is given up on: a read that finds no silence sends
// nothing into it, and once the noise stops the line is read again. The noise here is a byte
// every 0.1 ms, each write timed before and after; a loaded machine may still leave a gap of
// 2 ms now and then, and a request sent into such a gap is answered (a pseudo-terminal does
// not mix the noise into the reply): that read has its own block's value. So a read is
// judged by the noise it met: one through which no two writes were as far apart as the
// silence must have sent nothing. The time a read takes is the benchmark's
// (BM_ModbusFailedRead/ruido).
TEST_F(ScriptedSlaveTest, ANoisyLineIsGivenUpWithoutARequest) {
    Script([&](const TBytes& Request) { return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}}; });
    TConfigModbus C;
    C.IdadeCache = 0;
    C.TimeOutTotal = 20; // a read that finds no silence gives up within 22 ms of unbroken noise
    TMestreModbus M(C);
    ASSERT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2)); // the port is open
    struct TEscrita {
        TRelogio::time_point Antes, Depois;
    };
    std::vector<TEscrita> Escritas;
    Escritas.reserve(1000000);
    std::atomic<std::size_t> Feitas{0};
    std::atomic<bool> Ruido{true};
    std::thread Barulho([&] {
        const std::uint8_t B = 0x55;
        while (Ruido && Escritas.size() < Escritas.capacity()) {
            const auto Antes = TRelogio::now();
            if (::write(Master, &B, 1) == 1) {
                Escritas.push_back({Antes, TRelogio::now()});
                Feitas = Escritas.size();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    ASSERT_TRUE(ZentTest::WaitUntil([&] { return Feitas >= 5; }, std::chrono::seconds(30))) << "no noise reached the line";
    const auto Silencio = TMestreModbus::SilencioEntreQuadros(C.Linha);
    // Whether the noise had no gap of the silence from Inicio - silence to Fim (the writes seen
    // so far, in order: the thread only appends).
    const auto SemFolga = [&](TRelogio::time_point Inicio, TRelogio::time_point Fim) {
        const std::size_t N = Feitas;
        bool Cobre = false;
        for (std::size_t I = 0; I + 1 < N; ++I) {
            if (Escritas[I + 1].Depois < Inicio - Silencio)
                continue;
            if (Escritas[I].Antes > Fim)
                return Cobre;
            Cobre = Cobre || Escritas[I].Antes <= Inicio - Silencio;
            if (Escritas[I + 1].Depois - Escritas[I].Antes >= Silencio)
                return false;
        }
        return false;
    };
    int SemFolgaLidas = 0, Lidas = 0;
    ZentTest::WaitUntil(
        [&] {
            const auto Inicio = TRelogio::now();
            const double V = M.LeModbus(2, 301);
            const auto Fim = TRelogio::now();
            const bool Mandou = Enviou(M);
            ++Lidas;
            if (V != MarcadorSemValor)
                EXPECT_EQ(V, ValorDoBloco(2)) << Lidas;
            // The writes through Fim must be there before the read is judged.
            ZentTest::WaitUntil([&] { return Feitas > 0 && Escritas[Feitas - 1].Antes > Fim; }, std::chrono::seconds(30));
            if (SemFolga(Inicio, Fim)) {
                ++SemFolgaLidas;
                EXPECT_FALSE(Mandou) << "read " << Lidas << " sent its request into unbroken noise";
            }
            return SemFolgaLidas >= 3;
        },
        std::chrono::seconds(30));
    Ruido = false;
    Barulho.join();
    EXPECT_GT(SemFolgaLidas, 0) << "no read of " << Lidas << " met unbroken noise";
    EXPECT_EQ(LeAteResponder(M, 2, 401), ValorDoBloco(3)) << "the quiet line is read again";
}

// The serial line's rule: 3.5 characters of silence between frames, so the request never
// follows the last reply closer than that (2.005 ms at 19200,E,8,1). Judged after each read
// its one request answered: the master had that whole reply before it sent the next request.
// (A read the loaded machine ran the slave too late for is made again and not judged: its
// reply may still have been on its way when the master sent the next request.)
TEST_F(ScriptedSlaveTest, EveryRequestKeepsTheLinesSilenceAfterTheLastReply) {
    Script([&](const TBytes& Request) { return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}}; });
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    std::vector<std::size_t> AtOnce; // requests that were the one request of a read answered
    for (int I = 0; I < 20; ++I) {
        std::size_t Antes;
        {
            std::lock_guard G(Lock);
            Antes = Chegadas.size();
        }
        ASSERT_EQ(LeAteResponder(M, 2, 301 + 100 * (I % 2)), ValorDoBloco(2 + I % 2)) << I;
        std::lock_guard G(Lock);
        if (Chegadas.size() == Antes + 1 && FimDasRespostas.size() == Antes + 1)
            AtOnce.push_back(Antes);
    }
    std::lock_guard G(Lock);
    int Judged = 0;
    for (const std::size_t I : AtOnce) {
        if (I + 1 >= Chegadas.size())
            continue;
        ++Judged;
        EXPECT_GE(Chegadas[I + 1] - FimDasRespostas[I], std::chrono::microseconds(2005))
            << "request " << I + 1 << " came too soon after the reply before it";
    }
    EXPECT_GT(Judged, 0) << "no read of 20 was answered by its one request";
}

TEST(ModbusSilenceTest, ThreeAndAHalfCharactersOfTheLine) {
    struct TCase {
        const char* Linha;
        long Micros;
    } Cases[] = {
        {"19200,E,8,1", 2006},  // 11 bits a character: 3.5 x 11 / 19200 s, rounded up
        {"9600,N,8,1", 3646},   // 10 bits
        {"9600,E,8,2", 4375},   // 12 bits
        {"1200,N,7,1", 26250},  // 9 bits
        {"38400,E,8,1", 1750},  // above 19200 bit/s: the fixed 1.75 ms
        {"115200,N,8,1", 1750},
        {"19200,X,8,1", 2006},  // unreadable: the master's own line
        {"", 2006},
    };
    for (const TCase& K : Cases)
        EXPECT_EQ(TMestreModbus::SilencioEntreQuadros(K.Linha).count(), K.Micros) << K.Linha;
}

// The device went away and came back (a pseudo-terminal closed and made again): the read
// that meets the failure gives the marker, the next one opens the device again and reads,
// long before the 60-second reset.
TEST_F(ScriptedSlaveTest, AfterTheDeviceFailedTheNextReadOpensItAgain) {
    std::uint32_t Agora = 100;
    auto Previous = SetTickCountSource([&] { return Agora; });
    Script([&](const TBytes& Request) { return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}}; });
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    EXPECT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2));
    RefazTerminal();
    EXPECT_EQ(M.LeModbus(2, 301), MarcadorSemValor) << "the old device is gone";
    EXPECT_EQ(M.UltimaFalha(), TFalhaModbus::Dispositivo);
    Agora += 10;
    // The clock stays far from the reset: only a port opened again after the failure reads.
    EXPECT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2)) << "the next read finds the new one";
    EXPECT_EQ(LeAteResponder(M, 2, 401), ValorDoBloco(3));
    SetTickCountSource(std::move(Previous));
}

// Each read that is to ask the device is made until it has a value (a slave thread a loaded
// machine runs late is not a slow device), so the slave has read every request when it ends.
TEST_F(ScriptedSlaveTest, CacheAnswersWithinItsAgeAndIsClearedPastAThousandFrames) {
    std::uint32_t Agora = 5000;
    auto Previous = SetTickCountSource([&] { return Agora; });
    Script([&](const TBytes& Request) { return std::vector<TPedaco>{{0, Good(Request[0])}}; });
    TMestreModbus M;
    const double Bom = Float(0x10, 0x11, 0x12, 0x13);
    EXPECT_EQ(LeAteResponder(M, 2, 301), Bom);
    const std::size_t Primeiro = RequestCount();
    Agora += 999;
    EXPECT_EQ(M.LeModbus(2, 302), Float(0x12, 0x13, 0x14, 0x15)) << "same block: from the cache";
    EXPECT_EQ(M.UltimaFalha(), TFalhaModbus::Nenhuma);
    EXPECT_EQ(RequestCount(), Primeiro) << "two reads of one block within a second: one exchange";
    Agora += 1;
    EXPECT_EQ(LeAteResponder(M, 2, 301), Bom);
    EXPECT_GT(RequestCount(), Primeiro) << "1000 ms old: asked again";

    // 1001 different frames (blocks 1..1001 of node 2), then one more lookup clears them.
    for (int Bloco = 2; Bloco <= 1002; ++Bloco)
        ASSERT_EQ(LeAteResponder(M, 2, Bloco * 100 + 1), Bom) << Bloco;
    const std::size_t Antes = RequestCount();
    EXPECT_EQ(LeAteResponder(M, 2, 301), Bom);
    EXPECT_GT(RequestCount(), Antes) << "the cache was cleared, so the fresh block is asked for";
    SetTickCountSource(std::move(Previous));
}

// The periodic reset closes and opens the port, but a device does not forget a request it is
// still answering: a reply owed before the reset is still owed after it (the node is not asked
// for another block until it came or its bound passed), 30 times in a row. The slave keeps
// within the bound (a late reply it would send 1.5 s after the request is not sent), as the
// protocol asks of a device: a slave thread the machine runs 2 s late is no device.
TEST_F(ScriptedSlaveTest, AReplyOwedBeforeTheResetIsStillWaitedFor) {
    std::uint32_t Agora = 100;
    auto Previous = SetTickCountSource([&] { return Agora; });
    std::atomic<bool> Atrasa{false};
    const TFimDoRoteiro Fim(*this);
    Script([&](const TBytes& Request) {
        if (Atrasa)
            return std::vector<TPedaco>{{400, DoBloco(Request[0], InicioDe(Request)), 1500}};
        return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}};
    });
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    ASSERT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2));
    int NaoPedidos = 0;
    for (int Vez = 0; Vez < 30; ++Vez) {
        SCOPED_TRACE(Vez);
        Atrasa = true;
        EXPECT_EQ(PedeQuandoPedir(M, 2, 301), MarcadorSemValor) << "400 ms late";
        EXPECT_EQ(M.UltimaFalha(), TFalhaModbus::SemResposta);
        Atrasa = false;
        Agora += 60001; // the next read closes and opens the port first
        // Right after it, the late reply is still to come (unless the test ran late): the node
        // is not asked.
        const double Depois = Pede(M, 2, 401);
        NaoPedidos += M.UltimaFalha() == TFalhaModbus::Devedor ? 1 : 0;
        EXPECT_NE(Depois, ValorDoBloco(2)) << "block 2's late reply taken for block 3's";
        EXPECT_EQ(LeAteResponder(M, 2, 401), ValorDoBloco(3)) << "block 3's own registers, not block 2's late reply";
    }
    EXPECT_GT(NaoPedidos, 0) << "the reply owed before the reset kept its node from being asked after it";
    SetTickCountSource(std::move(Previous));
}

// A late reply names its node, so a silent node holds only its own next request: node 3
// never answers, and node 2's two blocks are read at once after it, 24 times, each with its own
// registers, all while node 3's reply is still owed (a bound far longer than the reads take).
// Node 3's next request waits for its bound; a broadcast would too.
TEST_F(ScriptedSlaveTest, ASilentNodeHoldsOnlyItsOwnNextRequest) {
    Script([&](const TBytes& Request) {
        if (Request[0] == 3)
            return std::vector<TPedaco>{};
        return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}};
    });
    TConfigModbus C;
    C.IdadeCache = 0;
    C.AtrasoMaximo = 30000;
    TMestreModbus M(C);
    ASSERT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2)); // the port is open
    const std::size_t Antes = RequestCount();
    const auto Pedido3 = TRelogio::now();
    EXPECT_EQ(M.LeModbus(3, 401), MarcadorSemValor) << "node 3 is silent";
    ASSERT_EQ(M.UltimaFalha(), TFalhaModbus::SemResposta);
    for (int I = 0; I < 24; ++I) {
        const int Bloco = 2 + I % 2;
        // Made again when the machine ran the slave too late for the time-out.
        EXPECT_EQ(LeAteResponder(M, 2, (Bloco + 1) * 100 + 1), ValorDoBloco(Bloco)) << "read " << I << " of node 2";
    }
    EXPECT_LT(TRelogio::now() - Pedido3, std::chrono::milliseconds(C.AtrasoMaximo))
        << "node 2 was read while node 3's reply was still owed";
    EXPECT_EQ(M.LeModbus(3, 501), MarcadorSemValor);
    EXPECT_EQ(M.UltimaFalha(), TFalhaModbus::Devedor) << "node 3 is not asked while it owes";
    EXPECT_GE(RequestCount(), Antes + 25) << "every read of node 2 was asked of the device";
}

// A node that answers a request only once it has heard it again (its reply comes late, after
// the master's time-out, while the retry is on its way), and then answers the retry too. The
// retry of the same frame goes out at once, not after the bound of the reply the node owes
// (20 s here), takes the late reply as its answer (the same block's registers), and the
// retry's own reply, which comes after, is dropped before the next request: 12 reads of two
// blocks in turn each give their own block's value.
TEST_F(ScriptedSlaveTest, ARetryTakesTheLateReplyOfTheAttemptBeforeIt) {
    TConfigModbus C;
    C.IdadeCache = 0;
    C.Tentativas = 3;
    C.TimeOutTotal = 500;
    C.AtrasoMaximo = 20000;
    TMestreModbus M(C);
    int Lidas = 0;
    for (int I = 0; I < 12; ++I) {
        SCOPED_TRACE(I);
        const int Bloco = 2 + I % 2;
        auto Ouvidos = std::make_shared<int>(0);
        Script([Ouvidos, Bloco](const TBytes& Request) {
            const TBytes R = DoBloco(Request[0], InicioDe(Request));
            if (InicioDe(Request) != Bloco)
                return std::vector<TPedaco>{{0, R}}; // a retry of the read before, heard late
            switch (++*Ouvidos) {
            case 1: return std::vector<TPedaco>{};
            case 2: return std::vector<TPedaco>{{0, R}, {0, R}}; // the first request's reply, then the retry's
            default: return std::vector<TPedaco>{{0, R}};
            }
        });
        // The node may still owe the retry's reply of the read before (the machine runs the
        // slave late): it is asked once that reply came.
        const double V = PedeQuandoPedir(M, 2, (Bloco + 1) * 100 + 1);
        const auto Fim = TRelogio::now();
        if (V == MarcadorSemValor) {
            // No value: wrong only when the slave's replies to the retry went out before the
            // master gave the read up, not when the slave was run too late for its three
            // attempts.
            ASSERT_TRUE(ZentTest::WaitUntil([&] { return *Ouvidos >= 2; }, std::chrono::seconds(30)));
            ASSERT_TRUE(AnsweredAll(RequestCount()));
            std::lock_guard G(Lock);
            EXPECT_GT(UltimoEnvio, Fim) << "the retry's replies came within its time-out and gave no value";
            continue;
        }
        ++Lidas;
        EXPECT_EQ(V, ValorDoBloco(Bloco));
        std::lock_guard G(Lock);
        std::vector<TRelogio::time_point> DoBloco_;
        for (std::size_t K = 0; K < Requests.size(); ++K)
            if (InicioDe(Requests[K]) == Bloco)
                DoBloco_.push_back(Chegadas[K]);
        ASSERT_GE(DoBloco_.size(), 2u);
        const auto Penultimo = DoBloco_[DoBloco_.size() - 2], Ultimo = DoBloco_.back();
        EXPECT_LT(Ultimo - Penultimo, std::chrono::milliseconds(C.AtrasoMaximo / 2))
            << "the retry waited for the reply its node owed";
    }
    EXPECT_GT(Lidas, 0) << "no read had its value";
}

// A slow node: every reply comes 150 to 450 ms after its request, past the 100 ms time-out,
// and the node answers every request it heard, one after another. With three attempts a read
// may leave up to three replies to come; the node is not asked for another block until all
// have come (or the bound passed), so none of them is taken for another block's: a value with
// good quality is always its own block's.
TEST_F(ScriptedSlaveTest, ASlowNodeAskedThreeTimesNeverGivesAnotherBlocksValue) {
    std::mt19937 Sorte(19);
    std::uniform_int_distribution<int> Atraso(150, 450);
    Script([&](const TBytes& Request) {
        return std::vector<TPedaco>{{Atraso(Sorte), DoBloco(Request[0], InicioDe(Request))}};
    });
    TConfigModbus C;
    C.IdadeCache = 0;
    C.Tentativas = 3;
    TMestreModbus M(C);
    int Certas = 0;
    for (int I = 0; I < 24; ++I) {
        SCOPED_TRACE(I);
        const int Bloco = 2 + I % 2;
        const double V = PedeQuandoPedir(M, 2, (Bloco + 1) * 100 + 1);
        if (V != MarcadorSemValor) {
            EXPECT_EQ(V, ValorDoBloco(Bloco)) << "a value with good quality is this block's";
            ++Certas;
        }
    }
    EXPECT_GT(Certas, 0) << "a reply within a retry's time-out answers it";
    Script([&](const TBytes& Request) { return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}}; });
    EXPECT_EQ(LeAteResponder(M, 2, 401), ValorDoBloco(3)) << "and a slave back in time is read";
    EXPECT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2));
}

// A node that never answers, asked three times a read: the attempts go out one after another,
// each after its time-out (100 ms) and not after the bound of the late reply the node may
// still send (4 s here); the node's next read, for another block, fails at once and asks
// nothing until that bound has passed after the read's last attempt, and is then read. How
// long the read took is decided less the time the machine kept the test's thread from running.
TEST_F(ScriptedSlaveTest, ADeadNodesAttemptsGoOutAtOnceAndItsNextRequestStillWaits) {
    std::atomic<bool> Vivo{false};
    const TFimDoRoteiro Fim(*this);
    Script([&](const TBytes& Request) {
        if (Request[0] == 3 && !Vivo)
            return std::vector<TPedaco>{};
        return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}};
    });
    TConfigModbus C;
    C.IdadeCache = 0;
    C.Tentativas = 3;
    C.AtrasoMaximo = 4000;
    TMestreModbus M(C);
    ASSERT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2)); // the port is open
    const std::size_t Antes = RequestCount();
    const auto Inicio = TRelogio::now();
    const auto FilaAntes = NaFilaDoThread();
    EXPECT_EQ(M.LeModbus(3, 301), MarcadorSemValor);
    const auto Levou = (TRelogio::now() - Inicio) - (NaFilaDoThread() - FilaAntes);
    EXPECT_EQ(M.UltimaFalha(), TFalhaModbus::SemResposta);
    EXPECT_LT(Levou, std::chrono::milliseconds(C.AtrasoMaximo)) << "the retries waited for the reply the node owed";
    ASSERT_TRUE(ZentTest::WaitUntil([&] { return RequestCount() >= Antes + 3; }, std::chrono::seconds(30)))
        << "the slave never read three attempts";
    Vivo = true;
    EXPECT_EQ(M.LeModbus(3, 401), MarcadorSemValor);
    EXPECT_EQ(M.UltimaFalha(), TFalhaModbus::Devedor) << "another block of the node, while it owes";
    EXPECT_EQ(LeAteResponder(M, 3, 401), ValorDoBloco(3)) << "another block of the node, once its bound passed";
    std::lock_guard G(Lock);
    ASSERT_GE(Chegadas.size(), Antes + 4) << "three attempts, then a request once the bound passed";
    EXPECT_GE(Chegadas[Antes + 3] - Inicio, std::chrono::milliseconds(C.AtrasoMaximo))
        << "the request for another block went out while the node still owed its reply";
}

// A late reply of node 3 that comes while node 2's reply is being read (its bytes before,
// around or among node 2's on the line) is refused by the reply checks and drained: node 2's
// read gives its own value or none, never node 3's registers, and the next read of node 2 has
// its own value. A whole late reply seen so ends what node 3 owes; else node 3 is asked again
// once its bound has passed.
TEST_F(ScriptedSlaveTest, ALateReplyOfAnotherNodeAmongTheRepliesBytesIsRefused) {
    const TBytes De3 = DoBloco(3, 3), De2 = DoBloco(2, 2);
    const auto Parte = [](const TBytes& B, std::size_t De, std::size_t Ate) {
        return TBytes(B.begin() + static_cast<long>(De), B.begin() + static_cast<long>(std::min(Ate, B.size())));
    };
    TBytes Misturados; // byte by byte, as two senders at once would leave them on a pty
    for (std::size_t I = 0; I < De2.size(); ++I)
        Misturados.insert(Misturados.end(), {De3[I], De2[I]});
    struct TCase {
        const char* Why;
        std::vector<TPedaco> Reply;
        bool PodeValer; // node 2's whole reply comes first: it may be read
    };
    const TCase Cases[] = {
        {"node 3's whole reply, then node 2's", {{0, De3}, {0, De2}}, false},
        {"half of node 3's, node 2's, the other half", {{0, Parte(De3, 0, 14)}, {0, De2}, {0, Parte(De3, 14, 29)}}, false},
        {"node 2's first 10 bytes, node 3's reply, the rest", {{0, Parte(De2, 0, 10)}, {0, De3}, {0, Parte(De2, 10, 29)}}, false},
        {"interleaved byte by byte", {{0, Misturados}}, false},
        {"node 2's reply, then node 3's at once", {{0, De2}, {0, De3}}, true},
    };
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    for (int Vez = 0; Vez < 3; ++Vez) {
        for (const TCase& K : Cases) {
            SCOPED_TRACE(K.Why);
            SCOPED_TRACE(Vez);
            Script([&](const TBytes& Request) {
                return Request[0] == 3 ? std::vector<TPedaco>{} : K.Reply; // node 3's reply comes late
            });
            EXPECT_EQ(M.LeModbus(3, 401), MarcadorSemValor);
            const double V = M.LeModbus(2, 301);
            if (K.PodeValer && V != MarcadorSemValor)
                EXPECT_EQ(V, ValorDoBloco(2));
            else
                EXPECT_EQ(V, MarcadorSemValor) << "node 3's bytes were on the line: no value, least of all block 3's";
            ASSERT_TRUE(AnsweredAll(RequestCount())) << "the slave sent every byte";
            Script([&](const TBytes& Request) { return std::vector<TPedaco>{{0, DoBloco(Request[0], InicioDe(Request))}}; });
            EXPECT_EQ(LeAteResponder(M, 2, 301), ValorDoBloco(2)) << "the line was drained";
            EXPECT_EQ(LeAteResponder(M, 3, 401), ValorDoBloco(3)) << "and node 3, once what it owed is gone, is read";
        }
    }
}

TEST_F(ScriptedSlaveTest, ThePortIsReopenedAfterTheResetInterval) {
    std::uint32_t Agora = 100;
    auto Previous = SetTickCountSource([&] { return Agora; });
    Script([&](const TBytes&) { return std::vector<TPedaco>{{0, Good(2)}}; });
    TConfigModbus C;
    C.IdadeCache = 0;
    TMestreModbus M(C);
    EXPECT_EQ(LeAteResponder(M, 2, 301), Float(0x10, 0x11, 0x12, 0x13));
    EXPECT_FALSE(ComTimeOutPendente());
    const std::size_t Antes = RequestCount();
    Agora += 60001;
    EXPECT_EQ(LeAteResponder(M, 2, 301), Float(0x10, 0x11, 0x12, 0x13)) << "closed, reopened, read";
    EXPECT_GT(RequestCount(), Antes);
    SetTickCountSource(std::move(Previous));
}

} // namespace
