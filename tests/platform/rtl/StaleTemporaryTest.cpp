// The temporaries a killed writer leaves: only the suite's pattern, only a regular file with
// one name, only when no live process holds it and its writer is gone; what a batch of copies
// into the folder and a save of a file remove, with real processes as the writers.
#include "platform/rtl/CopyBatch.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/SafeSave_p.h"
#include "platform/rtl/StaleTemporary.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A process number no process has: a child that has ended and been reaped.
pid_t DeadPid() {
    const pid_t Child = ::fork();
    if (Child == 0)
        ::_exit(0);
    ::waitpid(Child, nullptr, 0);
    return Child;
}

// A child that runs until it is killed, having done Before first; the parent hears from it
// once Before is done.
class TLiveChild {
public:
    explicit TLiveChild(const std::function<void()>& Before = {}) {
        int Ready[2];
        if (::pipe(Ready) != 0)
            return;
        FPid = ::fork();
        if (FPid == 0) {
            ::close(Ready[0]);
            if (Before)
                Before();
            const char Byte = 1;
            (void)!::write(Ready[1], &Byte, 1);
            for (;;)
                ::pause();
        }
        ::close(Ready[1]);
        char Byte = 0;
        (void)!::read(Ready[0], &Byte, 1);
        ::close(Ready[0]);
    }
    ~TLiveChild() { Kill(); }
    void Kill() {
        if (FPid > 0) {
            ::kill(FPid, SIGKILL);
            ::waitpid(FPid, nullptr, 0);
            FPid = -1;
        }
    }
    pid_t Pid() const { return FPid; }

private:
    pid_t FPid = -1;
};

std::string TemporaryFor(const std::string& Target, pid_t Writer) {
    return "." + Target + "." + std::to_string(Writer) + "-3-41526.tmp";
}

TEST(StaleTemporaryTest, OnlyTheSuitesPatternNamesAWriter) {
    const struct {
        const char* Name;
        pid_t Writer;
    } Cases[] = {
        {".f8.dat.1234-0-99.tmp", 1234},
        {".f.8.dat.7-12-0.tmp", 7},
        {".BkUp 05 03 24.zip.999999999-1-2.tmp", 999999999},
        {"f8.dat.1234-0-99.tmp", 0},    // not hidden
        {"..1234-0-99.tmp", 0},         // no file's name
        {".f8.dat.1234-0.tmp", 0},      // two numbers
        {".f8.dat.1234-0-99-1.tmp", 0}, // four
        {".f8.dat.12a4-0-99.tmp", 0},
        {".f8.dat.-0-99.tmp", 0},
        {".f8.dat.1234-0-.tmp", 0},
        {".f8.dat.1234567890-0-99.tmp", 0}, // more digits than a process number has
        {".f8.dat.1234-0-99.tmp~", 0},
        {".f8.dat.1234-0-99.new", 0},
        {".f8.dat.1234-0-99.TMP", 0},
        {".tmp", 0},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(TemporaryWriter(C.Name), C.Writer);
    }
}

TEST(StaleTemporaryTest, AProcessStartIsToldFromATimeBeforeAndAfterIt) {
    struct timespec Before {};
    ::clock_gettime(CLOCK_REALTIME, &Before);
    Before.tv_sec -= 60;
    TLiveChild Child;
    ASSERT_GT(Child.Pid(), 0);
    struct timespec Now {};
    ::clock_gettime(CLOCK_REALTIME, &Now);
    EXPECT_TRUE(ProcessStartedAfter(Child.Pid(), Before));
    EXPECT_FALSE(ProcessStartedAfter(Child.Pid(), Now));
    EXPECT_FALSE(ProcessStartedAfter(::getpid(), Now));
    EXPECT_FALSE(ProcessStartedAfter(DeadPid(), Before));
}

class StaleTemporaryBatch : public testing::Test {
protected:
    void SetUp() override {
        Src = ZentTest::TestHome() / "origem";
        Dst = ZentTest::TestHome() / "destino";
        ZentTest::WriteFileBytes(Src / "a.dat", "novo a");
        ZentTest::WriteFileBytes(Dst / "a.dat", "velho a");
    }

    // One batch copying a.dat into the folder.
    void CopyIn() {
        TCopyBatch Batch;
        ASSERT_TRUE(Batch.Copy((Src / "a.dat").string(), (Dst / "a.dat").string()));
        ASSERT_TRUE(Batch.Finish());
        EXPECT_EQ(ZentTest::ReadFileBytes(Dst / "a.dat"), "novo a");
    }

    fs::path Src, Dst;
};

// Each leftover beside the copy's target, made as a writer would leave it; the batch's listing
// of the folder removes only those whose writer is gone.
TEST_F(StaleTemporaryBatch, ABatchRemovesWhatDeadWritersLeftAndNothingElse) {
    const std::string Big(200 * 1024, 'x');
    const pid_t Dead = DeadPid();
    // A writer that makes no mark, alive since before its temporary was made.
    TLiveChild Unmarked;
    // A marking writer whose process number says nothing (another namespace's, or given again).
    const fs::path Marked = Dst / TemporaryFor("b.dat", DeadPid());
    TLiveChild Marker([&] {
        ZentTest::WriteFileBytes(Marked, Big);
        const int Fd = ::open(Marked.c_str(), O_RDWR | O_CLOEXEC);
        if (Fd < 0 || !HoldTemporary(Fd))
            ::_exit(1);
    });
    ASSERT_TRUE(fs::exists(Marked));
    const fs::path Outside = ZentTest::TestHome() / "fora.dat";
    ZentTest::WriteFileBytes(Outside, "de outro programa");

    const struct {
        std::string Name;
        std::function<void(const fs::path&)> Make;
        bool Removed;
        const char* Why;
    } Cases[] = {
        {TemporaryFor("a.dat", Dead), [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); }, true,
         "the copied file's, its writer gone"},
        {TemporaryFor("outro.dat", Dead), [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); }, true,
         "another file's of the folder, its writer gone"},
        {TemporaryFor("a.dat", Unmarked.Pid()), [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); }, false,
         "a live writer's that makes no mark"},
        {Marked.filename().string(), [](const fs::path&) {}, false, "a live writer's with its mark"},
        {TemporaryFor("a.dat", Dead) + "~", [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); }, false,
         "not of the pattern"},
        {"." + std::string("a.dat.") + std::to_string(Dead) + "-1.tmp", [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); },
         false, "not of the pattern: two numbers"},
        {TemporaryFor("link.dat", Dead), [&](const fs::path& P) { fs::create_symlink(Outside, P); }, false,
         "a link to another program's file"},
        {TemporaryFor("fifo.dat", Dead), [](const fs::path& P) { ::mkfifo(P.c_str(), 0600); }, false, "a FIFO"},
        {TemporaryFor("pasta.dat", Dead), [](const fs::path& P) { fs::create_directories(P); }, false, "a folder"},
        {TemporaryFor("dois.dat", Dead),
         [&](const fs::path& P) {
             ZentTest::WriteFileBytes(ZentTest::TestHome() / "dois.dat", Big);
             fs::create_hard_link(ZentTest::TestHome() / "dois.dat", P);
         },
         false, "a file with another name too"},
    };
    for (const auto& C : Cases)
        C.Make(Dst / C.Name);
    CopyIn();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(!fs::exists(fs::symlink_status(Dst / C.Name)), C.Removed);
    }
    EXPECT_EQ(ZentTest::ReadFileBytes(Outside), "de outro programa");
    EXPECT_EQ(ZentTest::ReadFileBytes(ZentTest::TestHome() / "dois.dat"), Big);

    // Once the writers are gone, so are their temporaries.
    Unmarked.Kill();
    Marker.Kill();
    CopyIn();
    for (const char* Live : {"a live writer's that makes no mark", "a live writer's with its mark"})
        for (const auto& C : Cases)
            if (C.Why == std::string(Live)) {
                SCOPED_TRACE(C.Why);
                EXPECT_FALSE(fs::exists(Dst / C.Name));
            }
}

// The leftovers beside a saved file, as StaleTemporaryBatch's beside a copy: the save's scan
// of the folder removes those of writers that are gone and leaves everything else.
class StaleTemporarySave : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "docs";
        fs::create_directories(Dir);
        Target = Dir / "tanque.lobjp";
        ZentTest::WriteFileBytes(Target, "velho");
    }
    void Save() {
        ASSERT_TRUE(TrySaveFileSafely(Target.string(), "novo"));
        EXPECT_EQ(ZentTest::ReadFileBytes(Target), "novo");
    }
    fs::path Dir, Target;
};

TEST_F(StaleTemporarySave, ASaveLeavesMarkedLinkedAndOddTemporariesAlone) {
    const std::string Big(200 * 1024, 'x');
    const std::string Base = Target.filename().string();
    const pid_t Dead = DeadPid();
    // A save's writer in another process whose number says nothing (another namespace's, or
    // given again): it holds its temporary.
    const fs::path Marked = Dir / TemporaryFor(Base, DeadPid());
    TLiveChild Marker([&] {
        ZentTest::WriteFileBytes(Marked, Big);
        const int Fd = ::open(Marked.c_str(), O_RDWR | O_CLOEXEC);
        if (Fd < 0 || !HoldTemporary(Fd))
            ::_exit(1);
    });
    ASSERT_TRUE(fs::exists(Marked));
    const fs::path Outside = ZentTest::TestHome() / "fora.dat";
    ZentTest::WriteFileBytes(Outside, "de outro programa");
    const fs::path Other = ZentTest::TestHome() / "dois.dat";

    const struct {
        std::string Name;
        std::function<void(const fs::path&)> Make;
        bool Removed;
        const char* Why;
    } Cases[] = {
        {TemporaryFor(Base, Dead), [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); }, true,
         "the file's own, its writer gone"},
        {Marked.filename().string(), [](const fs::path&) {}, false, "a live writer's with its mark"},
        {"." + Base + ".x." + std::to_string(Dead) + "-1-2.tmp", [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); },
         false, "another file's"},
        {TemporaryFor(Base, Dead).substr(0, TemporaryFor(Base, Dead).size() - 4) + ".TMP",
         [&](const fs::path& P) { ZentTest::WriteFileBytes(P, Big); }, false, "not of the pattern"},
        {"." + Base + "." + std::to_string(Dead) + "-1-9.tmp", [&](const fs::path& P) { fs::create_symlink(Outside, P); },
         false, "a link to another program's file"},
        {"." + Base + "." + std::to_string(Dead) + "-2-9.tmp", [](const fs::path& P) { ::mkfifo(P.c_str(), 0600); },
         false, "a FIFO"},
        {"." + Base + "." + std::to_string(Dead) + "-3-9.tmp", [](const fs::path& P) { fs::create_directories(P); },
         false, "a folder"},
        {"." + Base + "." + std::to_string(Dead) + "-4-9.tmp",
         [&](const fs::path& P) {
             ZentTest::WriteFileBytes(Other, Big);
             fs::create_hard_link(Other, P);
         },
         false, "a file with another name too"},
    };
    for (const auto& C : Cases)
        C.Make(Dir / C.Name);
    Save();
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(!fs::exists(fs::symlink_status(Dir / C.Name)), C.Removed);
    }
    EXPECT_EQ(ZentTest::ReadFileBytes(Outside), "de outro programa");
    EXPECT_EQ(ZentTest::ReadFileBytes(Other), Big);

    Marker.Kill();
    Save();
    EXPECT_FALSE(fs::exists(Marked)) << "its writer is gone";
}

// A save's temporary, once it has a name, is held as its live writer's: another save's scan
// cannot take it for a dead writer's whatever its process number says.
TEST_F(StaleTemporarySave, ASavesNamedTemporaryCarriesItsWritersMark) {
    FilesDetail::TAtomicFile File;
    ASSERT_TRUE(File.Open(Target.string()));
    ASSERT_TRUE(File.Prepare({.Sync = false}));
    ASSERT_FALSE(File.Temporary().empty());
    const int Other = ::open(File.Temporary().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Other, 0);
    EXPECT_NE(::flock(Other, LOCK_EX | LOCK_NB), 0) << "the writer holds it";
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(Other);
    ASSERT_TRUE(File.Replace());
    EXPECT_EQ(ZentTest::ReadFileBytes(Target), "");
}

// A leftover whose writer's number was given again to a process started after the leftover
// was made is a dead writer's: the save removes it. The numbers the system gives next are
// taken from its last one; a leftover is made for each of the next few thousand, and once the
// clock has gone past them a child is started, which takes one of those numbers.
TEST_F(StaleTemporarySave, ALeftoverWhoseNumberWasGivenAgainIsRemoved) {
    long PidMax = 32768;
    std::ifstream("/proc/sys/kernel/pid_max") >> PidMax;
    bool Tried = false;
    for (int Attempt = 0; Attempt < 3 && !Tried; ++Attempt) {
        long Last = 0;
        std::ifstream("/proc/sys/kernel/ns_last_pid") >> Last;
        ASSERT_GT(Last, 0);
        const fs::path Folder = Dir / ("leva" + std::to_string(Attempt));
        fs::create_directories(Folder);
        const fs::path Saved = Folder / Target.filename();
        ZentTest::WriteFileBytes(Saved, "velho");
        // The K-th number after the last (they start again above the reserved ones).
        const auto LeftoverOf = [&](long K) {
            const long Pid = Last + K < PidMax ? Last + K : 300 + Last + K - PidMax;
            return Folder / TemporaryFor(Saved.filename().string(), static_cast<pid_t>(Pid));
        };
        constexpr long Count = 5000;
        for (long K = 1; K <= Count; ++K)
            ZentTest::WriteFileBytes(LeftoverOf(K), "resto");
        struct stat Made {};
        ASSERT_EQ(::stat(LeftoverOf(Count).c_str(), &Made), 0);
        // Past the slack of the system's clocks (the boot time's whole seconds, the ticks'): a
        // process started then is told to have started after the leftovers were made.
        ASSERT_TRUE(ZentTest::WaitUntil(
            [&] {
                struct timespec Now {};
                ::clock_gettime(CLOCK_REALTIME, &Now);
                return Now.tv_sec > Made.st_ctim.tv_sec + 4;
            },
            std::chrono::seconds(60)));
        TLiveChild Reused;
        ASSERT_GT(Reused.Pid(), 0);
        const fs::path Leftover = Folder / TemporaryFor(Saved.filename().string(), Reused.Pid());
        if (!fs::exists(Leftover) || !ProcessStartedAfter(Reused.Pid(), Made.st_ctim))
            continue; // the system gave more numbers than that meanwhile
        Tried = true;
        ASSERT_EQ(::kill(Reused.Pid(), 0), 0) << "its number is a live process's";
        ASSERT_TRUE(TrySaveFileSafely(Saved.string(), "novo"));
        EXPECT_EQ(ZentTest::ReadFileBytes(Saved), "novo");
        EXPECT_FALSE(fs::exists(Leftover)) << "its writer is gone, its number another process's";
    }
    EXPECT_TRUE(Tried) << "no child took one of the numbers of the leftovers";
}

} // namespace
