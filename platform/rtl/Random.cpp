// The class library's linear congruential generator.
#include "platform/rtl/Random.h"

#include <time.h>

std::int32_t RandSeed = 0;

static std::uint32_t NextSeed() {
    // The product is taken in unsigned arithmetic, so it wraps mod 2^32; storing it back as int32
    // keeps the same bit pattern in RandSeed.
    const std::uint32_t Next = static_cast<std::uint32_t>(RandSeed) * 0x08088405u + 1u;
    RandSeed = static_cast<std::int32_t>(Next);
    return Next;
}

void Randomize() {
    struct timespec Now {};
    ::clock_gettime(CLOCK_REALTIME, &Now);
    // Seconds times 1000 plus the milliseconds, wrapping mod 2^32: a millisecond count of the
    // real-time clock.
    RandSeed = static_cast<std::int32_t>(static_cast<std::uint32_t>(Now.tv_sec) * 1000u +
                                         static_cast<std::uint32_t>(Now.tv_nsec / 1000000));
}

std::int32_t Random(std::int32_t Range) {
    const std::uint64_t Seed = NextSeed();
    // NextSeed has already run, so the seed steps even when Range is below 1.
    if (Range < 1)
        return 0;
    // Seed is below 2^32, so the result stays below Range; for example, seed 0x80000000 with Range
    // 10 gives (2^31 × 10) >> 32 = 5.
    return static_cast<std::int32_t>((Seed * static_cast<std::uint64_t>(Range)) >> 32);
}

double Random() {
    return static_cast<double>(NextSeed()) / 4294967296.0;
}
