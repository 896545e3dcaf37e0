// The common dialogs through the dialog service: what they ask for, the checks the Windows
// dialog makes on the answer (each failing one tells the user and shows the dialog again), and
// names that the rtl's file routines open.
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogService.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

namespace {

using namespace ZentTest;

// Writes a one-line file at Name, creating or overwriting it, so that the tests have an existing
// file for the must-exist and replace checks.
void Touch(const AnsiString& Name) {
    TStringList Lines;
    Lines.Add("x");
    Lines.SaveToFile(Name);
}

// SetUp makes the folder and the file "bomba.lobjp" that the cases use as an existing file. Script
// queues answers that the dialogs consume one per showing, in order, and it records each file,
// colour and font request and each message box. The failed-check test reads its requests from a
// local script, so the newest ScriptedDialogs is the one that receives the dialogs while it is
// alive.
class CommonDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ForceDirectories("c:\\dados\\objs"));
        Touch("c:\\dados\\objs\\bomba.lobjp");
    }
    ScriptedDialogs Script;
};

TEST_F(CommonDialogsTest, OpenAsksWithTheComponentsTextsAndTakesTheChosenFile) {
    TOpenDialog Open(nullptr);
    Open.Title = "Abrir planilha";
    Open.Filter = "Planilha OPC Tavrix Servidor (*.ols)|*.ols|Todos os Arquivos (*.*)|*.*";
    Open.FilterIndex = 2;
    Open.DefaultExt = "OLS";
    Open.InitialDir = "c:\\dados\\";
    // The answer picks the file with filter 1, while the component asked with filter 2. This shows
    // that FilterIndex is read back from the answer.
    Script.AnswerFile("c:\\dados\\objs\\bomba.lobjp", 1);
    ASSERT_TRUE(Open.Execute());
    ASSERT_EQ(Script.FileRequests().size(), 1u);
    const TFileDialogRequest& Asked = Script.FileRequests()[0];
    EXPECT_EQ(Asked.Kind, TFileDialogKind::Open);
    EXPECT_EQ(Asked.Title, "Abrir planilha");
    EXPECT_EQ(Asked.Filter, Open.Filter);
    EXPECT_EQ(Asked.FilterIndex, 2);
    EXPECT_EQ(Asked.InitialDir, "c:\\dados\\");
    // The request's FileName is empty because the component's FileName was never set.
    EXPECT_EQ(Asked.FileName, "");
    EXPECT_EQ(Asked.DefaultExt, "OLS");
    EXPECT_EQ(Open.FileName, "c:\\dados\\objs\\bomba.lobjp");
    EXPECT_EQ(Open.FilterIndex, 1) << "the filter in use when the dialog closed";
    // Requests() holds the message boxes shown, so an empty list means no check failed and the
    // dialog was shown once.
    EXPECT_TRUE(Script.Requests().empty()) << "no check failed";
}

TEST_F(CommonDialogsTest, ANameWithAFolderOpensThereInsteadOfTheInitialFolder) {
    TSaveDialog Save(nullptr);
    Save.InitialDir = "c:\\dados\\";
    // A FileName that includes a folder splits into the request's InitialDir, kept with its
    // trailing delimiter, and a bare name. That folder overrides the component's InitialDir.
    Save.FileName = "c:\\dados\\objs\\bomba.lobjp";
    Script.CancelFile();
    EXPECT_FALSE(Save.Execute());
    ASSERT_EQ(Script.FileRequests().size(), 1u);
    EXPECT_EQ(Script.FileRequests()[0].InitialDir, "c:\\dados\\objs\\");
    EXPECT_EQ(Script.FileRequests()[0].FileName, "bomba.lobjp");
    EXPECT_EQ(Script.FileRequests()[0].Title, "Salvar como") << "the system's title when the component has none";
    EXPECT_EQ(Script.FileRequests()[0].Kind, TFileDialogKind::Save);
}

TEST_F(CommonDialogsTest, CancelChangesNothing) {
    TOpenDialog Open(nullptr);
    Open.FileName = "c:\\dados\\objs\\bomba.lobjp";
    Open.FilterIndex = 2;
    // Cancel leaves FileName and FilterIndex as they were. With no Title set, the open dialog is
    // asked with the system title "Abrir".
    Script.CancelFile();
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Open.FileName, "c:\\dados\\objs\\bomba.lobjp");
    EXPECT_EQ(Open.FilterIndex, 2);
    EXPECT_EQ(Script.FileRequests()[0].Title, "Abrir");
}

TEST_F(CommonDialogsTest, ATypedNameIsTakenInTheFolderShownWithTheDefaultExtension) {
    struct Case { const char* Why; const char* Typed; const char* DefaultExt; const char* Expected; };
    // InitialDir is given without a trailing delimiter. The extension is added only when the typed
    // name has none and DefaultExt is not empty. "tanque" in c:\dados\objs with LOBJP gives
    // "c:\dados\objs/tanque.LOBJP", and a typed full path keeps its own folder. One script serves
    // every case, since each AnswerFile is consumed by exactly one Execute.
    const Case Cases[] = {
        // The layer joins a folder and a name with "/", as IncludeTrailingPathDelimiter does.
        {"no folder, no extension", "tanque", "LOBJP", "c:\\dados\\objs/tanque.LOBJP"},
        {"an extension of its own stays", "tanque.txt", "LOBJP", "c:\\dados\\objs/tanque.txt"},
        {"no default extension", "tanque", "", "c:\\dados\\objs/tanque"},
        {"a folder of its own", "c:\\dados\\tanque", "TXT", "c:\\dados\\tanque.TXT"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        TSaveDialog Save(nullptr);
        Save.InitialDir = "c:\\dados\\objs";
        Save.DefaultExt = C.DefaultExt;
        Script.AnswerFile(C.Typed);
        ASSERT_TRUE(Save.Execute());
        EXPECT_EQ(Save.FileName, C.Expected);
    }
}

TEST_F(CommonDialogsTest, AFailedCheckTellsTheUserAndShowsTheDialogAgain) {
    struct Case {
        const char* Why;
        bool Saving;
        TOpenOptions Options;
        const char* Typed;
        const char* Box;
        std::uint32_t Flags;
    };
    // Each case queues the typed name and then a cancel. The failed check shows exactly one box
    // with the expected text and flags, the dialog is shown a second time, and that cancel makes
    // Execute return false. TSaveDialog binds to a TOpenDialog reference, so one body drives both
    // kinds.
    const Case Cases[] = {
        {"the file must exist", false, {ofFileMustExist}, "c:\\dados\\objs\\falta.lobjp",
         "c:\\dados\\objs\\falta.lobjp\nArquivo n\xE3o encontrado.\nVerifique o nome do arquivo e tente novamente.",
         MB_OK | MB_ICONWARNING},
        {"the path must exist", false, {ofPathMustExist}, "c:\\nada\\x.lobjp",
         "c:\\nada\\x.lobjp\nO caminho n\xE3o existe.\nVerifique o caminho e tente novamente.", MB_OK | MB_ICONWARNING},
        {"the path must exist when saving", true, {ofPathMustExist}, "c:\\nada\\x.lobjp",
         "c:\\nada\\x.lobjp\nO caminho n\xE3o existe.\nVerifique o caminho e tente novamente.", MB_OK | MB_ICONWARNING},
        {"a name no file can have", true, {}, "c:\\dados\\a*b",
         "c:\\dados\\a*b\nO nome do arquivo n\xE3o \xE9 v\xE1lido.", MB_OK | MB_ICONWARNING},
        {"an existing file is replaced only on Yes", true, {ofOverwritePrompt}, "c:\\dados\\objs\\bomba.lobjp",
         "c:\\dados\\objs\\bomba.lobjp j\xE1 existe.\nDeseja substitu\xED-lo?", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        ScriptedDialogs Local;
        TSaveDialog Save(nullptr);
        TOpenDialog Open(nullptr);
        TOpenDialog& Dialog = C.Saving ? Save : Open;
        Dialog.Options = C.Options;
        Dialog.Title = "Abrir";
        Dialog.FileName = "c:\\dados\\antes.lobjp";
        Local.AnswerFile(C.Typed);
        Local.CancelFile();
        EXPECT_FALSE(Dialog.Execute());
        ASSERT_EQ(Local.Requests().size(), 1u);
        EXPECT_EQ(Local.Requests()[0].Request.Text, C.Box);
        EXPECT_EQ(Local.Requests()[0].Request.Flags, C.Flags);
        ASSERT_EQ(Local.FileRequests().size(), 2u) << "shown again after the box";
        // The second showing splits the typed path into a folder and a name, and together they
        // give back the typed text unchanged.
        EXPECT_EQ(Local.FileRequests()[1].InitialDir + Local.FileRequests()[1].FileName, C.Typed)
            << "again where the user was, with what was typed";
        EXPECT_EQ(Dialog.FileName, "c:\\dados\\antes.lobjp") << "a cancel after a failed check keeps the name";
    }
}

TEST_F(CommonDialogsTest, ReplacingAfterYesAndChoosingAnotherNameAfterNo) {
    Touch("c:\\dados\\outro.lobjp");
    TSaveDialog Save(nullptr);
    Save.Options = {ofOverwritePrompt, ofHideReadOnly, ofPathMustExist};
    // The answers are consumed in order: an existing name, No to its box, the dialog shown again,
    // a second existing name made by Touch, and Yes to its box. Two boxes in total, and the second
    // is captioned "Confirmar Salvar como".
    Script.AnswerFile("c:\\dados\\objs\\bomba.lobjp");
    Script.Answer(IDNO);
    Script.AnswerFile("c:\\dados\\outro.lobjp");
    Script.Answer(IDYES);
    ASSERT_TRUE(Save.Execute());
    EXPECT_EQ(Save.FileName, "c:\\dados\\outro.lobjp");
    EXPECT_EQ(Script.Requests().size(), 2u);
    EXPECT_EQ(Script.Requests()[1].Caption, "Confirmar Salvar como");
    // A new file asks nothing.
    Script.AnswerFile("c:\\dados\\novo.lobjp");
    ASSERT_TRUE(Save.Execute());
    // Requests() accumulates over the script's life, so an unchanged count of 2 means a new file
    // raised no box.
    EXPECT_EQ(Script.Requests().size(), 2u);
}

TEST_F(CommonDialogsTest, TheOpenDialogDoesNotAskToReplaceAndTheSaveDialogLetsAMissingFileBe) {
    TOpenDialog Open(nullptr);
    // The replace prompt applies only to saving, and must-exist applies only to opening, so
    // neither dialog here shows a box.
    Open.Options = {ofOverwritePrompt};
    Script.AnswerFile("c:\\dados\\objs\\bomba.lobjp");
    EXPECT_TRUE(Open.Execute());
    TSaveDialog Save(nullptr);
    Save.Options = {ofFileMustExist};
    Script.AnswerFile("c:\\dados\\novo.lobjp");
    EXPECT_TRUE(Save.Execute());
    EXPECT_TRUE(Script.Requests().empty());
}

TEST_F(CommonDialogsTest, TheChosenNameIsOneTheFileRoutinesOpen) {
    TSaveDialog Save(nullptr);
    // The folder is given in uppercase and the name is accented. The file is saved under the
    // dialog's spelling and read back under a lowercase one, so both spellings must reach the same
    // file. SaveToFile ends each line with CRLF.
    Save.InitialDir = "C:\\DADOS\\OBJS\\"; // the programs mix spellings
    Save.DefaultExt = "txt";
    Script.AnswerFile("relatório"_a);
    ASSERT_TRUE(Save.Execute());
    TStringList Lines;
    Lines.Add("linha");
    Lines.SaveToFile(Save.FileName);
    TStringList Back;
    Back.LoadFromFile("c:\\dados\\objs\\relatório.txt"_a);
    EXPECT_EQ(Back.Text(), "linha\r\n");
}

TEST_F(CommonDialogsTest, OKWithAnEmptyNameBoxDoesNothing) {
    TOpenDialog Open(nullptr);
    // OK with an empty name is not accepted: the dialog is shown again, which makes two file
    // requests, and the queued cancel ends Execute with false.
    Script.AnswerFile("");
    Script.CancelFile();
    EXPECT_FALSE(Open.Execute());
    EXPECT_EQ(Script.FileRequests().size(), 2u);
}

TEST(CommonDialogsColorTest, AsksForTheResolvedColourAndItsCustomColours) {
    ScriptedDialogs Script;
    TColorDialog Dialog(nullptr);
    // The colour is sent resolved to RGB. Custom colours come from "Name=hex" entries, in order,
    // filling 16 slots. The test expects the first two values resolved, as ColorToRGB(clBtnFace)
    // and ColorToRGB(clWindow). An entry whose value is not a number, and every slot with no
    // entry, becomes clWhite.
    Dialog.Color = clBtnFace;
    Dialog.Options = {cdFullOpen};
    Dialog.CustomColors.Add("ColorA=8000000F");
    Dialog.CustomColors.Add("ColorB=80000005");
    Dialog.CustomColors.Add("ColorC=FF8000");
    Dialog.CustomColors.Add("ColorD=lixo");
    Script.AnswerColor(RGB(10, 20, 30));
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.Color, RGB(10, 20, 30));
    ASSERT_EQ(Script.ColorRequests().size(), 1u);
    const TColorDialogRequest& Asked = Script.ColorRequests()[0];
    EXPECT_EQ(Asked.Color, ColorToRGB(clBtnFace));
    EXPECT_TRUE(Asked.FullOpen);
    ASSERT_EQ(Asked.CustomColors.size(), 16u);
    EXPECT_EQ(Asked.CustomColors[0], ColorToRGB(clBtnFace));
    EXPECT_EQ(Asked.CustomColors[1], ColorToRGB(clWindow));
    EXPECT_EQ(Asked.CustomColors[2], 0xFF8000);
    EXPECT_EQ(Asked.CustomColors[3], clWhite) << "a value that is no number";
    EXPECT_EQ(Asked.CustomColors[15], clWhite) << "a colour not given";
}

TEST(CommonDialogsColorTest, CancelKeepsTheColour) {
    ScriptedDialogs Script;
    TColorDialog Dialog(nullptr);
    Dialog.Color = clBtnFace;
    // Cancel leaves Color as clBtnFace itself, not its RGB value.
    Script.CancelColor();
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Dialog.Color, clBtnFace);
}

TEST(CommonDialogsFontTest, AsksForTheFontAndTakesTheChosenOne) {
    ScriptedDialogs Script;
    TFontDialog Dialog(nullptr);
    Dialog.Font.SetName("Arial");
    Dialog.Font.SetSize(8);
    Dialog.Font.SetStyle({fsBold});
    Dialog.Font.SetColor(clBtnFace);
    Dialog.Font.SetOrientation(900);
    // The dialog is asked with name, size, style and resolved colour. An accepted answer replaces
    // those four and leaves other font properties, such as Orientation, unchanged. A later cancel
    // changes nothing.
    Script.AnswerFont("Courier New", 12, {fsItalic, fsUnderline}, clRed);
    ASSERT_TRUE(Dialog.Execute());
    ASSERT_EQ(Script.FontRequests().size(), 1u);
    const TFontDialogRequest& Asked = Script.FontRequests()[0];
    EXPECT_EQ(Asked.Name, "Arial");
    EXPECT_EQ(Asked.Size, 8);
    EXPECT_EQ(Asked.Style, TFontStyles{fsBold});
    EXPECT_EQ(Asked.Color, ColorToRGB(clBtnFace));
    EXPECT_EQ(Dialog.Font.Name(), "Courier New");
    EXPECT_EQ(Dialog.Font.Size(), 12);
    EXPECT_EQ(Dialog.Font.Style(), (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_EQ(Dialog.Font.Color(), clRed);
    EXPECT_EQ(Dialog.Font.Orientation(), 900) << "what the dialog does not show stays";
    Script.CancelFont();
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Dialog.Font.Name(), "Courier New");
}

TEST(CommonDialogsFolderTest, TheShellsNamesOfFolders) {
    struct Case { const char* Why; const char* Given; const char* Path; const char* Display; };
    // Folder answers are normalised: a trailing delimiter is dropped except at a root, and a bare
    // drive becomes its root. DisplayName is the last folder name, or the whole root.
    const Case Cases[] = {
        {"a folder has no trailing delimiter", "c:\\dados\\", "c:\\dados", "dados"},
        {"a folder as picked", "c:\\dados\\objs", "c:\\dados\\objs", "objs"},
        {"a drive root keeps its delimiter", "c:\\", "c:\\", "c:\\"},
        {"a bare drive is its root", "d:", "d:\\", "d:\\"},
        {"the Linux root", "/", "/", "/"},
        {"a Linux folder", "/home/operador/", "/home/operador", "operador"},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        ScriptedDialogs Script;
        Script.AnswerFolder(C.Given);
        const TFolderDialogAnswer Answer = ShowFolderDialog(TFolderDialogRequest{});
        EXPECT_TRUE(Answer.Accepted);
        EXPECT_EQ(Answer.Folder, C.Path);
        EXPECT_EQ(Answer.DisplayName, C.Display);
    }
}

// Without a script the real dialog is shown, owned by the active form: the user types a name
// and presses Enter, and the name comes back in the folder shown, with the default extension.
TEST_F(CommonDialogsTest, TheRealSaveDialogGivesTheTypedNameInItsFolder) {
    TForm Owner(nullptr);
    // An active form is shown first, so the real dialog has an owner, and its loss of activation
    // tells the timer when the dialog holds the keyboard.
    ASSERT_TRUE(ShowAndActivate(Owner));
    // Removing the script makes Execute show the real dialog. The saved script is restored right
    // after Execute, before any ASSERT can end the test.
    const TFileDialogScript Saved = SetFileDialogScript(nullptr);
    TSaveDialog Save(nullptr);
    Save.InitialDir = "c:\\dados\\objs\\";
    Save.Filter = "Objetos visuais (*.lobjp)|*.lobjp|Todos os arquivos (*.*)|*.*";
    Save.DefaultExt = "lobjp";
    Save.Options = {ofOverwritePrompt, ofPathMustExist};
    // The timer fires every 20 ms while Execute is modal. The Typed flag keeps the name from being
    // typed more than once.
    TTimer Typist(nullptr);
    Typist.SetInterval(20);
    bool Typed = false;
    // The dialog has the keyboard once its owner is no longer active. Only Enter's press is
    // sent: the dialog is gone before its release.
    Typist.OnTimer = [&](TObject*) {
        if (Typed || Owner.Active())
            return;
        Typed = true;
        TypeText("novo");
        KeyDown(VK_RETURN);
    };
    Typist.SetEnabled(true);
    const bool Chosen = Save.Execute();
    Typist.SetEnabled(false);
    SetFileDialogScript(Saved);
    ASSERT_TRUE(Chosen);
    // Only the file part is compared, so the folder's spelling does not matter; "novo" gains the
    // default extension.
    EXPECT_EQ(ExtractFileName(Save.FileName), "novo.lobjp");
    EXPECT_EQ(Save.FilterIndex, 1);
    // Writing a file under the returned name and then finding it by the expected path shows that
    // the routines open the name.
    Touch(Save.FileName);
    EXPECT_TRUE(FileExists("c:\\dados\\objs\\novo.lobjp")) << "a name the file routines open";
}

TEST(CommonDialogsColorTest, TheRealDialogGivesBackTheColourItStartedWith) {
    TForm Owner(nullptr);
    ASSERT_TRUE(ShowAndActivate(Owner));
    const TColorDialogScript Saved = SetColorDialogScript(nullptr);
    TColorDialog Dialog(nullptr);
    Dialog.Color = clBtnFace;
    TTimer Presser(nullptr);
    Presser.SetInterval(20);
    bool Pressed = false;
    // Enter accepts the dialog without any change, so the result should be the starting colour.
    Presser.OnTimer = [&](TObject*) {
        if (Pressed || Owner.Active())
            return;
        Pressed = true;
        KeyDown(VK_RETURN);
    };
    Presser.SetEnabled(true);
    const bool Chosen = Dialog.Execute();
    Presser.SetEnabled(false);
    SetColorDialogScript(Saved);
    ASSERT_TRUE(Chosen);
    EXPECT_EQ(Dialog.Color, ColorToRGB(clBtnFace)) << "an RGB value, the system colour resolved";
}

// With no ScriptedDialogs and no fixture, each kind of dialog records a nonfatal failure naming
// its kind, with the file dialog's title too. Each Execute also returns false, which EXPECT_FALSE
// checks inside the expected failure.
TEST(CommonDialogsGuardTest, ADialogNoTestScriptedFailsTheTest) {
    TOpenDialog Open(nullptr);
    Open.Title = "Abrir";
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(Open.Execute()), "a file dialog no test scripted: Abrir");
    TColorDialog Color(nullptr);
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(Color.Execute()), "a colour dialog no test scripted");
    EXPECT_NONFATAL_FAILURE(ShowFolderDialog(TFolderDialogRequest{}), "a folder dialog no test scripted");
    TFontDialog Font(nullptr);
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(Font.Execute()), "a font dialog no test scripted");
}

} // namespace
