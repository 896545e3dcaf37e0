// The per-test home: made before each test starts, removed after it ends.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ZentTest {
namespace {

std::filesystem::path CurrentHome;
constexpr const char* ProgramFolderName = "app";
constexpr const char* WindowsFolderName = "windows";

void SetVariable(const char* Name, const std::filesystem::path& Value) {
    ::setenv(Name, Value.c_str(), 1);
}

std::filesystem::path MakeTemporaryFolder() {
    const char* Base = std::getenv("TMPDIR");
    std::string Pattern = std::string(Base && *Base ? Base : "/tmp") + "/zent-test-XXXXXX";
    if (!::mkdtemp(Pattern.data()))
        throw std::runtime_error("cannot make a temporary folder for the test");
    return Pattern;
}

// True when the process has ended (gone, or a zombie its parent has not reaped yet).
bool Ended(pid_t Pid) {
    int Status = 0;
    if (::waitpid(Pid, &Status, WNOHANG) == Pid) // a child of this program: reaped here
        return true;
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    if (!std::getline(Stat, Line))
        return true;
    const std::size_t Name = Line.rfind(')'); // the program's name may hold spaces
    return Name == std::string::npos || Name + 2 >= Line.size() || Line[Name + 2] == 'Z';
}

// The processes a test started, directly or through others (a server a client activated):
// every program run since the test began has the test's home in its environment.
std::string WithoutEndSlash(std::string Path) {
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    return Path;
}

std::vector<pid_t> ProcessesStartedIn(const std::filesystem::path& Home) {
    const std::string Mark = "HOME=" + WithoutEndSlash(Home.string());
    std::vector<pid_t> Found;
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator("/proc", Error)) {
        const std::string Name = Entry.path().filename().string();
        if (Name.empty() || Name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t Pid = static_cast<pid_t>(std::stol(Name));
        if (Pid == ::getpid())
            continue;
        std::ifstream In(Entry.path() / "environ", std::ios::binary);
        const std::string Environment{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
        for (std::size_t At = 0; At < Environment.size();) {
            std::size_t End = Environment.find('\0', At);
            if (End == std::string::npos)
                End = Environment.size();
            if (WithoutEndSlash(Environment.substr(At, End - At)) == Mark) {
                Found.push_back(Pid);
                break;
            }
            At = End + 1;
        }
    }
    return Found;
}

class TestHomeListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        CurrentHome = MakeTemporaryFolder();
        namespace fs = std::filesystem;
        const struct {
            const char* Name;
            const char* Folder;
        } Folders[] = {
            {"HOME", ""},
            {"XDG_CONFIG_HOME", ".config"},
            {"XDG_DATA_HOME", ".local/share"},
            {"XDG_RUNTIME_DIR", "run"},
            {"ZENT_HOME", ProgramFolderName},
            {"ZENT_WINDIR", WindowsFolderName},
            {"ZENT_REGISTRY", "registry"},
            {"ZENT_ROOT", "root"},
        };
        for (const auto& Folder : Folders) {
            const fs::path Path = CurrentHome / Folder.Folder;
            fs::create_directories(Path);
            SetVariable(Folder.Name, Path);
        }
        fs::permissions(CurrentHome / "run", fs::perms::owner_all, fs::perm_options::replace);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        EndProcessesStartedIn(CurrentHome);
        std::error_code Ignored;
        std::filesystem::remove_all(CurrentHome, Ignored);
        CurrentHome.clear();
    }
};

} // namespace

const std::filesystem::path& TestHome() {
    return CurrentHome;
}

std::filesystem::path TestProgramFolder() { return CurrentHome / ProgramFolderName; }

std::filesystem::path TestWindowsFolder() { return CurrentHome / WindowsFolderName; }

std::filesystem::path SourceDir() {
    if (const char* Dir = std::getenv("ZENT_SOURCE_DIR"); Dir && *Dir)
        return Dir;
    return ZENT_SOURCE_DIR_DEFAULT;
}

std::filesystem::path BinaryDir() {
    if (const char* Dir = std::getenv("ZENT_BINARY_DIR"); Dir && *Dir)
        return Dir;
    return ZENT_BINARY_DIR_DEFAULT;
}

void EndProcessesStartedIn(const std::filesystem::path& Home) {
    const std::vector<pid_t> Left = ProcessesStartedIn(Home);
    for (const pid_t Pid : Left)
        ::kill(Pid, SIGKILL);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const pid_t Pid : Left)
        while (!Ended(Pid) && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void InstallTestHome() {
    // The mark of this run's processes, which the suite's last check ends when they are left:
    // the pid of the ctest that started the program (kept when a test program is started by
    // another, which set it already).
    ::setenv(TestRunVariable, std::to_string(::getppid()).c_str(), 0);
    testing::UnitTest::GetInstance()->listeners().Append(new TestHomeListener);
}

} // namespace ZentTest
