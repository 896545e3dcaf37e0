// The shapes file's pseudo-random bytes, from rtl's seedable generator.
#include "editor2d/ShapeRandom_p.h"

#include "platform/rtl/Random.h"

namespace ShapeRandom {

std::uint8_t FillerByte() {
    return static_cast<std::uint8_t>(Random(255));
}

std::uint32_t TrailerWord() {
    // Random() is the new seed over 2^32: scaled back it is all 32 bits of one draw.
    return static_cast<std::uint32_t>(Random() * 4294967296.0);
}

} // namespace ShapeRandom
