// Rounding and scaling: Round (halves to even), Trunc, Int, Frac, and Win32's MulDiv.
#pragma once

#include "platform/rtl/Exceptions.h"

#include <cstdint>

// Nearest integer, an exact half to the even neighbour (12.5 -> 12, 13.5 -> 14, -0.5 -> 0).
// Raises EInvalidOp when the result does not fit in Int64.
std::int64_t Round(double Value);
// Toward zero; EInvalidOp as Round.
std::int64_t Trunc(double Value);

// The integral and the fractional part, both with the value's sign (Int(-1.5) = -1,
// Frac(-1.5) = -0.5).
double Int(double Value);
double Frac(double Value);

// Number * Numerator / Denominator through a 64-bit product, rounded half away from zero;
// -1 when Denominator is 0 or the result leaves the 32-bit range (the Win32 rule).
std::int32_t MulDiv(std::int32_t Number, std::int32_t Numerator, std::int32_t Denominator);
