// The document beside the shapes: the command line, the INI file byte for byte (keys, order,
// colours and their reading back, other keys kept), damaged INI files, and the icon read back
// by Pillow.
#include "apps/panorel/Documento.h"
#include "apps/panorel/panorel1.h"

#include "data/grid/GEX.h"
#include "editor2d/canvas/AObjPropy.h"
#include "foundation/aleph.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeSave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/Processes.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using namespace ZentTest;

// ResolveArgumento(argument, program folder, current folder). An argument with a backslash after
// its first character is joined to the program folder. Drive, absolute and root paths stay as
// given, and anything else is joined to the current folder.
TEST(ResolveArgumentoTest, TheCommandLineRule) {
    struct Row {
        const char* Argumento;
        const char* Esperado;
        const char* Why;
    };
    // Traced: "objs\\tanque.lobjp" has its backslash at index 4, so it becomes "/opt/zent/" plus
    // the argument with its backslashes kept. "tanque.lobjp" has none, so it becomes
    // "/home/u/trabalho" + "/" + the name. The lone "\\" has its separator first and stays.
    const Row Rows[] = {
        {"objs\\tanque.lobjp", "/opt/zent/objs\\tanque.lobjp", "the suite's objs\\ form: the program's folder"},
        {"a\\b\\c.lobjp", "/opt/zent/a\\b\\c.lobjp", "any \\ after the first character"},
        {"c:\\x\\tanque.lobjp", "c:\\x\\tanque.lobjp", "a drive path stands as it is"},
        {"/srv/docs/tanque.lobjp", "/srv/docs/tanque.lobjp", "an absolute path stands as it is"},
        {"\\x\\tanque.lobjp", "\\x\\tanque.lobjp", "a root path stands as it is (it was prefixed)"},
        {"tanque.lobjp", "/home/u/trabalho/tanque.lobjp", "a bare name: the current folder"},
        {"objs/tanque.lobjp", "/home/u/trabalho/objs/tanque.lobjp", "a relative path: the current folder"},
        {"x", "/home/u/trabalho/x", "one character"},
        {"\\", "\\", "a lone separator is the root"},
    };
    for (const Row& R : Rows) {
        // The trace puts the row's Why into any failure, so a failing row is named.
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(ResolveArgumento(R.Argumento, "/opt/zent/", "/home/u/trabalho"), R.Esperado);
    }
    // A current folder that already ends in "/" gets no second separator: "/home/u/" + "t.lobjp".
    EXPECT_EQ(ResolveArgumento("t.lobjp", "/opt/zent/", "/home/u/"), "/home/u/t.lobjp");
}

// The two files of one document share Base: Nome is Base plus ".lobjp" (the shapes) and Ini is
// Base plus ".ini". Dialogs records each message box the code asks for and answers it in place of
// a user.
class DocumentoTest : public ::testing::Test {
protected:
    void SetUp() override {
        IniciaAleph();
        Base = TestHome() / "doc";
        Nome = (Base.string() + ".lobjp");
        Ini = Base.string() + ".ini";
    }
    // P is the property grid and A the association grid, both addressed as (column, row). In P,
    // row 1 is Valor, row 2 the foreground colour, row 3 the background, row 4 SetPoint and row 6
    // the title; user rows start at row 9.
    TGEX& P() { return *Form.gpropriedades1; }
    TGEX& A() { return *Form.gassociacoes1; }
    // Saves through the form, which also shows any failure message; returns whether the document
    // was saved.
    bool Salva() { return Form.SalvaObjetoVisual(Nome); }

    TFEditorDeObjetos1 Form{nullptr};
    ScriptedDialogs Dialogs;
    fs::path Base;
    AnsiString Nome, Ini;
};

TEST_F(DocumentoTest, ANewDocumentsIniFileByteForByteAndItsColoursReadBack) {
    ASSERT_TRUE(Salva());
    // A new document writes the eight fixed PROP keys and Num=0 (no user rows), a blank line, and
    // ASSOCIA with Num=0, all with CRLF line ends.
    EXPECT_EQ(ReadFileBytes(Ini.c_str()), "[PROP]\r\n"
                                          "Cor da frente=-2147483640\r\n"
                                          "Cor do fundo=-2147483633\r\n"
                                          "Mostrar t\xEDtulo=1\r\n"
                                          "Valor=77\r\n"
                                          "SetPoint=70\r\n"
                                          "T\xEDtulo=\r\n"
                                          "Status=\r\n"
                                          "Unidade=\r\n"
                                          "Num=0\r\n"
                                          "\r\n"
                                          "[ASSOCIA]\r\n"
                                          "Num=0\r\n");
    EXPECT_EQ(Form.Caption(), "Editor de objetos visuais - doc.lobjp");
    // The foreground cell is overwritten and the document reopened, so the value checked must come
    // from the file. The stored -2147483640, read as a 32-bit value, is 0x80000008, shown as "&H"
    // plus 8 hex digits.
    P().SetCells(1, 2, "&H00000000");
    Form.AbreObjetoVisual(Nome);
    EXPECT_EQ(P().Cells(1, 2), "&H80000008");
    EXPECT_EQ(P().Cells(1, 3), "&H8000000F");
    // The label shown in the grid differs from the INI key SetPoint.
    EXPECT_EQ(P().Cells(0, 4), "\"Set Point\"");
}

TEST_F(DocumentoTest, UserRowsAndAssociationsWithTheirKeysInOrder) {
    // Rows 9 and 10 become user properties 1 and 2: columns 0, 1 and 2 go to the keys Item, Prop
    // and Combo. Num=2 counts them, and an empty column is still written, as Combo2= shows.
    P().SetCells(0, 9, "N\xEDvel");
    P().SetCells(1, 9, "12.5");
    P().SetCells(2, 9, "a;b");
    P().SetCells(0, 10, "Cor");
    P().SetCells(1, 10, "&H000000FF");
    P().SetCells(0, 12, "Depois");  // after the blank row 11: not saved
    A().SetCells(0, 1, "tanque.largura");
    // Column 1 has no key in the expected bytes and reads back empty.
    A().SetCells(1, 1, "ignorada");
    A().SetCells(2, 1, "N\xEDvel");
    A().SetCells(3, 1, "escala1");
    // Columns 4 to 8 get "4" to "8", saved as Condi1 and "x1 de 1", "y1 de 1", "x2 de 1" and "y2
    // de 1". Column 0 becomes "Item1 de n", column 2 "Item2 de n" and column 3 "Exten".
    for (int C = 4; C <= 8; ++C)
        A().SetCells(C, 1, AnsiString(1, char('0' + C)));
    A().SetCells(0, 2, "texto1.texto");
    // A value starting with '=' is written as it is, so the line shows two '=' in a row.
    A().SetCells(2, 2, "=SE(VALOR>50;1;0)");
    ASSERT_TRUE(Salva());
    EXPECT_EQ(ReadFileBytes(Ini.c_str()), "[PROP]\r\n"
                                          "Cor da frente=-2147483640\r\n"
                                          "Cor do fundo=-2147483633\r\n"
                                          "Mostrar t\xEDtulo=1\r\n"
                                          "Valor=77\r\n"
                                          "SetPoint=70\r\n"
                                          "T\xEDtulo=\r\n"
                                          "Status=\r\n"
                                          "Unidade=\r\n"
                                          "Item1=N\xEDvel\r\n"
                                          "Prop1=12.5\r\n"
                                          "Combo1=a;b\r\n"
                                          "Item2=Cor\r\n"
                                          "Prop2=&H000000FF\r\n"
                                          "Combo2=\r\n"
                                          "Num=2\r\n"
                                          "\r\n"
                                          "[ASSOCIA]\r\n"
                                          "Num=2\r\n"
                                          "Item1 de 1=tanque.largura\r\n"
                                          "Item2 de 1=N\xEDvel\r\n"
                                          "Exte1=escala1\r\n"
                                          "Condi1=4\r\n"
                                          "x1 de 1=5\r\n"
                                          "y1 de 1=6\r\n"
                                          "x2 de 1=7\r\n"
                                          "y2 de 1=8\r\n"
                                          "Item1 de 2=texto1.texto\r\n"
                                          "Item2 de 2==SE(VALOR>50;1;0)\r\n"
                                          "Exte2=\r\n"
                                          "Condi2=\r\n"
                                          "x1 de 2=\r\n"
                                          "y1 de 2=\r\n"
                                          "x2 de 2=\r\n"
                                          "y2 de 2=\r\n");
    // The grids are reset before reopening, so every cell checked below comes from the file and
    // not from the edit.
    Form.IniciaGrades();
    Form.AbreObjetoVisual(Nome);
    EXPECT_EQ(P().Cells(0, 9), "N\xEDvel");
    EXPECT_EQ(P().Cells(2, 9), "a;b");
    EXPECT_EQ(P().Cells(1, 10), "&H000000FF");
    EXPECT_EQ(P().Cells(0, 12), "");
    EXPECT_EQ(A().Cells(0, 1), "tanque.largura");
    EXPECT_EQ(A().Cells(1, 1), "") << "Oper. is not saved";
    EXPECT_EQ(A().Cells(8, 1), "8");
    EXPECT_EQ(A().Cells(2, 2), "=SE(VALOR>50;1;0)");
    // Eight fixed properties plus the two user rows give 10.
    EXPECT_EQ(Form.NumPropriedades(), 10);
    EXPECT_EQ(Form.NumAssociacoes(), 2);
}

TEST_F(DocumentoTest, OtherProgramsKeysAndStaleRowsStay) {
    // The file already holds a comment line, a lowercase "valor", a key of another program, a user
    // row beyond the new count, and a whole other section.
    WriteFileBytes(Ini.c_str(), "; notas\r\n[PROP]\r\nvalor=1\r\nDeOutro=x\r\nItem3=velho\r\nNum=3\r\n"
                                "[Runtime]\r\nPosicao=10\r\n");
    ASSERT_TRUE(Salva());
    const std::string Bytes = ReadFileBytes(Ini.c_str());
    // The comment and the foreign keys stay in place. "valor" keeps its case but takes the new
    // value 77, so keys match whatever their case, and Num is rewritten to 0. The keys missing
    // from the old file follow, starting with "Cor da frente".
    EXPECT_EQ(Bytes.substr(0, Bytes.find("Cor da frente")), "; notas\r\n[PROP]\r\nvalor=77\r\nDeOutro=x\r\nItem3=velho\r\nNum=0\r\n")
        << Bytes;
    // A section the document does not use is kept byte for byte, and ASSOCIA is added.
    EXPECT_NE(Bytes.find("[Runtime]\r\nPosicao=10\r\n"), std::string::npos);
    EXPECT_NE(Bytes.find("[ASSOCIA]\r\nNum=0\r\n"), std::string::npos);
}

TEST_F(DocumentoTest, MissingKeysGiveTheirDefaultsAndDamagedFilesReadSafely) {
    struct Row {
        std::string Ini;
        int Coluna, Linha;
        const char* Esperado;
        const char* Why;
    };
    // Coluna -1 means column 0 of the association grid at Linha. With only the foreground key
    // given, the background falls back to "&H8000000F" and 255 becomes "&H000000FF".
    // Num=2000000000 still reads Item1 into row 9, while Num=-5 reads no user row. The explicit
    // length keeps the leading NUL byte in the garbage string.
    const Row Rows[] = {
        {"[PROP]\r\nCor da frente=255\r\n", 1, 3, "&H8000000F", "no Cor do fundo key"},
        {"[PROP]\r\nCor da frente=255\r\n", 1, 2, "&H000000FF", "a colour read back as &H and 8 digits"},
        {"[PROP]\r\nCor da frente=verde\r\n", 1, 2, "&H80000008", "a colour that is no number"},
        {"", 1, 6, "T\xEDtulo", "the file format's own default"},
        {"", 1, 1, "77", "Valor"},
        {"", 1, 4, "70", "SetPoint"},
        {"[PROP]\r\nNum=2000000000\r\nItem1=a\r\n", 0, 9, "a", "a count past the tables"},
        {"[PROP]\r\nNum=-5\r\nItem1=a\r\n", 0, 9, "", "a negative count"},
        {"[ASSOCIA]\r\nNum=99999\r\nItem1 de 1=r.x1\r\n", -1, 1, "r.x1", "an association count past the tables"},
        {std::string("\x00\xFF[PROP\r\n=\r\n[ASSOCIA]\r\nNum=x\r\n", 24), 1, 1, "77", "garbage"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        // The grids are reset for each row, so one row's values cannot carry into the next.
        Form.IniciaGrades();
        WriteFileBytes(Ini.c_str(), R.Ini);
        // The INI is read straight into the grids, without the form's open, so only the INI
        // reading is exercised.
        LeIniDoDocumento(TIniFile(Ini), P(), A());
        EXPECT_EQ(R.Coluna < 0 ? A().Cells(0, R.Linha) : P().Cells(R.Coluna, R.Linha), R.Esperado);
        // Neither grid grows past 251 rows, whatever count the file claims.
        EXPECT_LE(P().RowCount(), 251);
        EXPECT_LE(A().RowCount(), 251);
    }
}

TEST_F(DocumentoTest, AColourThatIsNotHexadecimalSavesNothingAndSaysSo) {
    ASSERT_TRUE(Salva());
    // Snapshot of the three files the first save wrote: the INI, the shapes and the .bmp icon.
    const std::string Antes = ReadFileBytes(Ini.c_str()), Formas = ReadFileBytes(Nome.c_str()),
                      Icone = ReadFileBytes((Base.string() + ".bmp"));
    // A rectangle given two points through the template and added, so a save that went through
    // would change the shapes file.
    Form.objs->Template().Tipo = tvRetangulo;
    PoePonto(0, Form.objs->Template(), 0, 0, 10, 10);
    PoePonto(1, Form.objs->Template(), 0, 0, 20, 20);
    Form.objs->AdicionaObjeto();
    // "&Hverde" has the prefix but no hex digits. The save refuses before writing anything: one
    // message naming the row's key, and all three files keep their bytes.
    P().SetCells(1, 3, "&Hverde");
    EXPECT_FALSE(Salva());
    ASSERT_EQ(Dialogs.Requests().size(), 1u);
    EXPECT_NE(Dialogs.Requests()[0].Request.Text.find("Cor do fundo"), AnsiString::npos);
    EXPECT_EQ(ReadFileBytes(Ini.c_str()), Antes);
    EXPECT_EQ(ReadFileBytes(Nome.c_str()), Formas) << "the shapes file is not rewritten either";
    EXPECT_EQ(ReadFileBytes(Base.string() + ".bmp"), Icone);
}

// A document is two files that only make sense together: when either cannot be written,
// neither changes, and the message says which and why; the icon is only a picture and its
// failure changes nothing of the save.
TEST_F(DocumentoTest, TheShapesAndTheIniFileChangeTogetherOrNotAtAll) {
    // A folder standing where each of the three files goes, a full disk on the INI's write, and a
    // failed INI rename.
    enum class Obstaculo { PastaIni, PastaFormas, PastaIcone, DiscoCheioNoIni, RenomeiaIniFalha };
    const struct {
        Obstaculo O;
        bool Salvo;
        const char* Arquivo; // the file the message names
        const char* Motivo;
        const char* Why;
    } Casos[] = {
        {Obstaculo::PastaIni, false, ".ini", "pasta", "a folder named <name>.ini"},
        {Obstaculo::PastaFormas, false, ".lobjp", "pasta", "a folder named <name>.lobjp"},
        {Obstaculo::PastaIcone, true, "", "", "a folder named <name>.bmp: the icon is left"},
        {Obstaculo::DiscoCheioNoIni, false, ".ini", "espa\xE7o", "the disk full while the INI is written"},
        {Obstaculo::RenomeiaIniFalha, false, ".ini", "", "the INI's rename fails after the shapes' went in"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Why);
        // Each case starts in an empty folder, so a folder made by one case cannot block the next.
        fs::remove_all(TestHome() / "caso");
        fs::create_directories(TestHome() / "caso");
        const std::string B = (TestHome() / "caso" / "tanque").string();
        const AnsiString Doc = B + ".lobjp";
        Form.objs->LimpaObjetos();
        IniciaGrades(P(), A());
        // A first save of an empty document gives the files and caption that a failed second save
        // must leave as they are.
        ASSERT_TRUE(Form.SalvaObjetoVisual(Doc));
        const std::string FormasAntes = ReadFileBytes(B + ".lobjp"), IniAntes = ReadFileBytes(B + ".ini");
        const AnsiString TituloAntes = Form.Caption();

        // A second edit: a shape and the association that goes with it.
        Form.objs->Template().Tipo = tvRetangulo;
        PoePonto(0, Form.objs->Template(), 0, 0, 10, 10);
        PoePonto(1, Form.objs->Template(), 0, 0, 20, 20);
        Form.objs->AdicionaObjeto();
        A().SetCells(0, 1, "retangulo1.Largura");
        A().SetCells(2, 1, "Valor");
        // For the two injected cases Estorvo is B itself, which ends in "tanque", so no folder is
        // made.
        const std::string Estorvo = B + (C.O == Obstaculo::PastaIni      ? ".ini"
                                         : C.O == Obstaculo::PastaFormas ? ".lobjp"
                                         : C.O == Obstaculo::PastaIcone  ? ".bmp"
                                                                         : "");
        if (!Estorvo.ends_with("tanque")) {
            fs::remove(Estorvo);
            // A folder with something inside, which a file cannot be renamed over.
            fs::create_directories(Estorvo + "/dentro");
        }
        int Escritas = 0, Renomes = 0;
        // The callback runs at each write and rename step; a nonzero errno makes that step fail
        // with it. The counters only advance on their own step because of the &&. The shapes are
        // written and renamed first, so count 2 is always the INI's. The previous callback is kept
        // so it can be put back.
        const TSafeSaveFault Antes = SetSafeSaveFault([&](TSafeSaveStep Step) {
            if (Step == TSafeSaveStep::Write && ++Escritas == 2 && C.O == Obstaculo::DiscoCheioNoIni)
                return ENOSPC;
            if (Step == TSafeSaveStep::Rename && ++Renomes == 2 && C.O == Obstaculo::RenomeiaIniFalha)
                return EIO;
            return 0;
        });
        const std::size_t Avisos = Dialogs.Requests().size();
        const bool Salvo = Form.SalvaObjetoVisual(Doc);
        // Put back right after the save, so the next case's first save is not failed.
        SetSafeSaveFault(Antes);
        EXPECT_EQ(Salvo, C.Salvo);
        // When only the icon's path is blocked, the save succeeds with no message, writes the new
        // shapes and INI, and leaves the folder where the icon goes.
        if (C.Salvo) {
            EXPECT_EQ(Dialogs.Requests().size(), Avisos) << "nothing to tell";
            EXPECT_NE(ReadFileBytes(B + ".lobjp"), FormasAntes);
            EXPECT_NE(ReadFileBytes(B + ".ini").find("Item1 de 1=retangulo1.Largura"), std::string::npos);
            EXPECT_TRUE(fs::is_directory(B + ".bmp")) << "the icon's folder is left as it was";
            continue;
        }
        // On failure the caption keeps the old name. Each file that is still a regular file keeps
        // its first-save bytes; in the folder cases one of them is the blocking folder.
        EXPECT_EQ(Form.Caption(), TituloAntes);
        if (fs::is_regular_file(B + ".lobjp")) {
            EXPECT_EQ(ReadFileBytes(B + ".lobjp"), FormasAntes) << "the old shapes file stays";
        }
        if (fs::is_regular_file(B + ".ini")) {
            EXPECT_EQ(ReadFileBytes(B + ".ini"), IniAntes) << "the old INI file stays";
        }
        ASSERT_EQ(Dialogs.Requests().size(), Avisos + 1);
        const AnsiString Texto = Dialogs.Requests().back().Request.Text;
        EXPECT_NE(Texto.find("O objeto visual n\xE3o foi salvo."), AnsiString::npos) << Texto;
        // The message names the file that failed, as "tanque.ini:" or "tanque.lobjp:", followed by
        // the reason.
        EXPECT_NE(Texto.find("tanque" + std::string(C.Arquivo) + ":"), AnsiString::npos) << Texto;
        EXPECT_NE(Texto.find(C.Motivo), AnsiString::npos) << Texto;
        // Messages are checked to be in Portuguese, so English system error texts must not reach
        // them.
        EXPECT_EQ(Texto.find("Cannot"), AnsiString::npos) << "in Portuguese: " << Texto;
        EXPECT_EQ(Texto.find("Unable"), AnsiString::npos) << "in Portuguese: " << Texto;
        int Sobras = 0;
        // The save's temporary files begin with '.', and none may remain after it failed.
        for (const auto& E : fs::directory_iterator(TestHome() / "caso"))
            Sobras += E.path().filename().string().starts_with(".");
        EXPECT_EQ(Sobras, 0) << "no temporary file is left";
    }
}

// An open that fails says why in Portuguese: the file layer's cause, or what is damaged.
TEST_F(DocumentoTest, AFailedOpenSaysWhyInPortuguese) {
    const struct {
        bool Pasta;
        const char* Texto; // after "Não foi possível abrir <name>"
        const char* Why;
    } Casos[] = {
        {true, ": h\xE1 uma pasta com esse nome.", "a folder has the document's name"},
        {false, ":\nArquivo de objetos danificado: ", "a shapes file of two bytes"},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Why);
        // Clears whatever the previous case left at the document's path, a file or a folder.
        fs::remove_all(Nome);
        if (C.Pasta)
            fs::create_directories(Nome + "/dentro");
        else
            ASSERT_TRUE(WriteFileBytes(Nome, "ab"));
        // Scripts the OK answer to the box the failed open shows.
        Dialogs.Answer(IDOK);
        const std::size_t Avisos = Dialogs.Requests().size();
        Form.AbreObjetoVisual(Nome);
        ASSERT_EQ(Dialogs.Requests().size(), Avisos + 1);
        const std::string Texto = Dialogs.Requests().back().Request.Text;
        // The text begins with the open-failed sentence and the path, then the case's text. For
        // the folder that is the reason; for two bytes it is a line break and the damage
        // description.
        EXPECT_TRUE(Texto.starts_with("N\xE3o foi poss\xEDvel abrir " + Nome + C.Texto)) << Texto;
    }
}

// A save killed (SIGKILL, in a child process) between the renames of its two files leaves the
// new shapes beside the old INI file; the next open finishes the save, so the document opens
// with the shape and the association that goes with it.
TEST_F(DocumentoTest, ASaveKilledBetweenItsRenamesIsFinishedByTheNextOpen) {
    ASSERT_TRUE(Salva());
    const std::string IniAntes = ReadFileBytes(Ini);
    Form.objs->Template().Tipo = tvRetangulo;
    PoePonto(0, Form.objs->Template(), 0, 0, 10, 10);
    PoePonto(1, Form.objs->Template(), 0, 0, 20, 20);
    Form.objs->AdicionaObjeto();
    A().SetCells(0, 1, "retangulo1.Largura");
    A().SetCells(2, 1, "Valor");
    // The child makes the save, so the SIGKILL ends only the child; the parent waits and inspects
    // the disk.
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        int Renomes = 0;
        // The second rename is the INI's. The kill comes after the shapes file was renamed in and
        // before the INI.
        SetSafeSaveFault([&](TSafeSaveStep Step) {
            if (Step == TSafeSaveStep::Rename && ++Renomes == 2)
                ::raise(SIGKILL);
            return 0;
        });
        AnsiString Erro;
        // SalvaDocumento is called directly, so no message box is involved in the child. _exit
        // ends the child without atexit handlers or static destructors.
        [[maybe_unused]] const bool Salvo = SalvaDocumento(Nome, *Form.objs, P(), A(), {}, Erro);
        ::_exit(0);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    // Proves the child died by the signal and did not finish the save.
    ASSERT_TRUE(WIFSIGNALED(Status));
    ASSERT_EQ(ReadFileBytes(Ini), IniAntes) << "the kill came between the renames";

    TFEditorDeObjetos1 Outro{nullptr};
    // A fresh form finds one shape and the new association, so the open completed the INI from
    // what the cut-off save left. No file beginning ".doc." may remain after it.
    Outro.AbreObjetoVisual(Nome);
    EXPECT_EQ(Outro.objs->NumeroDeObjetos(), 1);
    EXPECT_EQ(Outro.gassociacoes1->Cells(0, 1), "retangulo1.Largura");
    int Sobras = 0;
    for (const auto& E : fs::directory_iterator(TestHome()))
        Sobras += E.path().filename().string().starts_with(".doc.");
    EXPECT_EQ(Sobras, 0) << "nothing of the cut-off save is left";
}

// A save killed between its renames in a folder the user may not write (made immutable here,
// as a read-only share is): the document opens as the whole new save, nothing on disk changes,
// and the box says in Portuguese that the save was not finished. Once the folder may be
// written, the next open finishes it and says nothing.
TEST_F(DocumentoTest, AReaderWhoMayNotWriteTheFolderOpensTheWholeSaveAndIsTold) {
    const fs::path Pasta = TestHome() / "somente-leitura";
    fs::create_directories(Pasta);
    const AnsiString Doc = (Pasta / "doc.lobjp").string();
    ASSERT_TRUE(Form.SalvaObjetoVisual(Doc));
    Form.objs->Template().Tipo = tvRetangulo;
    PoePonto(0, Form.objs->Template(), 0, 0, 10, 10);
    PoePonto(1, Form.objs->Template(), 0, 0, 20, 20);
    Form.objs->AdicionaObjeto();
    A().SetCells(0, 1, "retangulo1.Largura");
    A().SetCells(2, 1, "Valor");
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        int Renomes = 0;
        SetSafeSaveFault([&](TSafeSaveStep Step) {
            if (Step == TSafeSaveStep::Rename && ++Renomes == 2)
                ::raise(SIGKILL);
            return 0;
        });
        AnsiString Erro;
        [[maybe_unused]] const bool Salvo = SalvaDocumento(Doc, *Form.objs, P(), A(), {}, Erro);
        ::_exit(0);
    }
    int Status = 0;
    ASSERT_EQ(::waitpid(Child, &Status, 0), Child);
    ASSERT_TRUE(WIFSIGNALED(Status));
    // Every entry of the folder as its name and bytes, so any change on disk by the open shows as
    // a different string.
    const auto Retrato = [&] {
        std::string S;
        for (const auto& E : fs::directory_iterator(Pasta))
            S += E.path().filename().string() + "=" + ReadFileBytes(E.path()) + ";";
        return S;
    };
    const std::string Antes = Retrato();
    // Runs chattr on the folder and waits up to 60 s; true only when the tool exited normally with
    // status 0.
    const auto Chattr = [&](const char* Flag) {
        pid_t Tool = SpawnProgram({"chattr", Flag, Pasta.string()});
        int S = 0;
        return Tool > 0 && WaitForProgramEnd(Tool, S, std::chrono::seconds(60)) && WIFEXITED(S) && WEXITSTATUS(S) == 0;
    };
    // Making a folder immutable needs privileges and a file system that allows it; without them
    // the test is skipped.
    if (!Chattr("+i"))
        GTEST_SKIP() << "this file system or user cannot make a folder immutable";
    Dialogs.Answer(IDOK);
    const std::size_t Avisos = Dialogs.Requests().size();
    TFEditorDeObjetos1 Leitor{nullptr};
    // With the folder immutable, the open cannot finish the rename, yet it shows the new save's
    // shape and association, leaves the disk as it was, and shows one message.
    Leitor.AbreObjetoVisual(Doc);
    const std::string Depois = Retrato();
    // The flag is cleared before any check, so a failed check never leaves an immutable folder
    // behind.
    ASSERT_TRUE(Chattr("-i"));
    EXPECT_EQ(Leitor.objs->NumeroDeObjetos(), 1);
    EXPECT_EQ(Leitor.gassociacoes1->Cells(0, 1), "retangulo1.Largura") << "the shapes and the INI of one save";
    EXPECT_EQ(Depois, Antes) << "nothing on disk changed";
    ASSERT_EQ(Dialogs.Requests().size(), Avisos + 1);
    const std::string Texto = Dialogs.Requests().back().Request.Text;
    EXPECT_TRUE(Texto.starts_with("A \xFAltima grava\xE7\xE3o de " + Doc + " foi interrompida e n\xE3o p\xF4" "de ser terminada: ")) << Texto;

    TFEditorDeObjetos1 Dono{nullptr};
    // With the folder writable again, a second open finishes the save without a message and leaves
    // no dot files, and a later save succeeds.
    Dono.AbreObjetoVisual(Doc);
    EXPECT_EQ(Dialogs.Requests().size(), Avisos + 1) << "finished now: nothing to tell";
    EXPECT_EQ(Dono.gassociacoes1->Cells(0, 1), "retangulo1.Largura");
    int Sobras = 0;
    for (const auto& E : fs::directory_iterator(Pasta))
        Sobras += E.path().filename().string().starts_with(".");
    EXPECT_EQ(Sobras, 0) << "nothing of the cut-off save is left";
    EXPECT_TRUE(Dono.SalvaObjetoVisual(Doc));
}

// The open reads the document through Documento's open, as the form shows it.
TEST_F(DocumentoTest, OpeningReadsTheShapesAndTheIniFile) {
    Form.objs->Template().Tipo = tvRetangulo;
    PoePonto(0, Form.objs->Template(), 0, 0, 10, 10);
    PoePonto(1, Form.objs->Template(), 0, 0, 20, 20);
    Form.objs->AdicionaObjeto();
    A().SetCells(0, 1, "retangulo1.Largura");
    A().SetCells(2, 1, "Valor");
    ASSERT_TRUE(Salva());
    TFEditorDeObjetos1 Outro{nullptr};
    Outro.AbreObjetoVisual(Nome);
    EXPECT_EQ(Outro.objs->NumeroDeObjetos(), 1);
    EXPECT_EQ(Outro.gassociacoes1->Cells(0, 1), "retangulo1.Largura");
    EXPECT_EQ(Outro.Caption(), "Editor de objetos visuais - doc.lobjp");
}

// The documents' folder is there for the dialogs from the start, and the command line finds a
// document there whatever the case of its name and extension, as the system the documents
// come from does.
TEST_F(DocumentoTest, TheCommandLineFindsDocumentsOfTheProgramsObjsFolderInAnyCase) {
    // Building the form creates the objs folder in the program folder and points the open dialog
    // at it.
    TFEditorDeObjetos1 Editor{nullptr}; // made in this test's program folder
    const fs::path Objs = fs::path(HostPath(PastaPrograma)) / "objs";
    EXPECT_TRUE(fs::is_directory(Objs)) << "made with the form";
    EXPECT_EQ(Editor.OpenDialog1->InitialDir, PastaPrograma + "objs/");
    // The copies are named in mixed case (".LOBJP", ".INI"), while amostra is copied in lowercase
    // and asked for in uppercase. Formas -1 compares with opening the file by its exact name.
    fs::copy_file(fs::path(ZENT_SAMPLES_DIR) / "objs" / "tanque.lobjp", Objs / "teste1.LOBJP");
    fs::copy_file(fs::path(ZENT_SAMPLES_DIR) / "objs" / "tanque.ini", Objs / "teste1.INI");
    fs::copy_file(fs::path(ZENT_SAMPLES_DIR) / "amostra.lobjp", Objs / "amostra.lobjp");
    const struct {
        const char* Argumento;
        const char* Titulo;
        int Formas;
    } Casos[] = {
        {"objs\\teste1.LOBJP", "teste1.LOBJP", 4},
        {"objs\\teste1.lobjp", "teste1.lobjp", 4},
        {"OBJS\\AMOSTRA.LOBJP", "AMOSTRA.LOBJP", -1}, // as many as by its own name
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Argumento);
        // The argument is taken as given; its backslash after the first character makes it resolve
        // against the program folder.
        Editor.AbreArgumentos({C.Argumento});
        EXPECT_EQ(Editor.Caption(), "Editor de objetos visuais - " + std::string(C.Titulo));
        if (C.Formas >= 0) {
            EXPECT_EQ(Editor.objs->NumeroDeObjetos(), C.Formas);
        } else {
            TFEditorDeObjetos1 Exato{nullptr};
            Exato.AbreObjetoVisual((Objs / "amostra.lobjp").string());
            EXPECT_GT(Exato.objs->NumeroDeObjetos(), 0);
            EXPECT_EQ(Editor.objs->NumeroDeObjetos(), Exato.objs->NumeroDeObjetos());
        }
    }
    // amostra, opened last, has no INI beside it in objs, so its association row is empty.
    EXPECT_EQ(Editor.gassociacoes1->Cells(0, 1), "") << "amostra has no INI of its own here";
    Editor.AbreArgumentos({"objs\\teste1.lobjp"});
    // Asked in lowercase, teste1 still gets the uppercase teste1.INI read.
    EXPECT_EQ(Editor.gassociacoes1->Cells(0, 1), "retangulo1.CorPreenchimento") << "the INI of another case is read";
}

// The document the README names as the program folder's is shipped there.
TEST(AmostrasTest, TheShippedTankOpensWithItsAssociations) {
    IniciaAleph();
    ScriptedDialogs Dialogs;
    TFEditorDeObjetos1 Form{nullptr};
    Form.AbreObjetoVisual((fs::path(ZENT_SAMPLES_DIR) / "objs" / "tanque.lobjp").string());
    // A shipped document opens without any message box.
    EXPECT_TRUE(Dialogs.Requests().empty());
    EXPECT_EQ(Form.objs->NumeroDeObjetos(), 4);
    // AchaObjeto gives an index of 0 or more when the name is found.
    EXPECT_GE(Form.objs->AchaObjeto("retangulo1"), 0);
    EXPECT_EQ(Form.gassociacoes1->Cells(0, 2), "texto1.Texto");
}

} // namespace
