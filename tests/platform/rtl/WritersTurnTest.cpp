// The writers' turn of a file (FileLockWriters): one holder at a time across opens and
// processes, given back by the holder or by its close, and no bar to opens or saves; the file
// stamps that tell a changed file from an unchanged one; and the date of a file written now.
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class WritersTurnTest : public testing::Test {
protected:
    void SetUp() override {
        Dir = ZentTest::TestHome() / "turn";
        fs::create_directories(Dir);
        File = (Dir / "contador.dat").string();
        std::ofstream(File, std::ios::binary) << std::string(8, '\0');
    }
    fs::path Dir;
    std::string File;
};

// A counter read and written back by its position: without the turn, updates of processes
// running at once are lost.
std::int64_t LeContador(int H) {
    std::int64_t V = 0;
    return ::pread(H, &V, sizeof V, 0) == sizeof V ? V : -1;
}

TEST_F(WritersTurnTest, ProcessesTakeTurnsAndLoseNoUpdate) {
    constexpr int Processos = 4, Vezes = 400;
    std::vector<pid_t> Filhos;
    for (int P = 0; P < Processos; ++P) {
        const pid_t Filho = ::fork();
        ASSERT_GE(Filho, 0);
        if (Filho == 0) {
            const int H = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
            bool Ok = H >= 0;
            for (int I = 0; Ok && I < Vezes; ++I) {
                Ok = FileLockWriters(H);
                const std::int64_t V = LeContador(H) + 1;
                Ok = Ok && ::pwrite(H, &V, sizeof V, 0) == sizeof V;
                FileUnlockWriters(H);
            }
            FileClose(H);
            ::_exit(Ok ? 0 : 1);
        }
        Filhos.push_back(Filho);
    }
    for (const pid_t Filho : Filhos) {
        int Status = 0;
        ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    const int H = FileOpen(File, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(LeContador(H), Processos * Vezes);
    FileClose(H);
}

// A second open of the same file (a second database on it in one program) waits for the
// turn: the waiter gets it only after the holder gave it back, by FileUnlockWriters or by
// closing its handle.
TEST_F(WritersTurnTest, AnotherOpenWaitsUntilTheTurnIsGivenBack) {
    for (const bool PorFechamento : {false, true}) {
        SCOPED_TRACE(PorFechamento ? "given back by the close" : "given back");
        const int A = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
        const int B = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
        ASSERT_GE(A, 0);
        ASSERT_GE(B, 0);
        ASSERT_TRUE(FileLockWriters(A));
        std::mutex M;
        std::condition_variable Mudou;
        bool Devolvido = false, Tomou = false, DevolvidoAoTomar = false;
        std::thread Outro([&] {
            const bool Ok = FileLockWriters(B);
            const std::lock_guard L(M);
            Tomou = Ok;
            DevolvidoAoTomar = Devolvido;
            Mudou.notify_all();
        });
        {
            const std::lock_guard L(M);
            Devolvido = true;
        }
        if (PorFechamento)
            FileClose(A);
        else
            FileUnlockWriters(A);
        {
            std::unique_lock L(M);
            EXPECT_TRUE(Mudou.wait_for(L, std::chrono::seconds(30), [&] { return Tomou; }));
        }
        Outro.join();
        EXPECT_TRUE(DevolvidoAoTomar) << "the turn was taken while another open held it";
        FileUnlockWriters(B);
        FileClose(B);
        if (!PorFechamento)
            FileClose(A);
    }
}

// A take that does not wait tells a held turn from a free one; a taker that waits says so,
// and a holder that gives the turn up for it can let it have the turn before taking it again.
TEST_F(WritersTurnTest, AWaitingTakerSaysSoAndCanBeLetGoFirst) {
    const int A = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
    const int B = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
    ASSERT_GE(A, 0);
    ASSERT_GE(B, 0);
    ASSERT_EQ(FileTryLockWriters(A), TWritersTry::Taken);
    EXPECT_EQ(FileTryLockWriters(A), TWritersTry::Taken) << "a second take through the same handle";
    EXPECT_EQ(FileTryLockWriters(B), TWritersTry::Busy);
    EXPECT_FALSE(FileWritersWaiting(A));
    std::mutex M;
    std::condition_variable Mudou;
    bool Tomou = false, Soltar = false;
    std::thread Outro([&] {
        const bool Ok = FileLockWriters(B);
        std::unique_lock L(M);
        Tomou = Ok;
        Mudou.notify_all();
        Mudou.wait(L, [&] { return Soltar; });
        FileUnlockWriters(B);
    });
    // The waiter shows once it has begun to wait; the lock tells nobody, so look until then.
    const auto Prazo = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool Visto = false;
    while (!(Visto = FileWritersWaiting(A)) && std::chrono::steady_clock::now() < Prazo)
        std::this_thread::yield();
    EXPECT_TRUE(Visto);
    FileUnlockWriters(A);
    FileLetWaitersFirst(A);
    EXPECT_EQ(FileTryLockWriters(A), TWritersTry::Busy) << "the waiter had not had the turn yet";
    EXPECT_FALSE(FileWritersWaiting(A)) << "the waiter no longer waits once it has the turn";
    {
        std::unique_lock L(M);
        EXPECT_TRUE(Mudou.wait_for(L, std::chrono::seconds(30), [&] { return Tomou; }));
        Soltar = true;
        Mudou.notify_all();
    }
    Outro.join();
    EXPECT_EQ(FileTryLockWriters(A), TWritersTry::Taken);
    FileUnlockWriters(A);
    FileLetWaitersFirst(A); // nobody waits: at once
    FileClose(A);
    FileClose(B);
    const int R = FileOpen(File, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(FileTryLockWriters(R), TWritersTry::Failed);
    EXPECT_EQ(GetLastError(), 6u);
    FileClose(R);
}

TEST_F(WritersTurnTest, TheTurnBarsNoOpenAndNoSave) {
    const int A = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
    ASSERT_TRUE(FileLockWriters(A));
    ASSERT_TRUE(FileLockWriters(A)) << "a second take through the same handle";
    for (const std::uint32_t Modo : {fmOpenRead | fmShareDenyNone, fmOpenReadWrite | fmShareDenyNone, fmOpenWrite | fmShareDenyNone}) {
        const int H = FileOpen(File, Modo);
        EXPECT_GE(H, 0) << "mode " << Modo;
        FileClose(H);
    }
    FileClose(A);
    const int B = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
    ASSERT_TRUE(FileLockWriters(B));
    EXPECT_TRUE(TrySaveFileSafely(File, "novo"));
    EXPECT_EQ(ZentTest::ReadFileBytes(File), "novo");
    FileUnlockWriters(B);
    FileClose(B);
}

TEST_F(WritersTurnTest, AReadOnlyHandleCannotHoldTheTurn) {
    const int H = FileOpen(File, fmOpenRead | fmShareDenyNone);
    ASSERT_GE(H, 0);
    EXPECT_FALSE(FileLockWriters(H));
    EXPECT_EQ(GetLastError(), 6u) << "invalid handle, as Windows says of a handle without the access";
    FileClose(H);
}

TEST_F(WritersTurnTest, StampsTellWritesCutsAndReplacements) {
    TFileStampWatch Watch;
    const auto Antes = FileStamp(File);
    ASSERT_TRUE(Antes);
    EXPECT_EQ(Antes->Size, 8);
    EXPECT_EQ(Antes->Links, 1u);
    EXPECT_EQ(Watch.Stamp(File), Antes);
    const int H = FileOpen(File, fmOpenReadWrite | fmShareDenyNone);
    EXPECT_EQ(HandleStamp(H), Antes);
    // The same size, written over in place.
    ASSERT_EQ(::pwrite(H, "x", 1, 3), 1);
    const auto Escrito = FileStamp(File);
    ASSERT_TRUE(Escrito);
    EXPECT_NE(Escrito, Antes);
    EXPECT_EQ(Escrito->Size, 8);
    EXPECT_EQ(Watch.Stamp(File), Escrito);
    ASSERT_EQ(::ftruncate(H, 2), 0);
    EXPECT_EQ(Watch.Stamp(File)->Size, 2);
    // Another file renamed over the name: the open handle's file has no name left.
    ASSERT_TRUE(TrySaveFileSafely(File, "ab"));
    const auto Novo = Watch.Stamp(File);
    ASSERT_TRUE(Novo);
    EXPECT_NE(Novo->Identity, Antes->Identity);
    EXPECT_EQ(HandleStamp(H)->Links, 0u);
    FileClose(H);
    fs::remove(File);
    EXPECT_FALSE(Watch.Stamp(File));
    EXPECT_FALSE(FileStamp(File));
    EXPECT_FALSE(FileStamp(Dir.string())) << "a folder has no stamp";
    EXPECT_FALSE(HandleStamp(-1));
    std::ofstream(File, std::ios::binary) << "de novo";
    EXPECT_EQ(Watch.Stamp(File)->Size, 7) << "found again once the name is back";
}

// The date a writer keeps after a write without asking the disk is the one the disk gives of
// the file then (a 2-second step may fall between the two looks at the clock).
TEST_F(WritersTurnTest, TheDateOfNowIsTheDateOfAFileJustWritten) {
    const std::int32_t Antes = FileDateNow();
    std::ofstream(File, std::ios::binary) << "agora";
    const std::int32_t DoArquivo = FileAge(File);
    const std::int32_t Depois = FileDateNow();
    EXPECT_TRUE(DoArquivo == Antes || DoArquivo == Depois) << DoArquivo << " " << Antes << " " << Depois;
}

} // namespace
