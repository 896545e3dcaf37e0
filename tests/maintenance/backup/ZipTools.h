// ZipTools: the archive handed to the real tools users open it with: Info-ZIP's unzip,
// Debian's Python zipfile, 7-Zip and libarchive's bsdtar.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ZipTest {

struct TToolRun {
    int ExitCode = -1;
    std::string Output; // stdout and stderr together
};

// Runs Command (a shell line) in the test's home under a UTF-8 locale.
TToolRun RunTool(const std::string& Command);

// Every tool tests the archive (data and CRCs) and lists exactly Names (UTF-8, in order).
// Failures are gtest failures naming the tool and its output.
void ExpectAcceptedByAllTools(const std::filesystem::path& Archive,
                              const std::vector<std::string>& Names);

} // namespace ZipTest
