// Streams: file streams with the class library's open and share modes, memory streams, and
// the buffer routines that raise on short reads and writes.
#include "platform/rtl/Streams.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

class StreamsTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "s";
        fs::create_directories(Dir);
        File = (Dir / "banco.dbf").string();
    }
    fs::path Dir;
    std::string File;
};

TEST_F(StreamsTest, FileStreamsWriteSeekAndRead) {
    {
        // The block closes the stream when `Out` is destroyed, so the bytes are on disk before the
        // file is read back below.
        TFileStream Out(File, fmCreate);
        // Given only a string literal, WriteBuffer writes its 15 characters and not the
        // terminating NUL, as the size check shows.
        Out.WriteBuffer("cabecalho|dados");
        EXPECT_EQ(Out.Size(), 15);
        EXPECT_EQ(Out.Seek(0, soBeginning), 0);
        // After seeking back to 0, this overwrites the first three bytes in place, so the size
        // stays 15 and the file reads "CABecalho|dados".
        Out.WriteBuffer("CAB", 3);
        EXPECT_EQ(Out.Position(), 3);
    }
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "banco.dbf"), "CABecalho|dados");
    TFileStream In(File, fmOpenRead);
    char Buffer[6] = {};
    // Offset 10 is where "dados" starts: 9 bytes of "cabecalho" plus the bar.
    In.SetPosition(10);
    In.ReadBuffer(Buffer, 5);
    EXPECT_EQ(std::string(Buffer, 5), "dados");
    // Read returns the count it got, 0 at the end of the file. ReadBuffer instead raises
    // EReadError when fewer bytes than asked arrive.
    EXPECT_EQ(In.Read(Buffer, 5), 0) << "at the end";
    EXPECT_THROW(In.ReadBuffer(Buffer, 1), EReadError);
    // From the 15-byte end, -5 lands at 10, and soCurrent then adds 2 to give 12.
    EXPECT_EQ(In.Seek(-5, soEnd), 10);
    EXPECT_EQ(In.Seek(2, soCurrent), 12);
}

TEST_F(StreamsTest, OpenFailuresNameTheFileAndTheCause) {
    try {
        TFileStream In((Dir / "nada.dbf").string(), fmOpenRead);
        FAIL();
    } catch (const EFOpenError& E) {
        // The message joins the quoted full path with the system's text for a file that does not
        // exist.
        EXPECT_EQ(E.Message(), "Cannot open file \"" + (Dir / "nada.dbf").string() +
                                   "\". The system cannot find the file specified");
    }
    // A plain file named "arquivo" makes any path that runs through it impossible to create.
    std::ofstream(Dir / "arquivo") << "x";
    EXPECT_THROW(TFileStream((Dir / "arquivo" / "x.dbf").string(), fmCreate), EFCreateError)
        << "a file where a folder is expected";
    EXPECT_THROW(TFileStream(Dir.string(), fmOpenRead), EFOpenError) << "a folder is no file";
    // Nothing in this test writes File, so opening it for reading is expected to fail.
    EXPECT_THROW(TFileStream(File, fmOpenRead), EFOpenError);
}

// Each case opens the same file twice in one process, first through a TFileStream and then through
// FileOpen. It checks whether the second open's access and share modes pass the first open's
// denials.
TEST_F(StreamsTest, ShareModesClashAsOnWindows) {
    std::ofstream(File) << "conteudo";
    struct Case {
        std::uint32_t First, Second;
        bool SecondOpens;
        const char* Why;
    };
    // For example, in the first case two readers both deny writers, and neither writes, so both
    // open. In the second case a writer is refused because the first open already denies writers.
    const Case Cases[] = {
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true, "two readers that deny writers"},
        {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyNone, false, "a writer after a deny-write"},
        {fmOpenReadWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite, false, "denying a writer already there"},
        {fmOpenReadWrite | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, true, "shared with everybody"},
        {fmOpenRead | fmShareExclusive, fmOpenRead | fmShareDenyNone, false, "exclusive keeps readers out"},
        {fmOpenRead, fmOpenRead, false, "compatibility mode shares nothing"},
        {fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false, "deny read"},
        {fmOpenWrite | fmShareDenyRead, fmOpenWrite | fmShareDenyNone, true, "deny read lets writers in"},
        {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareDenyRead, false, "denying reads while a reader holds"},
        {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareDenyWrite, true, "denying writes that nobody holds"},
        {fmCreate, fmOpenRead | fmShareDenyNone, false, "fmCreate alone is exclusive"},
        {fmCreate | fmShareDenyWrite, fmOpenRead | fmShareDenyNone, true, "fmCreate with a share mode"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        auto First = std::make_unique<TFileStream>(File, C.First);
        // FileOpen gives a handle of 0 or more, or a negative value on failure, with the cause
        // left in GetLastError.
        const int Second = FileOpen(File, C.Second);
        EXPECT_EQ(Second >= 0, C.SecondOpens);
        if (Second < 0) {
            EXPECT_EQ(GetLastError(), 32u) << "a sharing violation";
        }
        FileClose(Second);
        // Destroying the stream closes the first open. Retrying the same second open must then
        // succeed, which shows the refusal came from the first open's denials and not from the
        // second mode itself.
        First.reset();
        const int Later = FileOpen(File, C.Second);
        EXPECT_GE(Later, 0) << "closing the first open lifts its denials";
        FileClose(Later);
    }
}

// An fmCreate refused because a reader denies writers must raise before truncating, so the bytes
// written first survive.
TEST_F(StreamsTest, ACreateRefusedBySharingDoesNotEmptyTheFile) {
    std::ofstream(File) << "precioso";
    {
        TFileStream Reader(File, fmOpenRead | fmShareDenyWrite);
        EXPECT_THROW(TFileStream(File, fmCreate), EFCreateError);
    }
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "precioso");
}

// A copy of this program started by ShareModesHoldAcrossProcesses holds the file named by
// ZENT_TEST_HOLD open, denying writers, until the marker file it made is removed, and ends
// before any test runs.
class THolder : public testing::Environment {
    // SetUp runs in every copy of the test program before any test. Without ZENT_TEST_HOLD it
    // returns at once and the tests run as usual.
    void SetUp() override {
        const char* Name = std::getenv("ZENT_TEST_HOLD");
        if (!Name)
            return;
        {
            // `Held` is scoped so the file is closed before the process exits.
            TFileStream Held(Name, fmOpenRead | fmShareDenyWrite);
            const fs::path Marker = std::string(Name) + ".held";
            // The marker tells the parent that the file is open. The parent removes it to let this
            // copy close the file and exit.
            std::ofstream(Marker) << "1";
            // The 60-second deadline ends the wait if the marker is never removed.
            const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (fs::exists(Marker) && std::chrono::steady_clock::now() < Deadline) {
            }
        }
        // The process exits with 0 before any test runs, so the filter the parent passes selects
        // nothing that matters here.
        std::exit(0);
    }
};
// This registers the environment during static initialization. Google Test takes ownership of it
// and calls its SetUp before running tests.
[[maybe_unused]] testing::Environment* const Holder = testing::AddGlobalTestEnvironment(new THolder);

TEST_F(StreamsTest, ShareModesHoldAcrossProcesses) {
    std::ofstream(File) << "conteudo";
    const fs::path Marker = File + ".held";
    // The program reads its own path from /proc/self/exe, so the child is this same test program.
    const std::string Self = fs::read_symlink("/proc/self/exe").string();
    const std::string Command =
        "ZENT_TEST_HOLD='" + File + "' '" + Self + "' --gtest_filter=BlockTableTest.NilIsNil >/dev/null &";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The parent spins for up to 30 seconds until the marker appears, which the child creates only
    // after opening the file.
    while (!fs::exists(Marker) && std::chrono::steady_clock::now() < Deadline) {
    }
    ASSERT_TRUE(fs::exists(Marker)) << "the child never opened the file";
    // The child holds the file for reading with deny-write, so a writer here is refused with the
    // same code 32 as within one process.
    EXPECT_EQ(FileOpen(File, fmOpenWrite | fmShareDenyNone), -1) << "another process denies writers";
    EXPECT_EQ(GetLastError(), 32u);
    const int Reader = FileOpen(File, fmOpenRead | fmShareDenyWrite);
    EXPECT_GE(Reader, 0) << "readers that deny writers too may share it";
    FileClose(Reader);
    // Removing the marker ends the child's wait, so it closes the file and exits.
    fs::remove(Marker);
    int Writer = -1;
    // The writer open is retried until the child's handle is gone, bounded by the deadline set
    // before waiting for the marker.
    while (Writer < 0 && std::chrono::steady_clock::now() < Deadline)
        Writer = FileOpen(File, fmOpenWrite | fmShareDenyNone);
    EXPECT_GE(Writer, 0) << "the denial ends with the process that held it";
    FileClose(Writer);
}

// A file that must be new is made only where nothing has the name: a file, a link to another
// program's file or a dangling one is left as it is (80), and nothing is written through it.
TEST_F(StreamsTest, ACreateOfANewFileNeverTakesAnExistingNameNorFollowsALink) {
    // `Outside` lies in the test home, beyond Dir, standing for a file that a link could point to.
    const fs::path Outside = ZentTest::TestHome() / "fora.dat";
    ZentTest::WriteFileBytes(Outside, "de outro programa");
    // Each case puts something under the name before FileCreateNew is tried: a regular file, a
    // link to `Outside`, or a link to a name in Dir that does not exist.
    const struct {
        const char* Name;
        std::function<void(const fs::path&)> Make;
    } Cases[] = {
        {"arquivo", [](const fs::path& P) { ZentTest::WriteFileBytes(P, "antigo"); }},
        {"elo", [&](const fs::path& P) { fs::create_symlink(Outside, P); }},
        {"elo-solto", [&](const fs::path& P) { fs::create_symlink(Dir / "ninguem", P); }},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const fs::path P = Dir / C.Name;
        C.Make(P);
        // symlink_status looks at the link itself and not its target, so a link that was replaced
        // or turned into a file would change this type.
        const auto Before = fs::symlink_status(P).type();
        EXPECT_EQ(FileCreateNew(P.string()), -1);
        EXPECT_EQ(GetLastError(), 80u);
        EXPECT_EQ(fs::symlink_status(P).type(), Before);
    }
    EXPECT_EQ(ZentTest::ReadFileBytes(Dir / "arquivo"), "antigo");
    EXPECT_EQ(ZentTest::ReadFileBytes(Outside), "de outro programa");
    // The dangling link's target was not created by following the link.
    EXPECT_FALSE(fs::exists(Dir / "ninguem"));
    // A folder of the name is told as the plain create tells it.
    fs::create_directories(Dir / "pasta");
    EXPECT_EQ(FileCreate((Dir / "pasta").string()), -1);
    // This is the code a plain FileCreate reports for a folder, which FileCreateNew must match.
    const std::uint32_t AsFileCreate = GetLastError();
    EXPECT_EQ(FileCreateNew((Dir / "pasta").string()), -1);
    EXPECT_EQ(GetLastError(), AsFileCreate);
    EXPECT_NE(AsFileCreate, 0u);
    EXPECT_TRUE(fs::is_directory(Dir / "pasta"));

    // On a free name FileCreateNew gives a handle, and while that handle is open even a deny-none
    // reader is refused.
    const int Handle = FileCreateNew((Dir / "novo").string());
    ASSERT_GE(Handle, 0);
    EXPECT_EQ(FileOpen((Dir / "novo").string(), fmOpenRead | fmShareDenyNone), -1) << "held exclusively";
    FileClose(Handle);
    EXPECT_TRUE(fs::is_regular_file(Dir / "novo"));
}

TEST_F(StreamsTest, HandleStreamsWorkOnFileOpenHandles) {
    const int Handle = FileCreate(File);
    ASSERT_GE(Handle, 0);
    {
        THandleStream Stream(Handle);
        Stream.WriteBuffer("0123456789");
        // SetSize cuts the 10 written bytes to 4 and moves the position from 10 back to 4.
        Stream.SetSize(4);
        EXPECT_EQ(Stream.Size(), 4);
        EXPECT_EQ(Stream.Position(), 4) << "SetSize leaves the position at the new end";
    }
    FileClose(Handle);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "0123");
    EXPECT_EQ(FileOpen(File, 3), -1) << "no access mode 3";
}

// The position is set to 7 first, so each case can show that ReadAt, which takes its offset per
// call, leaves the position where it was.
TEST_F(StreamsTest, PositionedReadsStopAtTheEndAndLeaveThePosition) {
    std::ofstream(File, std::ios::binary) << "0123456789";
    const int Handle = FileOpen(File, fmOpenRead | fmShareDenyNone);
    ASSERT_GE(Handle, 0);
    THandleStream Stream(Handle);
    Stream.Seek(7, soBeginning);
    struct Case {
        std::int64_t Offset;
        std::int32_t Count;
        std::int32_t Read;
        const char* Bytes;
        const char* Why;
    };
    // For example, offset 8 with count 5 in the 10-byte file reaches only bytes 8 and 9, so ReadAt
    // returns 2. Offsets at or past 10 return 0.
    const Case Cases[] = {
        {2, 4, 4, "2345", "inside the file"},
        {0, 10, 10, "0123456789", "the whole file"},
        {8, 5, 2, "89", "across the end: what there is"},
        {10, 3, 0, "", "at the end"},
        {40, 3, 0, "", "beyond the end"},
        {3, 0, 0, "", "nothing asked"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        char Buffer[16] = {};
        // The last error is cleared before each read, so a leftover code cannot pass for one set
        // by ReadAt.
        SetLastError(0);
        EXPECT_EQ(Stream.ReadAt(C.Offset, Buffer, C.Count), C.Read);
        // std::max keeps the length from going negative if ReadAt returns a negative count.
        EXPECT_EQ(std::string(Buffer, static_cast<std::size_t>(std::max(C.Read, 0))), C.Bytes);
        EXPECT_EQ(GetLastError(), 0u) << "the end of a file is no error";
        EXPECT_EQ(Stream.Position(), 7) << "a positioned read leaves the position";
    }
    FileClose(Handle);
}

// A failed ReadAt returns -1 with a nonzero error, unlike the end of the file, which gives 0 and
// no error.
TEST_F(StreamsTest, AFailedPositionedReadIsNotTheEndOfTheFile) {
    std::ofstream(File, std::ios::binary) << "0123456789";
    // The handle is opened for writing only, so reading through it fails.
    const int Escrita = FileOpen(File, fmOpenWrite | fmShareDenyNone);
    ASSERT_GE(Escrita, 0);
    TFileStream Memoria("/proc/self/mem", fmOpenRead | fmShareDenyNone); // EIO at offset 0
    struct Case {
        int Handle;
        const char* Why;
    };
    const Case Cases[] = {
        {Escrita, "a handle opened for writing only"},
        {Memoria.Handle(), "a real read error"},
        {-1, "no handle"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        char Buffer[4];
        SetLastError(0);
        EXPECT_EQ(THandleStream(C.Handle).ReadAt(0, Buffer, sizeof Buffer), -1);
        EXPECT_NE(GetLastError(), 0u);
    }
    FileClose(Escrita);
}

TEST_F(StreamsTest, MemoryStreamsGrowAndRoundTripThroughFiles) {
    TMemoryStream M;
    M.WriteBuffer("abc");
    // Seeking past the 3-byte end is allowed and returns 6. The write there grows the size to 7.
    EXPECT_EQ(M.Seek(6, soBeginning), 6);
    M.WriteBuffer("z");
    EXPECT_EQ(M.Size(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(M.Memory()), 7), std::string("abc\0\0\0z", 7))
        << "a gap left by seeking reads as zeros";
    // A negative absolute position is refused with -1.
    EXPECT_EQ(M.Seek(-1, soBeginning), -1);
    // SetSize(2) cuts the stream to "ab" and pulls the position from 7 to 2.
    M.SetSize(2);
    EXPECT_EQ(M.Position(), 2);
    M.SaveToFile(File);
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "ab");

    TMemoryStream Back;
    Back.LoadFromFile(File);
    EXPECT_EQ(Back.Size(), 2);
    TMemoryStream Copy;
    // A count of 0 copies all 2 bytes of Back.
    EXPECT_EQ(Copy.CopyFrom(Back, 0), 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Copy.Memory()), 2), "ab");
    Back.SetPosition(1);
    // From position 1 only one byte is left, fewer than the 5 asked for.
    EXPECT_THROW(Copy.CopyFrom(Back, 5), EReadError) << "fewer bytes than asked";
    EXPECT_THROW(Back.LoadFromFile((Dir / "nada").string()), EFOpenError);
    Copy.Clear();
    EXPECT_EQ(Copy.Size(), 0);
}

} // namespace

namespace {

// Reading /proc/self/mem at offset 0 fails with EIO: a real read error, unlike an end of file.
TEST(StreamReadErrorTest, AFailedReadIsNotTheEndOfTheFile) {
    TFileStream Stream("/proc/self/mem", fmOpenRead | fmShareDenyNone);
    char Buffer[16];
    SetLastError(0);
    EXPECT_EQ(Stream.Read(Buffer, sizeof Buffer), 0);
    EXPECT_NE(GetLastError(), 0u) << "the read error was reported as the end of the file";

    // Flushing an empty ofstream makes an empty file. Reading it gives 0 with no error, the
    // end-of-file counterpart of the read error above.
    std::ofstream(ZentTest::TestHome() / "vazio.txt").flush();
    TFileStream Empty((ZentTest::TestHome() / "vazio.txt").string(), fmOpenRead);
    SetLastError(0);
    EXPECT_EQ(Empty.Read(Buffer, sizeof Buffer), 0);
    EXPECT_EQ(GetLastError(), 0u) << "the end of a file is no error";
}

} // namespace
