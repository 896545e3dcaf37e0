// Where the Windows folders are on Linux: the environment first, then the XDG defaults.
#include "platform/rtl/Folders.h"

#include "platform/rtl/Paths.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The suite's home folder as a string; the expected paths are built on it.
std::string Home() {
    return ZentTest::TestHome().string();
}

TEST(FoldersTest, TheProgramFolderIsZentHomeElseTheExecutables) {
    // First the folder that the test home sets up through ZENT_HOME is expected. Once ZENT_HOME is
    // unset, the fallback must be the running binary's own folder, checked by finding
    // platform_rtl_tests in it.
    EXPECT_EQ(ProgramFolder(), Home() + "/app/");
    ::unsetenv("ZENT_HOME");
    const AnsiString Folder = ProgramFolder();
    EXPECT_EQ(Folder.back(), '/');
    EXPECT_TRUE(fs::exists(fs::path(Folder) / "platform_rtl_tests")) << Folder;
}

TEST(FoldersTest, TheWindowsFolderIsZentWindirElseTheConfigFolder) {
    EXPECT_EQ(WindowsFolder(), Home() + "/windows");
    ::unsetenv("ZENT_WINDIR");
    // Without ZENT_WINDIR, the config folder under the test home is used and is created if absent.
    // The result stays the same once XDG_CONFIG_HOME is unset too.
    EXPECT_EQ(WindowsFolder(), Home() + "/.config/zent");
    EXPECT_TRUE(fs::is_directory(Home() + "/.config/zent")) << "made when missing";
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(WindowsFolder(), Home() + "/.config/zent") << "the XDG default under HOME";
}

TEST(FoldersTest, TheTemporaryFolderEndsWithADelimiter) {
    ::setenv("TMPDIR", (Home() + "/tmp").c_str(), 1);
    // TempFolder appends the '/' to TMPDIR; without TMPDIR it falls back to "/tmp/".
    EXPECT_EQ(TempFolder(), Home() + "/tmp/");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(TempFolder(), "/tmp/");
}

TEST(FoldersTest, SpecialFoldersFollowXdg) {
    EXPECT_EQ(SpecialFolder(CSIDL_DESKTOPDIRECTORY), Home() + "/Desktop");
    EXPECT_EQ(SpecialFolder(CSIDL_PROGRAMS), Home() + "/.local/share/applications");
    // A folder number with no mapping here yields an empty text, not an invented path.
    EXPECT_EQ(SpecialFolder(0x1A), "") << "a folder Linux has no place for";
    // user-dirs.dirs entries use $HOME and a non-ASCII name. SpecialFolder must expand $HOME and
    // return the same text as FromHostPath gives for the host path.
    std::ofstream(Home() + "/.config/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
           "XDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n";
    EXPECT_EQ(SpecialFolder(CSIDL_DESKTOP), FromHostPath(Home() + "/Área de Trabalho"));
    EXPECT_EQ(SpecialFolder(CSIDL_DESKTOP), Home() + "/Área de Trabalho"_a) << "in Windows-1252";
    EXPECT_STREQ(ShortcutExtension, ".desktop");
}

} // namespace
