// Copies made together: each target is the old file or the whole new one, with the source's
// time and mode; names resolve without regard to case as every name does; the one flush comes
// at the end. And several files saved together: all replaced or none.
#include "platform/rtl/CopyBatch.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/SafeSave.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

// Counts entries anywhere under Dir whose name starts with a dot, each adding the bool's 0 or 1;
// the tests expect 0 afterwards, so no hidden temporary or kept file may be left behind.
int Hidden(const fs::path& Dir) {
    int N = 0;
    for (const auto& E : fs::recursive_directory_iterator(Dir))
        N += E.path().filename().string().starts_with(".");
    return N;
}

class CopyBatchTest : public testing::Test {
protected:
    // The source a.dat gets mode rw-r----- and a time 30 hours in the past, so a copy that took
    // the default mode or the current time would fail the comparisons.
    void SetUp() override {
        Src = ZentTest::TestHome() / "origem";
        Dst = ZentTest::TestHome() / "destino";
        ZentTest::WriteFileBytes(Src / "a.dat", "novo a");
        ZentTest::WriteFileBytes(Src / "B.dat", "novo b");
        fs::permissions(Src / "a.dat", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::last_write_time(Src / "a.dat", fs::file_time_type::clock::now() - std::chrono::hours(30));
        fs::create_directories(Dst);
    }
    // Clears the fault hook even when a test stops early, so an injected failure never reaches the
    // next test.
    void TearDown() override { SetSafeSaveFault({}); }
    static AnsiString Name(const fs::path& P) { return P.string(); }
    fs::path Src, Dst;
};

TEST_F(CopyBatchTest, CopiesKeepTimeAndModeAndReplaceWhatIsThere) {
    // The target folder already holds b.DAT, so the copy to B.dat below must find it and replace
    // it rather than add a second file.
    ZentTest::WriteFileBytes(Dst / "b.DAT", "velho b"); // the same name in another case
    TCopyBatch Batch;
    ASSERT_TRUE(Batch.Copy(Name(Src / "a.dat"), Name(Dst / "a.dat")));
    ASSERT_TRUE(Batch.Copy(Name(Src / "B.dat"), Name(Dst / "B.dat")));
    // A second copy to a target already written by this batch must still succeed and leave the
    // same bytes.
    ASSERT_TRUE(Batch.Copy(Name(Src / "a.dat"), Name(Dst / "a.dat"))) << "again, over the first copy";
    ASSERT_TRUE(Batch.Finish());
    EXPECT_EQ(ZentTest::ReadFileBytes(Dst / "a.dat"), "novo a");
    EXPECT_EQ(fs::last_write_time(Dst / "a.dat"), fs::last_write_time(Src / "a.dat"));
    EXPECT_EQ(fs::status(Dst / "a.dat").permissions(), fs::status(Src / "a.dat").permissions());
    EXPECT_EQ(ZentTest::ReadFileBytes(Dst / "b.DAT"), "novo b") << "the file of the other case is replaced";
    // Fails only when both spellings exist as two distinct files.
    EXPECT_FALSE(fs::exists(Dst / "B.dat") && fs::exists(Dst / "b.DAT") && !fs::equivalent(Dst / "B.dat", Dst / "b.DAT"));
    EXPECT_EQ(Hidden(Dst), 0);
}

TEST_F(CopyBatchTest, FailuresLeaveTheTargetAsItWasAndSayWhy) {
    const struct {
        const char* In;       // what is in the way
        bool Folder;
        TSafeSaveStep Fault;  // Sync: none
        std::uint32_t Error;
        const char* Why;
    } Cases[] = {
        {"a.dat", true, TSafeSaveStep::Sync, 336, "a folder of the target's name"},
        {"a.dat", false, TSafeSaveStep::Write, 112, "the disk fills up while writing"},
        {"", false, TSafeSaveStep::CreateTemporary, 2, "no room beside the target"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dst);
        fs::create_directories(Dst);
        if (*C.In) {
            if (C.Folder)
                fs::create_directories(Dst / C.In / "dentro");
            else
                ZentTest::WriteFileBytes(Dst / C.In, "velho");
        }
        const TSafeSaveStep Fault = C.Fault;
        // Sync marks the folder case, which injects nothing: the directory already named a.dat is
        // what makes the copy fail.
        if (Fault != TSafeSaveStep::Sync)
            SetSafeSaveFault([Fault](TSafeSaveStep Step) {
                // Only the chosen step fails, with ENOSPC for Write and ENOENT for any other step;
                // every other step returns 0 and goes ahead.
                return Step == Fault ? (Fault == TSafeSaveStep::Write ? ENOSPC : ENOENT) : 0;
            });
        TCopyBatch Batch;
        EXPECT_FALSE(Batch.Copy(Name(Src / "a.dat"), Name(Dst / "a.dat")));
        // The errno from the failing step must come back through GetLastError as the code listed
        // for its case.
        EXPECT_EQ(GetLastError(), C.Error);
        // The hook is cleared before the target is read back, so those reads cannot hit the
        // injected failure.
        SetSafeSaveFault({});
        if (*C.In && !C.Folder) {
            EXPECT_EQ(ZentTest::ReadFileBytes(Dst / C.In), "velho");
        }
        if (C.Folder) {
            EXPECT_TRUE(fs::is_directory(Dst / C.In / "dentro"));
        }
        EXPECT_EQ(Hidden(Dst), 0);
    }
}

TEST_F(CopyBatchTest, TheFlushComesOnceAtTheEndAndItsFailureIsReported) {
    int Flushes = 0;
    // Returns 0 for every step, so nothing fails; it only counts the file and folder flushes.
    SetSafeSaveFault([&](TSafeSaveStep Step) {
        Flushes += Step == TSafeSaveStep::Sync || Step == TSafeSaveStep::SyncFolder;
        return 0;
    });
    TCopyBatch Batch;
    ASSERT_TRUE(Batch.Copy(Name(Src / "a.dat"), Name(Dst / "a.dat")));
    // A second target folder on the same file system still adds no second flush.
    fs::create_directories(Dst / "outra");
    ASSERT_TRUE(Batch.Copy(Name(Src / "B.dat"), Name(Dst / "outra" / "B.dat")));
    EXPECT_EQ(Flushes, 0) << "nothing is flushed per copy";
    ASSERT_TRUE(Batch.Finish());
    EXPECT_EQ(Flushes, 1) << "one file system, one flush";
    // From here on each file flush fails with EIO, yet the copy below succeeds because nothing is
    // flushed until Finish.
    SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::Sync ? EIO : 0; });
    ASSERT_TRUE(Batch.Copy(Name(Src / "a.dat"), Name(Dst / "a.dat")));
    EXPECT_FALSE(Batch.Finish());
    // The flush failure is reported by Finish, through GetLastError.
    EXPECT_EQ(GetLastError(), 29u);
}

// The batch lists a target folder once; another program that adds or removes files there
// meanwhile, again and again, never makes a copy fail or come out short.
TEST_F(CopyBatchTest, FilesAnotherProgramAddsOrRemovesMeanwhileAreReplacedOrMade) {
    TCopyBatch Batch;
    ASSERT_TRUE(Batch.Copy(Name(Src / "a.dat"), Name(Dst / "primeiro.dat"))) << "the folder is listed";
    // The source exists as B.dat; naming it b.DAT must still find it.
    ASSERT_TRUE(Batch.Copy(Name(Src / "b.DAT"), Name(Dst / "segundo.dat"))) << "a source named in another case";
    EXPECT_EQ(ZentTest::ReadFileBytes(Dst / "segundo.dat"), "novo b");
    for (int I = 0; I < 30; ++I) {
        SCOPED_TRACE(I);
        const fs::path Novo = Dst / ("n" + std::to_string(I) + ".dat");
        const fs::path Anterior = Dst / ("n" + std::to_string(I - 1) + ".dat");
        // Another program: a file of the next copy's name made, the last copy removed.
        const std::string Outro = "printf velho > '" + Novo.string() + "' && rm -f '" + Anterior.string() + "'";
        ASSERT_EQ(std::system(Outro.c_str()), 0);
        // Novo now holds "velho", put there after the batch listed the folder, and must be
        // replaced whole.
        ASSERT_TRUE(Batch.Copy(Name(Src / "B.dat"), Name(Dst / Novo.filename())));
        EXPECT_EQ(ZentTest::ReadFileBytes(Novo), "novo b");
        ASSERT_TRUE(Batch.Copy(Name(Src / "a.dat"), Name(Anterior))) << "made again after its removal";
        EXPECT_EQ(ZentTest::ReadFileBytes(Anterior), "novo a");
    }
    ASSERT_TRUE(Batch.Finish());
    EXPECT_EQ(Hidden(Dst), 0);
}

int OpenDescriptors() {
    // The directory_iterator holds a descriptor of its own while counting, so each call counts it
    // once and two counts compare like with like.
    return static_cast<int>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// More copies than the batch's writeback thread queues at once: each is whole once the batch
// is finished or gone, and every descriptor the copies used is closed by then.
TEST_F(CopyBatchTest, ManyCopiesAreWholeAndEveryDescriptorIsClosed) {
    constexpr int Copies = 600;
    for (int I = 0; I < Copies; ++I)
        ZentTest::WriteFileBytes(Src / "muitos" / (std::to_string(I) + ".dat"), std::string(static_cast<std::size_t>(I * 37 % 5000), 'a' + I % 26));
    fs::create_directories(Dst / "muitos");
    const int Antes = OpenDescriptors();
    // The first pass finishes the batch and checks descriptors before it is destroyed; the second
    // only lets the batch go out of scope, so its destructor must complete the copies and close
    // their descriptors.
    for (const bool Termina : {true, false}) {
        SCOPED_TRACE(Termina ? "finished" : "dropped");
        {
            TCopyBatch Batch;
            for (int I = 0; I < Copies; ++I) {
                const std::string N = std::to_string(I) + ".dat";
                ASSERT_TRUE(Batch.Copy(Name(Src / "muitos" / N), Name(Dst / "muitos" / N)));
            }
            if (Termina) {
                ASSERT_TRUE(Batch.Finish());
                EXPECT_EQ(OpenDescriptors(), Antes);
            }
        }
        // Checked after the block closes, once the batch is destroyed, in both passes.
        EXPECT_EQ(OpenDescriptors(), Antes);
        for (int I = 0; I < Copies; ++I) {
            const std::string N = std::to_string(I) + ".dat";
            ASSERT_EQ(ZentTest::ReadFileBytes(Dst / "muitos" / N), ZentTest::ReadFileBytes(Src / "muitos" / N)) << N;
        }
    }
    EXPECT_EQ(Hidden(Dst), 0);
}

// A document's two files: when the second cannot be put in place, the first goes back to
// what it was; when one cannot be written, neither changes.
TEST_F(CopyBatchTest, FilesSavedTogetherAreAllReplacedOrNone) {
    const fs::path A = Dst / "doc.lobjp", B = Dst / "doc.ini";
    const struct {
        TSafeSaveStep Step;
        // Asks is counted only for calls of that step, so Rename with When 2 lets the first rename
        // through and fails the second.
        int When; // the ask of that step that fails (1-based)
        bool NewB; // B did not exist before
        const char* Failed;
        const char* Why;
    } Cases[] = {
        {TSafeSaveStep::Rename, 2, false, "doc.ini", "the second rename fails: the first is undone"},
        {TSafeSaveStep::Rename, 2, true, "doc.ini", "the same when the second file is new"},
        {TSafeSaveStep::Write, 2, false, "doc.ini", "the second file cannot be written"},
        {TSafeSaveStep::Sync, 1, false, "doc.lobjp", "the first file cannot be flushed"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        fs::remove_all(Dst);
        fs::create_directories(Dst);
        ZentTest::WriteFileBytes(A, "formas velhas");
        if (!C.NewB)
            ZentTest::WriteFileBytes(B, "ini velho");
        int Asks = 0;
        // The && stops before ++Asks for any other step, so only asks of C.Step are counted.
        SetSafeSaveFault([&](TSafeSaveStep Step) { return Step == C.Step && ++Asks == C.When ? EIO : 0; });
        const TFileContent Files[] = {{Name(A), "formas novas"}, {Name(B), "ini novo"}};
        TSaveFailure Failure;
        EXPECT_FALSE(SaveFilesTogether(Files, &Failure));
        SetSafeSaveFault({});
        // The failure names the file whose step failed, with the full path passed in.
        EXPECT_EQ(Failure.FileName, Name(Dst / C.Failed));
        EXPECT_EQ(Failure.Error, EIO);
        EXPECT_EQ(ZentTest::ReadFileBytes(A), "formas velhas");
        if (C.NewB) {
            EXPECT_FALSE(fs::exists(B));
        } else {
            EXPECT_EQ(ZentTest::ReadFileBytes(B), "ini velho");
        }
        // The rollback must also remove the temporary and any kept copy of the old file.
        EXPECT_EQ(Hidden(Dst), 0) << "no temporary or kept name is left";
    }
    // The last case leaves both old files in place, so this save replaces two existing files.
    const TFileContent Files[] = {{Name(A), "formas novas"}, {Name(B), "ini novo"}};
    ASSERT_TRUE(SaveFilesTogether(Files));
    EXPECT_EQ(ZentTest::ReadFileBytes(A), "formas novas");
    EXPECT_EQ(ZentTest::ReadFileBytes(B), "ini novo");
    EXPECT_EQ(Hidden(Dst), 0);
}

} // namespace
