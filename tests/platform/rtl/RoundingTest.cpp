// Round takes halves to even, Trunc cuts toward zero, MulDiv follows Win32, not C++ integer
// division. "reference" rows come from the class library reference pages and their printed
// examples, "rule" rows apply a documented rule.
#include "platform/rtl/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks the rounding helpers against tables. Round takes halves to the even integer and Trunc
// cuts toward zero, each giving an int64; both throw EInvalidOp for NaN, infinities and values
// outside int64. Int and Frac keep the sign and have no int64 limit. MulDiv keeps the 64-bit
// product, rounds halves away from zero and returns -1 for a zero divisor or a result that does
// not fit 32 bits.
struct RoundCase {
    double Value;
    std::int64_t Rounded, Truncated;
    const char* Why;
};

TEST(RoundingTest, RoundAndTrunc) {
    constexpr RoundCase Cases[] = {
        {12.4, 12, 12, "reference: Round page"},
        {12.5, 12, 12, "reference: a half goes to the even 12"},
        {12.6, 13, 12, "reference"},
        {13.4, 13, 13, "reference"},
        {13.5, 14, 13, "reference: a half goes to the even 14"},
        {13.6, 14, 13, "reference"},
        {12.75, 13, 12, "reference: Round and Trunc pages"},
        {10.5, 10, 10, "reference Q&A"},
        {11.5, 12, 11, "reference Q&A"},
        {17.5, 18, 17, "reference Q&A"},
        {1.4, 1, 1, "rule"},
        {1.5, 2, 1, "rule"},
        {1.6, 2, 1, "rule"},
        {-1.4, -1, -1, "rule"},
        {-1.5, -2, -1, "rule: -1.5 goes to the even -2; Trunc toward zero"},
        {-1.6, -2, -1, "rule"},
        {-2.6, -3, -2, "rule"},
        {2.5, 2, 2, "rule"},
        {-2.5, -2, -2, "rule"},
        {0.5, 0, 0, "rule"},
        {-0.5, 0, 0, "rule"},
        {0.49999999999999994, 0, 0, "the double just below a half"},
        {4503599627370497.0, 4503599627370497, 4503599627370497, "2^52 + 1: no fraction left"},
        {-9223372036854775808.0, std::numeric_limits<std::int64_t>::min(),
         std::numeric_limits<std::int64_t>::min(), "-2^63 fits"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(Round(C.Value), C.Rounded) << C.Value;
        EXPECT_EQ(Trunc(C.Value), C.Truncated) << C.Value;
    }
}

TEST(RoundingTest, OutOfRangeRaisesInvalidOp) {
    const double Bad[] = {
        1E30,                                     // reference: Round and Trunc pages
        -1E30,
        9223372036854775808.0,                    // 2^63 is one past Int64
        std::numeric_limits<double>::quiet_NaN(), // reference Q&A: NaN is an invalid operation
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
    };
    for (double Value : Bad) {
        SCOPED_TRACE(Value);
        EXPECT_THROW((void)Round(Value), EInvalidOp);
        EXPECT_THROW((void)Trunc(Value), EInvalidOp);
    }
}

TEST(RoundingTest, IntAndFracKeepTheSign) {
    EXPECT_EQ(Int(12.75), 12);   // reference: Int(12.75) prints 12
    EXPECT_EQ(Frac(12.75), 0.75); // reference: Frac(12.75) prints 0.75
    EXPECT_EQ(Int(-1.5), -1);
    // Int cuts toward zero to -1, so the fraction left is -1.5 - (-1) = -0.5.
    EXPECT_EQ(Frac(-1.5), -0.5);
    EXPECT_EQ(Int(1E300), 1E300) << "no Int64 limit for Int";
    EXPECT_TRUE(std::isnan(Frac(std::numeric_limits<double>::quiet_NaN())));
}

struct MulDivCase {
    std::int32_t Number, Numerator, Denominator, Expected;
    const char* Why;
};

TEST(RoundingTest, MulDivMatchesWin32) {
    constexpr MulDivCase Cases[] = {
        {10, 3, 4, 8, "7.5: halves go away from zero"},
        {-10, 3, 4, -8, "-7.5: away from zero too"},
        {10, 3, -4, -8, "a negative divisor"},
        {-10, -3, -4, -8, "three signs"},
        {7, 1, 0, -1, "zero divisor: -1, no trap"},
        {65536, 65536, 2, -1, "2^31 overflows: Win32 gives -1"},
        {65536, 65536, 4, 1073741824, "the 64-bit product is kept"},
        {2147483647, 2147483647, 2147483647, 2147483647, "largest operands"},
        {-2147483647 - 1, 1, 1, -2147483647 - 1, "the smallest Integer fits"},
        {-2147483647 - 1, -1, 1, -1, "its negation does not"},
        {5, 1, 3, 2, "1.67 rounds up"},
        {4, 1, 3, 1, "1.33 rounds down"},
        {0, 5, -3, 0, "zero"},
        {200, 50, 100, 100, "a percent of a side, as the drawing routines take it"},
        {199, 50, 100, 100, "99.5: up"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(MulDiv(C.Number, C.Numerator, C.Denominator), C.Expected);
    }
}

} // namespace
