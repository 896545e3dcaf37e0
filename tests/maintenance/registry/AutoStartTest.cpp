// The auto-start switch on the desktop's autostart entry: switching, parking, the path it
// holds, and the entry launched for real by GLib's gio with paths a shell would mangle.
#include "maintenance/registry/AutoStartEntry.h"
#include "maintenance/registry/regutil.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SafeSave.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Each test starts with no shared registry object and the default key prefix, and frees the object
// again so the next test finds none.
class AutoStartTest : public testing::Test {
protected:
    void SetUp() override {
        RegFree();
        SetRegKeyPrefix(DefaultRegKeyPrefix());
    }
    void TearDown() override { RegFree(); }

    // This is where SetAutoStart writes the entry while XDG_CONFIG_HOME is not redirected.
    static fs::path EntryFile() {
        return ZentTest::TestHome() / ".config/autostart/maintenance_registry_tests.desktop";
    }
};

const std::string Name = "Backup Histórico"; // UTF-8 here, Windows-1252 for the routines

// The rest of Exec after the variables: the suite's folders the fixture sets, then the program.
std::string ExecTail(const std::string& Program) {
    // Each suite variable that is set and not empty becomes a quoted NAME=value argument followed
    // by a blank, and unset or empty ones are left out. With only ZENT_ROOT=/r set, the tail is
    // the quoted ZENT_ROOT=/r, a blank, then the quoted program.
    std::string Tail;
    for (const char* Variable : {"ZENT_ROOT", "ZENT_WINDIR", "ZENT_REGISTRY"})
        if (const char* Value = std::getenv(Variable); Value && *Value)
            Tail += QuoteExecArgument(std::string(Variable) + "=" + Value) + " ";
    return Tail + QuoteExecArgument(Program);
}
const AnsiString AnsiName = "Backup Histórico"_a;

TEST_F(AutoStartTest, SwitchingOffParksTheEntryAndOnBringsItBack) {
    EXPECT_FALSE(IsAutoStart(AnsiName)) << "no entry yet";

    // Switching off when no entry exists still writes one, parked with Hidden=true, so the name is
    // on disk although nothing starts.
    SetAutoStart(AnsiName, false);
    EXPECT_FALSE(IsAutoStart(AnsiName));
    const std::string Parked = ZentTest::ReadFileBytes(EntryFile());
    EXPECT_NE(Parked.find("\nHidden=true\n"), std::string::npos) << Parked;
    EXPECT_NE(Parked.find("\nName=" + Name + "\n"), std::string::npos) << "UTF-8 on the disk";

    SetAutoStart(AnsiName, true);
    EXPECT_TRUE(IsAutoStart(AnsiName));
    EXPECT_TRUE(IsAutoStart("backup histórico"_a)) << "value names ignore case";
    EXPECT_FALSE(IsAutoStart("Outro programa")) << "the entry is another value's";
    const std::string On = ZentTest::ReadFileBytes(EntryFile());
    EXPECT_EQ(On.find("Hidden"), std::string::npos) << On;
    // The program runs with this copy's program folder, whatever the session's environment.
    const std::string Home = (ZentTest::TestHome() / "app").string() + "/";
    // The whole file is compared. Exec is env with ZENT_HOME set to the test home's app folder,
    // then the ExecTail variables and the program, all passed through EscapeStringValue.
    EXPECT_EQ(On, "[Desktop Entry]\nType=Application\nName=" + Name + "\nExec=" +
                      EscapeStringValue("env " + QuoteExecArgument("ZENT_HOME=" + Home) + " " +
                                        ExecTail(RunningProgramPath())) + "\n");
    EXPECT_EQ(RegObject(), nullptr) << "SetAutoStart frees the shared object";
}

TEST_F(AutoStartTest, SwitchingOnRewritesTheEntryOfAMovedProgram) {
    // The old entry names another path and carries an extra key. Switching on twice must still
    // leave a single file whose Exec ends with the running program.
    ZentTest::WriteFileBytes(EntryFile(), "[Desktop Entry]\nType=Application\nName=" + Name +
                                              "\nExec=\"/old/place/kopiva\"\nX-Other=kept?\n");
    SetAutoStart(AnsiName, true);
    SetAutoStart(AnsiName, true);
    const TAutoStartEntry Entry = ReadAutoStartEntry(EntryFile().string());
    EXPECT_TRUE(Entry.Exec.ends_with(" " + QuoteExecArgument(RunningProgramPath()))) << Entry.Exec;
    // Counting every item in the autostart folder also catches a temporary file left behind by the
    // rewrite.
    int Files = 0;
    for ([[maybe_unused]] const auto& File : fs::directory_iterator(EntryFile().parent_path()))
        ++Files;
    EXPECT_EQ(Files, 1) << "one entry, no temporary file left";
}

TEST_F(AutoStartTest, EntriesThatDoNotStartCountAsOff) {
    struct Case {
        std::string Text;
        bool On;
        const char* Why;
    } Cases[] = {
        {"[Desktop Entry]\nName=" + Name + "\nExec=/bin/true\n", true, "a plain entry"},
        {"[Desktop Entry]\nName = " + Name + "\nExec = /bin/true\n", true, "blanks around '='"},
        {"[Desktop Entry]\nName=" + Name + "\nExec=   \n", false, "an Exec of blanks only"},
        {"[Desktop Entry]\nName=" + Name + "\n", false, "no Exec at all"},
        {"[Desktop Entry]\nName=" + Name + "\nExec=/bin/true\nHidden=true\n", false, "parked"},
        {"[Desktop Entry]\nName=" + Name + "\nExec=/bin/true\nHidden=false\n", true, "Hidden=false"},
        {"[Other]\nName=" + Name + "\nExec=/bin/true\n", false, "keys outside the entry's group"},
        {"[Desktop Entry]\nName=" + Name + "\nExec=/bin/true\n[X]\nHidden=true\n", true,
         "Hidden of another group"},
        {"", false, "an empty file"},
        {std::string("\0\xff\xfe[Desktop Entry\n=\n==\nName\n", 23), false, "garbage"},
    };
    // Each case overwrites the entry file, so IsAutoStart sees only that case's text.
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Why);
        ZentTest::WriteFileBytes(EntryFile(), C.Text);
        EXPECT_EQ(IsAutoStart(AnsiName), C.On);
    }
}

TEST_F(AutoStartTest, EitherSwitchEmptiesTheKeyPrefix) {
    // Only asking for the state is already enough to empty the prefix. Switching empties it too,
    // so the later RegWriteString lands at the key exactly as named.
    IsAutoStart(AnsiName);
    EXPECT_EQ(RegKeyPrefix(), "");
    SetRegKeyPrefix("Software\\x\\");
    SetAutoStart(AnsiName, false);
    EXPECT_EQ(RegKeyPrefix(), "");

    RegWriteString("Seção", "V", "1");
    TRegistry Registry;
    EXPECT_TRUE(Registry.OpenKeyReadOnly("\\Seção"));
    EXPECT_EQ(Registry.ReadString("V"), "1");
}

TEST_F(AutoStartTest, AFailedSwitchRaisesAndKeepsTheEntryAsItWas) {
    SetAutoStart(AnsiName, true);
    const std::string Before = ZentTest::ReadFileBytes(EntryFile());
    // The hook returns ENOSPC only at the rename step, so the new content is written but never
    // replaces the file. The previous hook is restored before the checks.
    const TSafeSaveFault Previous = SetSafeSaveFault(
        [](TSafeSaveStep Step) { return Step == TSafeSaveStep::Rename ? ENOSPC : 0; });
    EXPECT_THROW(SetAutoStart(AnsiName, false), Exception);
    SetSafeSaveFault(Previous);
    EXPECT_EQ(ZentTest::ReadFileBytes(EntryFile()), Before);
    EXPECT_TRUE(IsAutoStart(AnsiName));
}

TEST_F(AutoStartTest, AnAutostartFolderThatCannotBeMadeRaises) {
    // With XDG_CONFIG_HOME pointing at a plain file, the autostart folder below it cannot be made.
    ZentTest::WriteFileBytes(ZentTest::TestHome() / "file-not-folder", "");
    ::setenv("XDG_CONFIG_HOME", (ZentTest::TestHome() / "file-not-folder").c_str(), 1);
    EXPECT_THROW(SetAutoStart(AnsiName, true), Exception);
    // After the failed switch there is no entry, so the state reads as off.
    EXPECT_FALSE(IsAutoStart(AnsiName));
}

// The configuration home is worked out once: the Windows folder, the registry store and the
// autostart entry all sit below the same folder, whatever $XDG_CONFIG_HOME holds.
TEST_F(AutoStartTest, EveryConfigurationFileSitsInOneConfigurationHome) {
    const fs::path Home = ZentTest::TestHome();
    const struct {
        const char* Why;
        const char* Value; // nullptr: unset
        fs::path Expected;
    } Cases[] = {
        {"absolute", "/abs-config", "/abs-config"},
        {"absolute with a trailing slash", "/abs-config/", "/abs-config"},
        {"relative: ignored", "relative/config", Home / ".config"},
        {"empty: ignored", "", Home / ".config"},
        {"unset", nullptr, Home / ".config"},
    };
    ::unsetenv("ZENT_WINDIR");
    ::unsetenv("ZENT_REGISTRY");
    // ZENT_WINDIR and ZENT_REGISTRY are unset first so that nothing pins those folders elsewhere.
    // Each case then sets or unsets XDG_CONFIG_HOME and checks that the config home, the autostart
    // folder and the registry store all come from the same folder, with relative or empty values
    // falling back to the home's .config.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        if (Case.Value)
            ::setenv("XDG_CONFIG_HOME", Case.Value, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(HostConfigHome(), Case.Expected.string());
        EXPECT_EQ(AutoStartFolder(), (Case.Expected / "autostart/").string());
        // An rfind at position 0 is a prefix test: the store file must lie below the expected
        // zent/registry/ folder.
        EXPECT_EQ(RegistryStoreFile(HKEY_CURRENT_USER).rfind((Case.Expected / "zent/registry/").string(), 0), 0u)
            << RegistryStoreFile(HKEY_CURRENT_USER);
        if (Case.Expected.string().rfind(Home.string(), 0) == 0)
            EXPECT_EQ(WindowsFolder(), (Case.Expected / "zent").string()); // it is made, so only in the test home
    }
}

TEST_F(AutoStartTest, RelativeConfigHomeIsIgnored) {
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);
    // Only the autostart folder is checked here, falling back below the test home.
    EXPECT_EQ(AutoStartFolder(), (ZentTest::TestHome() / ".config/autostart/").string());
}

// One program path, the Exec value expected after quoting and escaping, and whether gio can launch
// it.
struct QuoteCase {
    const char* Path;
    const char* Value; // the Exec value in the file
    const char* Why;
    // GLib looks for the program under its name before it undoes "%%", so it cannot start
    // a program whose path holds "%"; the entry is still the one the rules ask for.
    bool GioStarts = true;
};

// Escaping happens twice. QuoteExecArgument puts a backslash before $, ", ` and \, then
// EscapeStringValue doubles every backslash. So a\b becomes four backslashes, and $ is written as
// \\$.
constexpr QuoteCase QuoteCases[] = {
    {"/opt/kopiva", "\"/opt/kopiva\"", "always quoted"},
    {"/opt/Arquivos de Programas/kopiva", "\"/opt/Arquivos de Programas/kopiva\"", "blanks"},
    {"/opt/$HOME/k", "\"/opt/\\\\$HOME/k\"", "a dollar is escaped, then its backslash"},
    {"/opt/a\"b", "\"/opt/a\\\\\"b\"", "a quote"},
    {"/opt/a\\b", "\"/opt/a\\\\\\\\b\"", "a backslash takes four"},
    {"/opt/a`b", "\"/opt/a\\\\`b\"", "a backtick"},
    {"/opt/100%/k", "\"/opt/100%%/k\"", "a percent would start a field code",
     false},
    {"/opt/a\nb", "\"/opt/a\\nb\"", "a line break stays on one line"},
};

TEST(AutoStartQuotingTest, ExecValuesFollowTheDesktopEntryRules) {
    for (const auto& Case : QuoteCases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(EscapeStringValue(QuoteExecArgument(Case.Path)), Case.Value);
    }
    // EscapeStringValue is also checked on its own: a leading blank is escaped even without any
    // quoting.
    EXPECT_EQ(EscapeStringValue(" lead"), "\\slead");
}

// gio reads the entry as a desktop session does and starts the program: the script it runs
// writes down the path it was started as.
TEST(AutoStartQuotingTest, GioStartsTheProgramTheEntryNames) {
    const fs::path Gio = "/usr/bin/gio";
    ASSERT_TRUE(fs::exists(Gio)) << "gio (Debian package libglib2.0-bin) is the test's peer";
    const fs::path Home = ZentTest::TestHome();
    const fs::path Out = Home / "started";
    for (const auto& Case : QuoteCases) {
        // The percent case is skipped here and checked only by the quoting test.
        if (!Case.GioStarts)
            continue;
        SCOPED_TRACE(Case.Why);
        // The case's path is appended below the home, so the program's own name carries the same
        // awkward characters.
        const fs::path Program = Home / ("prog" + std::string(Case.Path));
        fs::create_directories(Program.parent_path());
        // The script writes $0 to a .tmp file and then renames it, so Out appears only once it is
        // complete and the wait never reads half a write.
        std::ofstream(Program) << "#!/bin/sh\nprintf '%s' \"$0\" > '" << Out.string() << ".tmp'\nmv '"
                               << Out.string() << ".tmp' '" << Out.string() << "'\n";
        fs::permissions(Program, fs::perms::owner_all);
        const fs::path Entry = Home / "entry.desktop";
        WriteAutoStartEntry(Entry.string(), "Teste", Program.string(), false);
        fs::remove(Out);
        const std::string Command = Gio.string() + " launch '" + Entry.string() + "' >/dev/null 2>&1";
        // The program may still be running when system returns, so the loop below waits up to 20
        // seconds for Out to appear.
        ASSERT_EQ(std::system(Command.c_str()), 0);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(Out) && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::yield();
        // The path the script was started as must equal the program path byte for byte.
        EXPECT_EQ(ZentTest::ReadFileBytes(Out), Program.string());
    }
}

} // namespace

namespace {

// The copy the session starts gets the program folder of the copy that wrote the entry, even
// from a session that has no $ZENT_HOME (gio is started without it).
TEST(AutoStartQuotingTest, GioStartsTheProgramWithTheEntrysProgramFolder) {
    const fs::path Gio = "/usr/bin/gio";
    ASSERT_TRUE(fs::exists(Gio)) << "gio (Debian package libglib2.0-bin) is the test's peer";
    const fs::path Home = ZentTest::TestHome();
    const fs::path Out = Home / "started";
    const fs::path Program = Home / "prog" / "kopiva";
    fs::create_directories(Program.parent_path());
    std::ofstream(Program) << "#!/bin/sh\nprintf '%s' \"$ZENT_HOME\" > '" << Out.string() << ".tmp'\nmv '"
                           << Out.string() << ".tmp' '" << Out.string() << "'\n";
    fs::permissions(Program, fs::perms::owner_all);
    // The folder holds a quote, a dollar, a percent and a trailing slash, and each must survive
    // the entry's environment argument.
    const std::string Folder = (Home / "pasta do \"programa\" $HOME 100%").string() + "/";
    const fs::path Entry = Home / "entry.desktop";
    WriteAutoStartEntry(Entry.string(), "Teste", Program.string(), false, {{"ZENT_HOME", Folder}});
    // env -u ZENT_HOME removes the variable from gio's environment, so the value the script sees
    // can only come from the entry.
    const std::string Command = "env -u ZENT_HOME " + Gio.string() + " launch '" + Entry.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(Out) && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::yield();
    EXPECT_EQ(ZentTest::ReadFileBytes(Out), Folder);
}

TEST(AutoStartQuotingTest, TheEntryCarriesTheProgramFolder) {
    // The first pair is ZENT_HOME with the program folder ending in a slash, the same value that
    // SetAutoStart writes.
    const TEntryEnvironment Environment = RunningProgramEnvironment();
    ASSERT_FALSE(Environment.empty());
    EXPECT_EQ(Environment.front().first, "ZENT_HOME");
    EXPECT_EQ(Environment.front().second, (ZentTest::TestHome() / "app").string() + "/");
}

} // namespace
