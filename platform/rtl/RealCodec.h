// The two float layouts of the class library that C++ has no type for, as explicit bytes:
// the 6-byte Real (Real48) and the 10-byte x87 Extended. Neither relies on long double.
#pragma once

#include <array>
#include <cstdint>

// Byte 0: exponent, bias 129, 0 meaning zero; bytes 1..5: 39-bit fraction, lowest byte first,
// and the sign in bit 7 of byte 5. Value = ±2^(e-129) × (1 + f/2^39).
using TReal48 = std::array<std::uint8_t, 6>;

// Bytes 0..7: 64-bit mantissa with an explicit integer bit, lowest byte first; bytes 8..9:
// 15-bit exponent (bias 16383) and the sign in bit 15.
using TExtended80 = std::array<std::uint8_t, 10>;

// Every Real48 is a double exactly.
double Real48ToDouble(const TReal48& Bytes);
// The fraction is rounded to 39 bits, halves to even; magnitudes below the smallest Real48
// become zero. Raises EOverflow beyond about 1.7E38 (infinities too) and EInvalidOp for NaN,
// which Real48 cannot hold.
TReal48 DoubleToReal48(double Value);

// Exact: every double is an Extended.
TExtended80 DoubleToExtended(double Value);
// Rounded to the double's 53 bits, halves to even; beyond the double's range the result is an
// infinity or zero with the value's sign, as an IEEE conversion gives. Unnormals and pseudo-
// infinities, which the x87 itself rejects, read as NaN.
double ExtendedToDouble(const TExtended80& Bytes);
