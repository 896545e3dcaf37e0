// The 6-byte Real and the 10-byte Extended, against hand-assembled bytes.
#include "platform/rtl/RealCodec.h"

#include "platform/rtl/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the codec between host doubles and two byte layouts, the 6-byte Real and the 10-byte
// Extended, against byte arrays written out by hand. Each case table is run both ways: encode must
// give the exact bytes and decode must give back the exact double. The Real tests add rounding to
// a 39-bit fraction, carry into the exponent, underflow to zero and the exceptions for overflow
// and NaN. The Extended tests add what a double cannot hold: ties rounded to even, overflow to
// infinity, underflow to a signed zero, NaN and malformed encodings.
struct Real48Case {
    double Value;
    TReal48 Bytes;
    const char* Why;
};

TEST(RealCodecTest, Real48Bytes) {
    const Real48Case Cases[] = {
        {1.5, {0x81, 0, 0, 0, 0, 0x40}, "suite: the record database's REAL 1.5"},
        {1.0, {0x81, 0, 0, 0, 0, 0}, "exponent 129 is 2^0"},
        {-1.0, {0x81, 0, 0, 0, 0, 0x80}, "sign in bit 7 of byte 5"},
        {0.0, {0, 0, 0, 0, 0, 0}, "zero is exponent 0"},
        {2.0, {0x82, 0, 0, 0, 0, 0}, "the exponent counts up"},
        {0.75, {0x80, 0, 0, 0, 0, 0x40}, "below one"},
        {10.0, {0x84, 0, 0, 0, 0, 0x20}, "1.25 × 2^3"},
        {std::ldexp(2 - std::ldexp(1, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, "largest"},
        {std::ldexp(1, -128), {0x01, 0, 0, 0, 0, 0}, "smallest"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(DoubleToReal48(C.Value), C.Bytes);
        EXPECT_EQ(Real48ToDouble(C.Bytes), C.Value);
    }
}

TEST(RealCodecTest, Real48RoundsAndRefusesWhatItCannotHold) {
    // 0.1 has more than 39 fraction bits: rounded, then read back within half a unit.
    const double Back = Real48ToDouble(DoubleToReal48(0.1));
    // 0.1 is 1.6 × 2^-4, so a 39-bit fraction has a unit of 2^-43 there, and this bound, 1.6 ×
    // 2^-44, sits just above half of that unit.
    EXPECT_NEAR(Back, 0.1, std::ldexp(0.1, -40));
    EXPECT_NE(Back, 0.1);
    // A half of the 39th bit goes to even: 1 + 2^-40 stays 1, 1 + 3×2^-40 goes up.
    EXPECT_EQ(Real48ToDouble(DoubleToReal48(1 + std::ldexp(1, -40))), 1.0);
    // With a unit of 2^-39, 3×2^-40 is 1.5 units, a tie between 1 and 2 units, so it goes to the
    // even 2 units, which is 2^-38.
    EXPECT_EQ(Real48ToDouble(DoubleToReal48(1 + 3 * std::ldexp(1, -40))), 1 + std::ldexp(1, -38));
    // Rounding the fraction up carries into the exponent.
    EXPECT_EQ(DoubleToReal48(2 - std::ldexp(1, -45)), (TReal48{0x82, 0, 0, 0, 0, 0}));
    // 2^-130 is below the smallest Real, 2^-128, and is flushed to zero, not refused.
    EXPECT_EQ(DoubleToReal48(std::ldexp(1, -130)), (TReal48{})) << "too small: zero";
    // The sign of negative zero is dropped, so it encodes as all-zero bytes, the same as +0.
    EXPECT_EQ(DoubleToReal48(-0.0), (TReal48{}));
    // 1E39 is above the largest Real, which is just under 2^127 ≈ 1.7E38.
    EXPECT_THROW(DoubleToReal48(1E39), EOverflow);
    EXPECT_THROW(DoubleToReal48(-std::numeric_limits<double>::infinity()), EOverflow);
    EXPECT_THROW(DoubleToReal48(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    // Any six bytes read as some finite number, and exponent 0 is zero whatever follows.
    EXPECT_EQ(Real48ToDouble({0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0.0);
    EXPECT_TRUE(std::isfinite(Real48ToDouble({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));
}

struct ExtendedCase {
    double Value;
    TExtended80 Bytes;
    const char* Why;
};

TEST(RealCodecTest, ExtendedBytes) {
    const ExtendedCase Cases[] = {
        {1.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, "suite: the record database's EXTENDED 1.0"},
        {-2.0, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}, "sign and exponent"},
        {1.5, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}, "explicit integer bit plus a half"},
        {0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "zero"},
        {-0.0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, "negative zero keeps its sign"},
        {std::numeric_limits<double>::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}, "inf"},
        {0.1, {0x00, 0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F}, "0.1 as a double"},
        {std::numeric_limits<double>::denorm_min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xCD, 0x3B},
         "a double denormal is a normal Extended: 2^-1074"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(DoubleToExtended(C.Value), C.Bytes);
        const double Back = ExtendedToDouble(C.Bytes);
        EXPECT_EQ(Back, C.Value);
        EXPECT_EQ(std::signbit(Back), std::signbit(C.Value));
    }
}

TEST(RealCodecTest, ExtendedBeyondTheDouble) {
    // 1 + 2^-53 is a tie between 1 and 1 + 2^-52: to even (1); 1 + 3×2^-53 goes up.
    const TExtended80 Tie = {0, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(ExtendedToDouble(Tie), 1.0);
    // 0x0C adds bit 11 (2^-52) to bit 10, giving 1.5 double units above 1, which rounds up to 2
    // units, 2^-51.
    const TExtended80 AboveTie = {0, 0x0C, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(ExtendedToDouble(AboveTie), 1 + std::ldexp(1, -51));
    const TExtended80 Huge = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F}; // 2^16383
    EXPECT_EQ(ExtendedToDouble(Huge), std::numeric_limits<double>::infinity());
    // Exponent word 0x8001 has the sign set and the biased exponent 1, so the value is -2^-16382;
    // it underflows to zero and keeps its sign.
    const TExtended80 Tiny = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x80}; // -2^-16382
    const double TinyBack = ExtendedToDouble(Tiny);
    EXPECT_EQ(TinyBack, 0.0);
    EXPECT_TRUE(std::signbit(TinyBack));
    // 1.5 × 2^-1075 lies between the denormals 0 and 2^-1074, nearer the second.
    const TExtended80 Sub = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xCC, 0x3B};
    EXPECT_EQ(ExtendedToDouble(Sub), std::numeric_limits<double>::denorm_min());
    const TExtended80 NaN = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(ExtendedToDouble(NaN)));
    // Exponent of 1.0 but a significand of 0.5 with the integer bit clear.
    const TExtended80 Unnormal = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};
    EXPECT_TRUE(std::isnan(ExtendedToDouble(Unnormal))) << "no integer bit: invalid";
    // Largest exponent with the significand zero and no integer bit.
    const TExtended80 PseudoInf = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(ExtendedToDouble(PseudoInf)));
    const TExtended80 Denormal = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // 2^-16445
    EXPECT_EQ(ExtendedToDouble(Denormal), 0.0);
    const double QuietNaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(ExtendedToDouble(DoubleToExtended(QuietNaN))));
}

TEST(RealCodecTest, EveryDoubleSurvivesExtended) {
    // These include the smallest normal double and three times the smallest denormal, which an
    // Extended must hold exactly.
    const double Values[] = {3.141592653589793, -1E308, 1E-308, 2.2250738585072014E-308,
                             4.9406564584124654E-324 * 3, 123456789.125, -7.0};
    for (double Value : Values) {
        SCOPED_TRACE(Value);
        EXPECT_EQ(ExtendedToDouble(DoubleToExtended(Value)), Value);
    }
}

} // namespace
