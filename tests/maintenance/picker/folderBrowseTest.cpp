// The folder picker: its options as the shell's option word, what it asks the chooser, and
// what it keeps of the answer.
#include "maintenance/picker/folderBrowse.h"

#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace ZentTest;

// A freshly built picker has both texts set, the program folder as its start, no flags, the
// standard root, and no display name until Execute succeeds.
TEST(BrowseForFolderTest, StartsWithThePortugueseTextsAndTheProgramsFolder) {
    TBrowseForFolder Picker(nullptr);
    EXPECT_EQ(Picker.StatusText, "Selecione a pasta");
    EXPECT_EQ(Picker.Caption, "Selecione a pasta");
    EXPECT_EQ(Picker.FolderName, ProgramFolder());
    EXPECT_TRUE(Picker.Flags().Empty());
    EXPECT_EQ(Picker.Root, bl_STANDART);
    EXPECT_EQ(Picker.DisplayName(), "");
}

TEST(BrowseForFolderTest, FlagsAreTheShellsOptionBits) {
    struct Case { TBrowseFlag Flag; std::uint32_t Bit; };
    const Case Cases[] = {
        {bf_BrowseForComputer, 0x1000}, {bf_BrowseForPrinter, 0x2000}, {bf_DontGoBelowDomain, 0x2},
        {bf_statustext, 0x4}, {bf_ReturnFSanceStors, 0x8}, {bf_ReturnOnlyFSDIRS, 0x1}, {bf_EditBox, 0x10},
    };
    std::uint32_t All = 0;
    TBrowseFlags AllFlags;
    // Each flag is checked in both directions on its own, and the bits are gathered so the whole
    // set can be checked at once afterwards.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Bit);
        EXPECT_EQ(BrowseFlagsToOptions({C.Flag}), C.Bit);
        EXPECT_EQ(OptionsToBrowseFlags(C.Bit), TBrowseFlags{C.Flag});
        All |= C.Bit;
        AllFlags.Include(C.Flag);
    }
    EXPECT_EQ(BrowseFlagsToOptions(AllFlags), All);
    EXPECT_EQ(OptionsToBrowseFlags(All | 0x20 | 0x40 | 0x80000000u), AllFlags) << "bits without a flag are dropped";
    TBrowseForFolder Picker(nullptr);
    // Flags() must give back exactly the set passed to SetFlags.
    Picker.SetFlags({bf_statustext, bf_EditBox});
    EXPECT_EQ(Picker.Flags(), (TBrowseFlags{bf_statustext, bf_EditBox}));
}

TEST(BrowseForFolderTest, LocationsAreTheSpecialFoldersOfTheSameName) {
    struct Case { TBrowseLocation Root; int Csidl; };
    const Case Cases[] = {
        {bl_STANDART, -1}, {bl_CUSTOM, -1}, {bl_DESKTOP, 0}, {bl_PROGRAMS, 2}, {bl_CONTROLS, 3},
        {bl_PERSONAL, 5}, {bl_BITBUCKET, 10}, {bl_STARTMENU, 11}, {bl_DESKTOPDIRECTORY, 16},
        {bl_DRIVES, 17}, {bl_FONTS, 20}, {bl_COMMON_DESKTOPDIRECTORY, 25}, {bl_APPDATA, 26}, {bl_PRINTHOOD, 27},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Csidl);
        // The standard and custom roots have no special folder, so they report -1.
        EXPECT_EQ(BrowseLocationCsidl(C.Root), C.Csidl);
    }
}

class BrowseForFolderExecuteTest : public testing::Test {
protected:
    // Every execute test needs c:\dados\hist to exist, because an answer that names no existing
    // folder is not accepted.
    void SetUp() override { ASSERT_TRUE(ForceDirectories("c:\\dados\\hist")); }
    // Script feeds queued answers or cancels to Execute and records every request that Execute
    // makes.
    ScriptedDialogs Script;
};

TEST_F(BrowseForFolderExecuteTest, AsksTheChooserWithItsTextsOverItsForm) {
    TForm Form(nullptr);
    auto* Picker = new TBrowseForFolder(&Form);
    Picker->Caption = "Pasta de origem";
    Picker->StatusText = "Escolha a pasta";
    Picker->FolderName = "c:\\dados\\";
    Picker->SetFlags({bf_statustext, bf_ReturnOnlyFSDIRS});
    // With a cancel queued, Execute returns false, and the recorded request shows what the picker
    // passed on.
    Script.CancelFolder();
    EXPECT_FALSE(Picker->Execute());
    ASSERT_EQ(Script.FolderRequests().size(), 1u);
    const TFolderDialogRequest& Asked = Script.FolderRequests()[0];
    EXPECT_EQ(Asked.Owner, &Form);
    EXPECT_EQ(Asked.Title, "Pasta de origem");
    EXPECT_EQ(Asked.StatusText, "Escolha a pasta");
    EXPECT_EQ(Asked.Folder, "c:\\dados\\");
    // The expected word is the chosen bits 0x4 and 0x1 plus 0x20, which the picker adds by itself.
    EXPECT_EQ(Asked.Flags, 0x4u | 0x1u | 0x20u) << "BIF_VALIDATE always";
    EXPECT_EQ(Asked.Root, "") << "bl_STANDART: the whole name space";
    EXPECT_EQ(Picker->FolderName, "c:\\dados\\") << "cancel changes nothing";
    EXPECT_EQ(Picker->DisplayName(), "");
}

TEST_F(BrowseForFolderExecuteTest, TheChosenFolderAsTheShellNamesIt) {
    struct Case { const char* Why; const char* Chosen; const char* Folder; const char* Display; };
    const Case Cases[] = {
        {"a folder has no trailing delimiter", "c:\\dados\\hist\\", "c:\\dados\\hist", "hist"},
        {"a drive root keeps its delimiter", "c:\\", "c:\\", "c:\\"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        TBrowseForFolder Picker(nullptr);
        Script.AnswerFolder(C.Chosen);
        ASSERT_TRUE(Picker.Execute());
        EXPECT_EQ(Picker.FolderName, C.Folder);
        EXPECT_EQ(Picker.DisplayName(), C.Display);
    }
}

// An empty FolderName is passed on as an empty start folder, and a picker built without an owner
// sends a null owner.
TEST_F(BrowseForFolderExecuteTest, WithoutAFolderTheChooserOpensOnItsOwnSelection) {
    TBrowseForFolder Picker(nullptr);
    Picker.FolderName = "";
    Script.CancelFolder();
    EXPECT_FALSE(Picker.Execute());
    EXPECT_EQ(Script.FolderRequests()[0].Folder, "");
    EXPECT_EQ(Script.FolderRequests()[0].Owner, nullptr) << "no form owns it: the active form's";
}

TEST_F(BrowseForFolderExecuteTest, ATypedNameThatIsNoFolderKeepsTheChooserOpen) {
    TBrowseForFolder Picker(nullptr);
    // Two answers are queued: the first names a folder that was never made, so Execute asks a
    // second time and takes the second answer.
    Script.AnswerFolder("c:\\dados\\nada");
    Script.AnswerFolder("c:\\dados\\hist");
    ASSERT_TRUE(Picker.Execute());
    EXPECT_EQ(Script.FolderRequests().size(), 2u);
    EXPECT_EQ(Picker.FolderName, "c:\\dados\\hist");
}

TEST_F(BrowseForFolderExecuteTest, ALongPathComesBackWhole) {
    // The shell's buffers held 255 bytes; a deeper folder would have run past them.
    AnsiString Deep = "c:\\dados";
    // Each appended component is 24 bytes, so starting from the 8 bytes of c:\dados it takes 13 of
    // them, 320 bytes in all, to reach 300.
    while (Deep.size() < 300)
        Deep += "\\pasta-com-nome-comprido";
    ASSERT_TRUE(ForceDirectories(Deep));
    TBrowseForFolder Picker(nullptr);
    // The answer's trailing delimiter is dropped, so FolderName must equal Deep exactly.
    Script.AnswerFolder(Deep + "\\");
    ASSERT_TRUE(Picker.Execute());
    EXPECT_EQ(Picker.FolderName, Deep);
    EXPECT_EQ(Picker.DisplayName(), "pasta-com-nome-comprido");
}

TEST_F(BrowseForFolderExecuteTest, ASpecialFolderRootIsTheTopOfTheTree) {
    struct Case { TBrowseLocation Root; AnsiString Expected; };
    const Case Cases[] = {
        {bl_DESKTOP, SpecialFolder(0)},
        {bl_PROGRAMS, SpecialFolder(2)},
        {bl_FONTS, ""}, // no place on Linux: the whole name space
        {bl_CUSTOM, ""}, // no property sets its item list
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(int(C.Root));
        // A fresh ScriptedDialogs for each case keeps that case's request list at exactly one
        // entry.
        ScriptedDialogs Local;
        TBrowseForFolder Picker(nullptr);
        Picker.Root = C.Root;
        Local.CancelFolder();
        EXPECT_FALSE(Picker.Execute());
        ASSERT_EQ(Local.FolderRequests().size(), 1u);
        EXPECT_EQ(Local.FolderRequests()[0].Root, C.Expected);
    }
}

// Without a script the real chooser opens on FolderName: the user types a folder's name and
// presses Enter.
TEST_F(BrowseForFolderExecuteTest, TheRealChooserGivesTheTypedFolder) {
    TForm Owner(nullptr);
    ASSERT_TRUE(ShowAndActivate(Owner));
    auto* Picker = new TBrowseForFolder(&Owner);
    Picker->FolderName = "c:\\dados\\";
    // Clearing the folder dialog script makes Execute open the real chooser; the saved script is
    // put back once Execute returns.
    const TFolderDialogScript Saved = SetFolderDialogScript(nullptr);
    TTimer Typist(nullptr);
    Typist.SetInterval(20);
    bool Typed = false;
    // The timer fires every 20 ms. It types only once, and only after the owner form has lost
    // activation, which shows the chooser now has the focus.
    Typist.OnTimer = [&](TObject*) {
        if (Typed || Owner.Active())
            return;
        Typed = true;
        TypeText("hist");
        KeyDown(VK_RETURN);
    };
    Typist.SetEnabled(true);
    // Execute does not return until the chooser closes, and the timer's keystrokes are what close
    // it.
    const bool Chosen = Picker->Execute();
    Typist.SetEnabled(false);
    SetFolderDialogScript(Saved);
    ASSERT_TRUE(Chosen);
    EXPECT_EQ(Picker->DisplayName(), "hist");
    EXPECT_EQ(ExtractFileName(Picker->FolderName), "hist") << "no trailing delimiter";
    // The typed name hist is resolved against the start folder c:\dados\, so the result must be an
    // existing folder named hist.
    EXPECT_TRUE(DirectoryExists(Picker->FolderName));
}

} // namespace
