// Random: the class library's seedable generator. RandSeed steps as
// RandSeed * 0x08088405 + 1 (mod 2^32); Random(N) takes the high 32 bits of the new seed
// times N, and Random() the new seed divided by 2^32. The same seed gives the same numbers
// as the original's run time.
#pragma once

#include <cstdint>

extern std::int32_t RandSeed;

// A seed from the clock.
void Randomize();

// 0 <= result < Range; 0 for a Range below 1 (the seed still steps).
std::int32_t Random(std::int32_t Range);
// 0 <= result < 1.
double Random();
