// The built purgel started on an installation in the test's home, as an installer's uninstall
// entry starts it: the list's path on the command line, unquoted, blanks and all.
#include "platform/rtl/Registry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// environ is passed to posix_spawn, so variables a test unsets with unsetenv are also absent in
// the child.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The path of the uninstall key in the registry; the entry's name is appended to it.
const char* const UninstallKey = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Writes Text, "x" by default, and returns the path so a call can be used where the path is
// needed.
fs::path Touch(const fs::path& Path, const std::string& Text = "x") {
    ZentTest::WriteFileBytes(Path, Text);
    return Path;
}

// symlink_status does not follow links, so a link whose target is gone still counts as existing.
// The error_code overload keeps a failure from throwing.
bool Exists(const fs::path& Path) {
    std::error_code Ignored;
    return fs::symlink_status(Path, Ignored).type() != fs::file_type::not_found;
}

// Runs Program with Args and the test's environment; its exit status, -1 when it did not end
// normally.
int RunProgram(const fs::path& Program, const std::vector<std::string>& Args) {
    // argv[0] is the program path and the copied arguments follow. The copies keep non-const
    // buffers alive until the child has been waited for, and the null pointer ends the list.
    std::vector<char*> Argv;
    std::string Name = Program.string();
    Argv.push_back(Name.data());
    std::vector<std::string> Copies(Args);
    for (auto& Arg : Copies)
        Argv.push_back(Arg.data());
    Argv.push_back(nullptr);
    pid_t Child = 0;
    // If the spawn fails, there is no child to wait for.
    if (::posix_spawn(&Child, Name.c_str(), nullptr, nullptr, Argv.data(), environ) != 0)
        return -1;
    int Status = 0;
    // A waitpid failure, or a child ended by a signal, is reported as -1 rather than an exit code.
    if (::waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status))
        return -1;
    return WEXITSTATUS(Status);
}

// Splits at runs of whitespace, as an unquoted command line is split. "a  b c" gives {"a", "b",
// "c"}.
std::vector<std::string> SplitAtBlanks(const std::string& Text) {
    std::vector<std::string> Words;
    std::istringstream In(Text);
    for (std::string Word; In >> Word;)
        Words.push_back(Word);
    return Words;
}

class PurgelProgramTest : public testing::Test {
protected:
    // C:\Arquivos de Programas\Panorel with the uninstaller copied in beside its list, a
    // desktop shortcut, a start-menu group and the uninstall entry.
    void SetUp() override {
        Folder = ZentTest::TestHome() / "root/Arquivos de Programas/Panorel";
        Uninstaller = Folder / "purgel";
        Touch(Folder / "panorel.exe");
        Touch(Folder / "objs/casa.obj");
        // The link is made before its target exists; the target is written on the next line, so
        // the link is never dangling during the run.
        fs::create_symlink(Precious(), Folder / "atalho");
        Touch(Precious(), "keep");
        // PURGEL_PROGRAM is the built uninstaller. It is copied in here beside its list, and the
        // list also names the copy.
        fs::copy_file(PURGEL_PROGRAM, Uninstaller);
        Touch(ZentTest::TestHome() / "Desktop/Panorel.desktop");
        Touch(ZentTest::TestHome() / ".local/share/applications/Panorel/Panorel.desktop");
        TRegistry Registry;
        Registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(Registry.OpenKey(std::string(UninstallKey) + "Panorel", true));
        Registry.WriteString("DisplayName", "Panorel");
        const std::string Base = "C:\\Arquivos de Programas\\Panorel\\";
        // Six items: two files, the link, a file that does not exist, the uninstaller's copy and
        // the folder itself with its trailing backslash. Lines end in CRLF, and the links section
        // names the desktop shortcut and the start-menu group.
        Touch(Folder / "UNINST.INI",
              "[PRINCIPAL]\r\nGrupo=Panorel\r\nItens=6\r\n"
              "Arquivo1=" + Base + "panorel.exe\r\n"
              "Arquivo2=" + Base + "objs\\casa.obj\r\n"
              "Arquivo3=" + Base + "atalho\r\n"
              "Arquivo4=" + Base + "ausente.dll\r\n"
              "Arquivo5=" + Base + "purgel\r\n"
              "Arquivo6=" + Base + "\r\n"
              "[LINKS]\r\nNDesktops=1\r\nDesktop1=Panorel\r\nNLinks=1\r\nLink1=Panorel\r\n");
    }

    static fs::path Precious() { return ZentTest::TestHome() / "precious.txt"; }

    // Checks everything SetUp created: the installation, the shortcut, the start-menu group and
    // the registry entry.
    void ExpectRemoved() const {
        EXPECT_FALSE(Exists(Folder)) << "files, the uninstaller listed among them, and folders";
        EXPECT_TRUE(Exists(ZentTest::TestHome() / "root/Arquivos de Programas"))
            << "a folder the list does not name stays";
        EXPECT_TRUE(Exists(Precious())) << "a link is removed, not what it points to";
        EXPECT_FALSE(Exists(ZentTest::TestHome() / "Desktop/Panorel.desktop"));
        EXPECT_FALSE(Exists(ZentTest::TestHome() / ".local/share/applications/Panorel"));
        TRegistry Registry;
        Registry.SetRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(Registry.KeyExists(std::string(UninstallKey) + "Panorel"));
    }

    fs::path Folder, Uninstaller;
};

TEST_F(PurgelProgramTest, RemovesTheInstallationNamedByAnUnquotedPath) {
    ::unsetenv("ZENT_HOME"); // the uninstaller's folder is its own
    // The list's path is split at its blanks into several arguments, which the program has to join
    // back into one path.
    EXPECT_EQ(RunProgram(Uninstaller, SplitAtBlanks((Folder / "UNINST.INI").string())), 0);
    ExpectRemoved();
}

TEST_F(PurgelProgramTest, RemovesTheInstallationNamedByAQuotedPath) {
    // The path arrives as one argument, and the built program runs from where it was built, not
    // from the copy.
    EXPECT_EQ(RunProgram(PURGEL_PROGRAM, {(Folder / "UNINST.INI").string()}), 0);
    ExpectRemoved();
    EXPECT_TRUE(Exists(PURGEL_PROGRAM)) << "the uninstaller's own file is not deleted";
}

// With no display variables at all, the run must still finish with status 0 and do the whole
// removal.
TEST_F(PurgelProgramTest, WorksUnseenWithoutADisplay) {
    for (const char* Name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        ::unsetenv(Name);
    EXPECT_EQ(RunProgram(PURGEL_PROGRAM, {(Folder / "UNINST.INI").string()}), 0);
    ExpectRemoved();
}

// With no argument and with a list that does not exist, the program must exit with 0 and remove
// nothing.
TEST_F(PurgelProgramTest, EndsQuietlyWithoutAList) {
    for (const std::vector<std::string>& Args :
         {std::vector<std::string>{}, {(Folder / "NAO-EXISTE.INI").string()}}) {
        EXPECT_EQ(RunProgram(PURGEL_PROGRAM, Args), 0);
        EXPECT_TRUE(Exists(Folder / "panorel.exe"));
        EXPECT_TRUE(Exists(Folder / "UNINST.INI"));
    }
}

} // namespace
