// The driver host and the reader threads against the test driver: one copy per channel,
// the calls each operation makes, publication by synchronisation, writes during reads, and
// stops while reading. The driver logs every call; "OVERLAP" in the log means two calls met
// inside one copy.
#include "opcserver/acquisition/LerSempreTodos.h"
#include "opcserver/acquisition/MODBUS1.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Thread.h"
#include "tests/opcserver/acquisition/EsperaSincronizada.h"
#include "tests/opcserver/acquisition/TabelaLeitura.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

class LeituraTest : public testing::Test {
protected:
    void SetUp() override {
        Origem = ProgramFolder() + "quarvel.dll";
        ASSERT_TRUE(CopyFile(ZENT_TEST_DRIVER, Origem, false));
        Log = (ZentTest::TestHome() / "driver.log").string();
        Script = (ZentTest::TestHome() / "driver.script").string();
        ::setenv("ZENT_TEST_DRIVER_LOG", Log.c_str(), 1);
        ::setenv("ZENT_TEST_DRIVER_SCRIPT", Script.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("ZENT_TEST_DRIVER_LOG");
        ::unsetenv("ZENT_TEST_DRIVER_SCRIPT");
    }
    // The log's lines split at "|": copy, call number, operation, P1, P2, P3, P4, P6, P7, P8,
    // P9, P10, extra, first reply byte.
    std::vector<std::vector<std::string>> Chamadas() const {
        std::vector<std::vector<std::string>> Linhas;
        std::ifstream F(Log);
        for (std::string L; std::getline(F, L);) {
            std::vector<std::string> Campos;
            std::stringstream S(L);
            for (std::string C; std::getline(S, C, '|');)
                Campos.push_back(C);
            Linhas.push_back(Campos);
        }
        return Linhas;
    }
    int Conta(const std::string& Op, const std::string& Canal = "") const {
        int N = 0;
        for (const auto& C : Chamadas())
            if (C.size() > 5 && C[2] == Op && (Canal.empty() || C[5] == Canal))
                ++N;
        return N;
    }
    // The reads of the row whose parameter is Parametro.
    int Leituras(const std::string& Parametro) const {
        int N = 0;
        for (const auto& C : Chamadas())
            if (C.size() > 10 && C[2] == "1" && C[10] == Parametro)
                ++N;
        return N;
    }
    bool Sobreposicao() const {
        for (const auto& C : Chamadas())
            if (!C.empty() && C[0] == "OVERLAP")
                return true;
        return false;
    }
    // A write and its answer, waited for on the main thread (0: no answer came).
    static int Escreve(TLeitura& L, int Linha, const AnsiString& Texto) {
        auto Resposta = std::make_shared<int>(0);
        L.EscreveItem(Linha, Texto, [Resposta](bool Escrito) { *Resposta = Escrito ? 1 : -1; });
        Espera([&] { return *Resposta != 0; });
        return *Resposta;
    }
    AnsiString Origem;
    std::string Log, Script;
};

TEST_F(LeituraTest, OneCopyPerChannelWithItsOwnState) {
    TDrivers D(Origem);
    EXPECT_EQ(D.CanalDoDriver(false, "1:9600,N,8,1"), -1);
    EXPECT_EQ(D.CanalDoDriver(true, "1:9600,N,8,1"), 0);
    EXPECT_EQ(D.CanalDoDriver(true, "2:9600,N,8,1"), 1);
    EXPECT_EQ(D.CanalDoDriver(true, "1:9600,N,8,1"), 0) << "found again, not made again";
    const AnsiString Longo(40, 'X');
    EXPECT_EQ(D.CanalDoDriver(true, "3:" + Longo), 2);
    EXPECT_EQ(D.Nome(2).size(), 31u);
    EXPECT_EQ(D.CanalDoDriver(false, "3:" + Longo), -1) << "a name cut to 31 never matches again";
    ASSERT_TRUE(D.Carregado(0) && D.Carregado(1));
    EXPECT_NE(D.ArquivoDaCopia(0), D.ArquivoDaCopia(1));
    EXPECT_NE(D.ArquivoDaCopia(0).rfind(ProgramFolder(), 0), 0u) << "copies live in a private folder";

    std::int32_t Status = 0;
    EXPECT_EQ(D.LeDriver(7, "12", "p2", "DRV", "1:9600,N,8,1", Status), 7012.0);
    EXPECT_EQ(Status, 0);
    D.LeDriver(7, "12", "p2", "DRV", "1:9600,N,8,1", Status);
    D.LeDriver(3, "5", "", "DRV", "2:9600,N,8,1", Status);
    D.ConfiguraDriver("DRV", "2:9600,N,8,1");
    D.EscreveDriver(4, "9", "q", 2.5, "2:9600,N,8,1", "DRV");
    EXPECT_EQ(D.LeDriver(3, "5", "", "", "2:9600,N,8,1", Status), MarcadorSemValor) << "no driver text: no call";
    EXPECT_EQ(Status, StatusSemResposta);
    D.ConfiguraDriver("DRV", "2;9600") /* no ":" */;
    const auto C = Chamadas();
    ASSERT_EQ(C.size(), 5u);
    // copy, call number per copy, op, P1, P2, P3, P4, P6, P7, P8, P9, P10, extra, reply byte
    EXPECT_EQ(C[0], (std::vector<std::string>{"quarvel1.dll", "1", "1", "DRV", "1", "1:9600,N,8,1", "0", "7", "0", "",
                                               "12", "p2", "preset=5", "0"}));
    EXPECT_EQ(C[1][1], "2");
    EXPECT_EQ(C[2][0], "quarvel2.dll");
    EXPECT_EQ(C[2][1], "1") << "the second copy counts its own calls";
    EXPECT_EQ(C[3], (std::vector<std::string>{"quarvel2.dll", "2", "0", "DRV", "2", "2:9600,N,8,1", "0", "1", "0", "",
                                               "(nil)", "(nil)", "tempo=1000 batelada=0", "0"}));
    EXPECT_EQ(C[4], (std::vector<std::string>{"quarvel2.dll", "3", "2", "DRV", "2", "2:9600,N,8,1", "0", "4", "1", "2.5",
                                               "9", "q", "tempo=1000 batelada=0", "0"}));
    const AnsiString Copia = D.ArquivoDaCopia(0);
    D.LiberaDrivers();
    EXPECT_EQ(D.Total(), 0);
    EXPECT_FALSE(FileExists(Copia));
}

TEST_F(LeituraTest, AMissingDriverLeavesAChannelWithoutCopy) {
    ASSERT_TRUE(DeleteFile(Origem));
    TDrivers D(Origem);
    ASSERT_EQ(D.CanalDoDriver(true, "1:X"), 0);
    EXPECT_FALSE(D.Carregado(0));
    std::int32_t Status = 0;
    EXPECT_EQ(D.LeDriver(2, "1", "", "DRV", "1:X", Status), MarcadorSemValor);
    EXPECT_EQ(Status, StatusSemResposta) << "answered like a read without answer";
    D.EscreveDriver(2, "1", "", 1.0, "1:X", "DRV");
    D.FinalizaDriver("DRV", "1:X");
}

TEST_F(LeituraTest, ThreadsReadTheirChannelsAndPublish) {
    // Row 6's device answers late: the other channel's thread publishes again and again
    // meanwhile.
    std::ofstream(Script) << "33 3 0 0\n44 5 0 50\n";
    TTabela T;
    T.Linha(1, "5 - Double", "11", "2", "DRV", "1:A");
    T.Linha(2, "2 - Integer", "33", "2", "DRV", "1:A");    // status 3 on a type 2 row
    T.Linha(3, "5 - Double", "21", "3", "DRV", " 2:b ");   // channel "2:B", this row unread
    T.Linha(4, "5 - Double", "22", "3", "DRV", "2:B");
    T.Linha(5, "5 - Double", "23", "3", "VAR", "2:B");     // a VAR row: no driver call
    T.Linha(6, "4 - Float", "44", "2", "DRV", "1:A");      // no answer on a type 4 row
    T.Linha(7, "5 - Double", "12", "2", "DRV", "1:A");     // the last row: read, never configured
    T.Lidos[5] = 77;
    TLeitura L(T, Origem);
    L.IniciaLeitura();
    ASSERT_EQ(L.Threads(), 2);
    EXPECT_EQ(L.Thread(0).Canal(), "1:A");
    EXPECT_EQ(L.Thread(1).Canal(), "2:B");
    // A thread publishes its channel's values between its passes: once each channel's last
    // row is read a second time, each has published a whole pass (one thread can publish
    // many times before the other ends its first).
    ASSERT_TRUE(Espera([&] { return Leituras("12") >= 2 && Leituras("22") >= 2; }));
    L.ParaLeitura();
    EXPECT_EQ(T.Lidos[1], 2011.0);
    EXPECT_EQ(T.Lidos[2], -32768.0);
    EXPECT_EQ(T.Lidos[3], 0.0) << "\" 2:b \" is no channel's text exactly";
    EXPECT_EQ(T.Lidos[4], 3022.0);
    EXPECT_EQ(T.Lidos[5], MarcadorSemValor) << "a VAR row keeps the value it starts with";
    EXPECT_EQ(T.Lidos[6], MarcadorSemValor);
    EXPECT_EQ(T.Lidos[7], 2012.0);
    // Configure: rows 1..N-1 whose text names a channel; stop: once per row of its channel.
    EXPECT_EQ(Conta("0"), 5);
    EXPECT_EQ(Conta("1000", "1:A"), 3);
    EXPECT_EQ(Conta("1000", "2:B"), 2);
    EXPECT_FALSE(Sobreposicao());
    for (const auto& C : Chamadas())
        if (C.size() > 3 && C[2] == "1")
            EXPECT_NE(C[10], "23") << "the VAR row is never read";
}

// A row without a driver (a text item of no device) is read by nobody: it never shows as a
// failed read, on a channel of its own or on another's.
TEST_F(LeituraTest, ARowWithoutADriverIsNoFailedRead) {
    TTabela T;
    T.Linha(1, "8 - String", "", "", "", "");
    T.Linha(2, "5 - Double", "11", "2", "DRV", "1:A");
    T.Linha(3, "5 - Double", "", "", "", "1:A");
    T.Linha(4, "0 - Folder", "", "", "VAR", "1:A");
    TLeitura L(T, Origem);
    L.IniciaLeitura();
    ASSERT_TRUE(Espera([&] { return T.Publicacoes >= 20; }));
    L.ParaLeitura();
    EXPECT_EQ(T.PublicacoesComErro, 0) << "the status light showed a failed read";
    EXPECT_EQ(T.Lidos[2], 2011.0);
    for (const auto& C : Chamadas())
        if (C.size() > 3 && C[2] == "1")
            EXPECT_EQ(C[3], "DRV") << "only the row with a driver is read";
}

TEST_F(LeituraTest, WritesDuringReadsNeverMeetThemInACopy) {
    std::ofstream(Script) << "11 0 5 20\n12 0 6 20\n";
    TTabela T;
    T.Linha(1, "5 - Double", "11", "2", "DRV", "1:A");
    T.Linha(2, "5 - Double", "12", "2", "DRV", "1:A");
    T.Linha(3, "5 - Double", "13", "2", "DRV", "2:B");
    T.Linha(4, "5 - Double", "14", "2", "DRV", "1:A");
    T.Valores.SetPointBuffer = true;
    TLeitura L(T, Origem);
    L.IniciaLeitura();
    ASSERT_TRUE(Espera([&] { return T.Publicacoes >= 2; }));
    for (int I = 0; I < 30; ++I) {
        EXPECT_EQ(Escreve(L, 2, std::to_string(I) + ",5"), 1);
    }
    EXPECT_EQ(T.Celula(TItensLeitura::Valor, 2), "29.5");
    EXPECT_EQ(L.Thread(1).ValorDe(2), 29.5) << "the set-point buffer reaches every thread";
    EXPECT_EQ(Escreve(L, 2, "abc"), -1) << "no number: nothing goes to the device";
    L.ParaLeitura();
    EXPECT_EQ(Conta("2", "1:A"), 30);
    EXPECT_FALSE(Sobreposicao());
}

// A client's write: a text item ("8 - String") takes the text as sent, a numeric item the
// number in the suite's format; only rows with a driver (not "VAR") reach the device, and a
// text that is no number never reaches it nor a numeric cell.
TEST_F(LeituraTest, AWrittenTextIsTheItemsValueAsSent) {
    struct TCase {
        const char* Tipo;
        const char* Driver;
        const char* Texto;
        bool Aceito;
        const char* Celula;      // "Valor" afterwards
        const char* AoDriver;    // the write call's value text; null: no write call
    } Cases[] = {
        {"8 - String", "VAR", "turno B", true, "turno B", nullptr},
        {"8 - String", "VAR", "007", true, "007", nullptr},
        {"8 - String", "VAR", "1,5", true, "1,5", nullptr},
        {"8 - String", "VAR", "", true, "", nullptr},
        {"8 - String", "DRV", "007", true, "007", "7"},
        {"8 - String", "DRV", "turno B", false, "antes", nullptr},
        {"5 - Double", "DRV", "1,5", true, "1.5", "1.5"},
        {"5 - Double", "VAR", "1,5", true, "1.5", nullptr},
        {"5 - Double", "VAR", "turno B", false, "antes", nullptr},
        {"2 - Integer", "VAR", "007", true, "7", nullptr},
        // No driver at all is no device either: the text is the item's value.
        {"8 - String", "", "ligada", true, "ligada", nullptr},
        {"8 - String", "  ", "007", true, "007", nullptr},
        {"5 - Double", "", "1,5", true, "1.5", nullptr},
        {"5 - Double", "", "turno B", false, "antes", nullptr},
    };
    constexpr int Casos = static_cast<int>(std::size(Cases));
    TTabela T;
    for (int I = 0; I < Casos; ++I) {
        T.Linha(I + 1, Cases[I].Tipo, AnsiString(std::to_string(100 + I)), "2", Cases[I].Driver, "1:A");
        T.DefineCelula(TItensLeitura::Valor, I + 1, "antes");
    }
    T.Linha(Casos + 1, "0 - Folder", "", "", "VAR", "1:A");
    TLeitura L(T, Origem);
    L.IniciaLeitura();
    ASSERT_TRUE(Espera([&] { return T.Publicacoes >= 1; }));
    for (int I = 0; I < Casos; ++I) {
        const TCase& K = Cases[I];
        SCOPED_TRACE(std::string(K.Tipo) + " " + K.Driver + " \"" + K.Texto + "\"");
        EXPECT_EQ(Escreve(L, I + 1, K.Texto), K.Aceito ? 1 : -1);
        EXPECT_EQ(T.Celula(TItensLeitura::Valor, I + 1), K.Celula);
        std::vector<std::string> Valores;
        for (const auto& C : Chamadas())
            if (C.size() > 10 && C[2] == "2" && C[10] == std::to_string(100 + I))
                Valores.push_back(C[9]);
        if (K.AoDriver) {
            EXPECT_EQ(Valores, std::vector<std::string>{K.AoDriver});
        } else {
            EXPECT_TRUE(Valores.empty()) << "the device is not written";
        }
    }
    L.ParaLeitura();
}

// A write the channel's thread comes to only after the wait is answered false, unwritten:
// the value is not sent late, when the client has long been told.
TEST_F(LeituraTest, AWriteTheThreadComesToTooLateIsNotMade) {
    std::ofstream(Script) << "11 0 5 3000\n";
    TTabela T;
    T.Linha(1, "5 - Double", "11", "2", "DRV", "1:A");
    T.Linha(2, "5 - Double", "12", "2", "DRV", "1:A");
    TLeitura L(T, Origem);
    L.EsperaEscrita = 200;
    L.IniciaLeitura();
    ASSERT_TRUE(Espera([&] { return L.Thread(0).Ocupado.load(); }));
    EXPECT_EQ(Escreve(L, 2, "1"), -1);
    EXPECT_EQ(Conta("2"), 0);
    L.ParaLeitura();
    EXPECT_FALSE(Sobreposicao());
    EXPECT_EQ(Conta("1000", "1:A"), 1);
}

// A write to a channel whose thread is inside a long read holds nobody: the call returns
// while the read goes on, and the answer comes on the main thread once the thread, after
// that read, has made the write call (never inside the read).
TEST_F(LeituraTest, AWriteIsMadeByItsChannelsThreadAndAnsweredLater) {
    std::ofstream(Script) << "11 0 5 1500\n";
    TTabela T;
    T.Linha(1, "5 - Double", "11", "2", "DRV", "1:A");
    T.Linha(2, "5 - Double", "12", "2", "DRV", "1:A");
    TLeitura L(T, Origem);
    L.IniciaLeitura();
    ASSERT_TRUE(Espera([&] { return L.Thread(0).Ocupado.load(); }));
    int Resposta = 0;
    L.EscreveItem(2, "4,5", [&](bool Escrito) { Resposta = Escrito ? 1 : -1; });
    EXPECT_TRUE(L.Thread(0).Ocupado.load()) << "the call waited for the read";
    EXPECT_EQ(Resposta, 0) << "answered before the device was written";
    EXPECT_EQ(T.Celula(TItensLeitura::Valor, 2), "4.5") << "the cell takes the value at once";
    ASSERT_TRUE(Espera([&] { return Resposta != 0; }));
    EXPECT_EQ(Resposta, 1);
    std::vector<std::string> Escritas;
    for (const auto& C : Chamadas())
        if (C.size() > 10 && C[2] == "2")
            Escritas.push_back(C[10] + "=" + C[9]);
    EXPECT_EQ(Escritas, std::vector<std::string>{"12=4.5"});
    L.ParaLeitura();
    EXPECT_FALSE(Sobreposicao());
}

// Writes still waiting when the reading stops are answered false, unwritten, after it.
TEST_F(LeituraTest, WritesWaitingWhenTheReadingStopsAreAnsweredUnwritten) {
    std::ofstream(Script) << "11 0 5 1500\n";
    TTabela T;
    T.Linha(1, "5 - Double", "11", "2", "DRV", "1:A");
    T.Linha(2, "5 - Double", "12", "2", "DRV", "1:A");
    TLeitura L(T, Origem);
    L.IniciaLeitura();
    ASSERT_TRUE(Espera([&] { return L.Thread(0).Ocupado.load(); }));
    std::vector<int> Respostas(3, 0);
    for (int I = 0; I < 3; ++I)
        L.EscreveItem(2, "1", [&Respostas, I](bool Escrito) { Respostas[static_cast<std::size_t>(I)] = Escrito ? 1 : -1; });
    L.ParaLeitura();
    ASSERT_TRUE(Espera([&] { return Respostas[2] != 0; }));
    EXPECT_EQ(Respostas, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(Conta("2"), 0);
}

TEST_F(LeituraTest, AFailingThreadStopsItsChannelAndIsReported) {
    TTabela T;
    T.Linha(1, "5 - Double", "11", "2", "DRV", "1:A");
    T.Linha(2, "5 - Double", "12", "2", "DRV", "1:A");
    TLeitura L(T, Origem);
    L.IniciaLeitura();
    T.FalhasEmN = 1; // the thread's first step asks for N: escapes its loop
    ASSERT_TRUE(Espera([&] { return !T.Falhas.empty(); }));
    EXPECT_EQ(T.Falhas[0], "1:A: tabela fora");
    EXPECT_EQ(Conta("1000", "1:A"), 1) << "its channel was stopped";
    EXPECT_EQ(Conta("1"), 0);
    L.ParaLeitura();
    EXPECT_EQ(T.Falhas.size(), 1u);
}

} // namespace
