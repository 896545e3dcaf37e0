// The pseudo-random bytes of the shapes file, drawn from rtl's seedable generator so that a
// test that sets the seed gets the same file every time.
#pragma once

#include <cstdint>

namespace ShapeRandom {

std::uint8_t FillerByte();   // 0..254, for the bytes past a short string's length
std::uint32_t TrailerWord(); // the file's 4 closing bytes

} // namespace ShapeRandom
