// Includes and links agree: a library or program of the tree includes only headers of itself
// and of the targets it links (directly or through them). The build writes every target with
// its sources and the targets it links (tests/CMakeLists.txt); this reads each source's
// project includes against that.
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TTarget {
    std::vector<fs::path> Sources;
    std::vector<std::string> Linked;
};

std::vector<std::string> Split(const std::string& Text, char Delimiter) {
    std::vector<std::string> Parts;
    std::stringstream In(Text);
    for (std::string Part; std::getline(In, Part, Delimiter);)
        if (!Part.empty())
            Parts.push_back(Part);
    return Parts;
}

std::map<std::string, TTarget> ReadTargets(const fs::path& File) {
    std::map<std::string, TTarget> Targets;
    std::ifstream In(File);
    for (std::string Line; std::getline(In, Line);) {
        std::vector<std::string> Fields;
        std::stringstream Row(Line);
        for (std::string Field; std::getline(Row, Field, '\t');)
            Fields.push_back(Field);
        if (Fields.empty() || Fields[0].empty())
            continue;
        Fields.resize(3);
        TTarget& T = Targets[Fields[0]];
        for (const std::string& Source : Split(Fields[1], ';'))
            T.Sources.push_back(fs::path(Source).lexically_normal());
        T.Linked = Split(Fields[2], ';');
    }
    return Targets;
}

// The target itself and every target of the tree it links, directly or through another.
std::set<std::string> Reach(const std::map<std::string, TTarget>& Targets, const std::string& From) {
    std::set<std::string> Seen{From};
    std::vector<std::string> Next{From};
    while (!Next.empty()) {
        const std::string Each = Next.back();
        Next.pop_back();
        for (const std::string& Dep : Targets.at(Each).Linked)
            if (Targets.count(Dep) && Seen.insert(Dep).second)
                Next.push_back(Dep);
    }
    return Seen;
}

TEST(IncludeGraphTest, EveryTargetIncludesOnlyWhatItLinks) {
    const fs::path Top = ZentTest::SourceDir();
    const auto Targets = ReadTargets(ZentTest::BinaryDir() / "zent-targets.txt");
    ASSERT_TRUE(Targets.count("platform_rtl") && Targets.count("foundation") && Targets.count("opcserver_remote"))
        << "the build's list of targets is missing or incomplete";

    // Who owns a file: the targets that list it, else (a header a program does not list) the
    // targets that build a source of its folder.
    std::map<fs::path, std::set<std::string>> Listed, ByFolder;
    for (const auto& [Name, T] : Targets)
        for (const fs::path& Source : T.Sources) {
            Listed[Source].insert(Name);
            ByFolder[Source.parent_path()].insert(Name);
        }
    auto Owners = [&](const fs::path& File) {
        const auto L = Listed.find(File);
        if (L != Listed.end())
            return L->second;
        const auto F = ByFolder.find(File.parent_path());
        return F != ByFolder.end() ? F->second : std::set<std::string>{};
    };

    const std::regex Include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> Offenders;
    for (const auto& [Name, T] : Targets) {
        const auto Reached = Reach(Targets, Name);
        for (const fs::path& Source : T.Sources) {
            std::ifstream In(Source);
            std::smatch M;
            for (std::string Line; std::getline(In, Line);) {
                // Only directives go to the (slow) expression.
                const auto First = Line.find_first_not_of(" \t");
                if (First == std::string::npos || Line[First] != '#' || !std::regex_search(Line, M, Include))
                    continue;
                fs::path Header = (Top / M[1].str()).lexically_normal();
                if (!fs::exists(Header))
                    Header = (Source.parent_path() / M[1].str()).lexically_normal();
                const auto Relative = fs::relative(Source, Top).generic_string();
                if (!fs::exists(Header)) {
                    Offenders.push_back(Name + ": " + Relative + " includes " + M[1].str() + ", found nowhere");
                    continue;
                }
                const auto Own = Owners(Header);
                bool Linked = false;
                for (const std::string& Owner : Own)
                    Linked = Linked || Reached.count(Owner) > 0;
                if (Linked)
                    continue;
                std::string Who = Own.empty() ? "no target" : "";
                for (const std::string& Owner : Own)
                    Who += (Who.empty() ? "" : ", ") + Owner;
                Offenders.push_back(Name + ": " + Relative + " includes " + M[1].str() + " of " + Who +
                                    ", which it does not link");
            }
        }
    }
    EXPECT_TRUE(Offenders.empty()) << [&] {
        std::string All;
        for (const auto& Each : Offenders)
            All += Each + "\n";
        return All;
    }();
}

} // namespace
