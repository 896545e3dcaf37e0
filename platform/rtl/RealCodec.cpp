// Real48 and Extended bit layouts, assembled and taken apart with integer arithmetic.
#include "platform/rtl/RealCodec.h"

#include "platform/rtl/Rounding.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// 2^39 serves as the implicit leading one of the fraction and as the sign bit's place in the 40
// bits read from bytes 1..5.
constexpr std::uint64_t Real48Fraction = std::uint64_t{1} << 39;
constexpr int ExtendedBias = 16383;
constexpr std::uint64_t IntegerBit = std::uint64_t{1} << 63;

// M without its lowest Shift bits, rounded half to even.
std::uint64_t RoundedTop(std::uint64_t M, int Shift) {
    if (Shift == 0)
        return M;
    // A shift by 64 or more is undefined in C++, so that case is handled apart: the quotient is 0
    // and all of M is the rest.
    const std::uint64_t Quotient = Shift >= 64 ? 0 : M >> Shift;
    const std::uint64_t Rest = Shift >= 64 ? M : M & ((std::uint64_t{1} << Shift) - 1);
    const std::uint64_t Half = std::uint64_t{1} << (Shift - 1);
    // Half is the weight of the top dropped bit. For M = 1011b with Shift 2: Quotient 2, Rest 3 >
    // 2, giving 3. For M = 1010b: Rest equals Half and Quotient 2 is even, giving 2.
    if (Rest > Half || (Rest == Half && (Quotient & 1)))
        return Quotient + 1;
    return Quotient;
}

} // namespace

double Real48ToDouble(const TReal48& Bytes) {
    // An exponent byte of 0 means zero whatever the fraction bytes hold.
    if (Bytes[0] == 0)
        return 0.0;
    std::uint64_t Fraction = 0;
    // Byte 5 ends up in the highest 8 of the 40 bits, so its bit 7, the sign, becomes bit 39.
    for (int I = 5; I >= 1; --I)
        Fraction = Fraction << 8 | Bytes[static_cast<std::size_t>(I)];
    const bool Negative = (Fraction >> 39) & 1;
    Fraction &= Real48Fraction - 1;
    // (2^39 + f) × 2^(e-129-39) equals 2^(e-129) × (1 + f/2^39); for example, e = 129 and f = 0
    // give 1.0.
    const double Magnitude = std::ldexp(static_cast<double>(Real48Fraction + Fraction),
                                        Bytes[0] - 129 - 39);
    return Negative ? -Magnitude : Magnitude;
}

TReal48 DoubleToReal48(double Value) {
    if (std::isnan(Value))
        throw EInvalidOp("Invalid floating point operation");
    TReal48 Bytes{};
    if (Value == 0)
        return Bytes;
    if (std::isinf(Value))
        throw EOverflow("Floating point overflow");
    int Exp = 0;
    const double Mantissa = std::frexp(std::fabs(Value), &Exp); // [0.5, 1)
    // frexp gives m × 2^Exp = 2m × 2^(Exp-1), so the biased exponent is Exp - 1 + 129. For 1.0, m
    // is 0.5 and Exp is 1, giving Biased 129.
    int Biased = Exp + 128;
    // 2m - 1 lies in [0, 1); scaled by 2^39 it is rounded by nearbyint in the current rounding
    // mode, which is to nearest-even by default.
    auto Fraction = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(Mantissa * 2 - 1, 39)));
    // A fraction that rounds up to 2^39 means 2m rounded to 2.0, which is 1.0 at the next
    // exponent.
    if (Fraction == Real48Fraction) { // rounded up to the next power of two
        Fraction = 0;
        ++Biased;
    }
    if (Biased > 255)
        throw EOverflow("Floating point overflow");
    // This underflow test runs after the rounding step, so a value that rounds up into range is
    // kept.
    if (Biased < 1)
        return Bytes; // below 2^-128: Real48 has no denormals
    if (Value < 0)
        Fraction |= Real48Fraction;
    Bytes[0] = static_cast<std::uint8_t>(Biased);
    for (std::size_t I = 1; I <= 5; ++I, Fraction >>= 8)
        Bytes[I] = static_cast<std::uint8_t>(Fraction & 0xFF);
    return Bytes;
}

TExtended80 DoubleToExtended(double Value) {
    TExtended80 Bytes{};
    std::uint64_t Mantissa = 0;
    unsigned Exponent = 0;
    if (std::isnan(Value)) {
        std::uint64_t Bits = 0;
        std::memcpy(&Bits, &Value, sizeof Bits);
        // Quiet NaN, with the double's payload in the top fraction bits.
        const std::uint64_t Payload = Bits & ((std::uint64_t{1} << 52) - 1);
        // The double's 52 fraction bits, shifted up by 11, occupy bits 62..11. Bit 62 is set as
        // the quiet bit, next to the explicit integer bit 63.
        Mantissa = IntegerBit | (std::uint64_t{1} << 62) | Payload << 11;
        Exponent = 0x7FFF;
    } else if (std::isinf(Value)) {
        // An infinity is the integer bit alone with an all-ones exponent.
        Mantissa = IntegerBit;
        Exponent = 0x7FFF;
    } else if (Value != 0) {
        int Exp = 0;
        const double Fraction = std::frexp(std::fabs(Value), &Exp); // [0.5, 1), denormals too
        // The fraction, in [0.5, 1), times 2^64 is an integer in [2^63, 2^64) with bit 63 set,
        // even for double denormals; it is exact because a double has 53 bits. The value is then
        // Mantissa/2^63 × 2^(Exp-1), so 1.0 gives Mantissa 2^63 and Exponent 16383.
        Mantissa = static_cast<std::uint64_t>(std::ldexp(Fraction, 64));
        Exponent = static_cast<unsigned>(Exp - 1 + ExtendedBias);
    }
    // signbit rather than Value < 0, so -0.0 and negative NaNs keep their sign.
    if (std::signbit(Value))
        Exponent |= 0x8000;
    for (std::size_t I = 0; I < 8; ++I, Mantissa >>= 8)
        Bytes[I] = static_cast<std::uint8_t>(Mantissa & 0xFF);
    Bytes[8] = static_cast<std::uint8_t>(Exponent & 0xFF);
    Bytes[9] = static_cast<std::uint8_t>(Exponent >> 8);
    return Bytes;
}

double ExtendedToDouble(const TExtended80& Bytes) {
    std::uint64_t Mantissa = 0;
    for (int I = 7; I >= 0; --I)
        Mantissa = Mantissa << 8 | Bytes[static_cast<std::size_t>(I)];
    const unsigned SignExponent = Bytes[8] | static_cast<unsigned>(Bytes[9]) << 8;
    const bool Negative = SignExponent & 0x8000;
    const int Exponent = static_cast<int>(SignExponent & 0x7FFF);
    const double Sign = Negative ? -1.0 : 1.0;
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    if (Exponent == 0x7FFF) {
        // With the exponent all ones, a clear integer bit is one of the forms the x87 rejects.
        if (!(Mantissa & IntegerBit))
            return std::copysign(NaN, Sign); // pseudo-infinity or pseudo-NaN
        // Shifting out the integer bit leaves only the fraction, and a zero fraction is an
        // infinity.
        return (Mantissa << 1) == 0 ? Sign * std::numeric_limits<double>::infinity()
                                    : std::copysign(NaN, Sign);
    }
    if (Mantissa == 0)
        return Sign * 0.0;
    if (Exponent != 0 && !(Mantissa & IntegerBit))
        return std::copysign(NaN, Sign); // unnormal
    // Value = Mantissa × 2^(Unbiased - 63); denormals have the exponent of 1.
    const int Unbiased = (Exponent == 0 ? 1 : Exponent) - ExtendedBias;
    // Bits the double can keep: 53 for normals, fewer as the result sinks into denormals.
    const int Leading = 63 - (std::bit_width(Mantissa) - 1); // 0 unless denormal
    // Top is the exponent of the highest set bit. A denormal whose Mantissa is 1 gives Leading 63,
    // and with Unbiased -16382, Top is -16445.
    const int Top = Unbiased - Leading;                         // exponent of the top bit
    int Keep = 53;
    if (Top < -1022)
        Keep = 53 - (-1022 - Top);
    if (Keep < 0)
        return Sign * 0.0;
    // Shift is the number of mantissa bits beyond the Keep to be kept; a normal result with
    // Leading 0 has Shift 11.
    const int Shift = 64 - Leading - Keep;
    // When the significant bits already fit in Keep, the conversion is exact with no rounding.
    if (Shift <= 0)
        return Sign * std::ldexp(static_cast<double>(Mantissa), Unbiased - 63);
    const std::uint64_t Rounded = RoundedTop(Mantissa, Shift);
    // Rounding may carry up to 2^Keep, which ldexp still scales exactly; ldexp gives an infinity
    // when the result is past the double's range.
    return Sign * std::ldexp(static_cast<double>(Rounded), Unbiased - 63 + Shift);
}
