// The INI-bound edit and combo box on real forms, their INI files written and read back by
// our INI reader and checked byte by byte where the bytes are the format.
#include "foundation/controls/stdctrl2.h"

#include "platform/gui/Form.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/StringList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace ZentTest;
namespace fs = std::filesystem;

// Files anywhere in the test's home: the INI files a test made.
int FilesMade() {
    int Count = 0;
    for (const auto& Entry : fs::recursive_directory_iterator(TestHome()))
        Count += Entry.is_regular_file() && Entry.path().filename().string()[0] != '.';
    return Count;
}

// Each row pairs a name with the path CaminhoINI must give. A "%APP%" prefix at the very start
// becomes the program folder, a name with any folder part, full or relative, passes through
// unchanged, and a bare name is placed under the Windows folder.
TEST(CaminhoINITest, NamesResolveByThePrefixAndTheFolderPart) {
    // Appending an empty component gives the folder with a trailing separator, so each expected
    // path is a plain concatenation of the folder and the rest of the name.
    const std::string App = (TestProgramFolder() / "").string();
    const std::string Win = (TestWindowsFolder() / "").string();
    const struct {
        const char* Name;
        std::string Expected;
        const char* Why;
    } Rows[] = {
        {"%APP%X.INI", App + "X.INI", "the prefix is the program's folder"},
        {"%APP%sub\\x.ini", App + "sub\\x.ini", "the rest is kept as written"},
        {"%app%x.ini", Win + "%app%x.ini", "the prefix test is case-sensitive: a bare name"},
        {" %APP%x.ini", Win + " %APP%x.ini", "the prefix must stand at position 1"},
        {"C:\\a\\b.ini", "C:\\a\\b.ini", "a full path is used unchanged"},
        {"/dados/b.ini", "/dados/b.ini", "a Linux path too"},
        {"dados\\b.ini", "dados\\b.ini", "a relative folder part is a folder part"},
        {"b.ini", Win + "b.ini", "a bare name lies in the Windows folder"},
    };
    for (const auto& Row : Rows) {
        // SCOPED_TRACE tags any failure inside the loop with the row's reason, so a failing row
        // can be told apart from the others.
        SCOPED_TRACE(Row.Why);
        EXPECT_EQ(CaminhoINI(Row.Name), Row.Expected);
    }
}

// InverteTexto complements every byte: 'a' 0x61 becomes 0x9E and 'b' 0x62 becomes 0x9D, so
// applying it twice restores any text, control bytes included. MaiusculoSemBrancos strips tabs,
// blanks and CR LF from both ends and upper-cases accented letters too. TemTexto treats control
// bytes such as 0x01 as blanks.
TEST(CaminhoINITest, TextRoutines) {
    EXPECT_EQ(InverteTexto("ab"), "\x9E\x9D");
    EXPECT_EQ(InverteTexto(InverteTexto("ação\x01"_a)), "ação\x01"_a);
    EXPECT_EQ(MaiusculoSemBrancos("\t ação.ini \r\n"_a), "AÇÃO.INI"_a);
    EXPECT_TRUE(TemTexto(" x "));
    EXPECT_FALSE(TemTexto(" \t\x01 "));
    EXPECT_FALSE(TemTexto(""));
}

// The scrambled form keeps the plain inversion wherever the INI file carries it; the texts it
// would damage take the marked form and come back whole.
TEST(CaminhoINITest, ScrambledValuesSurviveTheIniFile) {
    // Plain tells whether ValorEmbaralhado chose the plain inversion for that text. The other rows
    // hold letters whose inversion is a line feed, carriage return, blank, quote or trimmed
    // control byte, which the INI file would split, strip or unquote.
    const struct {
        AnsiString Text;
        bool Plain;
        const char* Why;
    } Rows[] = {
        {"ab", true, "plain letters invert to bytes above 127"},
        {"", true, "empty stays empty"},
        {"senha 123", true, "a blank inside inverts to 0xDF"},
        {"informações"_a, false, "õ inverts to a line feed"},
        {"irmã"_a, false, "ã at the end inverts to a control byte the file trims"},
        {"ß"_a, false, "ß inverts to a blank"},
        {"ÝxÝ"_a, false, "Ý inverts to a quote: a quoted value loses its quotes"},
        {"ò"_a, false, "ò inverts to a carriage return"},
    };
    // A single TIniFile writes every row, while a fresh TIniFile built on the same path reads each
    // one back. The check therefore relies on each WriteString having reached the file.
    const AnsiString File = (TestHome() / "scramble.ini").string();
    TIniFile Ini(File);
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        const AnsiString Stored = ValorEmbaralhado(Row.Text);
        // Comparing the stored value with InverteTexto shows which form was chosen, without
        // depending on the marked form's exact bytes.
        EXPECT_EQ(Stored == InverteTexto(Row.Text), Row.Plain);
        // Every row overwrites the same key, so each read sees only the value just written.
        Ini.WriteString("CAMPOS", "*k", Stored);
        EXPECT_EQ(ValorDesembaralhado(TIniFile(File).ReadString("CAMPOS", "*k", "")), Row.Text);
    }
}

// Stored values that are not the marked form (another program's, a hand edit) read as the
// plain inversion, whatever they hold.
TEST(CaminhoINITest, CorruptScrambledValuesReadAsThePlainInversion) {
    // None of these is the marked form, which is the 0xFF mark followed only by pairs of
    // upper-case hex digits. Each row breaks that rule once, so ValorDesembaralhado falls back to
    // inverting every byte, the mark included.
    const char* Rows[] = {
        "\xFF" "0",      // one digit
        "\xFF" "0G",     // not a digit
        "\xFF" "9e",     // lower case is not the form
        "\xFF" "00 ",    // a blank
        "\xFF\xFF" "00", // the mark twice
        "\x9E\x9D",     // the plain form
    };
    for (const char* Row : Rows) {
        SCOPED_TRACE(Row);
        EXPECT_EQ(ValorDesembaralhado(Row), InverteTexto(Row));
    }
    // In the marked form "9E9D" spells the hex of the inverted bytes, which invert back to "ab".
    EXPECT_EQ(ValorDesembaralhado("\xFF" "9E9D"), "ab") << "the marked form itself";
    EXPECT_EQ(ValorDesembaralhado("\xFF"), "") << "the mark alone: no bytes, never a NUL in a text";
}

// Each test gets a new form holding an edit bound to Teste.ini in the program folder, with the
// default section and key "Nome". The edit is created with the form as owner and is never deleted
// here, so it lives as long as the form.
class AtlEditTest : public testing::Test {
protected:
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 300, 200);
        Edit = new TAtlEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->IniFile = "%APP%Teste.ini";
        Edit->IniVariavel = "Nome";
    }

    std::unique_ptr<TForm> Form;
    TAtlEdit* Edit = nullptr;
};

TEST_F(AtlEditTest, ConstructionDefaults) {
    // With no owner and no parent, no window exists yet, so these are the values set at
    // construction.
    TAtlEdit Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 121);
    EXPECT_EQ(Fresh.Height(), 25) << "no window yet: the font has not sized it";
    EXPECT_TRUE(Fresh.TabStop());
    EXPECT_FALSE(Fresh.ParentColor());
    EXPECT_TRUE(Fresh.AutoSize());
    EXPECT_TRUE(Fresh.AutoSelect);
    EXPECT_TRUE(Fresh.HideSelection);
    EXPECT_EQ(Fresh.BorderStyle(), bsSingle);
    EXPECT_EQ(Fresh.IniCampo, "CAMPOS");
    EXPECT_TRUE(Fresh.ChangeEvento);
    EXPECT_FALSE(Fresh.IniAutoload);
    EXPECT_FALSE(Fresh.IniAutoSave);
    EXPECT_EQ(Fresh.MaxLength(), 0);
    EXPECT_EQ(Fresh.CharCase(), ecNormal);
}

TEST_F(AtlEditTest, HeightFollowsTheFontWithASingleBorder) {
    // Showing the form creates the window. Only then does AutoSize take its height from the font,
    // so the height differs from the construction value of 25.
    ASSERT_TRUE(ShowAndActivate(*Form));
    const int Small = Edit->Height();
    EXPECT_NE(Small, 25);
    // Raising the font to 20 points must grow the height by more than 10 pixels while AutoSize is
    // on.
    Edit->Font().SetSize(20);
    EXPECT_GT(Edit->Height(), Small + 10);
    Edit->SetAutoSize(false);
    Edit->SetHeight(50);
    Edit->Font().SetSize(8);
    EXPECT_EQ(Edit->Height(), 50) << "AutoSize off leaves the height";
}

TEST_F(AtlEditTest, SaveAndLoadRoundTripThroughTheFile) {
    Edit->SetText("Olá, mundo"_a);
    Edit->SalvaINI();
    const fs::path File = TestProgramFolder() / "Teste.ini";
    // Exact file bytes: a section header, key=value, CR LF line ends, and 'á' stored as the single
    // byte 0xE1.
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "[CAMPOS]\r\nNome=Ol\xE1, mundo\r\n");
    Edit->SetText("outro");
    // RecupINI replaces whatever text the edit holds with the stored value.
    Edit->RecupINI();
    EXPECT_EQ(Edit->Text(), "Olá, mundo"_a);
}

TEST_F(AtlEditTest, AScrambledKeyStoresEveryBitInverted) {
    // The leading "*" in the key name makes SalvaINI scramble the value and RecupINI unscramble
    // it, while the key is written with its "*".
    Edit->IniVariavel = "*Senha";
    Edit->SetText("ab");
    Edit->SalvaINI();
    // "ab" takes the plain inversion, so the file holds the bytes 0x9E 0x9D.
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "Teste.ini"), "[CAMPOS]\r\n*Senha=\x9E\x9D\r\n");
    Edit->SetText("");
    Edit->RecupINI();
    EXPECT_EQ(Edit->Text(), "ab");
    // A value the plain inversion would break comes back whole.
    Edit->SetText("informações, irmã"_a);
    // "õ" and "ã" invert to a line feed and a trimmed control byte, so this value must be stored
    // in the marked form to come back whole.
    Edit->SalvaINI();
    Edit->SetText("");
    Edit->RecupINI();
    EXPECT_EQ(Edit->Text(), "informações, irmã"_a);
}

TEST_F(AtlEditTest, AMissingScrambledKeyInvertsItsDefault) {
    // No Teste.ini exists yet, so every RecupINI here reads the key as absent and falls back to
    // IniDefault.
    Edit->IniVariavel = "*Senha";
    Edit->SetText("antes");
    Edit->RecupINI();
    EXPECT_EQ(Edit->Text(), "") << "an empty default stays empty";
    Edit->IniDefault = "\x9E\x9D";
    Edit->RecupINI();
    EXPECT_EQ(Edit->Text(), "ab") << "a non-empty default is inverted before it is shown";
    // A key without "*" shows the default exactly as written.
    Edit->IniVariavel = "Nome";
    Edit->IniDefault = "padrão"_a;
    Edit->RecupINI();
    EXPECT_EQ(Edit->Text(), "padrão"_a);
}

// Each row breaks one condition: the trimmed, upper-cased file name must contain ".INI", and the
// section and key must not be blank. When any condition fails, SalvaINI and RecupINI both leave
// the text and the disk alone.
TEST_F(AtlEditTest, NothingHappensWithoutIniInTheNameOrWithABlankSectionOrKey) {
    const struct {
        const char* File;
        const char* Section;
        const char* Key;
        const char* Why;
    } Rows[] = {
        {"%APP%notas.txt", "CAMPOS", "Nome", "a .txt file"},
        {"%APP%ini", "CAMPOS", "Nome", "INI without the dot"},
        {"%APP%x.ini", "  ", "Nome", "a blank section"},
        {"%APP%x.ini", "CAMPOS", "\t", "a blank key"},
        {"", "CAMPOS", "Nome", "no file at all"},
    };
    // Files are counted once, before the rows, so a file made by any row changes the count.
    const int Before = FilesMade();
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        Edit->IniFile = Row.File;
        Edit->IniCampo = Row.Section;
        Edit->IniVariavel = Row.Key;
        Edit->IniDefault = "padrão"_a;
        // If RecupINI had run, the absent key would have put "padrão" in the text. The text
        // staying "texto" shows that it did not run.
        Edit->SetText("texto");
        Edit->SalvaINI();
        Edit->RecupINI();
        EXPECT_EQ(Edit->Text(), "texto");
        EXPECT_EQ(FilesMade(), Before) << "no file was made";
    }
    // ".Ini" with blanks around it passes the check, yet the file is created under the name
    // exactly as given.
    Edit->IniFile = "%APP%ok .Ini ";
    Edit->IniCampo = "CAMPOS";
    Edit->IniVariavel = "Nome";
    Edit->SalvaINI();
    EXPECT_TRUE(fs::exists(TestProgramFolder() / "ok .Ini ")) << "the test is on the upper-cased, trimmed name";
}

TEST_F(AtlEditTest, WriteFailuresReachTheCallerAndReadFailuresAreSwallowed) {
    // A plain file named "arquivo" stands where the INI path needs a folder, so the write cannot
    // succeed.
    WriteFileBytes(TestProgramFolder() / "arquivo", "not a folder");
    Edit->IniFile = "%APP%arquivo\\dados.ini";
    Edit->SetText("x");
    // SalvaINI lets the write's Exception out to its caller.
    EXPECT_THROW(Edit->SalvaINI(), Exception);
    // A folder named pasta.ini passes the name check but cannot be read as a file.
    fs::create_directories(TestProgramFolder() / "pasta.ini");
    Edit->IniFile = "%APP%pasta.ini";
    Edit->IniDefault = "padrão"_a;
    EXPECT_NO_THROW(Edit->RecupINI());
    EXPECT_EQ(Edit->Text(), "padrão"_a) << "an unreadable file reads as absent keys";
}

TEST_F(AtlEditTest, LoadedLoadsOnlyWithIniAutoload) {
    // The stored section and key are lower case and the value has blanks around it, which the
    // reader trims.
    WriteFileBytes(TestProgramFolder() / "Teste.ini", "[campos]\r\nnome = guardado \r\n");
    Edit->SetText("projeto");
    // Without IniAutoload, Loaded leaves the text as it is.
    Edit->Loaded();
    EXPECT_EQ(Edit->Text(), "projeto");
    Edit->IniAutoload = true;
    Edit->Loaded();
    EXPECT_EQ(Edit->Text(), "guardado") << "section and key match without regard to case";
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "Teste.ini"), "[campos]\r\nnome = guardado \r\n") << "loading writes nothing";
}

TEST_F(AtlEditTest, TypedTextIsWhatIsSaved) {
    // With upper-case CharCase, typed letters are converted as they arrive, accented ones
    // included, and SalvaINI writes the converted text.
    Edit->SetCharCase(ecUpperCase);
    ASSERT_TRUE(ShowAndActivate(*Form));
    Edit->SetFocus();
    // Typed keys reach only the focused control, so the test waits for focus before typing.
    ASSERT_TRUE(PumpUntil([&] { return Edit->Focused(); }));
    TypeText("ação"_a);
    EXPECT_EQ(Edit->Text(), "AÇÃO"_a);
    Edit->SalvaINI();
    EXPECT_EQ(TIniFile((TestProgramFolder() / "Teste.ini").string()).ReadString("CAMPOS", "Nome", ""), "AÇÃO"_a);
}

class AtlComboBoxTest : public testing::Test {
protected:
    // Each test gets a combo with three items, bound to Combo.ini with key "Cor". IniAutoload is
    // on, so every call to Loaded reads the file.
    void SetUp() override {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(40, 40, 300, 200);
        Combo = new TAtlComboBox(Form.get());
        Combo->SetParent(Form.get());
        Combo->IniFile = "%APP%Combo.ini";
        Combo->IniVariavel = "Cor";
        Combo->IniAutoload = true;
        for (const char* Item : {"Azul", "Verde", "Vermelho"})
            Combo->Items().Add(Item);
    }

    std::unique_ptr<TForm> Form;
    TAtlComboBox* Combo = nullptr;
};

TEST_F(AtlComboBoxTest, ConstructionDefaults) {
    TAtlComboBox Fresh(nullptr);
    EXPECT_EQ(Fresh.Width(), 145);
    EXPECT_EQ(Fresh.Height(), 25);
    EXPECT_TRUE(Fresh.TabStop());
    EXPECT_EQ(Fresh.ItemHeight(), 16);
    EXPECT_EQ(Fresh.Style(), csDropDown);
    EXPECT_EQ(Fresh.DropDownCount(), 8);
    EXPECT_EQ(Fresh.MaxLength(), 0);
    EXPECT_FALSE(Fresh.Sorted());
    EXPECT_EQ(Fresh.ItemIndex(), -1);
    EXPECT_EQ(Fresh.IniCampo, "CAMPOS");
}

TEST_F(AtlComboBoxTest, TheLoadFollowsTheStyle) {
    // The stored value "verde" differs in case from the item "Verde", so the rows can show which
    // styles match items without regard to case.
    WriteFileBytes(TestProgramFolder() / "Combo.ini", "[CAMPOS]\r\nCor=verde\r\n");
    const struct {
        TComboBoxStyle Style;
        int Index;
        const char* Text;
        const char* Why;
    } Rows[] = {
        {csDropDown, -1, "verde", "a drop-down takes the value as its text"},
        {csDropDownList, 1, "Verde", "a list selects the item of that text, case ignored"},
        {csOwnerDrawFixed, -1, "", "other styles ignore the value"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        Combo->SetStyle(Row.Style);
        // Clearing the selection before each load keeps one style's result from carrying into the
        // next row.
        Combo->SetItemIndex(-1);
        Combo->Loaded();
        EXPECT_EQ(Combo->ItemIndex(), Row.Index);
        EXPECT_EQ(Combo->Text(), Row.Text);
    }
}

TEST_F(AtlComboBoxTest, AListWhoseValueIsNotAnItemShowsNoSelection) {
    WriteFileBytes(TestProgramFolder() / "Combo.ini", "[CAMPOS]\r\nCor=Roxo\r\n");
    Combo->SetStyle(csDropDownList);
    // A previous selection, index 2, is set first, so the test shows that a value matching no item
    // clears the selection instead of keeping it.
    Combo->SetItemIndex(2);
    Combo->Loaded();
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->Text(), "");
}

TEST_F(AtlComboBoxTest, SaveWritesTheTextWithoutScrambling) {
    // For the combo, the "*" is only part of the key name: the value is written and read exactly
    // as typed.
    Combo->IniVariavel = "*Cor";
    Combo->SetText("Azul claro");
    Combo->SalvaINI();
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "Combo.ini"), "[CAMPOS]\r\n*Cor=Azul claro\r\n");
    Combo->SetText("");
    Combo->Loaded();
    EXPECT_EQ(Combo->Text(), "Azul claro") << "the load has no \"*\" handling either";
    // A file name without ".INI" makes SalvaINI do nothing, as it does for the edit.
    Combo->IniFile = "%APP%Combo.txt";
    Combo->SetText("outro");
    Combo->SalvaINI();
    EXPECT_FALSE(fs::exists(TestProgramFolder() / "Combo.txt"));
}

TEST_F(AtlComboBoxTest, TheWindowLimitsItsTextTo255UnlessMaxLengthIsBetween) {
    // Each row is the number of characters the window keeps out of 400 typed, for a MaxLength set
    // before the window exists.
    const struct {
        int MaxLength;
        std::size_t Kept;
        const char* Why;
    } Rows[] = {
        {0, 255, "0 means 255 for the window"},
        {300, 255, "256 or more means 255"},
        {10, 10, "a limit in between is the window's"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Why);
        // A new box is used for each row, so its window is created only after MaxLength is set.
        TAtlComboBox Box(nullptr);
        // Set before the window exists: only the window's creation applies the rule.
        Box.SetMaxLength(Row.MaxLength);
        Box.SetParent(Form.get());
        ASSERT_TRUE(ShowAndActivate(*Form));
        Box.SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return Box.Focused(); }));
        TypeText(AnsiString(400, 'x'));
        EXPECT_EQ(Box.Text().size(), Row.Kept);
        // Detaching the box before it goes out of scope removes it from the form, leaving only the
        // fixture's combo there for the next row.
        Box.SetParent(nullptr);
    }
    // On an existing window the value goes to the window unchanged.
    Combo->SetMaxLength(300);
    Combo->SetText("");
    Combo->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Combo->Focused(); }));
    TypeText(AnsiString(400, 'y'));
    // The window accepts 300 characters because this MaxLength was applied without the 255 rule.
    EXPECT_EQ(Combo->Text().size(), 300U);
}

TEST_F(AtlComboBoxTest, AChoiceFromTheListIsSaved) {
    // As a list, the combo's keyboard moves go only through the items, and each move fires
    // OnChange.
    Combo->SetStyle(csDropDownList);
    int Changes = 0;
    Combo->OnChange = [&](TObject*) { ++Changes; };
    ASSERT_TRUE(ShowAndActivate(*Form));
    Combo->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return Combo->Focused(); }));
    // Starting with no selection, the first Down selects index 0 and the second selects index 1,
    // for two changes.
    KeyClick(VK_DOWN);
    KeyClick(VK_DOWN);
    EXPECT_EQ(Combo->ItemIndex(), 1);
    EXPECT_EQ(Changes, 2);
    Combo->SalvaINI();
    // SalvaINI writes the chosen item's text.
    EXPECT_EQ(ZentTest::ReadFileBytes(TestProgramFolder() / "Combo.ini"), "[CAMPOS]\r\nCor=Verde\r\n");
}

} // namespace
