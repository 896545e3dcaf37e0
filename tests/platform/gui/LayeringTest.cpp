// Only platform/ sees Qt: no subsystem, program or subsystem test includes a Qt header.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Where Qt may appear besides platform/: the layer's own tests, the test harness that drives
// real widgets, and benchmarks that measure our drawing against plain QPainter.
const char* const QtAllowed[] = {"platform/", "tests/platform/", "tests/support/", "bench/",
                                 "build", ".git"};

bool Allowed(const std::string& Relative) {
    for (const char* Prefix : QtAllowed)
        if (Relative.starts_with(Prefix))
            return true;
    return false;
}

TEST(LayeringTest, NothingOutsidePlatformIncludesAQtHeader) {
    const std::filesystem::path Top = ZentTest::SourceDir();
    ASSERT_TRUE(std::filesystem::exists(Top / "platform")) << Top;
    const std::regex QtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/|qpa/)[^>"]*[>"])");
    std::vector<std::string> Offenders;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Top)) {
        const auto Relative = std::filesystem::relative(Entry.path(), Top).generic_string();
        if (Allowed(Relative))
            continue;
        const auto Ext = Entry.path().extension().string();
        if (!Entry.is_regular_file() || (Ext != ".h" && Ext != ".cpp" && Ext != ".hpp" && Ext != ".cc"))
            continue;
        std::ifstream File(Entry.path());
        std::string Line;
        while (std::getline(File, Line))
            if (std::regex_search(Line, QtInclude))
                Offenders.push_back(Relative + ": " + Line);
    }
    EXPECT_TRUE(Offenders.empty()) << [&] {
        std::string All;
        for (const auto& Each : Offenders)
            All += Each + "\n";
        return All;
    }();
}

} // namespace
