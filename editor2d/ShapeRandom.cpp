// The shapes file's pseudo-random bytes, from rtl's seedable generator.
#include "editor2d/ShapeRandom_p.h"

#include "platform/rtl/Random.h"

namespace ShapeRandom {

namespace {

// Random() is the new seed over 2^32: scaled back it is all 32 bits of one draw.
std::uint32_t Draw() {
    return static_cast<std::uint32_t>(Random() * 4294967296.0);
}

} // namespace

void FillSpare(char* Bytes, std::size_t Count) {
    for (std::size_t I = 0; I < Count; I += 4) {
        const std::uint32_t Word = Draw();
        for (std::size_t K = 0; K < 4 && I + K < Count; ++K)
            Bytes[I + K] = static_cast<char>((((Word >> (8 * K)) & 0xFF) * 255) >> 8);
    }
}

std::uint32_t TrailerWord() {
    return Draw();
}

} // namespace ShapeRandom
