// TEvent between threads: an automatic event lets one waiter through per SetEvent and keeps
// a set nobody waited for; a manual one lets every waiter through until it is reset.
#include "platform/rtl/SyncObjs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(SyncObjsTest, AnAutomaticEventLetsOneWaiterThroughPerSet) {
    TEvent E;
    EXPECT_FALSE(E.WaitFor(0));
    E.SetEvent();
    EXPECT_TRUE(E.WaitFor(0)) << "a set nobody waited for is kept";
    EXPECT_FALSE(E.WaitFor(0)) << "and taken by the wait it let through";
    constexpr int Esperas = 4;
    std::atomic<int> Passaram{0};
    std::vector<std::thread> Threads;
    for (int I = 0; I < Esperas; ++I)
        Threads.emplace_back([&] {
            E.WaitFor();
            ++Passaram;
        });
    // Sets do not add up: each lets one waiter through, and the next comes once it has gone.
    for (int I = 1; I <= Esperas; ++I) {
        E.SetEvent();
        while (Passaram.load() < I)
            std::this_thread::yield();
        EXPECT_EQ(Passaram.load(), I) << "one set, one waiter";
    }
    for (auto& T : Threads)
        T.join();
    EXPECT_FALSE(E.WaitFor(0));
}

TEST(SyncObjsTest, AManualEventLetsEveryWaiterThroughUntilReset) {
    TEvent E(true);
    std::atomic<int> Passaram{0};
    std::vector<std::thread> Threads;
    for (int I = 0; I < 3; ++I)
        Threads.emplace_back([&] {
            E.WaitFor();
            ++Passaram;
        });
    E.SetEvent();
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Passaram.load(), 3);
    EXPECT_TRUE(E.WaitFor(0)) << "still set";
    E.ResetEvent();
    EXPECT_FALSE(E.WaitFor(1));
    TEvent Inicial(false, true);
    EXPECT_TRUE(Inicial.WaitFor(0));
}

} // namespace
