// The seed of the shapes file's pseudo-random bytes.
#include "ShapeTestSupport.h"

#include "platform/rtl/Random.h"

namespace ShapeTest {

void SetSeed(std::uint32_t Seed) {
    RandSeed = static_cast<std::int32_t>(Seed);
}

} // namespace ShapeTest
