// Programs a test starts beside itself: any program by its arguments, and a socat pair of
// pseudo-terminals (two serial ends joined, as a cable joins two ports). Whatever a test leaves
// running is ended with the test's home (TestHome.h).
#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ZentTest {

// Starts Args[0] (searched in PATH) with the arguments and this process's environment; its pid,
// or -1 when it could not be started.
pid_t SpawnProgram(std::vector<std::string> Args);

// Ends a program SpawnProgram started (SIGTERM) and waits for it, at most 30 s, then kills it
// (SIGKILL) and fails the test, saying so; Pid is -1 afterwards.
void EndProgram(pid_t& Pid);

// Waits (at most Bound) for a program SpawnProgram started to end by itself: true with its
// wait status in Status and Pid -1, false while it still runs.
bool WaitForProgramEnd(pid_t& Pid, int& Status, std::chrono::milliseconds Bound);

// Starts a socat pair whose two pseudo-terminals are linked at EndA and EndB, raw and without
// echo, and waits (at most 30 s) for both links to be there, failing the test, saying so,
// when they are not; socat's pid, or -1.
pid_t SpawnSocatPair(const std::string& EndA, const std::string& EndB);

} // namespace ZentTest
