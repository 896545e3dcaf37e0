// The form TFB on the offscreen platform: what it loads, the timer's runs through one window
// and the next day's, the tray icon, the folder buttons and the end of the session.
#include "apps/kopiva/kopiva1.h"
#include "maintenance/controls/AtlCheckBox.h"
#include "opcserver/tray/SysTray.h"
#include "platform/gui/Application.h"
#include "platform/gui/DialogService.h"
#include "platform/gui/Memo.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeSave.h"
#include "foundation/controls/stdctrl2.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/maintenance/kopiva/BackupTree.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>

#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

using namespace KopivaTest;
using namespace ZentTest;

const char* const Secao = "CONFIGURA\xC7\xC3O";

class KopivaForm : public ::testing::Test {
protected:
    void SetUp() override {
        App = TestHome() / "app";
        Src = TestHome() / "dados";
        Dst = TestHome() / "bkup";
        fs::create_directories(App);
    }
    void TearDown() override {
        if (Form)
            Form->Free();
    }

    // The settings file as the user left it, in Windows-1252.
    void WriteIni(const std::string& Body) {
        ZentTest::WriteFileBytes(App / "BKHIST.INI", std::string("[") + Secao + "]\r\n" + Body);
    }
    AnsiString Stored(const char* Key) {
        TIniFile Ini(Name(App / "BKHIST.INI"));
        return Ini.ReadString(Secao, Key, "<none>");
    }
    void MakeForm() {
        Form = new TFB(Application);
        Form->Relogio = [this] { return Clock; };
    }

    fs::path App, Src, Dst;
    TDateTime Clock = RunDay();
    TFB* Form = nullptr;
};

// A stored " Automático" that differs from the design state clicks the box while it loads;
// the click saves the form, which must not write the design texts of the others.
TEST_F(KopivaForm, LoadingSavesNothingBeforeEveryControlHasLoaded) {
    WriteIni("Auto=N\r\nDesde=07:15\r\nAt\xE9=08:00\r\nCompactar=N\r\nOrigem=/dados/\r\n"
             "Destino=/bkup/\r\nFiltro=*.a\xA7sub\\*.b\xA7\r\n");
    MakeForm();
    EXPECT_EQ(Stored("Desde"), "07:15");
    EXPECT_EQ(Stored("At\xE9"), "08:00");
    EXPECT_EQ(Stored("Compactar"), "N");
    EXPECT_EQ(Stored("Auto"), "N");
    EXPECT_EQ(Form->EDesde->Text(), "07:15");
    EXPECT_EQ(Form->EAte->Text(), "08:00");
    EXPECT_FALSE(Form->CAuto->Checked());
    EXPECT_FALSE(Form->Compactar->Checked());
    EXPECT_EQ(Form->EOrigem->Text(), "/dados/");
    EXPECT_EQ(Form->EDestino->Text(), "/bkup/");
    ASSERT_EQ(Form->EArquivos->Lines().Count(), 2);
    EXPECT_EQ(Form->EArquivos->Lines()[1], "sub\\*.b");
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_EQ(Form->Timer1->Interval(), 60000u);
    EXPECT_FALSE(Form->Visible());

    // A click of the user's saves the form, now that all have loaded.
    Form->CAuto->SetChecked(true);
    EXPECT_EQ(Stored("Auto"), "S");
    EXPECT_EQ(Stored("Desde"), "07:15");
}

TEST_F(KopivaForm, MissingSettingsTakeTheDefaults) {
    MakeForm();
    EXPECT_EQ(Form->EOrigem->Text(), Name(App, true));
    EXPECT_EQ(Form->EDestino->Text(), Name(App, true) + "Bkup/");
    ASSERT_EQ(Form->EArquivos->Lines().Count(), 1);
    EXPECT_EQ(Form->EArquivos->Lines()[0], "*.tvx");
    EXPECT_EQ(Form->EDesde->Text(), "23:00");
    EXPECT_EQ(Form->EAte->Text(), "23:59");
    EXPECT_TRUE(Form->CAuto->Checked());
    EXPECT_TRUE(Form->Compactar->Checked());
    EXPECT_EQ(Stored("Desde"), "<none>"); // loading wrote nothing
}

// The timer through a day: the first tick, a window met once, left, and the next day's.
TEST_F(KopivaForm, OneRunPerWindowFromTheTimer) {
    WriteFileAt(Src / "a.tvx", "a", LocalEpoch(2024, 3, 5, 22, 0, 0));
    WriteIni("Origem=" + Name(Src, true) + "\r\nDestino=" + Name(Dst, true) + "\r\n");
    MakeForm();
    Clock = EncodeDate(2024, 3, 5) + EncodeTime(22, 0, 0, 0);
    Form->Timer1Timer();
    EXPECT_EQ(Form->Timer1->Interval(), 10000u);
    EXPECT_FALSE(fs::exists(Dst));

    Clock = EncodeDate(2024, 3, 5) + EncodeTime(23, 0, 5, 0);
    Form->Timer1Timer();
    const fs::path First = Dst / "BkUp 05 03 24.zip";
    ASSERT_TRUE(fs::exists(First));
    EXPECT_EQ(ZipTest::ReadArchiveNames(First), std::vector<std::string>{"a.tvx"});
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_EQ(Form->Timer1->Interval(), 1000u);
    EXPECT_EQ(Form->tray->Hint(), "Backup 05/03 23:00: 1 arquivo(s)");
    fs::remove(First);
    Clock += EncodeTime(0, 30, 0, 0);
    Form->Timer1Timer();
    EXPECT_FALSE(fs::exists(First)) << "a second run in the same window";

    Clock = EncodeDate(2024, 3, 6) + EncodeTime(0, 0, 1, 0);
    Form->Timer1Timer();
    WriteFileAt(Src / "b.tvx", "b", LocalEpoch(2024, 3, 6, 8, 0, 0));
    Clock = EncodeDate(2024, 3, 6) + EncodeTime(23, 0, 0, 0);
    Form->Timer1Timer();
    EXPECT_EQ(ZipTest::ReadArchiveNames(Dst / "BkUp 06 03 24.zip"), std::vector<std::string>{"b.tvx"});

    // What the runs did is in the log beside the program.
    const std::string Log = ZentTest::ReadFileBytes(App / "BKHIST.LOG");
    EXPECT_NE(Log.find("05/03/2024 23:00:05 Backup: 1 arquivo(s) em "), std::string::npos) << Log;
    EXPECT_NE(Log.find("06/03/2024 23:00:00 Backup: 1 arquivo(s) em "), std::string::npos) << Log;
}

// A run that leaves files out is told in the error box as incomplete, not only in the tip.
TEST_F(KopivaForm, AnIncompleteRunShowsTheBox) {
    WriteFileAt(Src / "a.tvx", "a", LocalEpoch(2024, 3, 5, 8, 0, 0));
    fs::create_directories(Dst / "a.tvx" / "dentro"); // the copy cannot be made
    WriteIni("Origem=" + std::string(Name(Src, true)) + "\r\nDestino=" + std::string(Name(Dst, true)) +
             "\r\nCompactar=N\r\n");
    MakeForm();
    try {
        Form->Button3Click();
        ADD_FAILURE() << "no box";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().starts_with("Backup incompleto: 1 arquivo(s) n\xE3o foram salvos")) << E.Message();
    }
    EXPECT_EQ(Form->tray->Hint(), "Backup 05/03 23:30: incompleto, 1 falha(s), ver BKHIST.LOG");
}

// The auto-start entry that cannot be written: the box says so in Portuguese, with the cause.
TEST_F(KopivaForm, AnAutoStartEntryThatCannotBeWrittenSaysWhy) {
    MakeForm();
    const TSafeSaveFault Antes =
        SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::Write ? ENOSPC : 0; });
    try {
        Form->CIniciarClick();
        ADD_FAILURE() << "no box";
    } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().starts_with("N\xE3o foi poss\xEDvel gravar ")) << E.Message();
        EXPECT_TRUE(E.Message().ends_with(": n\xE3o h\xE1 espa\xE7o suficiente no disco.")) << E.Message();
    }
    SetSafeSaveFault(Antes);
}

// A run that fails still leaves the timer running: the next day's backup happens.
TEST_F(KopivaForm, AFailedRunDoesNotStopTheTimer) {
    WriteIni("Destino=\r\n");
    MakeForm();
    Clock = EncodeDate(2024, 3, 5) + EncodeTime(23, 10, 0, 0);
    EXPECT_THROW(Form->Timer1Timer(), Exception); // the class library's error box shows it
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_EQ(Form->Timer1->Interval(), 1000u);
    EXPECT_TRUE(Form->Agenda().Done()) << "no retry every second of the window";
    EXPECT_EQ(Form->tray->Hint(), "Backup 05/03 23:10: interrompido, ver BKHIST.LOG");
    EXPECT_NE(ZentTest::ReadFileBytes(App / "BKHIST.LOG").find("interrompido: Unable to create directory"),
              std::string::npos);

    // Mended, the next window runs.
    Form->EDestino->SetText(Name(Dst, true));
    Clock = EncodeDate(2024, 3, 6) + EncodeTime(12, 0, 0, 0);
    Form->Timer1Timer();
    Clock = EncodeDate(2024, 3, 6) + EncodeTime(23, 0, 0, 0);
    Form->Timer1Timer();
    EXPECT_TRUE(fs::exists(Dst / "BkUp 06 03 24.zip"));
}

TEST_F(KopivaForm, TheTrayIconShowsTheForm) {
    MakeForm();
    EXPECT_TRUE(Form->tray->Enabled());
    ASSERT_TRUE(TrayTesting::Act(Form->tray->WindowHandle(), Form->tray->ID(), TrayTesting::taClick));
    ASSERT_TRUE(PumpUntil([&] { return Form->Visible(); }));
    EXPECT_FALSE(Form->tray->Enabled());
    ASSERT_TRUE(PumpUntil([&] { return Form->Showing(); }));
    PumpEvents();
    Grab(*Form).SavePng(ArtifactPath("KopivaForm.png").string());

    Form->Button4Click(); // Minimizar
    EXPECT_FALSE(Form->Visible());
    EXPECT_TRUE(Form->tray->Enabled());
    EXPECT_EQ(Stored("Filtro"), "*.tvx\xA7");
}

// A chosen folder is saved at once: it has no INI file of its own to be saved with later.
TEST_F(KopivaForm, AChosenFolderIsSavedWhenItChanges) {
    MakeForm();
    fs::create_directories(Src);
    ScriptedDialogs Dialogs;
    Dialogs.AnswerFolder(Name(Src));
    Form->Button1Click();
    EXPECT_EQ(Form->EDestino->Text(), Name(Src, true));
    EXPECT_EQ(Stored("Destino"), Name(Src, true));
    Dialogs.CancelFolder();
    Form->Button5Click();
    EXPECT_EQ(Stored("Origem"), Name(App, true));
}

// A folder whose choice cannot be written is not taken: the box keeps the folder the settings
// hold, and the failure is told in Portuguese with its cause.
TEST_F(KopivaForm, AChosenFolderThatCannotBeSavedIsNotTaken) {
    MakeForm();
    fs::create_directories(Src);
    const AnsiString Antes = Form->EDestino->Text();
    fs::remove(App / "BKHIST.INI");
    fs::create_directories(App / "BKHIST.INI" / "dentro");
    ScriptedDialogs Dialogs;
    Dialogs.AnswerFolder(Name(Src));
    std::string Texto;
    try {
        Form->Button1Click();
    } catch (const Exception& E) {
        Texto = E.Message();
    }
    EXPECT_EQ(Texto, "N\xE3o foi poss\xEDvel gravar " + Name(App / "BKHIST.INI") + ": h\xE1 uma pasta com esse nome.");
    EXPECT_EQ(Form->EDestino->Text(), Antes);
}

// Settings that cannot be written are told once per action, in the suite's box with the file
// and the cause, and the action the user asked for happens all the same: the form hides, the
// run takes the day's files, the program leaves, the session ends. The timer's run tells it
// with the timer running again, so a box left unanswered overnight costs no day's backup.
TEST_F(KopivaForm, SettingsThatCannotBeWrittenAreToldAndTheActionGoesOn) {
    WriteFileAt(Src / "a.tvx", "a", LocalEpoch(2024, 3, 5, 8, 0, 0));
    const fs::path Ini = App / "BKHIST.INI";
    const fs::path Zip = Dst / "BkUp 05 03 24.zip";
    const bool Montado = ::mount("tmpfs", App.c_str(), "tmpfs", 0, "size=64k") == 0;
    struct TDesmonta {
        const fs::path& D;
        bool M;
        ~TDesmonta() {
            if (M)
                ::umount2(D.c_str(), MNT_DETACH);
        }
    } Desmonta{App, Montado};
    const struct {
        bool SoLeitura;
        const char* Motivo;
    } Causas[] = {
        {false, "h\xE1 uma pasta com esse nome"},
        {true, "o disco est\xE1 protegido contra grava\xE7\xE3o"},
    };
    const struct {
        const char* Acao;
        std::function<void(TFB&)> Faz;
        std::function<bool(TFB&)> Feito;
        int Confirmacoes; // boxes asked before the warning
    } Acoes[] = {
        {"Minimizar", [](TFB& F) { F.Button4Click(); },
         [](TFB& F) { return !F.Visible() && F.tray->Enabled(); }, 0},
        {"Backup", [](TFB& F) { F.Button3Click(); },
         [&](TFB& F) { return fs::exists(Zip) && !F.Visible() && F.tray->Enabled(); }, 0},
        {"the timer's run",
         [&](TFB& F) {
             Clock = EncodeDate(2024, 3, 5) + EncodeTime(22, 0, 0, 0);
             F.Timer1Timer();
             Clock = RunDay();
             F.Timer1Timer();
         },
         [&](TFB& F) { return fs::exists(Zip) && F.Agenda().Done() && F.Timer1->Enabled(); }, 0},
        {"Sair", [](TFB& F) { F.Button2Click(); }, [](TFB& F) { return !F.Visible(); }, 1},
        {"the session's end", [](TFB& F) { SendMessage(F.Handle(), WM_ENDSESSION, 1, 0); },
         [](TFB& F) { return !F.Visible(); }, 0},
    };
    for (const auto& Causa : Causas) {
        if (Causa.SoLeitura && !Montado) {
            std::cout << "no tmpfs can be mounted here: the read-only disk left out\n";
            continue;
        }
        for (const auto& A : Acoes) {
            SCOPED_TRACE(std::string(A.Acao) + ": " + Causa.Motivo);
            if (Causa.SoLeitura) { // writable again while the form is made
                ASSERT_EQ(::mount(nullptr, App.c_str(), nullptr, MS_REMOUNT, nullptr), 0);
            }
            fs::remove_all(Ini);
            fs::remove_all(Dst);
            MakeForm();
            Form->EOrigem->SetText(Name(Src, true));
            Form->EDestino->SetText(Name(Dst, true));
            Form->Mostra();
            if (Causa.SoLeitura) {
                ASSERT_EQ(::mount(nullptr, App.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
            } else {
                fs::create_directories(Ini / "dentro");
            }
            struct TCaixa {
                TMessageBoxRequest Pedido;
                bool TimerLigado;
            };
            std::vector<TCaixa> Caixas;
            TDialogScript Antes = SetDialogScript([&](const TMessageBoxRequest& R) {
                Caixas.push_back({R, Form->Timer1->Enabled()});
                return R.Caption == "AVISO" ? IDOK : IDYES;
            });
            A.Faz(*Form);
            SetDialogScript(std::move(Antes));
            EXPECT_TRUE(A.Feito(*Form));
            EXPECT_EQ(Caixas.size(), static_cast<std::size_t>(A.Confirmacoes + 1)) << "one box per action";
            if (Caixas.size() > static_cast<std::size_t>(A.Confirmacoes)) {
                const TCaixa& Caixa = Caixas[static_cast<std::size_t>(A.Confirmacoes)];
                EXPECT_EQ(Caixa.Pedido.Caption, "AVISO");
                EXPECT_EQ(Caixa.Pedido.Text,
                          "N\xE3o foi poss\xEDvel gravar " + Name(Ini) + ": " + Causa.Motivo + ".");
                EXPECT_TRUE(Caixa.TimerLigado) << "the box is put up with the scheduler stopped";
            }
            Form->Free();
            Form = nullptr;
        }
    }
}

TEST_F(KopivaForm, TheEndOfTheSessionSavesTheSettings) {
    MakeForm();
    Form->EOrigem->SetText("/novos/dados/");
    Form->EArquivos->Lines().SetText("*.tvx\r\n*.csv\r\n");
    SendMessage(Form->Handle(), WM_ENDSESSION, 1, 0);
    EXPECT_EQ(Stored("Origem"), "/novos/dados/");
    EXPECT_EQ(Stored("Filtro"), "*.tvx\xA7*.csv\xA7");
}

TEST_F(KopivaForm, SairAsksFirst) {
    MakeForm();
    Form->Mostra();
    {
        ScriptedDialogs Dialogs;
        Dialogs.Answer(IDNO);
        Form->Button2Click();
        ASSERT_EQ(Dialogs.Requests().size(), 1u);
    }
    EXPECT_TRUE(Form->Visible());
    EXPECT_EQ(Stored("Filtro"), "<none>");
    ScriptedDialogs Dialogs;
    Dialogs.Answer(IDYES);
    Form->Button2Click();
    EXPECT_FALSE(Form->Visible());
    EXPECT_EQ(Stored("Filtro"), "*.tvx\xA7");
}

} // namespace
