// Only platform/ sees Qt: no source or header elsewhere in the tree includes a Qt header.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// Files outside platform/ that the graphics layer's own work placed there with a Qt include;
// each is named with why, so a new one cannot slip in unseen.
const char* const KnownExceptions[] = {
    "tests/platform/gfx/GfxTestMain.cpp", // makes the QGuiApplication the graphics tests need
    "bench/gfx/CanvasBench.cpp",          // measures the canvas against plain QPainter
};

bool Excepted(const std::string& Relative) {
    for (const char* Each : KnownExceptions)
        if (Relative == Each)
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
        if (Relative.starts_with("platform/") || Relative.starts_with("build") || Relative.starts_with(".git") ||
            Excepted(Relative))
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
