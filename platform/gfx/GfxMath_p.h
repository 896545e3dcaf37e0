// Integer helpers of the graphics layer that follow Win32's rules.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace GfxMath {

// Win32 MulDiv: Number * Numerator / Denominator with a 64-bit product, halves away from zero,
// -1 on a zero divisor or an overflow.
inline int MulDiv(int Number, int Numerator, int Denominator) {
    if (Denominator == 0)
        return -1;
    const std::int64_t Product = static_cast<std::int64_t>(Number) * Numerator;
    const bool Negative = (Product < 0) != (Denominator < 0);
    const std::int64_t A = Product < 0 ? -Product : Product;
    const std::int64_t D = Denominator < 0 ? -static_cast<std::int64_t>(Denominator) : Denominator;
    const std::int64_t Q = (A + D / 2) / D;
    if (Q > INT32_MAX)
        return -1;
    return static_cast<int>(Negative ? -Q : Q);
}

} // namespace GfxMath
