// FindFirst/FindNext: Windows masks without regard to case, the attribute filter, and NTFS's
// order whatever order the folder holds its names in.
#include "platform/rtl/FileFind.h"

#include "platform/rtl/FileSystem.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes Size bytes of 'x', so a search record can be checked against a known size.
void Touch(const fs::path& Path, std::size_t Size = 1) { ZentTest::WriteFileBytes(Path, std::string(Size, 'x')); }

// Collects names until FindFirst or FindNext returns nonzero. FindClose also runs when FindFirst
// found nothing and the loop body never ran.
std::vector<AnsiString> List(const std::string& Path, std::int32_t Attr) {
    std::vector<AnsiString> Names;
    TSearchRec F;
    for (int R = FindFirst(Path, Attr, F); R == 0; R = FindNext(F))
        Names.push_back(F.Name);
    FindClose(F);
    return Names;
}

TEST(FileFindTest, MasksMatchAsInWindows) {
    struct Case {
        AnsiString Name, Mask;
        bool Matches;
        const char* Why;
    };
    const Case Cases[] = {
        {"driver.LD", "*.ld", true, "case is ignored"},
        {"driver.ldx", "*.ld", false, "the extension must end"},
        {"semponto", "*.*", true, "*.* matches names without a dot"},
        {"semponto", "*.", true, "a mask ending in . wants no extension"},
        {"com.ext", "*.", false, "... so a name with one fails"},
        {"LS01.dat", "LS*.dat", true, "a prefix and a star"},
        {"LS.dat", "LS?.dat", false, "? is exactly one character"},
        {"LS1.dat", "LS?.dat", true, "? is one character"},
        {"AÇÃO.TXT"_a, "ação.*"_a, true, "accented letters fold too"},
        {"abc", "a*b*c*", true, "stars may match nothing"},
        {"abcbd", "a*bd", true, "backtracking after a false start"},
        {"", "*", true, "an empty name matches *"},
        {"abc", "**c", true, "two stars are one"},
        {"abc", "?*?", true, "stars between marks"},
        {"ab", "???", false, "? never matches nothing"},
        {"abc", "", false, "an empty mask matches no name"},
        {"a.b.c", "*.c", true, "the last extension"},
        {std::string(300, 'x'), std::string(150, '*') + "x", true, "long masks stay linear"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(MatchesFileMask(C.Name, C.Mask), C.Matches);
    }
}

class FindTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests below reach this folder as "c:\\ctrls". The lower-case name resolves to CTRLS
        // because folders are found without regard to case.
        Dir = ZentTest::TestHome() / "root" / "CTRLS";
        // The names cover three matching files in mixed case, gama.ldx which the mask refuses, and
        // a leading-dot name that FileGetAttr reports as faHidden.
        for (const char* Name : {"zeta.ld", "Alfa.LD", "beta.ld", "gama.ldx", ".oculto.ld"})
            Touch(Dir / Name, 3);
        // sub.ld is a folder that matches "*.ld", so only the faDirectory bit decides whether it
        // is listed.
        fs::create_directory(Dir / "sub.ld");
    }
    fs::path Dir;
};

TEST_F(FindTest, ListsMatchesInNtfsOrder) {
    // With hidden entries and folders filtered out, three names remain, ordered as if their case
    // were ignored ("Alfa.LD" comes before "beta.ld").
    EXPECT_EQ(List("c:\\ctrls\\*.ld", faAnyFile & ~(faHidden | faDirectory)),
              (std::vector<AnsiString>{"Alfa.LD", "beta.ld", "zeta.ld"}))
        << "the folder is found without regard to case, names sorted as NTFS sorts them";
    EXPECT_EQ(List("c:\\ctrls\\*.ld", faHidden), (std::vector<AnsiString>{".oculto.ld", "Alfa.LD", "beta.ld", "zeta.ld"}));
    EXPECT_EQ(List("c:\\ctrls\\*.ld", faDirectory), (std::vector<AnsiString>{"Alfa.LD", "beta.ld", "sub.ld", "zeta.ld"}));
    // The "*" mask with faDirectory also lists "." and "..". gama.ldx appears here because this
    // mask accepts every name.
    EXPECT_EQ(List("c:\\ctrls\\*", faDirectory),
              (std::vector<AnsiString>{".", "..", "Alfa.LD", "beta.ld", "gama.ldx", "sub.ld", "zeta.ld"}))
        << "folders list . and .., as Windows' do";
}

TEST_F(FindTest, FillsTheSearchRecord) {
    TSearchRec F;
    ASSERT_EQ(FindFirst((Dir / "beta.ld").string(), faAnyFile, F), 0);
    EXPECT_EQ(F.Name, "beta.ld");
    EXPECT_EQ(F.Size, 3);
    EXPECT_EQ(F.Attr, 0);
    EXPECT_EQ(F.Time, FileAge((Dir / "beta.ld").string()));
    // Once the matches run out, FindNext returns 18, and it keeps returning 18 on every later
    // call.
    EXPECT_EQ(FindNext(F), 18) << "no more files";
    EXPECT_EQ(FindNext(F), 18);
    FindClose(F);
    ASSERT_EQ(FindFirst((Dir / "sub.ld").string(), faDirectory, F), 0);
    EXPECT_EQ(F.Attr, faDirectory);
    EXPECT_EQ(F.Size, 0);
    FindClose(F);
}

TEST_F(FindTest, ReportsMissingFoldersAndNoMatches) {
    TSearchRec F;
    // Return value 2 means the folder exists but nothing matches. Value 3 means the folder part
    // cannot be reached, which includes the case where a file stands in its place.
    EXPECT_EQ(FindFirst((Dir / "*.xyz").string(), faAnyFile, F), 2) << "nothing matches";
    EXPECT_EQ(FindFirst((Dir / "nada" / "*.ld").string(), faAnyFile, F), 3) << "no such folder";
    EXPECT_EQ(FindFirst((Dir / "beta.ld" / "*").string(), faAnyFile, F), 3) << "a file where a folder is expected";
    // A search whose FindFirst failed still answers FindNext with 18 and can be closed.
    EXPECT_EQ(FindNext(F), 18);
    FindClose(F);
}

TEST_F(FindTest, AttributesAsWindowsValues) {
    // Leaving only the owner read permission is what FileGetAttr reports as faReadOnly.
    fs::permissions(Dir / "zeta.ld", fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(FileGetAttr((Dir / "zeta.ld").string()), faReadOnly);
    EXPECT_EQ(FileGetAttr((Dir / ".oculto.ld").string()), faHidden);
    EXPECT_EQ(FileGetAttr((Dir / "sub.ld").string()), faDirectory);
    fs::create_symlink(Dir / "beta.ld", Dir / "elo");
    EXPECT_EQ(FileGetAttr((Dir / "elo").string()), faSymLink);
    EXPECT_EQ(FileGetAttr((Dir / "nada").string()), -1);
}

} // namespace
