#include "tests/support/Processes.h"

#include "tests/support/Wait.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace ZentTest {

pid_t SpawnProgram(std::vector<std::string> Args) {
    if (Args.empty())
        return -1;
    std::vector<char*> Argv;
    for (auto& S : Args)
        Argv.push_back(S.data());
    Argv.push_back(nullptr);
    pid_t Pid = -1;
    return ::posix_spawnp(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) == 0 ? Pid : -1;
}

void EndProgram(pid_t& Pid) {
    if (Pid > 0) {
        ::kill(Pid, SIGTERM);
        ::waitpid(Pid, nullptr, 0);
    }
    Pid = -1;
}

bool WaitForProgramEnd(pid_t& Pid, int& Status, std::chrono::milliseconds Bound) {
    if (!WaitUntil([&] { return ::waitpid(Pid, &Status, WNOHANG) == Pid; }, Bound))
        return false;
    Pid = -1;
    return true;
}

pid_t SpawnSocatPair(const std::string& EndA, const std::string& EndB) {
    const pid_t Socat = SpawnProgram({"socat", "pty,raw,echo=0,link=" + EndA, "pty,raw,echo=0,link=" + EndB});
    if (Socat > 0)
        WaitUntil([&] { return std::filesystem::exists(EndA) && std::filesystem::exists(EndB); }, std::chrono::seconds(30));
    return Socat;
}

} // namespace ZentTest
