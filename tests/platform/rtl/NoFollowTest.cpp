// Removals and appends that never follow a symbolic link, on real folders and links, and the
// identity that tells one folder under two names.
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/NoFollow.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test builds a fresh tree. "dentro" holds plain folders, files and links that point into
// "fora", so every case can compare what happens inside with what must survive outside.
class NoFollowTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "nofollow";
        // Clearing the folder first stops leftovers of an earlier run from changing which case
        // applies. remove_all deletes links themselves, not what they point to.
        fs::remove_all(Dir);
        fs::create_directories(Dir / "dentro" / "sub");
        fs::create_directories(Dir / "fora");
        std::ofstream(Dir / "dentro" / "sub" / "arquivo.txt") << "x";
        std::ofstream(Dir / "fora" / "vitima.txt") << "x";
        fs::create_directory(Dir / "fora" / "vazia");
        fs::create_directory(Dir / "dentro" / "vazia");
        // A folder of the installation that links elsewhere, and links named as entries.
        fs::create_directory_symlink(Dir / "fora", Dir / "dentro" / "b");
        fs::create_symlink(Dir / "fora" / "vitima.txt", Dir / "dentro" / "link.txt");
        fs::create_directory_symlink(Dir / "fora" / "vazia", Dir / "dentro" / "linkvazia");
    }
    // Relative names are joined to Dir and passed as strings, which is what the functions under
    // test take.
    std::string Name(const fs::path& Relative) const { return (Dir / Relative).string(); }
    fs::path Dir;
};

// The cases share one tree and run in order, so a case that removes something changes what later
// cases see.
TEST_F(NoFollowTest, AFileGoesOnlyWhenNoStepOfItsPathIsALink) {
    struct Case {
        const char* Name;
        bool Removed;
        const char* Left; // what must still be there afterwards, "" nothing to check
        const char* Why;
    };
    const Case Cases[] = {
        {"dentro/sub/arquivo.txt", true, "", "plain folders all the way"},
        {"dentro/b/vitima.txt", false, "fora/vitima.txt", "a folder of the path links elsewhere"},
        {"dentro/link.txt", true, "fora/vitima.txt", "a link itself goes, never its target"},
        {"dentro/nada.txt", false, "", "missing"},
        {"dentro/vazia", false, "dentro/vazia", "a folder is no file"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(DeleteFileNoFollow(Name(C.Name)), C.Removed);
        if (C.Removed)
            EXPECT_FALSE(fs::exists(fs::symlink_status(Dir / C.Name)));
        // Left is checked by its first character: an empty string means there is nothing to
        // verify.
        if (*C.Left)
            EXPECT_TRUE(fs::exists(Dir / C.Left));
    }
}

// A folder is removed only when it is empty and reached through real folders. A link to an empty
// folder is refused even though its target would qualify.
TEST_F(NoFollowTest, AFolderGoesOnlyWhenEmptyAndNoStepIsALink) {
    struct Case {
        const char* Name;
        bool Removed;
        const char* Left;
        const char* Why;
    };
    const Case Cases[] = {
        {"dentro/vazia", true, "", "an empty folder"},
        {"dentro/sub", false, "dentro/sub/arquivo.txt", "not empty"},
        {"dentro/linkvazia", false, "fora/vazia", "a link to a folder is not taken for one"},
        {"dentro/b/vazia", false, "fora/vazia", "a folder of the path links elsewhere"},
        {"dentro/nenhuma", false, "", "missing"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(RemoveDirNoFollow(Name(C.Name)), C.Removed);
        if (C.Removed)
            EXPECT_FALSE(fs::exists(fs::symlink_status(Dir / C.Name)));
        if (*C.Left)
            EXPECT_TRUE(fs::exists(Dir / C.Left));
    }
    // The refused link must still be a link afterwards: it was neither removed nor replaced.
    EXPECT_TRUE(fs::is_symlink(Dir / "dentro" / "linkvazia"));
}

// The append must add after the existing bytes and create a missing file. It must refuse when the
// name is a link or a folder, or when its folder is missing.
TEST_F(NoFollowTest, AnAppendGoesToTheEndAndNeverThroughALinkAtTheName) {
    // The file is seeded so that the first case can show appending rather than overwriting.
    std::ofstream(Dir / "dentro" / "log.txt") << "linha 1\r\n";
    struct Case {
        const char* Name;
        bool Written;
        const char* Target;   // the file whose content is checked afterwards
        const char* Content;  // what it must hold then
        const char* Why;
    };
    const Case Cases[] = {
        {"dentro/log.txt", true, "dentro/log.txt", "linha 1\r\nlinha 2\r\n", "after what the file held"},
        {"dentro/novo.txt", true, "dentro/novo.txt", "linha 2\r\n", "a missing file is made"},
        {"dentro/link.txt", false, "fora/vitima.txt", "x", "a link planted under the name"},
        {"dentro/nenhuma/log.txt", false, "", "", "a missing folder"},
        {"dentro/vazia", false, "", "", "a folder is no file"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(AppendFileNoFollow(Name(C.Name), "linha 2\r\n"), C.Written);
        // Failing cases with nothing to read leave Target empty, and the content check is skipped.
        if (*C.Target)
            EXPECT_EQ(ZentTest::ReadFileBytes(Dir / C.Target), C.Content);
    }
    // After the refusals, the planted link is intact and the missing folder was not created along
    // the way.
    EXPECT_TRUE(fs::is_symlink(Dir / "dentro" / "link.txt"));
    EXPECT_FALSE(fs::exists(Dir / "dentro" / "nenhuma"));
    // A file the append makes is its owner's alone: the folder may be shared.
    const fs::perms Grupo = fs::perms::group_all | fs::perms::others_all;
    // None of the group or others bits may be set, and the owner gets exactly read and write, with
    // no execute.
    EXPECT_EQ(fs::status(Dir / "dentro" / "novo.txt").permissions() & Grupo, fs::perms::none);
    EXPECT_EQ(fs::status(Dir / "dentro" / "novo.txt").permissions() & fs::perms::owner_all,
              fs::perms::owner_read | fs::perms::owner_write);
}

// FileIdentity names the folder itself. A trailing delimiter, ".." steps and a directory link all
// give the same value as "fora". A missing name, an empty name and a name with "?" give nullopt.
TEST_F(NoFollowTest, TheIdentityIsTheSameFolderWhateverTheSpelling) {
    const auto Fora = FileIdentity(Name("fora"));
    ASSERT_TRUE(Fora);
    EXPECT_EQ(FileIdentity(Name("fora/")), Fora);
    // This climbs out of two real folders, back up to Dir, and then into fora.
    EXPECT_EQ(FileIdentity(Name("dentro/sub/../../fora")), Fora);
    EXPECT_EQ(FileIdentity(Name("dentro/b")), Fora) << "a link names what it links to";
    EXPECT_NE(FileIdentity(Name("dentro")), Fora);
    EXPECT_EQ(FileIdentity(Name("nenhuma")), std::nullopt);
    EXPECT_EQ(FileIdentity(""), std::nullopt);
    EXPECT_EQ(FileIdentity(Name("fora/?")), std::nullopt) << "a name no file can have";
}

} // namespace
