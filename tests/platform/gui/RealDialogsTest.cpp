// The real boxes and common dialogs, as a user sees them: in the suite's Portuguese (Qt's own
// texts from the translations Qt ships, which scripts/setup installs), at a size where their
// texts and the file list's columns show whole, a message box that wraps and grows to hold its
// text, and a font dialog that leaves the document's face alone when the user does.
// The expected Portuguese texts are those of Qt's own pt_BR translation file.
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/DialogService.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace ZentTest;
using GuiTesting::TDialogView;

// Runs Show (which opens a modal dialog and returns when it closes) and, once the dialog is on
// the screen, hands it to Act, which reads it and closes it. False when no dialog showed.
bool WhileShown(const std::function<void()>& Show, const std::function<void(const TDialogView&)>& Act) {
    // The watcher has to be a timer because Show does not return until the dialog closes, so only
    // a tick from inside the dialog's modal loop can reach the dialog; it looks every 20 ms.
    TTimer Watch(nullptr);
    Watch.SetInterval(20);
    bool Seen = false;
    Watch.OnTimer = [&](TObject*) {
        // Once Act has run, any tick that comes before Show returns does nothing, so Act runs at
        // most once for each call.
        if (Seen)
            return;
        const TDialogView View = GuiTesting::ModalDialog();
        // Ticks before the dialog is on the screen are skipped, and the timer simply tries again
        // on the next one.
        if (!View.Shown)
            return;
        Seen = true;
        Act(View);
    };
    Watch.SetEnabled(true);
    Show();
    // The watcher is turned off as soon as the dialog's loop has ended. If Show opened no dialog,
    // Act never ran and the result is false.
    Watch.SetEnabled(false);
    return Seen;
}

bool Has(const TDialogView& View, const std::string& Text) {
    return std::find(View.Texts.begin(), View.Texts.end(), Text) != View.Texts.end();
}

// Each text is put in brackets so that blanks and empty texts show up in failure messages. An
// empty list gives "", which the tests compare against to require that no text was cut.
std::string Listed(const std::vector<std::string>& Texts) {
    std::ostringstream Out;
    for (const std::string& T : Texts)
        Out << "[" << T << "] ";
    return Out.str();
}

// Message texts are compared by their non-blank characters only, so line breaks that the box adds
// when it wraps don't count. For example, "a b\nc" and "ab c" both become "abc".
std::string WithoutBlanks(std::string Text) {
    std::erase_if(Text, [](char C) { return std::isspace(static_cast<unsigned char>(C)); });
    return Text;
}

class RealDialogsTest : public testing::Test {
protected:
    // The dialogs open over a form that is already shown and active.
    void SetUp() override {
        Owner.SetBounds(10, 10, 300, 200);
        ASSERT_TRUE(ShowAndActivate(Owner));
        // Each Set...Script call hands back the script that was in place and leaves none, so the
        // calls in the tests open the dialogs themselves. TearDown puts every saved script back in
        // the same way.
        SavedBox = SetDialogScript(nullptr);
        SavedFile = SetFileDialogScript(nullptr);
        SavedColor = SetColorDialogScript(nullptr);
        SavedFont = SetFontDialogScript(nullptr);
        SavedFolder = SetFolderDialogScript(nullptr);
    }
    void TearDown() override {
        SetDialogScript(SavedBox);
        SetFileDialogScript(SavedFile);
        SetColorDialogScript(SavedColor);
        SetFontDialogScript(SavedFont);
        SetFolderDialogScript(SavedFolder);
    }

    TForm Owner{nullptr};
    TDialogScript SavedBox;
    TFileDialogScript SavedFile;
    TColorDialogScript SavedColor;
    TFontDialogScript SavedFont;
    TFolderDialogScript SavedFolder;
};

TEST_F(RealDialogsTest, TheFileDialogSpeaksPortugueseAndShowsItsColumnsWhole) {
    // Two files of 40 lines each give the list rows with a size, a type and a date, so the columns
    // have real cells to fit.
    ASSERT_TRUE(ForceDirectories("c:\\dados\\objs"));
    for (const char* Name : {"bomba.lobjp", "caldeira principal.lobjp"}) {
        TStringList Lines;
        for (int I = 0; I < 40; ++I)
            Lines.Add("linha de texto para o tamanho do arquivo");
        Lines.SaveToFile(AnsiString("c:\\dados\\objs\\") + Name);
    }
    // The same checks run on the open dialog and on the save dialog. Both objects are built on
    // every pass, and D refers to the one in use through its TOpenDialog base.
    for (const bool Save : {false, true}) {
        SCOPED_TRACE(Save ? "save" : "open");
        TOpenDialog Open(nullptr);
        TSaveDialog Saving(nullptr);
        TOpenDialog& D = Save ? Saving : Open;
        D.Title = Save ? "Salvar objeto" : "Abrir objeto";
        D.InitialDir = "c:\\dados\\objs\\";
        D.Filter = "Objetos visuais (*.lobjp)|*.lobjp|Todos os arquivos (*.*)|*.*";
        TDialogView View;
        // V is the view taken when the dialog first showed, before the folder was read. Act
        // therefore waits up to 5 s until no text is cut and the "Tamanho" header is there, and
        // then reads the dialog again.
        ASSERT_TRUE(WhileShown([&] { D.Execute(); }, [&](const TDialogView& V) {
            // The list fills in as the folder is read.
            PumpUntil([] { return GuiTesting::ModalDialog().Cut.empty() &&
                                  Has(GuiTesting::ModalDialog(), "Tamanho"); }, 5s);
            View = GuiTesting::ModalDialog();
            GuiTesting::GrabModalDialog().SavePng(ArtifactPath(Save ? "dialog-save.png" : "dialog-open.png").string());
            GuiTesting::CloseModalDialog(false);
            (void)V;
        }));
        EXPECT_EQ(View.Title, Save ? "Salvar objeto" : "Abrir objeto");
        // Each Portuguese text must be present and each English one absent, so a dialog that falls
        // back to untranslated texts fails both checks.
        for (const char* Text : {"Procurar em:", "Nome do arquivo:", "Arquivos do tipo:", "Cancelar", "Nome", "Tamanho", "Tipo"})
            EXPECT_TRUE(Has(View, Text)) << Text << " among " << Listed(View.Texts);
        for (const char* English : {"Look in:", "File name:", "Files of type:", "Cancel", "Size"})
            EXPECT_FALSE(Has(View, English)) << English;
        // View.Cut holds the texts and cells that are not shown whole, and Listed of an empty list
        // is "".
        EXPECT_EQ(Listed(View.Cut), "") << "texts and cells shown whole";
        // The minimum size of 760 by 460 is lowered to the work area on a smaller screen, so the
        // check never asks for more than the screen holds.
        EXPECT_GE(View.Width, std::min(760, Screen->WorkAreaWidth()));
        EXPECT_GE(View.Height, std::min(460, Screen->WorkAreaHeight()));
    }
}

bool HasCell(const TDialogView& View, const std::string& Text) {
    return std::find(View.Cells.begin(), View.Cells.end(), Text) != View.Cells.end();
}

// The file list's cells too: a folder's type, and sizes and dates as Brazilian Portuguese
// writes them (day/month/year, a decimal comma), in the file dialogs and the folder chooser.
TEST_F(RealDialogsTest, TheFileListWritesTypesSizesAndDatesInPortuguese) {
    ASSERT_TRUE(ForceDirectories("c:\\dados\\objs\\modelos"));
    TStringList Lines;
    for (int I = 0; I < 40; ++I)
        Lines.Add("linha de texto para o tamanho do arquivo");
    Lines.SaveToFile("c:\\dados\\objs\\bomba.lobjp");
    const std::filesystem::path Folder = TestHome() / "root" / "dados" / "objs";
    // Each line is 40 characters plus a two-byte line end, 42 bytes in all, and 40 lines make 1680
    // bytes. 1680 / 1024 = 1.640625, which the list writes as "1,64 KiB".
    ASSERT_EQ(std::filesystem::file_size(Folder / "bomba.lobjp"), 1680u) << "1,64 KiB";
    // tm_year counts from 1900 and tm_mon from 0, so these fields give the "17/12/2026 10:30" that
    // the cells must show. tm_isdst = -1 lets mktime decide summer time.
    std::tm Quando{};
    Quando.tm_year = 2026 - 1900;
    Quando.tm_mon = 11;
    Quando.tm_mday = 17;
    Quando.tm_hour = 10;
    Quando.tm_min = 30;
    Quando.tm_isdst = -1;
    const timespec Tempo{std::mktime(&Quando), 0};
    // utimensat takes the access time and then the modification time, and both are set to the same
    // value.
    const timespec Tempos[2] = {Tempo, Tempo};
    // Both the file and the subfolder get this time, so the date cell is there in the file dialog
    // and in the folder chooser.
    for (const char* Nome : {"bomba.lobjp", "modelos"})
        ASSERT_EQ(::utimensat(AT_FDCWD, (Folder / Nome).c_str(), Tempos, 0), 0);

    // Arquivos is false for the folder chooser, which has no file of the given size to show. Every
    // cell is also checked against the English "Folder", the month word "Dec" and a size written
    // with a decimal point.
    const auto Verifica = [](const TDialogView& View, bool Arquivos) {
        EXPECT_TRUE(HasCell(View, "Pasta")) << Listed(View.Cells);
        EXPECT_TRUE(HasCell(View, "17/12/2026 10:30")) << Listed(View.Cells);
        if (Arquivos)
            EXPECT_TRUE(HasCell(View, "1,64 KiB")) << Listed(View.Cells);
        for (const std::string& Cell : View.Cells) {
            EXPECT_NE(Cell, "Folder");
            EXPECT_EQ(Cell.find("Dec"), std::string::npos) << Cell;
            EXPECT_EQ(Cell.find("1.64"), std::string::npos) << Cell;
        }
    };
    // The "Pasta" cell shows that the folder has been read. The view is taken only after that, and
    // the dialog is then cancelled.
    const auto Le = [] {
        PumpUntil([] { return HasCell(GuiTesting::ModalDialog(), "Pasta"); }, 5s);
        TDialogView View = GuiTesting::ModalDialog();
        GuiTesting::CloseModalDialog(false);
        return View;
    };
    TOpenDialog Open(nullptr);
    Open.InitialDir = "c:\\dados\\objs\\";
    Open.Filter = "Objetos visuais (*.lobjp)|*.lobjp";
    TDialogView View;
    ASSERT_TRUE(WhileShown([&] { Open.Execute(); }, [&](const TDialogView&) { View = Le(); }));
    SCOPED_TRACE("file dialog");
    Verifica(View, true);

    TDialogView Pastas;
    TFolderDialogRequest Pedido;
    Pedido.Title = "Escolha a pasta";
    Pedido.Folder = "c:\\dados\\objs";
    ASSERT_TRUE(WhileShown([&] { ShowFolderDialog(Pedido); }, [&](const TDialogView&) { Pastas = Le(); }));
    SCOPED_TRACE("folder chooser");
    Verifica(Pastas, false);
}

TEST_F(RealDialogsTest, TheColourDialogSpeaksPortuguese) {
    TColorDialog Dialog(nullptr);
    TDialogView View;
    // V is used as it is, because this dialog has no list that fills in later.
    ASSERT_TRUE(WhileShown([&] { Dialog.Execute(); }, [&](const TDialogView& V) {
        View = V;
        GuiTesting::GrabModalDialog().SavePng(ArtifactPath("dialog-colour.png").string());
        GuiTesting::CloseModalDialog(false);
    }));
    EXPECT_EQ(View.Title, "Selecionar cor");
    EXPECT_TRUE(Has(View, "Cancelar")) << Listed(View.Texts);
    EXPECT_EQ(Listed(View.Cut), "");
}

TEST_F(RealDialogsTest, TheFontDialogKeepsTheDocumentsFaceUnlessTheUserChangesIt) {
    struct Row {
        const char* Why;
        const char* Asked;
        const char* Shown; // the installed face the dialog opens on
        const char* Picked; // the face the user picks; nullptr: none
        const char* Expected;
    } Rows[] = {
        {"Arial is not installed: style and size only", "Arial", "Liberation Sans", nullptr, "Arial"},
        {"Courier New: style and size only", "Courier New", "Liberation Mono", nullptr, "Courier New"},
        {"an installed face", "DejaVu Sans", "DejaVu Sans", nullptr, "DejaVu Sans"},
        {"another face picked", "Arial", "Liberation Sans", "DejaVu Sans", "DejaVu Sans"},
    };
    // Each row asks for a face, records the face the dialog opens on, may pick another, sets bold
    // at 12 and accepts. A face that is not installed comes back by its own name unless the user
    // picked a different one.
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        TFontDialog Dialog(nullptr);
        Dialog.Font.SetName(R.Asked);
        Dialog.Font.SetSize(10);
        std::string Shown;
        TDialogView View;
        bool Chosen = false;
        ASSERT_TRUE(WhileShown([&] { Chosen = Dialog.Execute(); }, [&](const TDialogView& V) {
            View = V;
            Shown = GuiTesting::FontDialogFamily();
            if (R.Picked)
                GuiTesting::SetFontDialogFamily(R.Picked);
            // The arguments are bold, italic and size. Here true, false and 12 give exactly
            // {fsBold} at size 12, as the checks below expect.
            GuiTesting::SetFontDialogStyleAndSize(true, false, 12);
            GuiTesting::CloseModalDialog(true);
        }));
        // Execute returns true only because the dialog was closed with CloseModalDialog(true).
        ASSERT_TRUE(Chosen);
        EXPECT_EQ(Shown, R.Shown);
        EXPECT_EQ(Dialog.Font.Name(), R.Expected);
        EXPECT_EQ(Dialog.Font.Size(), 12);
        EXPECT_EQ(Dialog.Font.Style(), TFontStyles{fsBold});
        EXPECT_EQ(View.Title, "Selecionar fonte");
        EXPECT_TRUE(Has(View, "Cancelar")) << Listed(View.Texts);
        EXPECT_EQ(Listed(View.Cut), "");
    }
}

// The styles of Liberation Sans (the face Arial is drawn with) are listed and shown in the
// style box in Portuguese, by Qt's own translations of the style words; picking one still
// gives that style.
TEST_F(RealDialogsTest, TheFontDialogNamesTheStylesInPortuguese) {
    // Bold is asked for, so the style box should open on "Negrito". The dialog is closed on
    // italic, which shows that a picked style still gives that style.
    TFontDialog Dialog(nullptr);
    Dialog.Font.SetName("Arial");
    Dialog.Font.SetSize(10);
    Dialog.Font.SetStyle(TFontStyles{fsBold});
    TDialogView View;
    bool Chosen = false;
    ASSERT_TRUE(WhileShown([&] { Chosen = Dialog.Execute(); }, [&](const TDialogView& V) {
        View = V;
        GuiTesting::GrabModalDialog().SavePng(ArtifactPath("dialog-font.png").string());
        GuiTesting::SetFontDialogStyleAndSize(false, true, 12);
        GuiTesting::CloseModalDialog(true);
    }));
    for (const char* Style : {"Normal", "Negrito", "Itálico", "Negrito Itálico"})
        EXPECT_TRUE(HasCell(View, Style)) << Style << " among " << Listed(View.Cells);
    for (const char* English : {"Regular", "Bold", "Italic", "Bold Italic"}) {
        EXPECT_FALSE(HasCell(View, English)) << English;
        // An English style word may appear neither among the list's cells nor in any box.
        EXPECT_TRUE(std::find(View.Boxes.begin(), View.Boxes.end(), English) == View.Boxes.end()) << English;
    }
    EXPECT_TRUE(std::find(View.Boxes.begin(), View.Boxes.end(), "Negrito") != View.Boxes.end())
        << "the style box shows the chosen style: " << Listed(View.Boxes);
    ASSERT_TRUE(Chosen);
    EXPECT_EQ(Dialog.Font.Style(), TFontStyles{fsItalic});
    // Only the style was changed, so the name asked for is kept even though the dialog showed
    // another face.
    EXPECT_EQ(Dialog.Font.Name(), "Arial");
}

// The class library's message box breaks its lines at blanks, and a word longer than a line
// where the line ends; it grows to hold the text, within the screen.
TEST_F(RealDialogsTest, AMessageBoxWrapsItsTextAndGrowsToHoldIt) {
    // The long word has no blank: the prefix plus twelve pieces of 18 or 19 characters, 218
    // characters after the prefix. It can only be broken where a line ends.
    std::string LongWord = "C:\\Arquivos\\Tavrix\\Panorel\\objs\\";
    for (int I = 0; I < 12; ++I)
        LongWord += "caldeiraprincipal" + std::to_string(I);
    LongWord += ".lobjp";
    std::string Many;
    // The escaped bytes are UTF-8. R.Text goes through Cp1252::FromUtf8 before ShowMessageBox, and
    // the texts read back are compared with the UTF-8 form.
    for (int I = 0; I < 12; ++I)
        Many += "Arquivo de objetos danificado: texto al\xC3\xA9m do fim do arquivo (objeto " + std::to_string(I) + "). ";
    const struct {
        const char* Why;
        std::string Text;
    } Rows[] = {
        {"a short line", "Arquivo de objetos danificado: texto al\xC3\xA9m do fim do arquivo (objeto 3)."},
        {"many sentences", Many},
        {"a word longer than any line", "Erro ao ler " + LongWord + ": fim do arquivo (objetos)."},
        {"lines of its own", "Primeira linha\nSegunda linha, um pouco maior que a primeira\n\nQuarta"},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Why);
        TDialogView View;
        ASSERT_TRUE(WhileShown([&] { ShowMessageBox(Cp1252::FromUtf8(R.Text), "AVISO", MB_OK | MB_ICONWARNING); },
                               [&](const TDialogView& V) {
                                   View = V;
                                   GuiTesting::GrabModalDialog().SavePng(
                                       ArtifactPath(std::string("box-") + R.Why + ".png").string());
                                   GuiTesting::CloseModalDialog(true);
                               }));
        EXPECT_EQ(View.Title, "AVISO");
        // Only some text of the box needs to match once blanks are removed, since the box may
        // break the message into lines.
        EXPECT_TRUE(std::any_of(View.Texts.begin(), View.Texts.end(),
                                [&](const std::string& T) { return WithoutBlanks(T) == WithoutBlanks(R.Text); }))
            << "the whole text is in the box: " << Listed(View.Texts);
        EXPECT_EQ(Listed(View.Cut), "") << "nothing cut at the box's edge";
        // However long the text, the box may not grow past the work area.
        EXPECT_LE(View.Width, Screen->WorkAreaWidth());
        EXPECT_LE(View.Height, Screen->WorkAreaHeight());
    }
}

// The keys of Windows' box: Enter answers the default button, Escape the cancelling one, and a
// box without one (Yes/No) stays until it is answered.
TEST_F(RealDialogsTest, AMessageBoxAnswersEnterAndEscapeAsWindowsDoes) {
    const struct {
        const char* Why;
        std::uint32_t Flags;
        std::vector<std::uint16_t> Keys;
        int Expected;
        std::vector<std::string> Buttons;
    } Rows[] = {
        {"Enter on Yes/No, second button default", MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {VK_RETURN}, IDNO,
         {"Sim", "N\xC3\xA3o"}},
        {"Escape on Yes/No does nothing, then Enter", MB_YESNO | MB_ICONQUESTION, {VK_ESCAPE, VK_RETURN}, IDYES,
         {"Sim", "N\xC3\xA3o"}},
        {"Escape on OK/Cancel", MB_OKCANCEL, {VK_ESCAPE}, IDCANCEL, {"OK", "Cancelar"}},
        {"Escape on a lone OK", MB_OK | MB_ICONINFORMATION, {VK_ESCAPE}, IDOK, {"OK"}},
    };
    for (const auto& R : Rows) {
        SCOPED_TRACE(R.Why);
        TDialogView View;
        int Answer = 0;
        std::vector<bool> ShownAfter;
        // The title is given in Cp1252 bytes, and the view reads it back as the same word in
        // UTF-8, which is what the check on View.Title compares against.
        ASSERT_TRUE(WhileShown([&] { Answer = ShowMessageBox("Deseja continuar?", "CONFIRMA\xC7\xC3O", R.Flags); },
                               [&](const TDialogView& V) {
                                   View = V;
                                   // Keys go to the window that has the keyboard.
                                   EXPECT_TRUE(PumpUntil([] { return GuiTesting::ModalDialog().Active; }));
                                   for (const std::uint16_t Key : R.Keys) {
                                       KeyDown(Key);
                                       PumpEvents();
                                       // After each key, the list records whether the box is still
                                       // shown. For the two-key row, the first entry shows that
                                       // Escape left a Yes/No box open.
                                       ShownAfter.push_back(GuiTesting::ModalDialog().Shown);
                                   }
                                   // If the keys left the box open, closing it here lets
                                   // ShowMessageBox return, and the wrong Answer then fails the
                                   // check below.
                                   if (GuiTesting::ModalDialog().Shown)
                                       GuiTesting::CloseModalDialog(false); // never left open
                               }));
        // For example, Enter on Yes/No with the second button as default gives IDNO, and Escape on
        // a lone OK gives IDOK.
        EXPECT_EQ(Answer, R.Expected);
        EXPECT_EQ(View.Title, "CONFIRMA\xC3\x87\xC3\x83O");
        for (const std::string& B : R.Buttons)
            EXPECT_TRUE(Has(View, B)) << B << " among " << Listed(View.Texts);
        if (R.Keys.size() == 2) {
            EXPECT_TRUE(ShownAfter[0]) << "Escape left the box open";
        }
    }
}

} // namespace
