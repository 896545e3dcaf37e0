// The browser's files read back byte by byte: the cache the chooser builds, a damaged or cut
// cache built again, damaged lists reported with nothing shown, and the shipped samples.
#include "editor2d/browser/ListasBrowser.h"
#include "editor2d/browser/alsbrowser.h"
#include "editor2d/browser/alsbrowser1.h"
#include "platform/gui/Button.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "tests/editor2d/browser/HostDeTeste.h"
#include "tests/editor2d/browser/Quando.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using namespace ZentTest;

// Wraps the program folder as a path so the tests can join the list file names CMDLISTA.DAT and
// CMDBROWSER.DAT onto it with "/".
fs::path PastaDoPrograma() { return fs::path(ProgramFolder()); }

// The cache of TLSBrowser is reached through static calls and outlives any one browser object.
// Each test therefore starts and ends with it forgotten, so rows built by one test never answer
// the next one.
class ListasBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        TLSBrowser::EsqueceCache();
        // Undoes a cache path set by an earlier test, such as the folder used by
        // AnUnwritableCacheStillServesTheRun. TheCacheLivesInTheUsersFolder checks the place the
        // browser uses after this.
        TLSBrowser::SetArquivoCache("");
    }
    void TearDown() override { TLSBrowser::EsqueceCache(); }

    // Opens the chooser of B and cancels it as soon as it is up.
    static bool AbreECancela(TLSBrowser& B, TQuando& Quando) {
        // Executa blocks in the chooser's modal loop until the form closes, so the cancel click
        // has to be queued before the call. The timer polls until F_Browser exists and is active,
        // then clicks Cancelar. Executa then returns false, as the tests expect.
        Quando([] { return F_Browser && F_Browser->Active(); }, [] { F_Browser->BCancelar->Click(); });
        return B.Executa();
    }
};

TEST_F(ListasBrowserTest, TheCacheLivesInTheUsersFolder) {
    // The file is CMDBROWSER.DA5 directly inside WindowsFolder(). The third check keeps it out of
    // the folder that holds the program folder.
    EXPECT_EQ(ArquivoDoCache(), IncludeTrailingPathDelimiter(WindowsFolder()) + "CMDBROWSER.DA5");
    EXPECT_EQ(fs::path(ArquivoDoCache()).parent_path(), fs::path(WindowsFolder()));
    EXPECT_NE(fs::path(ArquivoDoCache()).parent_path(), fs::path(ProgramFolder()).parent_path());
}

// The key is trimmed of blanks and cut at "(" or "[", then upper-cased. Accented Latin-1 letters
// are upper-cased too, so \xE7 becomes \xC7. A cache row is the key followed by four numbers, each
// ending in TAB.
TEST_F(ListasBrowserTest, ACacheKeyIsTheUpperCasedTextCutBeforeItsArguments) {
    EXPECT_EQ(ChaveDoCache("Objetos.&caixa1.Texto"), "OBJETOS.&CAIXA1.TEXTO");
    EXPECT_EQ(ChaveDoCache("=SE(Valor<50;0;1)"), "=SE");
    EXPECT_EQ(ChaveDoCache(" Vetor.Nome[1] "), "VETOR.NOME");
    EXPECT_EQ(ChaveDoCache("a\xE7\xE3o(x"), "A\xC7\xC3O");
    EXPECT_EQ(FormataLinhaCache({"=SE", 1, 0, 12, -1}), "=SE\t1\t0\t12\t-1\t");
}

// With no cache file, the first show walks every level of both types through OnCarrega and writes
// the file. Its bytes must match CacheDoHostDeTeste exactly, row order and CR LF included. There
// are 2 commands, 2 objects × 2 properties = 4 object rows, and Valor and SetPoint, which makes 8
// rows.
TEST_F(ListasBrowserTest, TheFirstShowWalksBothTypesAndWritesTheCache) {
    THostDeTeste Host;
    TLSBrowser B(nullptr);
    Host.Liga(B);
    TQuando Quando;
    EXPECT_FALSE(AbreECancela(B, Quando));
    EXPECT_EQ(ReadFileBytes(fs::path(ArquivoDoCache())), CacheDoHostDeTeste);
    // Every level of both types was asked for.
    for (const char* Pedido : {"1:Comandos", "2:MATEMATICA", "3:=SE(Valor<50;0;1)", "3:=CASO(Valor<10;1;2)", "1:Objetos",
                               "2:Objetos.", "3:&caixa1", "3:&tanque", "2:Propriedades", "3:Valor", "3:SetPoint"})
        EXPECT_NE(std::find(Host.Pedidos.begin(), Host.Pedidos.end(), Pedido), Host.Pedidos.end()) << Pedido;
    // A row's fields after the key are the type (1 for the command rows, 0 for the rest), the
    // category index, the item index and the property index. The property index is -1 where the
    // item has no properties.
    ASSERT_EQ(TLSBrowser::Cache().Count(), 8);

    // Later shows of the run use the cache in memory: no second walk.
    Host.Pedidos.clear();
    // Only "1:Comandos" is counted: it is the first request of a walk. Other requests a normal
    // show makes are not checked.
    EXPECT_FALSE(AbreECancela(B, Quando));
    EXPECT_EQ(std::count(Host.Pedidos.begin(), Host.Pedidos.end(), "1:Comandos"), 0);
}

// A well-formed file is trusted as it stands, even though it describes other lists than the
// host's. Its single row is loaded, no walk happens, and the file is not rewritten.
TEST_F(ListasBrowserTest, AGoodCacheFileIsLoadedAsItStands) {
    // A cache of another document: loaded, not walked again (deleting it makes the next run
    // build it).
    const std::string Outro = "OUTRO.OBJETO\t0\t0\t0\t-1\t\r\n";
    WriteFileBytes(fs::path(ArquivoDoCache()), Outro);
    THostDeTeste Host;
    TLSBrowser B(nullptr);
    Host.Liga(B);
    TQuando Quando;
    AbreECancela(B, Quando);
    ASSERT_EQ(TLSBrowser::Cache().Count(), 1);
    // The row held in memory has no CR LF; only the file has line ends.
    EXPECT_EQ(TLSBrowser::Cache()[0], "OUTRO.OBJETO\t0\t0\t0\t-1\t");
    EXPECT_EQ(std::count(Host.Pedidos.begin(), Host.Pedidos.end(), "1:Comandos"), 0);
    EXPECT_EQ(ReadFileBytes(fs::path(ArquivoDoCache())), Outro);
}

// Porque labels the case in failure output. Bytes is a std::string, so cases can hold NUL bytes by
// giving an explicit length.
struct TCasoCorrompido {
    const char* Porque;
    std::string Bytes;
};

// Each case breaks one rule that the good cache keeps. It holds five fields (text, type, category,
// item, property), each ending in TAB, with CR LF line ends and no empty lines. Numbers are plain
// decimals that fit 32 bits. Category and item are not negative, the property is not below -1, and
// the text is upper-case and cut before its arguments. An empty file counts as damaged too.
const TCasoCorrompido CachesCorrompidos[] = {
    {"empty file", ""},
    {"cut in the middle of a line", "=SE\t1\t0\t0\t-1\t\r\n=CASO\t1\t0"},
    {"cut before the last line end", "=SE\t1\t0\t0\t-1\t"},
    {"cut between CR and LF", "=SE\t1\t0\t0\t-1\t\r"},
    {"no trailing TAB", "=SE\t1\t0\t0\t-1\r\n"},
    {"a field too few", "=SE\t1\t0\t-1\t\r\n"},
    {"a field too many", "=SE\t1\t0\t0\t-1\t7\t\r\n"},
    {"type out of range", "=SE\t2\t0\t0\t-1\t\r\n"},
    {"type not a number", "=SE\tx\t0\t0\t-1\t\r\n"},
    {"negative category", "=SE\t1\t-1\t0\t-1\t\r\n"},
    {"negative item", "=SE\t1\t0\t-3\t-1\t\r\n"},
    {"property below -1", "=SE\t1\t0\t0\t-2\t\r\n"},
    {"empty row field", "=SE\t1\t\t0\t-1\t\r\n"},
    {"sign on a row", "=SE\t1\t+1\t0\t-1\t\r\n"},
    {"leading zero", "=SE\t1\t01\t0\t-1\t\r\n"},
    {"row past 32 bits", "=SE\t1\t99999999999\t0\t-1\t\r\n"},
    {"lower-case text", "=se\t1\t0\t0\t-1\t\r\n"},
    {"text not cut at its arguments", "=SE(VALOR\t1\t0\t0\t-1\t\r\n"},
    {"NUL byte in the text", std::string("=S\0E\t1\t0\t0\t-1\t\r\n", 17)},
    {"bare LF line end", "=SE\t1\t0\t0\t-1\t\n=CASO\t1\t0\t1\t-1\t\r\n"},
    {"empty line", "=SE\t1\t0\t0\t-1\t\r\n\r\n"},
    {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
};

// A rejected file must leave the list empty even though it held "velha" before the call. A bad
// file therefore never leaves old or half-read rows behind.
TEST_F(ListasBrowserTest, ADamagedCacheIsNotRead) {
    const fs::path Arquivo = TestHome() / "cache.da5";
    for (const auto& Caso : CachesCorrompidos) {
        WriteFileBytes(Arquivo, Caso.Bytes);
        TStringList L;
        L.Add("velha");
        EXPECT_FALSE(LeCache(Arquivo.string(), L)) << Caso.Porque;
        EXPECT_EQ(L.Count(), 0) << Caso.Porque;
    }
    WriteFileBytes(Arquivo, CacheDoHostDeTeste);
    TStringList L;
    EXPECT_TRUE(LeCache(Arquivo.string(), L));
    EXPECT_EQ(L.Count(), 8);
    // A missing file also reads as false.
    EXPECT_FALSE(LeCache((TestHome() / "nenhum.da5").string(), L));
}

// EsqueceCache is needed inside the loop: a cache still held in memory would skip reading the
// damaged file. Every damaged file must be replaced by the same bytes a first walk writes.
TEST_F(ListasBrowserTest, ADamagedCacheIsBuiltAgainFromTheLists) {
    for (const auto& Caso : CachesCorrompidos) {
        TLSBrowser::EsqueceCache();
        WriteFileBytes(fs::path(ArquivoDoCache()), Caso.Bytes);
        THostDeTeste Host;
        TLSBrowser B(nullptr);
        Host.Liga(B);
        TQuando Quando;
        AbreECancela(B, Quando);
        EXPECT_EQ(ReadFileBytes(fs::path(ArquivoDoCache())), CacheDoHostDeTeste) << Caso.Porque;
        EXPECT_EQ(TLSBrowser::Cache().Count(), 8) << Caso.Porque;
    }
}

// SetUp of the next test resets this path. Without that reset, later tests would keep failing to
// save.
TEST_F(ListasBrowserTest, AnUnwritableCacheStillServesTheRun) {
    // The cache's place is a folder: the save fails, the run keeps the cache in memory.
    const fs::path Pasta = TestHome() / "cache-pasta";
    fs::create_directories(Pasta);
    TLSBrowser::SetArquivoCache(Pasta.string());
    THostDeTeste Host;
    TLSBrowser B(nullptr);
    Host.Liga(B);
    TQuando Quando;
    AbreECancela(B, Quando);
    // The rows built by the walk are still served from memory after the save fails.
    EXPECT_EQ(TLSBrowser::Cache().Count(), 8);
    // The failed save leaves the folder in place.
    EXPECT_TRUE(fs::is_directory(Pasta));
}

// Each case puts a byte that the Comandos format refuses inside a line: NUL, TAB, ESC or binary
// data.
const TCasoCorrompido ListasDeComandosCorrompidas[] = {
    {"NUL byte", std::string("=SE(Valor<50;0;1)\r\n=CA\0SO\r\n", 28)},
    {"TAB inside a line", "=SE(Valor<50;0;1)\t\r\n"},
    {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
    {"escape byte", "Valor\x1b[0m\r\n"},
};

// In the Secoes format every line must follow a header. A header needs a non-empty name closed by
// "]". Control bytes are refused inside lines.
const TCasoCorrompido ListasDeSecoesCorrompidas[] = {
    {"lines before any section", "=SE(Valor<50;0;1)\r\n[EXPRESSOES]\r\n"},
    {"unclosed section", "[EXPRESSOES\r\n=SE(Valor<50;0;1)\r\n"},
    {"empty section name", "[]\r\n=SE(Valor<50;0;1)\r\n"},
    {"NUL byte", std::string("[EXPRESSOES]\r\n=SE\0\r\n", 20)},
    {"control byte", "[EXPRESSOES]\r\n=SE\x01(\r\n"},
    {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
};

// Both formats share one check. A damaged file reads as false and empties the list, which held
// "velha" before. The message must name the file and contain "danificado", the text the user is
// shown.
TEST_F(ListasBrowserTest, ADamagedListIsReportedAndLeftEmpty) {
    const fs::path Arquivo = TestHome() / "lista.dat";
    auto Confere = [&](const TCasoCorrompido& Caso, TFormatoLista Formato) {
        WriteFileBytes(Arquivo, Caso.Bytes);
        TStringList L;
        L.Add("velha");
        AnsiString Erro;
        EXPECT_FALSE(LeListaDoBrowser(Arquivo.string(), Formato, L, Erro)) << Caso.Porque;
        EXPECT_EQ(L.Count(), 0) << Caso.Porque;
        EXPECT_NE(Erro.find("lista.dat"), AnsiString::npos) << Caso.Porque << ": " << Erro;
        EXPECT_NE(Erro.find("danificado"), AnsiString::npos) << Caso.Porque << ": " << Erro;
    };
    for (const auto& Caso : ListasDeComandosCorrompidas)
        Confere(Caso, TFormatoLista::Comandos);
    for (const auto& Caso : ListasDeSecoesCorrompidas)
        Confere(Caso, TFormatoLista::Secoes);
}

// Unlike a damaged file, a missing list is not an error: the read returns true with an empty list
// and no message.
TEST_F(ListasBrowserTest, AMissingListIsEmptyWithoutAMessage) {
    TStringList L;
    AnsiString Erro;
    EXPECT_TRUE(LeListaDoBrowser((TestHome() / "falta.dat").string(), TFormatoLista::Secoes, L, Erro));
    EXPECT_EQ(L.Count(), 0);
    EXPECT_EQ(Erro, "");
}

// SecoesDaLista gives the section names in file order. LinhasDaSecao finds a section whatever the
// case of the name, returns its lines up to the next header, and keeps the text after "|". An
// empty section and an unknown one both give nothing.
TEST_F(ListasBrowserTest, SectionsAndTheirLines) {
    const fs::path Arquivo = TestHome() / "secoes.dat";
    WriteFileBytes(Arquivo, "[EXPRESSOES]\r\n=SE(a<1;0;1)|se\r\n=CASO(a<1;1;2)\r\n[CORES]\r\n255|Vermelho\r\n[VAZIA]\r\n");
    TStringList L;
    AnsiString Erro;
    ASSERT_TRUE(LeListaDoBrowser(Arquivo.string(), TFormatoLista::Secoes, L, Erro)) << Erro;
    EXPECT_EQ(SecoesDaLista(L), (std::vector<AnsiString>{"EXPRESSOES", "CORES", "VAZIA"}));
    EXPECT_EQ(LinhasDaSecao(L, "expressoes"), (std::vector<AnsiString>{"=SE(a<1;0;1)|se", "=CASO(a<1;1;2)"}));
    EXPECT_EQ(LinhasDaSecao(L, "CORES"), (std::vector<AnsiString>{"255|Vermelho"}));
    EXPECT_TRUE(LinhasDaSecao(L, "VAZIA").empty());
    EXPECT_TRUE(LinhasDaSecao(L, "NENHUMA").empty());
}

// The constructor reads both lists from the program folder. CMDLISTA.DAT is read in the Comandos
// format and CMDBROWSER.DAT in the Secoes format. Text() gives the lines back with CR LF ends.
TEST_F(ListasBrowserTest, TheBrowserReadsTheListsOfTheProgramsFolder) {
    WriteFileBytes(PastaDoPrograma() / "CMDLISTA.DAT", "=SE(Valor<50;0;1)\r\n255\r\n");
    WriteFileBytes(PastaDoPrograma() / "CMDBROWSER.DAT", "[EXPRESSOES]\r\n=SE(Valor<50;0;1)|se\r\n");
    TLSBrowser B(nullptr);
    EXPECT_EQ(B.ListaDeComandos().Text(), "=SE(Valor<50;0;1)\r\n255\r\n");
    EXPECT_EQ(B.ListaDoBrowser().Text(), "[EXPRESSOES]\r\n=SE(Valor<50;0;1)|se\r\n");
    EXPECT_EQ(B.ErroDasListas(), "");
}

// CMDBROWSER.DAT has a line before any section, so it is damaged and emptied, and its name goes
// into ErroDasListas. The same line is a good Comandos list, so CMDLISTA.DAT is kept.
// ScriptedDialogs captures the dialog requests the chooser makes.
TEST_F(ListasBrowserTest, ADamagedListIsToldWhenTheChooserOpens) {
    WriteFileBytes(PastaDoPrograma() / "CMDBROWSER.DAT", "=SE(Valor<50;0;1)\r\n");
    WriteFileBytes(PastaDoPrograma() / "CMDLISTA.DAT", "=SE(Valor<50;0;1)\r\n");
    TLSBrowser B(nullptr);
    EXPECT_EQ(B.ListaDoBrowser().Count(), 0);
    EXPECT_EQ(B.ListaDeComandos().Count(), 1) << "the good list is kept";
    EXPECT_NE(B.ErroDasListas().find("CMDBROWSER.DAT"), AnsiString::npos);
    ScriptedDialogs Dialogos;
    TQuando Quando;
    AbreECancela(B, Quando);
    ASSERT_EQ(Dialogos.Requests().size(), 1u);
    EXPECT_NE(Dialogos.Requests()[0].Request.Text.find("CMDBROWSER.DAT"), AnsiString::npos);
    AbreECancela(B, Quando);
    // The second open of the same browser shows no new dialog.
    EXPECT_EQ(Dialogos.Requests().size(), 1u) << "told once";
}

TEST_F(ListasBrowserTest, TheShippedSamplesAreGoodLists) {
    // ZENT_SAMPLES_DIR is the folder of the shipped sample lists.
    const fs::path Amostras = ZENT_SAMPLES_DIR;
    TStringList Comandos, Secoes;
    AnsiString Erro;
    ASSERT_TRUE(LeListaDoBrowser((Amostras / "CMDLISTA.DAT").string(), TFormatoLista::Comandos, Comandos, Erro)) << Erro;
    ASSERT_TRUE(LeListaDoBrowser((Amostras / "CMDBROWSER.DAT").string(), TFormatoLista::Secoes, Secoes, Erro)) << Erro;
    ASSERT_GT(Comandos.Count(), 0);
    const auto Nomes = SecoesDaLista(Secoes);
    ASSERT_FALSE(Nomes.empty());
    // CMDLISTA.DAT is the reference text of every entry of CMDBROWSER.DAT in walk order: an
    // entry of a category without "." and without properties is its line cleaned up.
    std::vector<AnsiString> Esperadas;
    // Walks every section in file order and keeps each line's text before "|". For example,
    // "=SE(Valor<50;0;1)|se" gives "=SE(Valor<50;0;1)".
    for (const AnsiString& Secao : Nomes)
        for (const AnsiString& Linha : LinhasDaSecao(Secoes, Secao)) {
            // A line without "|" makes find return npos, and substr(0, npos) then keeps the whole
            // line.
            AnsiString T = Linha.substr(0, Linha.find('|'));
            Esperadas.push_back(T);
        }
    std::vector<AnsiString> Lidas;
    for (int I = 0; I < Comandos.Count(); ++I)
        Lidas.push_back(Comandos[I]);
    EXPECT_EQ(Lidas, Esperadas);
    // Only the first line end is checked: the first LF must sit one byte after the start of the
    // first CR LF.
    EXPECT_EQ(ReadFileBytes(Amostras / "CMDLISTA.DAT").find("\n"), ReadFileBytes(Amostras / "CMDLISTA.DAT").find("\r\n") + 1)
        << "CR LF line ends";
}

} // namespace
