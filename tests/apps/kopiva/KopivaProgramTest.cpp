// The program as a user runs it: started hidden, it backs up the day's files at its first tick
// inside the window; another start brings its form up and ends; the session's end (SIGTERM)
// closes it.
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/maintenance/backup/ZipTools.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

pid_t Start(std::vector<std::string> Args) {
    Args.insert(Args.begin(), KOPIVA_PROGRAM);
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    pid_t Pid = -1;
    if (::posix_spawn(&Pid, KOPIVA_PROGRAM, nullptr, nullptr, Argv.data(), environ) != 0)
        return -1;
    return Pid;
}

// The exit code, or -1 when the process had not ended by the deadline.
int WaitFor(pid_t Pid, std::chrono::seconds Limit) {
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    while (std::chrono::steady_clock::now() < Deadline) {
        int Status = 0;
        if (::waitpid(Pid, &Status, WNOHANG) == Pid)
            return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
        std::this_thread::sleep_for(100ms);
    }
    return -1;
}

std::string Today(const char* Format) {
    const std::time_t Now = std::time(nullptr);
    char Text[32];
    std::strftime(Text, sizeof Text, Format, std::localtime(&Now));
    return Text;
}

TEST(KopivaProgram, RunsTheDaysBackupInItsWindow) {
    const std::time_t Now = std::time(nullptr);
    const std::tm* Local = std::localtime(&Now);
    if (Local->tm_hour == 23 && Local->tm_min >= 55)
        GTEST_SKIP() << "the run would cross midnight";
    const fs::path App = ZentTest::TestHome() / "app"; // the program folder (ZENT_HOME)
    const fs::path Src = ZentTest::TestHome() / "dados";
    const fs::path Dst = ZentTest::TestHome() / "bkup";
    fs::create_directories(App);
    fs::create_directories(Src);
    ZentTest::WriteFileBytes(Src / "medicoes.tvx", "10:00;CALDEIRA.PRESSAO;12.5\r\n");
    ZentTest::WriteFileBytes(Src / "outro.txt", "fora do filtro");
    ZentTest::WriteFileBytes(App / "BKHIST.INI",
                             "[CONFIGURA\xC7\xC3O]\r\nFiltro=*.tvx\xA7\r\nOrigem=" + Src.string() +
                                 "/\r\nDestino=" + Dst.string() + "/\r\nDesde=00:00\r\nAt\xE9=23:59:59\r\n"
                                 "Auto=S\r\nCompactar=S\r\n");

    const auto Started = std::chrono::steady_clock::now();
    const pid_t Kopiva = Start({});
    ASSERT_GT(Kopiva, 0);
    const fs::path Archive = Dst / ("BkUp " + Today("%d %m %y") + ".zip");
    const auto Deadline = std::chrono::steady_clock::now() + 200s;
    while (!fs::exists(App / "BKHIST.LOG") && std::chrono::steady_clock::now() < Deadline &&
           WaitFor(Kopiva, 0s) == -1)
        std::this_thread::sleep_for(500ms);
    ASSERT_TRUE(fs::exists(App / "BKHIST.LOG")) << "no run within the first ticks";
    EXPECT_GE(std::chrono::steady_clock::now() - Started, 60s) << "the first tick comes a minute after the start";
    ZipTest::ExpectAcceptedByAllTools(Archive, {"medicoes.tvx"});
    const std::string Log = ZentTest::ReadFileBytes(App / "BKHIST.LOG");
    EXPECT_NE(Log.find("Backup: 1 arquivo(s) em "), std::string::npos) << Log;

    // Another start finds the running copy, asks it to show its form and ends.
    const pid_t Second = Start({"/mostrar"});
    ASSERT_GT(Second, 0);
    EXPECT_EQ(WaitFor(Second, 60s), 0);
    EXPECT_EQ(WaitFor(Kopiva, 0s), -1) << "the running copy must go on";

    // The end of the session closes it, saving its settings.
    ::kill(Kopiva, SIGTERM);
    EXPECT_EQ(WaitFor(Kopiva, 60s), 0);
    const std::string Ini = ZentTest::ReadFileBytes(App / "BKHIST.INI");
    EXPECT_NE(Ini.find("Origem=" + Src.string() + "/"), std::string::npos) << Ini;
    EXPECT_NE(Ini.find("Desde=00:00"), std::string::npos) << Ini;
    // One run in the window: the log holds one summary.
    const std::string Final = ZentTest::ReadFileBytes(App / "BKHIST.LOG");
    EXPECT_EQ(Final.find("Backup:"), Final.rfind("Backup:")) << Final;
}

// The copies of the program that run for this test: the file they run is the one under test
// and their configuration home is the test's.
std::vector<pid_t> CopiesOfThisTest() {
    std::vector<pid_t> Found;
    const std::string Mark = "XDG_CONFIG_HOME=" + (ZentTest::TestHome() / ".config").string();
    for (const auto& Entry : fs::directory_iterator("/proc")) {
        const std::string Pid = Entry.path().filename().string();
        if (Pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code Error;
        if (fs::read_symlink(Entry.path() / "exe", Error) != fs::path(KOPIVA_PROGRAM))
            continue;
        std::ifstream In(Entry.path() / "environ", std::ios::binary);
        std::stringstream Text;
        Text << In.rdbuf();
        std::string Variable;
        while (std::getline(Text, Variable, '\0'))
            if (Variable == Mark)
                Found.push_back(static_cast<pid_t>(std::stol(Pid)));
    }
    return Found;
}

void EndCopiesOfThisTest() {
    for (const pid_t Pid : CopiesOfThisTest())
        ::kill(Pid, SIGTERM);
    const auto Deadline = std::chrono::steady_clock::now() + 60s;
    while (!CopiesOfThisTest().empty() && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(100ms);
}

// The session starts the entry the program wrote with its own environment, which has no
// $ZENT_HOME: the copy it starts still reads the settings of the copy that wrote the entry, in
// that copy's program folder, and backs up what they say.
TEST(KopivaProgram, TheCopyStartedAtLoginReadsTheSettingsOfTheCopyThatSetItUp) {
    const std::time_t Now = std::time(nullptr);
    const std::tm* Local = std::localtime(&Now);
    if (Local->tm_hour == 23 && Local->tm_min >= 50)
        GTEST_SKIP() << "the run would cross midnight";
    const fs::path Gio = "/usr/bin/gio";
    ASSERT_TRUE(fs::exists(Gio)) << "gio (Debian package libglib2.0-bin) is the test's peer";
    const fs::path App = ZentTest::TestHome() / "app"; // the program folder (ZENT_HOME)
    const fs::path Src = ZentTest::TestHome() / "dados";
    const fs::path Dst = ZentTest::TestHome() / "bkup";
    fs::create_directories(Src);
    ZentTest::WriteFileBytes(Src / "medicoes.tvx", "10:00;CALDEIRA.PRESSAO;12.5\r\n");
    ZentTest::WriteFileBytes(App / "BKHIST.INI",
                             "[CONFIGURA\xC7\xC3O]\r\nFiltro=*.tvx\xA7\r\nOrigem=" + Src.string() +
                                 "/\r\nDestino=" + Dst.string() + "/\r\nDesde=00:00\r\nAt\xE9=23:59:59\r\n"
                                 "Auto=S\r\nCompactar=S\r\n");
    // Auto-start is on, from an earlier install elsewhere: the program writes the entry again
    // at start, for itself.
    const fs::path Entry = ZentTest::TestHome() / ".config/autostart/kopiva.desktop";
    fs::create_directories(Entry.parent_path());
    ZentTest::WriteFileBytes(Entry, "[Desktop Entry]\nType=Application\nName=Backup Hist\xC3\xB3rico\nExec=/antigo/kopiva\n");

    const pid_t First = Start({});
    ASSERT_GT(First, 0);
    const auto Written = std::chrono::steady_clock::now() + 60s;
    while (ZentTest::ReadFileBytes(Entry).find(KOPIVA_PROGRAM) == std::string::npos &&
           std::chrono::steady_clock::now() < Written)
        std::this_thread::sleep_for(100ms);
    ::kill(First, SIGTERM); // the session ends before the first tick
    EXPECT_EQ(WaitFor(First, 60s), 0);
    ASSERT_NE(ZentTest::ReadFileBytes(Entry).find(KOPIVA_PROGRAM), std::string::npos) << ZentTest::ReadFileBytes(Entry);
    ASSERT_FALSE(fs::exists(App / "BKHIST.LOG")) << "the first copy ran no backup";

    const std::string Command = "env -u ZENT_HOME " + Gio.string() + " launch '" + Entry.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    const auto Deadline = std::chrono::steady_clock::now() + 200s;
    while (!fs::exists(App / "BKHIST.LOG") && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(500ms);
    const bool Ran = fs::exists(App / "BKHIST.LOG");
    EndCopiesOfThisTest();
    ASSERT_TRUE(Ran) << "the started copy ran no backup with the settings of " << App;
    ZipTest::ExpectAcceptedByAllTools(Dst / ("BkUp " + Today("%d %m %y") + ".zip"), {"medicoes.tvx"});
    EXPECT_NE(ZentTest::ReadFileBytes(App / "BKHIST.LOG").find("Backup: 1 arquivo(s) em "), std::string::npos);
}

} // namespace
