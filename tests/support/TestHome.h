// TestHome: every test runs in a temporary home of its own, so tests never meet each other's
// files and nothing touches the real home or root (ctest -j is safe).
#pragma once

#include <filesystem>

namespace ZentTest {

// The folder of the running test; HOME, the XDG folders and every ZENT_* folder are in it.
const std::filesystem::path& TestHome();

// Two folders of that home the programs see as their own: the program folder (ZENT_HOME,
// <home>/app), where a program finds its files and "%APP%" names, and the Windows folder
// (ZENT_WINDIR, <home>/windows), where bare INI names lie.
std::filesystem::path TestProgramFolder();
std::filesystem::path TestWindowsFolder();

// The repository's source folder, for data files the tests read.
std::filesystem::path SourceDir();

// The build folder, where tests leave artifacts (PNGs) for people to look at.
std::filesystem::path BinaryDir();

// Kills every process started since the test that has Home began (each has Home in its
// environment), and waits for them to end. The listener does it when a test ends, whatever
// its result.
void EndProcessesStartedIn(const std::filesystem::path& Home);

// The environment variable that marks the processes of one run of the suite (its value: the
// pid of the ctest that runs it); every program a test starts inherits it. The suite's last
// check (tests/support/no-process-left) ends the marked programs still running, and no other.
inline constexpr const char* TestRunVariable = "ZENT_TEST_RUN";

// Registers the listener that makes and removes the home around each test, and marks the
// process with TestRunVariable. Called by the test mains before RUN_ALL_TESTS.
void InstallTestHome();

} // namespace ZentTest
