// The lease on a file's writers' turn: held on the file the name has, told when the name now
// points at another file (or at none), and a kept turn given back by the worker once unused.
#include "platform/rtl/Streams.h"
#include "platform/rtl/WritersLease.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

class WritersLeaseTest : public testing::Test {
protected:
    void SetUp() override { ZentTest::WriteFileBytes(Nome(), "dados"); }
    static std::string Nome() { return (ZentTest::TestHome() / "comum.dat").string(); }
    static int Abre() { return FileOpen(Nome(), fmOpenReadWrite | fmShareDenyNone); }
};

TEST_F(WritersLeaseTest, ATakeHoldsTheTurnOnTheNamedFile) {
    const int H = Abre(), Outro = Abre();
    ASSERT_GE(H, 0);
    TWritersLease L;
    ASSERT_EQ(L.Take(H, Nome()), TWritersLease::TTake::Held);
    EXPECT_TRUE(L.Held());
    EXPECT_FALSE(L.Resumed());
    EXPECT_EQ(L.Size(), 5);
    EXPECT_EQ(FileTryLockWriters(Outro), TWritersTry::Busy);
    EXPECT_FALSE(L.Give(false));
    EXPECT_FALSE(L.Held());
    EXPECT_EQ(FileTryLockWriters(Outro), TWritersTry::Taken);
    L.Forget(H);
    FileClose(H);
    FileClose(Outro);
}

// Every way a name comes to point elsewhere: a new file renamed over it, the old file renamed
// aside first (it keeps a name, not this one), the name gone. The take holds nothing then.
TEST_F(WritersLeaseTest, ATakeSaysWhenTheNamePointsAtAnotherFile) {
    const struct {
        const char* Caso;
        std::function<void()> Troca;
    } Casos[] = {
        {"renamed over", [] { ZentTest::WriteFileBytes(Nome() + ".novo", "novo"); fs::rename(Nome() + ".novo", Nome()); }},
        {"old kept aside",
         [] {
             fs::rename(Nome(), Nome() + ".velho");
             ZentTest::WriteFileBytes(Nome() + ".novo", "novo");
             fs::rename(Nome() + ".novo", Nome());
         }},
        {"name gone", [] { fs::remove(Nome()); }},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        ZentTest::WriteFileBytes(Nome(), "dados");
        const int H = Abre(), Outro = Abre(); // both on the old file
        ASSERT_GE(H, 0);
        C.Troca();
        TWritersLease L;
        EXPECT_EQ(L.Take(H, Nome()), TWritersLease::TTake::Replaced);
        EXPECT_FALSE(L.Held());
        EXPECT_EQ(FileTryLockWriters(Outro), TWritersTry::Taken) << "the old file's turn is free";
        L.Forget(H);
        FileClose(H);
        FileClose(Outro);
    }
}

// A kept turn resumed after a program outside the suite (it takes no turn) deleted the file,
// or renamed another over it: the file has no name left, and the take says so at once (one
// look at the open file, not a beat later), holding nothing. A kept turn on a file written in
// place meanwhile is resumed with the size it has now.
TEST_F(WritersLeaseTest, AKeptTurnResumedOnAFileThatLostItsNameSaysSo) {
    const struct {
        const char* Caso;
        std::function<void()> Troca;
        bool Perdeu;
    } Casos[] = {
        {"deleted", [] { fs::remove(Nome()); }, true},
        {"renamed over", [] { ZentTest::WriteFileBytes(Nome() + ".novo", "novo"); fs::rename(Nome() + ".novo", Nome()); }, true},
        {"written in place", [] { std::ofstream(Nome(), std::ios::app) << "mais"; }, false},
    };
    for (const auto& C : Casos) {
        SCOPED_TRACE(C.Caso);
        ZentTest::WriteFileBytes(Nome(), "dados");
        const int H = Abre(), Outro = Abre();
        ASSERT_GE(H, 0);
        TWritersLease L;
        ASSERT_EQ(L.Take(H, Nome()), TWritersLease::TTake::Held);
        ASSERT_TRUE(L.Give(true)) << "kept";
        C.Troca();
        const auto T = L.Take(H, Nome());
        if (C.Perdeu) {
            EXPECT_EQ(T, TWritersLease::TTake::Replaced);
            EXPECT_FALSE(L.Held());
            EXPECT_EQ(FileTryLockWriters(Outro), TWritersTry::Taken) << "nothing held on the old file";
        } else if (T == TWritersLease::TTake::Held) {
            EXPECT_EQ(L.Size(), 9) << (L.Resumed() ? "resumed" : "taken again");
        }
        L.Forget(H);
        FileClose(H);
        FileClose(Outro);
    }
}

// Given back with Keep, the turn stays on the handle (another open finds it busy) until the
// worker gives it back, a beat after its last use; taken again before that, it is resumed.
TEST_F(WritersLeaseTest, AKeptTurnIsResumedOrGivenBackOnceUnused) {
    const int H = Abre(), Outro = Abre();
    TWritersLease L;
    int Retomadas = 0;
    for (int I = 0; I < 200; ++I) {
        ASSERT_EQ(L.Take(H, Nome()), TWritersLease::TTake::Held);
        Retomadas += L.Resumed();
        L.Give(true);
    }
    EXPECT_GT(Retomadas, 0);
    // Kept or already given back; it is given back without another take.
    while (FileTryLockWriters(Outro) != TWritersTry::Taken)
        std::this_thread::yield();
    FileUnlockWriters(Outro);
    ASSERT_EQ(L.Take(H, Nome()), TWritersLease::TTake::Held);
    EXPECT_FALSE(L.Resumed());
    EXPECT_EQ(L.Size(), 5);
    L.Forget(H);
    EXPECT_EQ(FileTryLockWriters(Outro), TWritersTry::Taken);
    FileClose(H);
    FileClose(Outro);
}

} // namespace
