// The install list read from files as installers, editors and damage leave them.
#include "maintenance/uninstall/InstallList.h"

#include "tests/maintenance/uninstall/UninstallTree.h"
#include "tests/support/TestHome.h"

namespace UninstallTest {
namespace {

using Texts = std::vector<AnsiString>;

// One file text, and the group, file, desktop and link lists that ReadInstallList must return for
// it.
struct ListCase {
    std::string File;
    AnsiString Grupo;
    Texts Arquivos, Desktops, Links;
    const char* Why;
};

// Entries are read by their key plus a decimal number from 1 up to the count, sorted by number. So
// with Itens=2147483647 only Arquivo3 and Arquivo2147483647 are found, C:\c before C:\z. Keys like
// Arquivo01 or Arquivo+2 never match, and Itens=$2 counts as 2.
const ListCase ListCases[] = {
    {"[PRINCIPAL]\r\nGrupo=Panorel\r\nItens=2\r\nArquivo1=C:\\P\\a.exe\r\nArquivo2=C:\\P\\\r\n"
     "[LINKS]\r\nNDesktops=1\r\nDesktop1=Panorel\r\nNLinks=2\r\nLink1=Panorel\r\nLink2=Leia-me\r\n",
     "Panorel", {"C:\\P\\a.exe", "C:\\P\\"}, {"Panorel"}, {"Panorel", "Leia-me"},
     "an installer's list"},
    {"", "", {}, {}, {}, "an empty file"},
    {std::string("\0\x01\xff[\r\n=\r\n[PRINCIPAL\r\nItens=1\r\n", 24), "", {}, {}, {},
     "binary bytes and a broken section header"},
    {"[principal]\nitens=1\narquivo1= C:\\P\\a.exe \n", "", {"C:\\P\\a.exe"}, {}, {},
     "names ignore case, values are trimmed, LF lines"},
    {"[PRINCIPAL]\r\nItens=2\r\nArquivo2=C:\\b\r\nArquivo1=C:\\a\r\n", "", {"C:\\a", "C:\\b"}, {},
     {}, "the numbers give the order, not the lines"},
    {"[PRINCIPAL]\r\nItens=1\r\nArquivo1=C:\\a\r\nArquivo2=C:\\b\r\n", "", {"C:\\a"}, {}, {},
     "entries past the count are not read"},
    {"[PRINCIPAL]\r\nArquivo1=C:\\a\r\n", "", {}, {}, {}, "a missing count is 0"},
    {"[PRINCIPAL]\r\nItens=dois\r\nArquivo1=C:\\a\r\n", "", {}, {}, {}, "a count that is no number"},
    {"[PRINCIPAL]\r\nItens=-5\r\nArquivo1=C:\\a\r\n", "", {}, {}, {}, "a negative count"},
    {"[PRINCIPAL]\r\nItens=$2\r\nArquivo1=C:\\a\r\nArquivo2=C:\\b\r\n", "", {"C:\\a", "C:\\b"}, {},
     {}, "a count in hex, as the profile routines read it"},
    {"[PRINCIPAL]\r\nItens=2147483647\r\nArquivo2147483647=C:\\z\r\nArquivo3=C:\\c\r\n", "",
     {"C:\\c", "C:\\z"}, {}, {}, "a huge count costs only the entries there are"},
    {"[PRINCIPAL]\r\nItens=99\r\nArquivo01=C:\\a\r\nArquivo0=C:\\b\r\nArquivo-1=C:\\c\r\n"
     "Arquivo+2=C:\\d\r\nArquivo 3=C:\\e\r\nArquivo4x=C:\\f\r\nArquivo99999999999=C:\\g\r\n",
     "", {}, {}, {}, "keys that IntToStr never writes"},
    {"[PRINCIPAL]\r\nItens=2\r\nArquivo1=C:\\first\r\nArquivo1=C:\\second\r\nArquivo2=\r\n", "",
     {"C:\\first"}, {}, {}, "a repeated key reads as its first line; an empty entry is none"},
    {"[PRINCIPAL]\r\nGrupo=\"Tavrix Panorel\"\r\nItens=1\r\nArquivo1=\"C:\\a b\\c\"\r\n",
     "Tavrix Panorel", {"C:\\a b\\c"}, {}, {}, "quoted values lose their quotes"},
    {"[LINKS]\r\nNDesktops=2\r\nDesktop2=B\r\nNLinks=1\r\nLink1=L\r\nLinks1=X\r\n", "", {},
     {"B"}, {"L"}, "shortcut counts of their own"},
    {"[PRINCIPAL]\r\n;Arquivo1=C:\\a\r\nItens=1\r\n", "", {}, {}, {}, "a comment is no entry"},
    {"Grupo=Fora\r\nItens=1\r\nArquivo1=C:\\a\r\n", "", {}, {}, {}, "keys before any section"},
};

TEST(InstallListTest, ReadsWhatTheFileHoldsAndNothingElse) {
    const auto File = ZentTest::TestHome() / "UNINST.INI";
    for (const ListCase& Case : ListCases) {
        SCOPED_TRACE(Case.Why);
        // Touch rewrites the same file for each case, so nothing carries over from one case to the
        // next.
        UninstallTree::Touch(File, Case.File);
        const TInstallList List = ReadInstallList(File.string());
        EXPECT_EQ(List.Grupo, Case.Grupo);
        EXPECT_EQ(List.Arquivos, Case.Arquivos);
        EXPECT_EQ(List.Desktops, Case.Desktops);
        EXPECT_EQ(List.Links, Case.Links);
    }
}

TEST(InstallListTest, AMissingListIsEmpty) {
    // A path that does not exist reads as an empty list instead of failing.
    const TInstallList List = ReadInstallList((ZentTest::TestHome() / "missing.ini").string());
    EXPECT_TRUE(List.Grupo.empty());
    EXPECT_TRUE(List.Arquivos.empty());
}

} // namespace
} // namespace UninstallTest
