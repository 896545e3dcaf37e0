// GetTickCount and Random: the tick count moves forward, and the generator gives the class
// library's sequence for a seed.
#include "platform/rtl/Random.h"
#include "platform/rtl/TickCount.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// GetTickCount is polled until it moves, bounded by a 5 s deadline so a stuck clock fails instead
// of hanging.
TEST(TickCountTest, MovesForwardAndCanBeScripted) {
    const std::uint32_t Start = GetTickCount();
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::uint32_t Now = Start;
    while (Now == Start && std::chrono::steady_clock::now() < Deadline)
        Now = GetTickCount();
    EXPECT_NE(Now, Start);
    // The unsigned subtraction stays small across a wrap: Start 0xFFFFFFFE and Now 3 give 5.
    EXPECT_LT(Now - Start, 5000u) << "milliseconds, in unsigned arithmetic";
    // SetTickCountSource returns the source it replaces. Restoring it lets later tests see the
    // real clock again.
    auto Previous = SetTickCountSource([] { return 0xFFFFFFF0u; });
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    SetTickCountSource(std::move(Previous));
    EXPECT_NE(GetTickCount(), 0xFFFFFFF0u);
}

TEST(RandomTest, GivesTheClassLibrarysSequence) {
    // Seeds step as RandSeed * 134775813 + 1 (mod 2^32): 1, 134775814, 3698175007, ...
    // Random(100) is the high half of seed * 100.
    RandSeed = 0;
    EXPECT_EQ(Random(100), 0);
    EXPECT_EQ(RandSeed, 1);
    // Seed 1 steps to 134775814, and 134775814 * 100 = 13477581400, which over 2^32 is 3.13,
    // giving 3.
    EXPECT_EQ(Random(100), 3);
    EXPECT_EQ(RandSeed, 134775814);
    EXPECT_EQ(Random(100), 86);
    // The seed 3698175007 is above INT32_MAX, so the signed RandSeed holds it as a negative value.
    // The cast compares the bits.
    EXPECT_EQ(static_cast<std::uint32_t>(RandSeed), 3698175007u);
    RandSeed = 0;
    EXPECT_DOUBLE_EQ(Random(), 1.0 / 4294967296.0) << "the new seed over 2^32";
    RandSeed = -1;
    // Random(0) gives 0 because the high half of seed * 0 is 0.
    EXPECT_EQ(Random(0), 0) << "an empty range gives 0";
    EXPECT_NE(RandSeed, -1) << "and still steps the seed";
}

// With 10000 draws into 10 buckets, each bucket expects 1000, and ±150 allows for spread. Random()
// is drawn in between, so both forms step the same seed.
TEST(RandomTest, StaysInRangeAndSpreads) {
    RandSeed = 12345;
    int Buckets[10] = {};
    for (int I = 0; I < 10000; ++I) {
        const int R = Random(10);
        ASSERT_GE(R, 0);
        ASSERT_LT(R, 10);
        ++Buckets[R];
        const double D = Random();
        ASSERT_GE(D, 0.0);
        ASSERT_LT(D, 1.0);
    }
    for (const int Count : Buckets)
        EXPECT_NEAR(Count, 1000, 150);
    // Randomize's seed is not predictable, so only the stepping of the seed after a draw is
    // checked.
    Randomize();
    const std::int32_t Seeded = RandSeed;
    Random(255);
    EXPECT_NE(RandSeed, Seeded);
}

} // namespace
