/*
 * Starts programs beside the test with posix_spawnp and ends them, reaping each through waitpid so
 * that none is left a zombie. WaitForProgramEnd polls with WNOHANG through WaitUntil and clears
 * the pid once the program is reaped. EndProgram builds on it, going from SIGTERM to SIGKILL.
 * SpawnSocatPair starts socat through SpawnProgram, then waits for both pseudo-terminal links to
 * appear.
 */
#include "tests/support/Processes.h"

#include "tests/support/Wait.h"

#include <gtest/gtest.h>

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
    // Argv points into the strings of Args, so Args must outlive the spawn call; taking it by
    // value keeps it alive for the whole call.
    for (auto& S : Args)
        Argv.push_back(S.data());
    Argv.push_back(nullptr);
    pid_t Pid = -1;
    return ::posix_spawnp(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) == 0 ? Pid : -1;
}

void EndProgram(pid_t& Pid) {
    if (Pid <= 0) {
        Pid = -1;
        return;
    }
    const pid_t Program = Pid;
    int Status = 0;
    ::kill(Program, SIGTERM);
    // On success WaitForProgramEnd has already set Pid to -1, so returning here leaves it cleared.
    if (WaitForProgramEnd(Pid, Status, std::chrono::seconds(30)))
        return;
    ADD_FAILURE() << "program " << Program << " had not ended 30 s after SIGTERM: killed";
    ::kill(Program, SIGKILL);
    if (!WaitForProgramEnd(Pid, Status, std::chrono::seconds(30)))
        ADD_FAILURE() << "program " << Program << " had not ended 30 s after SIGKILL either";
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
    if (Socat < 0)
        ADD_FAILURE() << "socat could not be started";
    else if (!WaitUntil([&] { return std::filesystem::exists(EndA) && std::filesystem::exists(EndB); },
                        std::chrono::seconds(30)))
        ADD_FAILURE() << "socat's pseudo-terminals " << EndA << " and " << EndB << " were not there 30 s after it started";
    return Socat;
}

} // namespace ZentTest
