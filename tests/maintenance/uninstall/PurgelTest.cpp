// The uninstaller's run on an installation laid out in the test's home: what goes, what stays,
// what it shows, and the names in a list that must not reach outside their folders.
#include "maintenance/uninstall/Purgel.h"

#include "maintenance/registry/regutil.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Registry.h"
#include "tests/maintenance/uninstall/UninstallTree.h"
#include "tests/support/TestHome.h"

namespace UninstallTest {
namespace {

// The fixture builds on the UninstallTree layout, and Shown collects every window event of a run
// in order.
class PurgelTest : public UninstallTree {
protected:
    // The real places, with the window's events written down.
    TPurgelSite Site() {
        // It starts from the default site so the folders are the test home's real ones, and only
        // the three display callbacks are replaced.
        TPurgelSite S = DefaultPurgelSite();
        S.OnShow = [this] { Shown.push_back("<show>"); };
        S.OnStep = [this](const AnsiString& Text) { Shown.push_back(Text); };
        S.OnClose = [this] { Shown.push_back("<close>"); };
        return S;
    }
    // Runs the uninstaller with the list path as its only parameter.
    bool Run(const fs::path& List) { return PurgelMain({List.string()}, Site()); }

    std::vector<AnsiString> Shown;
};

TEST_F(PurgelTest, SpecialFoldersAreTheHomesXdgFolders) {
    const TPurgelSite S = DefaultPurgelSite();
    // Paths are compared after lexical normalisation, so a trailing slash or a dot segment cannot
    // make equal folders differ.
    const auto Same = [](const AnsiString& Folder, const fs::path& Expected) {
        return fs::path(Folder).lexically_normal() == Expected.lexically_normal();
    };
    EXPECT_TRUE(Same(S.DesktopFolder, Desktop())) << S.DesktopFolder;
    EXPECT_TRUE(Same(S.ProgramsFolder, Programs())) << S.ProgramsFolder;
    EXPECT_TRUE(Same(S.UninstallerFolder, Uninstaller() / "")) << S.UninstallerFolder;
    EXPECT_EQ(S.UninstallerFolder.back(), '/');
}

TEST_F(PurgelTest, AWholeInstallationGoes) {
    // Precious lies outside the installation; a symlink to it is listed to show that the link
    // itself is what gets removed.
    const fs::path Precious = Touch(ZentTest::TestHome() / "precious.txt", "keep");
    Touch(OnDisk("C:\\Panorel\\panorel.exe"));
    Touch(OnDisk("C:\\Panorel\\objs\\casa.obj"));
    fs::create_symlink(Precious, OnDisk("C:\\Panorel\\atalho"));
    fs::create_directories(OnDisk("C:\\Panorel\\vazia"));
    Touch(Desktop() / "Panorel.desktop");
    Touch(Programs() / "Panorel/Panorel.desktop");
    Touch(Programs() / "Panorel/Leia-me.desktop");
    // Two groups are registered so the test can see that only the list's own group key is deleted.
    RegisterGroup("Panorel");
    RegisterGroup("Outro");
    // The entries are a plain file, a nested file, a symlink, a file that never existed, a folder
    // entry ending in a backslash, and the list itself.
    const fs::path List = WriteList(OnDisk("C:\\Panorel\\UNINST.INI"),
                                    {"Grupo=Panorel", "Itens=6",
                                     "Arquivo1=C:\\Panorel\\panorel.exe",
                                     "Arquivo2=C:\\Panorel\\objs\\casa.obj",
                                     "Arquivo3=C:\\Panorel\\atalho",
                                     "Arquivo4=C:\\Panorel\\sumiu.dll",
                                     "Arquivo5=C:\\Panorel\\vazia\\",
                                     "Arquivo6=C:\\Panorel\\UNINST.INI"},
                                    {"NDesktops=1", "Desktop1=Panorel", "NLinks=2",
                                     "Link1=Panorel", "Link2=Leia-me"});

    ASSERT_TRUE(Run(List));

    EXPECT_FALSE(Exists(Root() / "Panorel")) << "emptied folders go, the parent after its child";
    EXPECT_TRUE(Exists(Precious)) << "the link went, not what it points to";
    EXPECT_FALSE(Exists(Desktop() / "Panorel.desktop"));
    EXPECT_FALSE(Exists(Programs() / "Panorel"));
    EXPECT_TRUE(Exists(Programs()));
    EXPECT_FALSE(GroupRegistered("Panorel"));
    EXPECT_TRUE(GroupRegistered("Outro"));
    EXPECT_EQ(RegObject(), nullptr);
    EXPECT_EQ(RegKeyPrefix(), DefaultRegKeyPrefix()) << "the prefix is put back";
    // Each file entry shows one step even when the file is missing, as sumiu.dll is, and the links
    // get a single step at the end.
    const std::vector<AnsiString> Expected = {
        "<show>",
        "Eliminando arquivo C:\\Panorel\\panorel.exe...",
        "Eliminando arquivo C:\\Panorel\\objs\\casa.obj...",
        "Eliminando arquivo C:\\Panorel\\atalho...",
        "Eliminando arquivo C:\\Panorel\\sumiu.dll...",
        "Eliminando arquivo C:\\Panorel\\UNINST.INI...",
        "Apagando links...",
        "<close>",
    };
    EXPECT_EQ(Shown, Expected) << "a folder entry shows nothing";
}

// The folders of C:\P\a.exe, C:\P\Sub\b.dat and C:\P\Sub\ are tried as C:\P\ first: it
// still holds Sub then, and goes in the pass after Sub has gone, unless it holds more.
TEST_F(PurgelTest, FoldersGoWhenTheRemovalLeavesThemEmpty) {
    struct Case {
        std::vector<std::string> Extra; // left in the tree, not in the list
        bool PGoes, SubGoes;
        const char* Why;
    } Cases[] = {
        {{}, true, true, "a parent met before its child goes too"},
        {{"C:\\P\\outro.txt"}, false, true, "a file nobody listed keeps its folder"},
        {{"C:\\P\\Sub\\outro.txt"}, false, false, "and the folders above it"},
    };
    // In case 2, outro.txt stays in C:\P, so C:\P keeps a file while Sub goes; in case 3 it lies
    // in Sub, which keeps both folders.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        Touch(OnDisk("C:\\P\\a.exe"));
        Touch(OnDisk("C:\\P\\Sub\\b.dat"));
        for (const auto& File : C.Extra)
            Touch(OnDisk(File));
        // Arquivo2 is written in lower case and the list lies outside C:\P, so the case covers
        // both case-blind matching and the removal of a list kept elsewhere.
        const fs::path List = WriteList(ZentTest::TestHome() / "lists/UNINST.INI",
                                        {"Itens=3", "Arquivo1=C:\\P\\a.exe",
                                         "Arquivo2=c:\\p\\sub\\b.dat", "Arquivo3=C:\\P\\Sub\\"});
        ASSERT_TRUE(Run(List));
        EXPECT_FALSE(Exists(OnDisk("C:\\P\\a.exe")));
        EXPECT_FALSE(Exists(OnDisk("C:\\P\\Sub\\b.dat"))) << "names match without regard to case";
        EXPECT_EQ(!Exists(OnDisk("C:\\P")), C.PGoes);
        EXPECT_EQ(!Exists(OnDisk("C:\\P\\Sub")), C.SubGoes);
        EXPECT_FALSE(Exists(List)) << "the list goes although it lies elsewhere";
        EXPECT_TRUE(Exists(ZentTest::TestHome() / "lists")) << "its folder is not the list's to remove";
        // Clears the tree so the next case starts from the same two files.
        fs::remove_all(OnDisk("C:\\P"));
    }
}

TEST_F(PurgelTest, AFolderEntryDeletesNothingAndGoesOnlyWhenEmpty) {
    Touch(OnDisk("C:\\Dados\\Cheia\\guardado.dat"));
    // Cheia holds a file that is not listed; Vazia is empty.
    fs::create_directories(OnDisk("C:\\Dados\\Vazia"));
    const fs::path List = WriteList(ZentTest::TestHome() / "UNINST.INI",
                                    {"Itens=2", "Arquivo1=C:\\Dados\\Cheia\\",
                                     "Arquivo2=C:\\Dados\\Vazia\\"});
    ASSERT_TRUE(Run(List));
    EXPECT_TRUE(Exists(OnDisk("C:\\Dados\\Cheia\\guardado.dat")));
    EXPECT_FALSE(Exists(OnDisk("C:\\Dados\\Vazia")));
    EXPECT_TRUE(Exists(OnDisk("C:\\Dados"))) << "only folders of the list are removed";
    // With no file entries, the window shows only its opening, the link step and its closing.
    EXPECT_EQ(Shown, (std::vector<AnsiString>{"<show>", "Apagando links...", "<close>"}));
}

TEST_F(PurgelTest, AListWithoutGroupLeavesStartMenuAndRegistryAlone) {
    // Without a Grupo line, the listed desktop shortcut still goes, but the Programs menu entries
    // and the registered group stay.
    Touch(OnDisk("C:\\K\\kopiva.exe"));
    Touch(Desktop() / "Kopiva.desktop");
    Touch(Programs() / "Kopiva/Kopiva.desktop");
    Touch(Programs() / "Kopiva.desktop");
    RegisterGroup("Kopiva");
    const fs::path List = WriteList(OnDisk("C:\\K\\UNINST.INI"),
                                    {"Itens=1", "Arquivo1=C:\\K\\kopiva.exe"},
                                    {"NDesktops=1", "Desktop1=Kopiva", "NLinks=1", "Link1=Kopiva"});
    ASSERT_TRUE(Run(List));
    EXPECT_FALSE(Exists(OnDisk("C:\\K")));
    EXPECT_FALSE(Exists(Desktop() / "Kopiva.desktop"));
    EXPECT_TRUE(Exists(Programs() / "Kopiva/Kopiva.desktop"));
    EXPECT_TRUE(Exists(Programs() / "Kopiva.desktop"));
    EXPECT_TRUE(GroupRegistered("Kopiva"));
}

TEST_F(PurgelTest, NothingHappensWithoutAnExistingList) {
    // The list beside the uninstaller and the file it names must survive every case.
    Touch(Uninstaller() / "UNINST.INI", "[PRINCIPAL]\r\nItens=1\r\nArquivo1=C:\\x\r\n");
    Touch(OnDisk("C:\\x"));
    fs::create_directories(ZentTest::TestHome() / "pasta");
    const struct {
        std::vector<AnsiString> Params;
        const char* Why;
    } Cases[] = {
        {{}, "no parameter"},
        {{(ZentTest::TestHome() / "missing.ini").string()}, "a missing file"},
        {{(ZentTest::TestHome() / "pasta").string()}, "a folder"},
        {{""}, "an empty parameter"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_FALSE(PurgelMain(Case.Params, Site()));
        // Shown is shared by all the cases; since none adds to it, it must stay empty throughout.
        EXPECT_TRUE(Shown.empty()) << "not even the window";
        EXPECT_TRUE(Exists(Uninstaller() / "UNINST.INI"));
        EXPECT_TRUE(Exists(OnDisk("C:\\x")));
    }
}

TEST_F(PurgelTest, ParametersJoinWithBlanksAndARelativePathIsFromTheCurrentFolder) {
    // The folder name holds two blanks in a row.
    const fs::path Folder = ZentTest::TestHome() / "Arquivos de  Programas";
    const fs::path List = WriteList(Folder / "UNINST.INI", {"Itens=0"});
    // The four parameters are joined with one blank each, so the empty third parameter supplies
    // the second blank of the name.
    EXPECT_TRUE(PurgelMain({(ZentTest::TestHome() / "Arquivos").string(), "de", "", "Programas/UNINST.INI"}, Site()))
        << "an empty parameter keeps its blank: two blanks in the name";
    EXPECT_FALSE(Exists(List));

    WriteList(Folder / "UNINST.INI", {"Itens=0"});
    const fs::path Before = fs::current_path();
    // Run from inside the folder, the bare name is resolved against the current folder.
    fs::current_path(Folder);
    EXPECT_TRUE(PurgelMain({"UNINST.INI"}, Site()));
    fs::current_path(Before);
    EXPECT_FALSE(Exists(List)) << "not a file of the Windows folder";
}

TEST_F(PurgelTest, TheListBesideTheUninstallerGoesOnlyWhenItIsThisInstallations) {
    struct Case {
        std::string Beside; // the Grupo line of the list beside the uninstaller
        std::string Run;    // the Grupo line of the list being run
        bool BesideGoes;
        const char* Why;
    } Cases[] = {
        {"Grupo=Panorel", "Grupo=Panorel", true, "a copy of the list being run"},
        {"Grupo=panorel", "Grupo=Panorel", true, "groups compare without regard to case"},
        {"Grupo=Outro", "Grupo=Panorel", false, "another installation's list"},
        {"", "", false, "lists without a group cannot be told apart"},
    };
    // The list beside the uninstaller goes only when both lists carry the same group, compared
    // without regard to case, and that group is not empty.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        WriteList(Uninstaller() / "UNINST.INI", {C.Beside, "Itens=0"});
        const fs::path List = WriteList(ZentTest::TestHome() / "copia/UNINST.INI", {C.Run, "Itens=0"});
        ASSERT_TRUE(Run(List));
        EXPECT_FALSE(Exists(List));
        EXPECT_EQ(!Exists(Uninstaller() / "UNINST.INI"), C.BesideGoes);
    }

    // Running the very list that lies beside the uninstaller removes it.
    const fs::path Own = WriteList(Uninstaller() / "UNINST.INI", {"Itens=0"});
    ASSERT_TRUE(Run(Own));
    EXPECT_FALSE(Exists(Own)) << "the list being run, beside the uninstaller";
}

// Names from the list become paths and a registry key: none may climb out of its folder.
TEST_F(PurgelTest, NamesInTheListStayInsideTheirFolders) {
    // The current folder is moved into the test home so a relative entry cannot touch the real
    // working folder; it is restored at the end.
    const fs::path Before = fs::current_path();
    fs::create_directories(ZentTest::TestHome() / "cwd");
    fs::current_path(ZentTest::TestHome() / "cwd");
    const fs::path Share = ZentTest::TestHome() / ".local/share";
    struct Case {
        std::vector<std::string> Principal, Links;
        fs::path Victim;
        const char* Why;
    } Cases[] = {
        {{"Grupo=..", "Itens=0"}, {"NLinks=1", "Link1=victim"}, Share / "victim.desktop",
         "a group of \"..\""},
        {{"Grupo=..\\..", "Itens=0"}, {"NLinks=1", "Link1=victim"},
         ZentTest::TestHome() / ".local/victim.desktop", "a group that climbs twice"},
        {{"Grupo=Panorel", "Itens=0"}, {"NLinks=1", "Link1=..\\..\\victim"},
         Share / "victim.desktop", "a link that climbs"},
        {{"Grupo=Panorel", "Itens=0"}, {"NLinks=1", "Link1=../../victim"},
         Share / "victim.desktop", "the same with slashes"},
        {{"Itens=0"}, {"NDesktops=1", "Desktop1=../victim"},
         ZentTest::TestHome() / "victim.desktop", "a desktop shortcut that climbs"},
        {{"Grupo=..\\Vazia", "Itens=0"}, {}, Share / "Vazia", "a group folder outside the menu"},
        {{"Itens=2", "Arquivo1=C:\\P\\..\\..\\victim.txt", "Arquivo2=C:\\P\\..\\"}, {},
         ZentTest::TestHome() / "victim.txt", "a file entry that climbs"},
        {{"Itens=1", "Arquivo1=victim.txt"}, {}, fs::path("victim.txt"),
         "a relative entry (the current folder is unknown to the installer)"},
    };
    // Each Victim is where the case's name would land if its .. segments were followed, and it
    // must survive the run.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        // keep.desktop keeps the menu's Panorel folder in place in every case.
        Touch(Programs() / "Panorel/keep.desktop");
        fs::create_directories(OnDisk("C:\\P")); // so that "C:\P\.." resolves
        // A relative victim is placed in the current folder, which is cwd.
        const fs::path Victim = C.Victim.is_relative() ? fs::current_path() / C.Victim : C.Victim;
        // Names with an extension are made as files, the others as folders.
        if (Victim.has_extension())
            Touch(Victim);
        else
            fs::create_directories(Victim);
        const fs::path List = WriteList(ZentTest::TestHome() / "UNINST.INI", C.Principal, C.Links);
        ASSERT_TRUE(Run(List));
        EXPECT_TRUE(Exists(Victim));
        EXPECT_TRUE(Exists(Programs()));
        // The victim is removed so the next case starts without it.
        fs::remove_all(Victim);
    }
    fs::current_path(Before);
}

// A symbolic link at any step of a listed path never leads the removal outside: neither a file
// nor an empty folder behind it goes, while the rest of the list does.
TEST_F(PurgelTest, ALinkInTheMiddleOfAPathIsNeverFollowed) {
    // Outside holds a file and nested empty folders that are reachable only through the symlinks b
    // and sub\c inside C:\Prog.
    const fs::path Outside = ZentTest::TestHome() / "fora";
    const fs::path Victim = Touch(Outside / "victim.txt", "keep");
    fs::create_directories(Outside / "vazia/funda");
    fs::create_directories(OnDisk("C:\\Prog\\sub"));
    fs::create_symlink(Outside, OnDisk("C:\\Prog\\b"));
    fs::create_symlink(Outside, OnDisk("C:\\Prog\\sub\\c"));
    const fs::path Real = Touch(OnDisk("C:\\Prog\\real.txt"));
    // Every entry but the last passes through one of the symlinks; only real.txt lies on a real
    // path.
    const fs::path List = WriteList(ZentTest::TestHome() / "UNINST.INI",
                                    {"Itens=6", "Arquivo1=C:\\Prog\\b\\victim.txt",
                                     "Arquivo2=C:\\Prog\\b\\vazia\\funda\\",
                                     "Arquivo3=C:\\Prog\\sub\\c\\victim.txt",
                                     "Arquivo4=C:\\Prog\\b\\vazia\\",
                                     "Arquivo5=C:\\Prog\\sub\\c\\",
                                     "Arquivo6=C:\\Prog\\real.txt"});
    ASSERT_TRUE(Run(List));
    EXPECT_TRUE(Exists(Victim)) << "a file behind a link";
    EXPECT_TRUE(Exists(Outside / "vazia/funda")) << "an empty folder behind a link";
    EXPECT_TRUE(Exists(Outside / "vazia"));
    EXPECT_TRUE(Exists(OnDisk("C:\\Prog\\sub\\c"))) << "a link named as a folder is not a folder";
    EXPECT_FALSE(Exists(Real)) << "the rest of the list goes";
}

// The user's home, the desktop, the Programs menu, the Windows folder and the roots stay even
// when the list names them (by any spelling) and they are empty.
TEST_F(PurgelTest, TheUsersOwnFoldersAndTheRootsAreNeverRemoved) {
    // The site is changed here so that the home and the Windows folder lie on the OnDisk drive,
    // with the Windows folder given in another spelling.
    TPurgelSite S = Site();
    fs::create_directories(OnDisk("C:\\Casa"));
    fs::create_directories(OnDisk("C:\\Win"));
    fs::create_directories(Desktop());
    fs::create_directories(Programs());
    S.HomeFolder = "C:\\Casa";
    S.WindowsFolder = "c:/win";
    // Turns a host path into a list entry with backslashes and a trailing backslash, so Desktop
    // and Programs are named as folder entries.
    const auto AsEntry = [](const fs::path& Host) {
        std::string Entry = Host.string() + "/";
        for (char& C : Entry)
            if (C == '/')
                C = '\\';
        return Entry;
    };
    // Each protected folder is named in a different spelling (upper case, the drive root, the bare
    // root), together with one ordinary empty folder that is allowed to go.
    const fs::path List = WriteList(ZentTest::TestHome() / "UNINST.INI",
                                    {"Itens=7", "Arquivo1=C:\\CASA\\", "Arquivo2=C:\\Win\\",
                                     "Arquivo3=" + AsEntry(Desktop()), "Arquivo4=" + AsEntry(Programs()),
                                     "Arquivo5=C:\\", "Arquivo6=\\", "Arquivo7=C:\\Vazia\\"});
    fs::create_directories(OnDisk("C:\\Vazia"));
    ASSERT_TRUE(PurgelMain({List.string()}, S));
    EXPECT_TRUE(Exists(OnDisk("C:\\Casa"))) << "the home";
    EXPECT_TRUE(Exists(OnDisk("C:\\Win"))) << "the Windows folder";
    EXPECT_TRUE(Exists(Desktop())) << "the desktop";
    EXPECT_TRUE(Exists(Programs())) << "the Programs menu";
    EXPECT_TRUE(Exists(Root())) << "the drive's root";
    EXPECT_FALSE(Exists(OnDisk("C:\\Vazia"))) << "an empty folder of the installation goes";
}

TEST_F(PurgelTest, AGroupThatWouldAddressAnotherKeyIsNotTouched) {
    RegisterGroup("Tavrix");
    RegisterGroup("Tavrix\\Panorel");
    // Each group name holds a delimiter or is just a dot. None of them may lead to Tavrix or
    // Tavrix\Panorel being deleted.
    for (const char* Group : {"Tavrix\\Panorel", "\\", "Tavrix/Panorel", "."}) {
        SCOPED_TRACE(Group);
        const fs::path List = WriteList(ZentTest::TestHome() / "UNINST.INI",
                                        {std::string("Grupo=") + Group, "Itens=0"});
        ASSERT_TRUE(Run(List));
        EXPECT_TRUE(GroupRegistered("Tavrix\\Panorel"));
        EXPECT_TRUE(GroupRegistered("Tavrix"));
    }
}

TEST_F(PurgelTest, AnUnknownSpecialFolderSkipsItsShortcuts) {
    Touch(Desktop() / "Panorel.desktop");
    Touch(Programs() / "Panorel/Panorel.desktop");
    RegisterGroup("Panorel");
    const fs::path List = WriteList(ZentTest::TestHome() / "UNINST.INI",
                                    {"Grupo=Panorel", "Itens=0"},
                                    {"NDesktops=1", "Desktop1=Panorel", "NLinks=1", "Link1=Panorel"});
    TPurgelSite S = Site();
    // Emptied folder names mean the site knows no desktop or menu. Their shortcuts are skipped,
    // while the group key and the list still go.
    S.DesktopFolder.clear();
    S.ProgramsFolder.clear();
    ASSERT_TRUE(PurgelMain({List.string()}, S));
    EXPECT_TRUE(Exists(Desktop() / "Panorel.desktop"));
    EXPECT_TRUE(Exists(Programs() / "Panorel/Panorel.desktop"));
    EXPECT_FALSE(GroupRegistered("Panorel")) << "the rest of the run goes on";
    EXPECT_FALSE(Exists(List));
}

TEST_F(PurgelTest, TheUninstallersOwnProgramFileStays) {
    ASSERT_TRUE(Run(WriteList(ZentTest::TestHome() / "UNINST.INI", {"Itens=0"})));
    // RunningProgramFile is the test program itself, and it must still exist after a run with an
    // empty list.
    EXPECT_TRUE(Exists(RunningProgramFile()));
}

TEST_F(PurgelTest, CleaningAGroupWorksOnTheMachineKeysAndPutsThePrefixBack) {
    RegisterGroup("Panorel");
    // A user-root key of the same name shows that cleaning deletes only below the machine root.
    TRegistry User;
    ASSERT_TRUE(User.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Panorel", true));
    User.WriteString("DisplayName", "user's");

    RegUseCurrentUser(); // an object on another root, with a key open
    ASSERT_TRUE(RegOpenKey("SOFTWARE"));
    SetRegKeyPrefix("Software\\Antes\\");
    // The open object, its root and its open key must not steer the cleaning. The prefix set just
    // before must come back, and no object may remain afterwards.
    LimpaDesinstalacao("Panorel");
    EXPECT_FALSE(GroupRegistered("Panorel"));
    EXPECT_TRUE(User.KeyExists("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Panorel"));
    EXPECT_EQ(RegKeyPrefix(), "Software\\Antes\\");
    EXPECT_EQ(RegObject(), nullptr);

    LimpaDesinstalacao("Panorel"); // a missing key is skipped
    EXPECT_EQ(RegKeyPrefix(), "Software\\Antes\\");
}

} // namespace
} // namespace UninstallTest
