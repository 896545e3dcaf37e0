// File and folder routines: existence tests, deletes that never follow a link, Windows'
// rename and copy rules, DOS dates and free space.
#include "platform/rtl/FileSystem.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Paths.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Touch writes the given bytes, so the tests below can check which file's content ended up where.
void Touch(const fs::path& Path, const std::string& Bytes = "x") { ZentTest::WriteFileBytes(Path, Bytes); }

class FileSystemTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "files";
        fs::create_directories(Dir);
    }
    // Name gives the path as a string, because the routines under test take strings, not paths.
    std::string Name(const char* Leaf) const { return (Dir / Leaf).string(); }
    fs::path Dir;
};

TEST_F(FileSystemTest, ExistenceFollowsWindowsMeanings) {
    Touch(Dir / "arquivo");
    fs::create_directory(Dir / "pasta");
    fs::create_symlink(Dir / "arquivo", Dir / "link");
    // "quebrado" points to "sumiu", which is never created, so it is a link with no target.
    fs::create_symlink(Dir / "sumiu", Dir / "quebrado");
    fs::create_directory_symlink(Dir / "pasta", Dir / "linkpasta");
    struct Case {
        const char* Leaf;
        bool File, Folder;
        const char* Why;
    };
    const Case Cases[] = {
        {"arquivo", true, false, "a plain file"},
        {"pasta", false, true, "a folder is no file"},
        {"link", true, false, "a link to a file"},
        {"quebrado", true, false, "a dangling link still exists, so it can be deleted"},
        {"linkpasta", false, true, "a link to a folder is a folder"},
        {"nada", false, false, "missing"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(FileExists(Name(C.Leaf)), C.File);
        EXPECT_EQ(DirectoryExists(Name(C.Leaf)), C.Folder);
    }
}

TEST_F(FileSystemTest, DeleteFileRemovesTheLinkNeverItsTarget) {
    Touch(Dir / "alvo", "keep");
    fs::create_symlink(Dir / "alvo", Dir / "link");
    fs::create_directory(Dir / "pasta");
    EXPECT_TRUE(DeleteFile(Name("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Dir / "link")));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "alvo"), "keep");
    // Only files are deleted. A folder fails even when it is empty, and it stays where it was.
    EXPECT_FALSE(DeleteFile(Name("pasta"))) << "never a folder, even an empty one";
    EXPECT_TRUE(fs::exists(Dir / "pasta"));
    EXPECT_FALSE(DeleteFile(Name("nada")));
    // Deleting a missing name fails with error 2.
    EXPECT_EQ(GetLastError(), 2u);
}

TEST_F(FileSystemTest, FoldersAreMadeAndRemovedAsTheClassLibraryDoes) {
    // Backslashes work as separators, so "a\\b\\c" creates three nested folders in one call.
    EXPECT_TRUE(ForceDirectories(Name("a\\b\\c")));
    EXPECT_TRUE(fs::is_directory(Dir / "a" / "b" / "c"));
    EXPECT_TRUE(ForceDirectories(Name("a/b/c/"))) << "an existing folder is fine";
    // An empty name raises EInOutError instead of returning false.
    EXPECT_THROW(ForceDirectories(""), EInOutError);
    EXPECT_TRUE(ForceDirectories("/")) << "the root exists";
    EXPECT_TRUE(ForceDirectories("c:\\"));
    Touch(Dir / "arquivo");
    EXPECT_FALSE(ForceDirectories(Name("arquivo/sub"))) << "a file where a folder is expected";
    EXPECT_FALSE(CreateDir(Name("x/y"))) << "CreateDir makes no parents";
    EXPECT_TRUE(CreateDir(Name("x")));
    EXPECT_FALSE(CreateDir(Name("x")));
    // "a" still holds b and c, so RemoveDir fails. The innermost folder c is empty and goes.
    EXPECT_FALSE(RemoveDir(Name("a"))) << "only an empty folder goes";
    EXPECT_TRUE(RemoveDir(Name("a/b/c")));
    EXPECT_FALSE(fs::exists(Dir / "a" / "b" / "c"));
}

TEST_F(FileSystemTest, RenameRefusesAnExistingTarget) {
    Touch(Dir / "velho", "1");
    Touch(Dir / "ocupado", "2");
    EXPECT_FALSE(RenameFile(Name("velho"), Name("ocupado")));
    // An existing target makes the rename fail with error 80, and the target's content is left as
    // it was.
    EXPECT_EQ(GetLastError(), 80u);
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "ocupado"), "2");
    EXPECT_TRUE(RenameFile(Name("velho"), Name("novo")));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "novo"), "1");
    EXPECT_FALSE(RenameFile(Name("sumiu"), Name("outro")));
}

// MoveFileEx with MOVEFILE_REPLACE_EXISTING: the new file takes the old one's place whole.
TEST_F(FileSystemTest, RenameReplacingPutsTheNewFileInPlace) {
    Touch(Dir / "novo.parcial", "novo");
    Touch(Dir / "atual", "antigo");
    EXPECT_TRUE(RenameFileReplacing(Name("novo.parcial"), Name("atual")));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "atual"), "novo");
    EXPECT_FALSE(fs::exists(Dir / "novo.parcial"));
    // Replacing also works when the target name is free.
    EXPECT_TRUE(RenameFileReplacing(Name("atual"), Name("livre")));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "livre"), "novo");

    // What cannot be done leaves both names as they were.
    EXPECT_FALSE(RenameFileReplacing(Name("sumiu"), Name("livre")));
    EXPECT_EQ(GetLastError(), 2u);
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "livre"), "novo");
    fs::create_directories(Dir / "pasta");
    // A folder as the target fails, and both the file and the folder stay as they were.
    EXPECT_FALSE(RenameFileReplacing(Name("livre"), Name("pasta")));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "livre"), "novo");
    EXPECT_TRUE(fs::is_directory(Dir / "pasta"));
    EXPECT_FALSE(RenameFileReplacing(Name("pasta"), Name("livre"))) << "a folder is no file";
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "livre"), "novo");
}

TEST_F(FileSystemTest, CopyKeepsTheModificationTimeAndMode) {
    Touch(Dir / "origem", std::string(200000, 'q'));
    // A fixed modification time, so the copy's time can be compared exactly with the source's.
    const auto Old = fs::file_time_type(std::chrono::seconds(1700000000));
    fs::last_write_time(Dir / "origem", Old);
    // The mode is replaced with owner read-write plus group read, so the check below compares a
    // mode that the copy would not get by default.
    fs::permissions(Dir / "origem", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    ASSERT_TRUE(CopyFile(Name("origem"), Name("copia"), true));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "copia"), std::string(200000, 'q'));
    EXPECT_EQ(fs::last_write_time(Dir / "copia"), Old);
    EXPECT_EQ(fs::status(Dir / "copia").permissions(), fs::status(Dir / "origem").permissions());

    Touch(Dir / "existe", "antigo");
    // With the third argument true, an existing target makes the copy fail with error 80, and the
    // target keeps its content. With false, as on the next copy, it is overwritten.
    EXPECT_FALSE(CopyFile(Name("origem"), Name("existe"), true));
    EXPECT_EQ(GetLastError(), 80u);
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "existe"), "antigo");
    EXPECT_TRUE(CopyFile(Name("origem"), Name("existe"), false));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "existe").size(), 200000u);
    EXPECT_FALSE(CopyFile(Name("sumiu"), Name("x"), false));
    // The parent folders of the target are not created, so this copy fails.
    EXPECT_FALSE(CopyFile(Name("origem"), Name("sem/pasta/x"), false));
    // Exactly three entries remain in the folder: origem, copia and existe. None of the failed
    // copies left another file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 3)
        << "no temporary file is left behind";
}

// Call, in a child whose end is waited for with a bound (an open of a FIFO nobody writes would
// wait for ever): its result and GetLastError as the child's exit status, 0 when it succeeded,
// the error + 1 else; -1 when the child did not end in time (it is killed then).
int StatusOfACallInAChild(const std::function<bool()>& Call) {
    const pid_t Child = ::fork();
    if (Child == 0)
        ::_exit(Call() ? 0 : static_cast<int>(std::min<std::uint32_t>(GetLastError(), 100)) + 1);
    int Status = 0;
    // A failed fork is reported as -1, the same as a timeout, and the tests treat it as a failure.
    if (Child < 0)
        return -1;
    // waitpid with WNOHANG is polled until the child has ended, for at most 30 seconds. After that
    // the child is killed and reaped, so no zombie process is left.
    if (!ZentTest::WaitUntil([&] { return ::waitpid(Child, &Status, WNOHANG) == Child; }, std::chrono::seconds(30))) {
        ::kill(Child, SIGKILL);
        ::waitpid(Child, &Status, 0);
        return -1;
    }
    // A child that ended through a signal has no exit code, so it also gives -1.
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// A source that is no regular file fails at once (error 5), where a plain open of a FIFO
// would wait. A link is followed to what it names, a regular file is copied through it.
TEST_F(FileSystemTest, CopyRefusesWhatIsNotARegularFileAtOnce) {
    ASSERT_EQ(::mkfifo((Dir / "fila").c_str(), 0600), 0);
    fs::create_symlink(Dir / "fila", Dir / "elo-fila");
    Touch(Dir / "origem", "conteudo");
    fs::create_symlink(Dir / "origem", Dir / "elo-origem");
    const struct {
        const char* Source;
        bool Copied;
        std::uint32_t Error;
    } Cases[] = {
        {"fila", false, 5},
        {"elo-fila", false, 5},
        {"elo-origem", true, 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Source);
        // The target is removed before each row, so the existence check below reflects this row
        // alone.
        fs::remove(Dir / "copia");
        const int Status = StatusOfACallInAChild([&] { return CopyFile(Name(C.Source), Name("copia"), false); });
        ASSERT_NE(Status, -1) << "the copy waited for the source";
        // The status holds the error plus 1, so error 5 shows up as 6.
        EXPECT_EQ(Status, C.Copied ? 0 : static_cast<int>(C.Error) + 1);
        EXPECT_EQ(fs::exists(Dir / "copia"), C.Copied);
        if (C.Copied) {
            EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "copia"), "conteudo");
        }
    }
    // The failed copies must leave the FIFO itself in place.
    EXPECT_TRUE(fs::is_fifo(Dir / "fila"));
}

// The rename that flushes the file first never waits on a FIFO's open: it fails at once, and
// the FIFO keeps its name and the target its content.
TEST_F(FileSystemTest, AReplacingRenameOfAFifoFailsAtOnce) {
    ASSERT_EQ(::mkfifo((Dir / "fila").c_str(), 0600), 0);
    Touch(Dir / "alvo", "antigo");
    const int Status = StatusOfACallInAChild([&] { return RenameFileReplacing(Name("fila"), Name("alvo")); });
    ASSERT_NE(Status, -1) << "the rename waited for the FIFO";
    EXPECT_NE(Status, 0);
    EXPECT_TRUE(fs::is_fifo(Dir / "fila"));
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "alvo"), "antigo");
}

TEST(FileDateTest, PacksDosDates) {
    struct Case {
        int Y, M, D, H, N, S;
        std::uint32_t Packed;
        const char* Why;
    };
    // Date in the high word: (year - 1980) << 9 | month << 5 | day; time in the low word:
    // hour << 11 | minute << 5 | second / 2.
    constexpr Case Cases[] = {
        {1980, 1, 1, 0, 0, 0, 0x00210000, "the first day DOS can hold"},
        {2026, 12, 16, 13, 45, 30, 0x5D906DAF, "a recent afternoon"},
        {2026, 12, 16, 13, 45, 31, 0x5D906DAF, "odd seconds fall to the even second below"},
        {2107, 12, 31, 23, 59, 58, 0xFF9FBF7D, "the last day DOS can hold"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        const TDateTime When = EncodeDate(C.Y, C.M, C.D) + EncodeTime(C.H, C.N, C.S, 0);
        EXPECT_EQ(static_cast<std::uint32_t>(DateTimeToFileDate(When)), C.Packed);
        const TDateTime Back = FileDateToDateTime(static_cast<std::int32_t>(C.Packed));
        // Seconds are stored in two-second steps, so an odd second comes back one second earlier,
        // which is (S % 2) / 86400 of a day.
        EXPECT_NEAR(Back, When - (C.S % 2) / 86400.0, 1e-9);
    }
    EXPECT_EQ(DateTimeToFileDate(EncodeDate(1979, 12, 31)), 0) << "before 1980: no DOS date";
    // A packed value of 0 has month 0, which is no date, so reading it back raises EConvertError.
    EXPECT_THROW(FileDateToDateTime(0), EConvertError) << "month 0 is no date";
}

TEST_F(FileSystemTest, FileAgeAndFileSetDateAgree) {
    Touch(Dir / "datado");
    // Ten seconds is even, so the packed time stores it exactly and the date read back can be
    // compared with the original.
    const std::int32_t Age = DateTimeToFileDate(EncodeDate(2024, 2, 29) + EncodeTime(8, 30, 10, 0));
    // FileSetDate returns 0 on success and 2 for a missing file, as further down.
    EXPECT_EQ(FileSetDate(Name("datado"), Age), 0);
    EXPECT_EQ(FileAge(Name("datado")), Age);
    TDateTime When = 0;
    ASSERT_TRUE(FileAge(Name("datado"), When));
    EXPECT_NEAR(When, EncodeDate(2024, 2, 29) + EncodeTime(8, 30, 10, 0), 1e-9);
    // The one-argument FileAge returns -1 when there is no file. The two-argument form returns
    // false instead.
    EXPECT_EQ(FileAge(Name("nada")), -1);
    EXPECT_FALSE(FileAge(Name("nada"), When));
    EXPECT_EQ(FileSetDate(Name("nada"), Age), 2);
    fs::create_directory(Dir / "pasta");
    EXPECT_EQ(FileAge(Name("pasta")), -1) << "a folder has no file age";
}

TEST_F(FileSystemTest, DiskFreeLooksAtTheNearestExistingFolder) {
    const std::int64_t Free = DiskFree(Dir.string());
    EXPECT_GT(Free, 0);
    // A path that does not exist yet is answered from a folder further up that does exist, so it
    // still reports free space.
    EXPECT_EQ(DiskFree(Name("ainda/nao/existe/x.dbf")) > 0, true);
    // A name with '?' gives -1.
    EXPECT_EQ(DiskFree("a?b"), -1);
}

} // namespace
