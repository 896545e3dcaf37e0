// The suite's last check (tests/support/no-process-left) on a build folder of its own: it ends
// the programs of the folder that its run started and leaves those of another run or of a
// user running, listing both.
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// This is the process's environment block, which StartWithMark copies for each child.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Starts Program with this process's environment less the run's mark, plus Mark when not empty.
pid_t StartWithMark(const fs::path& Program, const std::string& Mark) {
    std::vector<std::string> Environment;
    const std::string Prefix = std::string(ZentTest::TestRunVariable) + "=";
    // rfind(Prefix, 0) != 0 means "does not start with Prefix". Prefix includes "=", so a variable
    // whose name merely begins with the same letters is kept.
    for (char** E = environ; *E; ++E)
        if (std::string(*E).rfind(Prefix, 0) != 0)
            Environment.push_back(*E);
    // With an empty Mark the child carries no run variable at all, like a program a user started.
    if (!Mark.empty())
        Environment.push_back(Prefix + Mark);
    // posix_spawn wants a null-terminated array of char*. These pointers point into Environment's
    // strings, which stay alive until the call returns.
    std::vector<char*> Envp;
    for (auto& E : Environment)
        Envp.push_back(E.data());
    Envp.push_back(nullptr);
    // "600" seconds keeps the copy of sleep alive far longer than the test, so only a kill ends it
    // early.
    std::string Name = Program.string(), Seconds = "600";
    char* Argv[] = {Name.data(), Seconds.data(), nullptr};
    pid_t Pid = -1;
    // A spawn failure gives -1, which callers reject with ASSERT_GT.
    return ::posix_spawn(&Pid, Name.c_str(), nullptr, nullptr, Argv, Envp.data()) == 0 ? Pid : -1;
}

// True once the process runs Program (its exec has happened).
bool Runs(pid_t Pid, const fs::path& Program) {
    std::error_code Error;
    // Until exec, /proc/<pid>/exe shows the parent's program, so a match means the exec happened.
    // An error, such as a process already gone, yields an empty path and false.
    return fs::read_symlink("/proc/" + std::to_string(Pid) + "/exe", Error) == Program;
}

// The check tells runs apart by this variable's value, so every test main must set it to something
// non-empty.
TEST(NoProcessLeftTest, TheTestMainsMarkTheRun) {
    const char* Mark = std::getenv(ZentTest::TestRunVariable);
    ASSERT_NE(Mark, nullptr);
    EXPECT_NE(std::string(Mark), "");
}

TEST(NoProcessLeftTest, EndsOnlyWhatItsRunStarted) {
    // A build folder holding one program, a copy of sleep.
    const fs::path Build = fs::canonical(ZentTest::TestHome()) / "build";
    fs::create_directories(Build / "apps");
    const fs::path Program = Build / "apps" / "dorme";
    fs::copy_file("/bin/sleep", Program);
    // The pid in the name keeps concurrent test processes from sharing a mark.
    const std::string Run = "no-process-left-test-" + std::to_string(::getpid());

    const pid_t OfTheRun = StartWithMark(Program, Run);
    // This mark starts with Run, so the check must compare whole values; a prefix match would end
    // this program too.
    const pid_t OfAnotherRun = StartWithMark(Program, Run + "-other");
    const pid_t OfAUser = StartWithMark(Program, "");
    ASSERT_GT(OfTheRun, 0);
    ASSERT_GT(OfAnotherRun, 0);
    ASSERT_GT(OfAUser, 0);
    // Waiting for all three execs matters: before exec a child still shows the test binary and
    // would not count as the build folder's program.
    ASSERT_TRUE(ZentTest::WaitUntil(
        [&] { return Runs(OfTheRun, Program) && Runs(OfAnotherRun, Program) && Runs(OfAUser, Program); },
        std::chrono::seconds(60)));

    const fs::path Output = ZentTest::TestHome() / "saida.txt";
    // The arguments are single-quoted for the shell. Output goes to a file so it can be shown when
    // an expectation fails.
    const std::string Command = "'" + (ZentTest::SourceDir() / "tests/support/no-process-left").string() + "' '" +
                                Build.string() + "' '" + Run + "' >'" + Output.string() + "' 2>&1";
    const int Status = std::system(Command.c_str());
    std::ifstream In(Output);
    const std::string Text{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    // Exit status 1 is what the check gives when it found a program of its own run still running.
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 1) << "a program of the run was left\n" << Text;

    int Ended = 0;
    // The blocking waitpid reaps the child and reports how it ended, which must be SIGKILL.
    ASSERT_EQ(::waitpid(OfTheRun, &Ended, 0), OfTheRun);
    EXPECT_TRUE(WIFSIGNALED(Ended) && WTERMSIG(Ended) == SIGKILL) << "the run's program is ended";
    // With WNOHANG, a result of 0 means the child exists and has not changed state, so it is still
    // running.
    EXPECT_EQ(::waitpid(OfAnotherRun, nullptr, WNOHANG), 0) << "another run's program goes on";
    EXPECT_EQ(::waitpid(OfAUser, nullptr, WNOHANG), 0) << "a user's program goes on";
    // The output must list the ended pid as "still running" and each spared pid as "left alone".
    EXPECT_NE(Text.find("still running: pid " + std::to_string(OfTheRun) + ":"), std::string::npos) << Text;
    for (const pid_t Other : {OfAnotherRun, OfAUser})
        EXPECT_NE(Text.find("left alone): pid " + std::to_string(Other) + ":"), std::string::npos) << Text;

    // The survivors are killed and reaped so that no child outlives the test.
    for (const pid_t Other : {OfAnotherRun, OfAUser}) {
        ::kill(Other, SIGKILL);
        ::waitpid(Other, nullptr, 0);
    }
}

// With only programs of others left, nothing is ended and the check passes.
TEST(NoProcessLeftTest, PassesWhenOnlyOthersProgramsRun) {
    const fs::path Build = fs::canonical(ZentTest::TestHome()) / "build";
    fs::create_directories(Build);
    const fs::path Program = Build / "dorme";
    fs::copy_file("/bin/sleep", Program);
    const pid_t OfAUser = StartWithMark(Program, "");
    ASSERT_GT(OfAUser, 0);
    ASSERT_TRUE(ZentTest::WaitUntil([&] { return Runs(OfAUser, Program); }, std::chrono::seconds(60)));
    // The process started below carries no run variable, so it cannot belong to this run whatever
    // run name is passed.
    const std::string Command = "'" + (ZentTest::SourceDir() / "tests/support/no-process-left").string() + "' '" +
                                Build.string() + "' no-process-left-test >/dev/null 2>&1";
    const int Status = std::system(Command.c_str());
    // Exit status 0 means nothing of the run was found and nothing was ended.
    EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    EXPECT_EQ(::waitpid(OfAUser, nullptr, WNOHANG), 0);
    ::kill(OfAUser, SIGKILL);
    ::waitpid(OfAUser, nullptr, 0);
}

} // namespace
