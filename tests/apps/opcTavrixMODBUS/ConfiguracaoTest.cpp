// TavrixServidorOPC.ini: the defaults of a missing file, the keys written in their order, the
// values read back into the controls, and the timer's interval rule.
#include "tests/apps/opcTavrixMODBUS/FormFixture.h"

#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeSave.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

#include <sys/mount.h>

namespace {

using namespace OpcTesting;

using ConfiguracaoTest = FormFixture;

// The exact bytes GravaConfiguracao writes after a load without a file: the section line, then
// every key in a fixed order, each ending in CRLF. The first test compares the whole file, so a
// reordered, added or renamed key fails it. ProgID here matches EServidor's default, and OPC=100
// matches the timer's starting interval of 100.
const std::string Padrao = "[OPC Servidor]\r\n"
                           "ProgID=ZENT.Tavrix.3\r\n"
                           "Itens=5000\r\n"
                           "Arquivo=\r\n"
                           "Lendo=1\r\n"
                           "Tempo=1000\r\n"
                           "Intervalo=0\r\n"
                           "RI=5\r\n"
                           "TimeOut=100\r\n"
                           "Reset=60000\r\n"
                           "Seletivo=1\r\n"
                           "Avisar erro logo=0\r\n"
                           "Buffer do SetPoint=0\r\n"
                           "TempoUpdate=0\r\n"
                           "Manter \xFAltimo valor=1\r\n"
                           "Tentativas=1\r\n"
                           "OPC=100\r\n"
                           "Assincrono=0\r\n"
                           "QAP=1\r\n"
                           "N\xFAmero de bytes=0\r\n"
                           "Purge=0\r\n"
                           "Eco=0\r\n"
                           "Batelada=12\r\n";

TEST_F(ConfiguracaoTest, WithoutAFileTheDefaultsAreWrittenInTheirOrder) {
    // Pasta() holds no TavrixServidorOPC.ini yet, so every control starts from its default.
    Cria();
    EXPECT_EQ(Form->EServidor->Text(), "ZENT.Tavrix.3");
    EXPECT_TRUE(Form->Lendo->Checked());
    EXPECT_TRUE(Form->CSeletivo->Checked());
    EXPECT_TRUE(Form->CManter1->Checked());
    EXPECT_TRUE(Form->CAvailable->Checked());
    EXPECT_FALSE(Form->CAssincrono->Checked());
    EXPECT_EQ(Form->PulseTimer->Interval(), 100u);
    EXPECT_EQ(Form->N(), 0) << "no item is known until a row has a driver";
    // Writing straight after a default load must give Padrao byte for byte.
    Form->GravaConfiguracao();
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "TavrixServidorOPC.ini"), Padrao);
}

TEST_F(ConfiguracaoTest, EveryKeyComesBackAsItWasWritten) {
    // Every value differs from its default; the file is then written again unchanged.
    const std::string Proprio = "[OPC Servidor]\r\n"
                                "ProgID=ZENT.Outro.1\r\n"
                                "Itens=5000\r\n"
                                "Arquivo=\r\n"
                                "Lendo=0\r\n"
                                "Tempo=900\r\n"
                                "Intervalo=7\r\n"
                                "RI=3\r\n"
                                "TimeOut=250\r\n"
                                "Reset=1000\r\n"
                                "Seletivo=0\r\n"
                                "Avisar erro logo=1\r\n"
                                "Buffer do SetPoint=1\r\n"
                                "TempoUpdate=1\r\n"
                                "Manter \xFAltimo valor=0\r\n"
                                "Tentativas=4\r\n"
                                "OPC=250\r\n"
                                "Assincrono=1\r\n"
                                "QAP=0\r\n"
                                "N\xFAmero de bytes=1\r\n"
                                "Purge=1\r\n"
                                "Eco=1\r\n"
                                "Batelada=30\r\n";
    // The file must exist before Cria, because the form reads it only while it is being built.
    ZentTest::WriteFileBytes(Pasta() / "TavrixServidorOPC.ini", Proprio);
    Cria();
    EXPECT_EQ(Form->EServidor->Text(), "ZENT.Outro.1");
    EXPECT_FALSE(Form->Lendo->Checked());
    EXPECT_TRUE(Form->CErroLogo1->Checked());
    EXPECT_EQ(Form->EIntervalo->Text(), "7");
    EXPECT_EQ(Form->EBatelada->Text(), "30");
    std::filesystem::remove(Pasta() / "TavrixServidorOPC.ini");
    Form->GravaConfiguracao();
    EXPECT_EQ(ZentTest::ReadFileBytes(Pasta() / "TavrixServidorOPC.ini"), Proprio);
}

// Non-numeric or empty text falls back to 12; blanks around a number are dropped (" 40 " gives
// 40); a negative number is kept as written.
TEST_F(ConfiguracaoTest, BateladaIsWrittenAsANumber) {
    Cria();
    struct Case {
        const char* Texto;
        const char* Gravado;
    };
    // Every case writes the whole file again and searches it for its own "Batelada=" line, so an
    // earlier case cannot satisfy a later one.
    for (const Case& C : {Case{"abc", "12"}, Case{" 40 ", "40"}, Case{"", "12"}, Case{"-3", "-3"}}) {
        Form->EBatelada->SetText(C.Texto);
        Form->GravaConfiguracao();
        const std::string Bytes = ZentTest::ReadFileBytes(Pasta() / "TavrixServidorOPC.ini");
        EXPECT_NE(Bytes.find(std::string("Batelada=") + C.Gravado + "\r\n"), std::string::npos) << C.Texto;
    }
}

// Each tick reads EOPCTimer1 and sets the interval. The cases run in order, each starting from the
// interval the one before left: "0" and "6000" lie outside 1..5000, so the 250 set by the first
// case stays. Text that is not a number gives 100. Both 1 and 5000 are accepted.
TEST_F(ConfiguracaoTest, TheTimerTakesOnlyIntervalsFromOneTo5000) {
    Cria();
    struct Case {
        const char* Texto;
        unsigned Intervalo;
    };
    const Case Cases[] = {{"250", 250}, {"0", 250}, {"6000", 250}, {"abc", 100}, {"5000", 5000}, {"1", 1}};
    for (const Case& C : Cases) {
        Form->EOPCTimer1->SetText(C.Texto);
        Form->PulseTimerTimer(Form->PulseTimer);
        EXPECT_EQ(Form->PulseTimer->Interval(), C.Intervalo) << C.Texto;
        // The timer must stay enabled after every tick, including one that rejected its text.
        EXPECT_TRUE(Form->PulseTimer->Enabled());
    }
}

// TicServidores is replaced by a lambda that counts its calls and then throws. PulseTimerTimer
// must absorb the exception and still copy the controls into Opcoes(). Assincrono turns false
// because CAssincrono is unchecked by default. Eco follows the CRepete box checked here. Batelada
// "x" falls back to 12.
TEST_F(ConfiguracaoTest, TheTickCopiesTheOptionsAndTicksTheServers) {
    Cria();
    EXPECT_TRUE(Form->Opcoes().Assincrono) << "on until the first copy";
    EXPECT_TRUE(Form->Opcoes().Propriedades);
    int Ticks = 0;
    Form->TicServidores = [&](TDateTime) {
        ++Ticks;
        throw std::runtime_error("a failing server");
    };
    Form->CRepete->SetChecked(true);
    Form->EBatelada->SetText("x");
    Form->PulseTimerTimer(Form->PulseTimer);
    EXPECT_EQ(Ticks, 1);
    EXPECT_FALSE(Form->Opcoes().Assincrono);
    EXPECT_TRUE(Form->Opcoes().Propriedades);
    EXPECT_TRUE(Form->Opcoes().Eco) << "copied after the tick, which failed";
    EXPECT_EQ(Form->Opcoes().Batelada, 12);
    EXPECT_TRUE(Form->PulseTimer->Enabled());
}

// The settings that cannot be written say why, in the words of every failed save: a folder of
// the file's name, a folder the user may not write, a read-only disk and a full one.
TEST_F(ConfiguracaoTest, SettingsThatCannotBeWrittenSayTheirCauseInPortuguese) {
    Cria();
    const std::filesystem::path Disco = Pasta() / "disco";
    std::filesystem::create_directories(Disco);
    // Mounting a 64k tmpfs needs privileges. When it fails, the read-only and full-disk cases
    // print a note and are skipped instead of failing.
    const bool Montado = ::mount("tmpfs", Disco.c_str(), "tmpfs", 0, "size=64k") == 0;
    // The destructor restores ZENT_HOME and detaches the mount even when an ASSERT returns from
    // the test early. D refers to Disco, which is declared before it and so outlives it.
    struct TDesmonta {
        const std::filesystem::path& D;
        bool M;
        std::string Home;
        ~TDesmonta() {
            ::setenv("ZENT_HOME", Home.c_str(), 1);
            if (M)
                ::umount2(D.c_str(), MNT_DETACH);
        }
    } Desmonta{Disco, Montado, std::getenv("ZENT_HOME") ? std::getenv("ZENT_HOME") : ""};
    // Casos is walked in order, and that order matters: SoLeitura leaves the tmpfs read-only, and
    // DiscoCheio's remount is what makes it writable again.
    enum class Estorvo { PastaNoNome, AcessoNegado, SoLeitura, DiscoCheio };
    const struct {
        Estorvo E;
        const char* Motivo;
        const char* Why;
    } Casos[] = {
        {Estorvo::PastaNoNome, "h\xE1 uma pasta com esse nome", "a folder has the file's name"},
        {Estorvo::AcessoNegado, "acesso negado", "the user may not write there"},
        {Estorvo::SoLeitura, "o disco est\xE1 protegido contra grava\xE7\xE3o", "a read-only disk"},
        {Estorvo::DiscoCheio, "n\xE3o h\xE1 espa\xE7o suficiente no disco", "a full disk"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Why);
        // The two disk cases write into the tmpfs itself. The other two get their own folder under
        // Pasta(), named after Why.
        const bool NoDisco = C.E == Estorvo::SoLeitura || C.E == Estorvo::DiscoCheio;
        if (NoDisco && !Montado) {
            std::cout << "no tmpfs can be mounted here: " << C.Why << " left out\n";
            continue;
        }
        const std::filesystem::path Folder = NoDisco ? Disco : Pasta() / C.Why;
        std::filesystem::create_directories(Folder);
        const std::filesystem::path Arquivo = Folder / "TavrixServidorOPC.ini";
        // Putting a non-empty directory at the file's path means the save cannot replace it.
        if (C.E == Estorvo::PastaNoNome)
            std::filesystem::create_directories(Arquivo / "dentro");
        if (C.E == Estorvo::SoLeitura) {
            ASSERT_EQ(::mount(nullptr, Disco.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
        }
        if (C.E == Estorvo::DiscoCheio) {
            // The remount without MS_RDONLY undoes the SoLeitura case. The fill write's result is
            // ignored because it is expected to stop once the 64k is used up.
            ASSERT_EQ(::mount(nullptr, Disco.c_str(), nullptr, MS_REMOUNT, "size=64k"), 0);
            (void)ZentTest::WriteFileBytes(Disco / "enche", std::string(64 * 1024, 'x')); // as much as fits
        }
        ::setenv("ZENT_HOME", (Folder.string() + "/").c_str(), 1);
        // For AcessoNegado, the hook makes only the CreateTemporary step fail with EACCES; every
        // other step and case returns 0, so the real file system decides. The previous hook is
        // returned so it can be put back.
        const TSafeSaveFault Antes = SetSafeSaveFault([&](TSafeSaveStep Step) {
            return C.E == Estorvo::AcessoNegado && Step == TSafeSaveStep::CreateTemporary ? EACCES : 0;
        });
        // Texto stays empty if no EIniFileException is thrown, which makes the expectation below
        // fail with a visible difference.
        std::string Texto;
        try {
            Form->GravaConfiguracao();
        } catch (const EIniFileException& E) {
            Texto = E.Message();
        }
        // The hook and ZENT_HOME are restored before the next case, because each case sets both
        // afresh.
        SetSafeSaveFault(Antes);
        ::setenv("ZENT_HOME", Desmonta.Home.c_str(), 1);
        // The message is the fixed prefix, the full path of the file, ": ", the cause and a final
        // period.
        EXPECT_EQ(Texto, "N\xE3o foi poss\xEDvel gravar " + Arquivo.string() + ": " + C.Motivo + ".");
    }
}

// Leaving with settings that cannot be written: the user is told why and the program ends all
// the same, instead of staying open for as long as the disk refuses them.
TEST_F(ConfiguracaoTest, LeavingWithSettingsThatCannotBeWrittenSaysWhyAndEnds) {
    // Answers are given in order: IDYES to the first box and IDOK to the warning that follows.
    ZentTest::ScriptedDialogs Caixas;
    Cria();
    // The ini path is made a non-empty directory after Cria, so loading succeeds and only the save
    // at closing fails.
    std::filesystem::create_directories(Pasta() / "TavrixServidorOPC.ini" / "dentro");
    Caixas.Answer(IDYES);
    Caixas.Answer(IDOK);
    // CloseQuery returning true is what lets the form close although the save failed.
    EXPECT_TRUE(Form->CloseQuery());
    // Two boxes are expected: the first, which takes IDYES, then the warning.
    ASSERT_EQ(Caixas.Requests().size(), 2u);
    EXPECT_EQ(Caixas.Requests()[1].Request.Caption, "AVISO");
    EXPECT_EQ(Caixas.Requests()[1].Request.Text, "N\xE3o foi poss\xEDvel gravar " + (Pasta() / "TavrixServidorOPC.ini").string() +
                                                     ": h\xE1 uma pasta com esse nome.");
}

} // namespace
