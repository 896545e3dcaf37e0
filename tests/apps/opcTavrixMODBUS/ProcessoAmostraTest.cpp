// The program on the sample folder as it ships (and on a table that keeps it busy), seen from
// outside as a user and a session see it: its CPU while nothing happens, a text item of no
// device written with the command-line client, and SIGTERM while its main thread is busy.
#include "apps/opcTavrixMODBUS/ServidorOPC.h"
#include "opcserver/remote/ProxiesOPC.h"
#include "platform/ipc/Activation.h"
#include "platform/rtl/Folders.h"
#include "tests/apps/opcTavrixMODBUS/ClienteDeComando.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class ProcessoAmostra : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(ProgramFolder());
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        RegistraInterfacesOPC();
    }
    void TearDown() override {
        ForgetConnections();
        ZentTest::EndProgram(Programa);
    }
    static std::filesystem::path Pasta() { return std::filesystem::path(ProgramFolder()); }
    // The sample folder and the driver the program ships, as a new user has them.
    static void CopiaAmostra() {
        std::filesystem::copy(ZENT_SAMPLES, Pasta(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(ZENT_MODBUS_DRIVER, Pasta() / "quarvel.dll",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The program started as a client's activation starts it; true once its endpoint serves.
    bool Inicia() {
        Programa = ZentTest::SpawnProgram({ZENT_OPC_PROGRAM, "-Embedding"});
        if (Programa <= 0)
            return false;
        TActivationOptions SemIniciar;
        SemIniciar.Start = false;
        HRESULT Hr = E_FAIL;
        return ZentTest::WaitUntil([&] { return ServerConnection(CLSID_DA2, Hr, SemIniciar) != nullptr; }, 60s);
    }
    // The program's CPU time (user and system), in clock ticks.
    long Cpu() const {
        std::ifstream In("/proc/" + std::to_string(Programa) + "/stat");
        const std::string Linha{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
        std::istringstream Campos(Linha.substr(Linha.rfind(')') + 2));
        std::string Campo;
        long Ticks = 0;
        for (int I = 3; I <= 15 && Campos >> Campo; ++I)
            if (I >= 14)
                Ticks += std::stol(Campo);
        return Ticks;
    }
    // What the program spent over a stretch of wall time: its share of one core. An idle
    // server has nothing to wait for, so the stretch is the measure itself, not a wait; a
    // loaded machine cannot raise what an idle program spends.
    struct TConsumo {
        long Ticks;
        double Segundos;
        double Parte() const { return static_cast<double>(Ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK)) / Segundos; }
    };
    TConsumo ConsumoEm(std::chrono::seconds Trecho) const {
        const long Antes = Cpu();
        const auto Inicio = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(Trecho);
        return {Cpu() - Antes, std::chrono::duration<double>(std::chrono::steady_clock::now() - Inicio).count()};
    }
    bool Terminou(int& Status) { return ZentTest::WaitForProgramEnd(Programa, Status, 60s); }
    pid_t Programa = -1;
};

// With no client and nothing changing, the server uses a small part of a core (a tenth here,
// for a sanitised build on a loaded machine; it kept a whole core busy).
TEST_F(ProcessoAmostra, AnIdleServerLeavesTheProcessorAlone) {
    CopiaAmostra();
    ASSERT_TRUE(Inicia());
    const TConsumo C = ConsumoEm(5s);
    EXPECT_LT(C.Parte(), 0.10) << C.Ticks << " ticks in " << C.Segundos << " s";
}

// The same with the sample's port naming no device (nothing at the configured path), as the
// sample shipped (selective: nothing asked for) and with every row read: a pass whose reads all
// failed at once (the port does not open; SENOIDAL has no driver) must not make its thread go
// round again at the 5 ms interval.
TEST_F(ProcessoAmostra, AnIdleServerWhosePortDoesNotOpenLeavesTheProcessorAlone) {
    for (const bool Seletivo : {true, false}) {
        SCOPED_TRACE(Seletivo ? "selective, as shipped" : "every row read");
        CopiaAmostra();
        if (!Seletivo) {
            std::ifstream In(Pasta() / "TavrixServidorOPC.ini", std::ios::binary);
            std::string Ini{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
            In.close();
            const auto P = Ini.find("Seletivo=1");
            ASSERT_NE(P, std::string::npos);
            Ini.replace(P, 10, "Seletivo=0");
            std::ofstream(Pasta() / "TavrixServidorOPC.ini", std::ios::binary) << Ini;
        }
        ::setenv("ZENT_COM1", (ZentTest::TestHome() / "no-such-tty").c_str(), 1);
        ASSERT_TRUE(Inicia());
        ::unsetenv("ZENT_COM1");
        const TConsumo C = ConsumoEm(5s);
        EXPECT_LT(C.Parte(), 0.10) << C.Ticks << " ticks in " << C.Segundos << " s";
        RecordProperty(Seletivo ? "ticks_seletivo" : "ticks_todas", static_cast<int>(C.Ticks));
        ForgetConnections();
        ZentTest::EndProgram(Programa);
    }
}

// The sample's "BOMBA1_ESTADO" is a text item whose "Driver" is empty: a client's text is its
// value, as for a "VAR" row.
TEST_F(ProcessoAmostra, ATextItemOfNoDriverTakesTheClientsText) {
    CopiaAmostra();
    ASSERT_EQ(std::system(("'" + std::string(ZENT_OPC_PROGRAM) + "' /regserver").c_str()), 0);
    ASSERT_TRUE(Inicia());
    int Codigo = -1;
    EXPECT_EQ(ZentTest::RodaCliente("escreve BOMBA1_ESTADO=ligada", Codigo), "BOMBA1_ESTADO: escrito\n");
    EXPECT_EQ(Codigo, 0);
    const std::string Lido = ZentTest::RodaCliente("le BOMBA1_ESTADO", Codigo);
    EXPECT_NE(Lido.find("BOMBA1_ESTADO=ligada\tqualidade 192\t"), std::string::npos) << Lido;
    EXPECT_EQ(Codigo, 0);
}

// Forty channels of rows whose driver answers at once and an interval of 0 ms: the threads
// keep the main thread publishing without a pause. SIGTERM still ends the program.
TEST_F(ProcessoAmostra, SigtermEndsABusyServer) {
    std::filesystem::copy_file(ZENT_MODBUS_DRIVER, Pasta() / "quarvel.dll",
                               std::filesystem::copy_options::overwrite_existing);
    std::string Tabela;
    for (int Canal = 1; Canal <= 40; ++Canal)
        for (int K = 1; K <= 3; ++K)
            Tabela += "C" + std::to_string(Canal) + "_" + std::to_string(K) + "\t5 - Double\t0\t30" +
                      std::to_string(K) + "\t2\t\t\tNENHUM\t" + std::to_string(Canal) + ":9600,N,8,1\t\r\n";
    Tabela += "FIM\t8 - String\t\t\t\t\t\tVAR\t1:9600,N,8,1\t\r\n";
    std::ofstream(Pasta() / "t.ols", std::ios::binary) << Tabela;
    std::ofstream(Pasta() / "TavrixServidorOPC.ini", std::ios::binary)
        << "[OPC Servidor]\r\nArquivo=t.ols\r\nLendo=1\r\nSeletivo=0\r\nIntervalo=0\r\n";
    ASSERT_TRUE(Inicia());
    // Busy: a second of CPU gone since it served.
    const long Hz = ::sysconf(_SC_CLK_TCK);
    const long Antes = Cpu();
    ASSERT_TRUE(ZentTest::WaitUntil([&] { return Cpu() - Antes >= Hz; }, 60s)) << "the table did not keep it busy";
    ::kill(Programa, SIGTERM);
    int Status = 0;
    ASSERT_TRUE(Terminou(Status)) << "SIGTERM did not end it";
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0) << Status;
}

} // namespace
