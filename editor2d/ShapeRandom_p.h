// The pseudo-random bytes of the shapes file, drawn from rtl's seedable generator so that a
// test that sets the seed gets the same file every time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ShapeRandom {

// Count bytes of 0..254, for the bytes past a short string's length: four from each draw,
// and nothing carried from one call to the next, so the seed alone decides a file.
void FillSpare(char* Bytes, std::size_t Count);
std::uint32_t TrailerWord(); // the file's 4 closing bytes

} // namespace ShapeRandom
