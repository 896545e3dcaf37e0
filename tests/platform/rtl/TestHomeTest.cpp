// Each test runs in a temporary home of its own.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::filesystem::path FirstHome;

TEST(TestHomeTest, PointsEveryFolderVariableIntoTheTestsHome) {
    const auto& Home = ZentTest::TestHome();
    ASSERT_FALSE(Home.empty());
    FirstHome = Home;
    for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                             "ZENT_HOME", "ZENT_WINDIR", "ZENT_REGISTRY", "ZENT_ROOT"}) {
        SCOPED_TRACE(Name);
        const char* Value = std::getenv(Name);
        ASSERT_NE(Value, nullptr);
        EXPECT_EQ(std::string(Value).rfind(Home.string(), 0), 0u);
        EXPECT_TRUE(std::filesystem::is_directory(Value));
    }
}

TEST(TestHomeTest, TheNextTestGetsAFreshHome) {
    EXPECT_NE(ZentTest::TestHome(), FirstHome);
    if (!FirstHome.empty()) {
        EXPECT_FALSE(std::filesystem::exists(FirstHome)) << "the earlier home was not removed";
    }
}

// Gone, or a zombie its parent has not reaped yet.
bool Ended(pid_t Pid) {
    std::ifstream Stat("/proc/" + std::to_string(Pid) + "/stat");
    std::string Line;
    if (!std::getline(Stat, Line))
        return true;
    const std::size_t Name = Line.rfind(')');
    return Name != std::string::npos && Name + 2 < Line.size() && Line[Name + 2] == 'Z';
}

// A program of the test, and one it started and left (as a client leaves the server its
// activation started): both end with the test's home; a process of another home does not.
TEST(TestHomeTest, WhatATestStartedEndsWithIt) {
    int Canal[2];
    ASSERT_EQ(::pipe(Canal), 0);
    const pid_t Programa = ::fork();
    if (Programa == 0) {
        // The detached one: its parent ends at once, as activation's does.
        if (::fork() == 0) {
            ::close(Canal[0]);
            const std::string Pid = std::to_string(::getpid());
            [[maybe_unused]] const ssize_t W = ::write(Canal[1], Pid.c_str(), Pid.size());
            ::close(Canal[1]);
            ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(Canal[1]);
    ASSERT_EQ(::waitpid(Programa, nullptr, 0), Programa);
    char Texto[32] = {};
    ASSERT_GT(::read(Canal[0], Texto, sizeof Texto - 1), 0);
    ::close(Canal[0]);
    const pid_t Solto = static_cast<pid_t>(std::stol(Texto));
    const pid_t Filho = ::fork();
    if (Filho == 0) {
        ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto Fim = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto Rodando = [](pid_t P) {
        std::ifstream Cmd("/proc/" + std::to_string(P) + "/cmdline");
        std::string C;
        std::getline(Cmd, C, '\0');
        return C == "sleep";
    };
    while (!(Rodando(Solto) && Rodando(Filho)) && std::chrono::steady_clock::now() < Fim)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(Rodando(Solto) && Rodando(Filho)) << "both run the program";

    ZentTest::EndProcessesStartedIn(ZentTest::TestHome().string() + "/elsewhere");
    EXPECT_FALSE(Ended(Solto)) << "another home's processes are left alone";
    ZentTest::EndProcessesStartedIn(ZentTest::TestHome());
    EXPECT_TRUE(Ended(Solto));
    EXPECT_TRUE(Ended(Filho)) << "a child is reaped too";
    ::kill(Solto, SIGKILL);
    ::kill(Filho, SIGKILL);
    ::waitpid(Filho, nullptr, 0);
}

} // namespace
