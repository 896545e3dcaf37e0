// The INI-bound check box and the form-wide save, on real forms with real INI files.
#include "maintenance/controls/AtlCheckBox.h"

#include "maintenance/controls/Alspined.h"
#include "maintenance/controls/Lini.h"
#include "platform/gui/Form.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IniFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace ZentTest;
namespace fs = std::filesystem;

// Each test gets a fresh form with a check box bound to key Compactar of BKHIST.INI under %APP%;
// the section comes from the box's default, CAMPOS. Clicks counts every OnClick call.
class AtlCheckBoxTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 300, 200);
        Box = new TAtlCheckBox(Form.get());
        Box->SetParent(Form.get());
        Box->SetCaption("Compactar");
        Box->IniFile = "%APP%BKHIST.INI";
        Box->IniVariavel = "Compactar";
        // The counter lets ClicksAdvanceTheStateAndEveryChangeFiresOnClick check that mouse clicks
        // and a SetChecked from code both fire the handler.
        Box->OnClick = [this](TObject*) { ++Clicks; };
    }

    std::unique_ptr<TForm> Form;
    TAtlCheckBox* Box = nullptr;
    int Clicks = 0;
};

TEST_F(AtlCheckBoxTest, ConstructionDefaults) {
    // Fresh has no owner and skips SetUp's settings, so it shows the constructor's own values.
    TAtlCheckBox Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 97);
    EXPECT_EQ(Fresh.Height(), 17);
    EXPECT_EQ(Fresh.State(), cbUnchecked);
    EXPECT_FALSE(Fresh.AllowGrayed());
    EXPECT_EQ(Fresh.Alignment(), taRightJustify);
    EXPECT_TRUE(Fresh.TabStop());
    EXPECT_EQ(Fresh.IniCampo, "CAMPOS");
    // Autoload is off by default; TheFirstLoadKeepsTheDesignStateAndRemembersIt turns it on before
    // calling Loaded.
    EXPECT_FALSE(Fresh.IniAutoload);
}

TEST_F(AtlCheckBoxTest, StoredValuesAreUpperCasedAndTrimmed) {
    const struct {
        const char* Stored;
        bool Checked;
        const char* Why;
    } Rows[] = {
        {" s ", true, "trimmed and upper-cased before the comparison"},
        {"S", true, "the checked value"},
        {"N", false, "the unchecked value"},
        {"Sim", false, "only S checks"},
        {"", false, "an empty value is not S"},
    };
    // Each row rewrites the file and first sets the box to the opposite of the expected state, so
    // a RecupINI that changed nothing fails. For example, " s " sets the box unchecked, and
    // RecupINI must then check it.
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        WriteFileBytes(TestProgramFolder() / "BKHIST.INI", std::string("[CAMPOS]\r\nCompactar=") + Row.Stored + "\r\n");
        Box->SetChecked(!Row.Checked);
        Box->RecupINI();
        EXPECT_EQ(Box->Checked(), Row.Checked);
    }
}

TEST_F(AtlCheckBoxTest, TheFirstLoadKeepsTheDesignStateAndRemembersIt) {
    Box->SetChecked(true);
    Box->IniAutoload = true;
    // With IniAutoload set, Loaded reads the INI. No file exists yet, so the design state
    // (checked) stays.
    Box->Loaded();
    EXPECT_TRUE(Box->Checked());
    EXPECT_FALSE(fs::exists(TestProgramFolder() / "BKHIST.INI")) << "loading writes nothing";
    // The default of later loads is the state of the first, not the state of now.
    Box->SetChecked(false);
    // The file is still missing, so RecupINI falls back to the state remembered at the first load
    // (checked) and ignores the unchecked state set just before.
    Box->RecupINI();
    EXPECT_TRUE(Box->Checked());
}

TEST_F(AtlCheckBoxTest, SaveWritesSOrNAndGrayedCountsAsNotChecked) {
    Box->SetAllowGrayed(true);
    // The starred key name is written to the file exactly as given.
    Box->IniVariavel = "*Compactar";
    const struct {
        TCheckBoxState State;
        const char* Expected;
    } Rows[] = {{cbChecked, "S"}, {cbUnchecked, "N"}, {cbGrayed, "N"}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Expected);
        Box->SetState(Row.State);
        // Each save leaves a file with this one key, so the whole file's bytes are compared, not
        // just the value.
        Box->SalvaINI();
        EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "BKHIST.INI"), std::string("[CAMPOS]\r\n*Compactar=") + Row.Expected + "\r\n")
            << "a starred key gets no scrambling here";
    }
}

TEST_F(AtlCheckBoxTest, AFileWithoutIniInItsNameIsNeverTouched) {
    // A file whose name lacks "ini" is neither read nor written. Its S does not check the box, and
    // saving it as either checked or unchecked leaves its bytes as they were.
    WriteFileBytes(TestProgramFolder() / "notas.txt", "[CAMPOS]\r\nCompactar=S\r\n");
    Box->IniFile = "%APP%notas.txt";
    Box->RecupINI();
    EXPECT_FALSE(Box->Checked());
    Box->SetChecked(true);
    Box->SalvaINI();
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "notas.txt"), "[CAMPOS]\r\nCompactar=S\r\n");
    Box->SetChecked(false);
    Box->SalvaINI();
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "notas.txt"), "[CAMPOS]\r\nCompactar=S\r\n");
}

TEST_F(AtlCheckBoxTest, ClicksAdvanceTheStateAndEveryChangeFiresOnClick) {
    Box->SetAllowGrayed(true);
    ASSERT_TRUE(ShowAndActivate(*Form));
    // With AllowGrayed, each click moves unchecked to grayed, then to checked, then back to
    // unchecked. PumpUntil runs the message loop until the state arrives.
    const TCheckBoxState Expected[] = {cbGrayed, cbChecked, cbUnchecked};
    for (const TCheckBoxState State : Expected) {
        MouseClick(*Box, 5, 8);
        ASSERT_TRUE(PumpUntil([&] { return Box->State() == State; })) << int(State);
    }
    EXPECT_TRUE(Box->Focused()) << "the click gave the box the focus";
    EXPECT_EQ(Clicks, 3);
    Box->SetChecked(true);
    EXPECT_EQ(Clicks, 4) << "a change from code fires OnClick too";
    // Space on the focused box toggles it from checked to unchecked.
    KeyClick(VK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Box->State() == cbUnchecked; }));
    Box->SalvaINI();
    EXPECT_EQ(TIniFile((TestProgramFolder() / "BKHIST.INI").string()).ReadString("CAMPOS", "Compactar", ""), "N");
}

TEST_F(AtlCheckBoxTest, WriteFailuresReachTheCaller) {
    // A regular file named arquivo stands where the folder of the INI path should be, so the write
    // must fail and SalvaINI must pass the exception on.
    WriteFileBytes(TestProgramFolder() / "arquivo", "not a folder");
    Box->IniFile = "%APP%arquivo/BKHIST.INI";
    EXPECT_THROW(Box->SalvaINI(), Exception);
}

// Four controls are bound to Form.ini. Loose has a key but no IniFile, so its "nunca" must not
// appear in the saved file, as the expected bytes confirm.
class LiniTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        // Bind takes the binding base type, so the same lambda sets up every kind of control.
        auto Bind = [](TAtlIniBinding& B, const char* File, const char* Key) {
            B.IniFile = File;
            B.IniVariavel = Key;
        };
        Edit = new TAtlEdit(Form.get());
        Bind(*Edit, "%APP%Form.ini", "Desde");
        Edit->SetText("23:00");
        Box = new TAtlCheckBox(Form.get());
        Bind(*Box, "%APP%Form.ini", "Automatico");
        Box->SetChecked(true);
        Combo = new TAtlComboBox(Form.get());
        Bind(*Combo, "%APP%Form.ini", "Modo");
        // The _a literal gives a single-byte AnsiString, so ó is written as byte 0xF3.
        Combo->SetText("Cópia"_a);
        Spin = new TLSpinEdit(Form.get());
        Bind(*Spin, "%APP%Form.ini", "Dias");
        Loose = new TAtlEdit(Form.get());
        Loose->IniVariavel = "Solto";
        Loose->SetText("nunca");
        for (TWinControl* C : std::initializer_list<TWinControl*>{Edit, Box, Combo, Spin, Loose})
            C->SetParent(Form.get());
    }

    std::unique_ptr<TForm> Form;
    TAtlEdit* Edit = nullptr;
    TAtlCheckBox* Box = nullptr;
    TAtlComboBox* Combo = nullptr;
    TLSpinEdit* Spin = nullptr;
    TAtlEdit* Loose = nullptr;
};

TEST_F(LiniTest, SalvaIniFormSavesEveryBoundControlOfTheForm) {
    Spin->Loaded(); // the binding reaches the inner edit when the form has been loaded
    Spin->SetValue(7);
    SalvaIniForm(*Form);
    // Keys appear in the order the controls were created, and Loose adds no key.
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "Form.ini"),
              "[CAMPOS]\r\nDesde=23:00\r\nAutomatico=S\r\nModo=C\xF3pia\r\nDias=7\r\n");
}

TEST_F(LiniTest, ASpinEditSavesNothingBeforeItsFormHasBeenLoaded) {
    Spin->SetValue(7);
    SalvaIniForm(*Form);
    // The "ausente" default shows that the Dias key was never written.
    EXPECT_EQ(TIniFile((TestProgramFolder() / "Form.ini").string()).ReadString("CAMPOS", "Dias", "ausente"), "ausente");
}

TEST_F(LiniTest, LeIniAndGravaIniFollowTheNamingRule) {
    GravaIni("%APP%Geral.ini", "CONFIGURAÇÃO"_a, "Até"_a, "23:59");
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "Geral.ini"), "[CONFIGURA\xC7\xC3O]\r\nAt\xE9=23:59\r\n");
    AnsiString Valor = "antes";
    // Section and key are matched without regard to case, accented letters included:
    // "configuração" and "ATÉ" find the entry written in other cases.
    LeIni("%APP%Geral.ini", "configuração"_a, "ATÉ"_a, Valor, "x");
    EXPECT_EQ(Valor, "23:59");
    LeIni("%APP%Geral.ini", "CONFIGURAÇÃO"_a, "Falta", Valor, "padrão"_a);
    EXPECT_EQ(Valor, "padrão"_a);
    // A name without a %APP% prefix or a folder is placed in the Windows folder under the test
    // home.
    GravaIni("Solto.ini", "S", "K", "V");
    EXPECT_TRUE(fs::exists(TestHome() / "windows" / "Solto.ini")) << "a bare name lies in the Windows folder";
}

// Every INI write of the suite says its failure as every save does, in Portuguese and with its
// cause, never the INI layer's "Unable to write to ...".
TEST_F(LiniTest, EveryBoundControlAndGravaIniSayAFailedWriteInPortuguese) {
    // A folder (with a subfolder inside) stands at the INI's path, so every write to Form.ini
    // fails.
    fs::create_directories(TestProgramFolder() / "Form.ini" / "dentro");
    // Loaded gives the spin's inner edit its binding, so that case really attempts a write.
    Spin->Loaded();
    const struct {
        const char* Why;
        std::function<void()> Grava;
    } Casos[] = {
        {"an edit", [&] { Edit->SalvaINI(); }},
        {"a check box", [&] { Box->SalvaINI(); }},
        {"a combo box", [&] { Combo->SalvaINI(); }},
        {"a spin edit", [&] { Spin->Edit().SalvaINI(); }},
        {"a whole form", [&] { SalvaIniForm(*Form); }},
        {"GravaIni", [&] { GravaIni("%APP%Form.ini", "CAMPOS", "K", "V"); }},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Why);
        // If nothing is thrown, Texto stays empty and the comparison below fails.
        std::string Texto;
        try {
            C.Grava();
        } catch (const EIniFileException& E) {
            Texto = E.Message();
        }
        // The expected message is in single-byte code page bytes and names the full path and the
        // cause.
        EXPECT_EQ(Texto, "N\xE3o foi poss\xEDvel gravar " + ProgramFolder() + "Form.ini: h\xE1 uma pasta com esse nome.");
    }
}

} // namespace
