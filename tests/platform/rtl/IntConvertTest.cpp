// Integer texts: IntToHex's widths, StrToInt's accepted syntax and its errors.
#include "platform/rtl/IntConvert.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// IntToHex's second argument is only a minimum width: shorter results are padded with leading
// zeros and longer ones are never cut. So 1234 gives "4D2" at width 1 and "000004D2" at width 8,
// and zero still gives one digit at width 0.
TEST(IntConvertTest, IntToHexPadsToAMinimumWidth) {
    EXPECT_EQ(IntToHex(1234, 1), "4D2");
    EXPECT_EQ(IntToHex(1234, 8), "000004D2");
    EXPECT_EQ(IntToHex(255, 2), "FF");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(255, 1), "FF");
    EXPECT_EQ(IntToHex(0, 1), "0");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToHex(-1, 8), "FFFFFFFF");
    // A negative 32-bit value prints as its full two's-complement bits, so -1 fills eight digits
    // even though width 2 asks for fewer. The 64-bit overload fills sixteen.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF") << "a negative Integer shows its 32 bits";
    EXPECT_EQ(IntToHex(std::int64_t{-1}, 2), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToStr(-42), "-42");
    // The int64 minimum is used because its magnitude has no int64 counterpart, yet every digit
    // must still come out.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

TEST(IntConvertTest, StrToIntAcceptsValSyntax) {
    struct Case {
        const char* Text;
        std::int32_t Expected;
        const char* Why;
    };
    // Accepted forms are optional leading blanks, an optional sign, then decimal digits or hex
    // digits after "$" or "0x". Hex may spell all 32 bits and wraps, so "$FFFFFFFF" is -1, while
    // the decimal "2147483648" is rejected in the next test.
    constexpr Case Cases[] = {
        {"0", 0, "zero"},
        {"-17", -17, "negative"},
        {"+17", 17, "explicit plus"},
        {"   42", 42, "leading blanks are skipped"},
        {"$FF", 255, "hex after $"},
        {"$ff", 255, "hex digits in either case"},
        {"0x1A", 26, "hex after 0x"},
        {"-$10", -16, "sign before the hex prefix"},
        {"2147483647", 2147483647, "largest Integer"},
        {"-2147483648", std::numeric_limits<std::int32_t>::min(), "smallest Integer"},
        {"$FFFFFFFF", -1, "hex may spell the full 32 bits"},
        {"007", 7, "leading zeros"},
    };
    for (const auto& C : Cases) {
        // SCOPED_TRACE tags any failure inside the loop with the row's Why, so the failing case
        // can be identified.
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(StrToInt(C.Text), C.Expected);
    }
    EXPECT_EQ(StrToInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
}

// Each bad text goes through all three entry points, so they must agree: TryStrToInt returns
// false, StrToIntDef returns the default, and StrToInt throws EConvertError. Leading blanks are
// accepted above, but a trailing one ("42 ") is not.
TEST(IntConvertTest, MalformedTextsRaiseOrGiveTheDefault) {
    const char* const Bad[] = {
        "", " ", "-", "+", "$", "0x", "12a", "1 2", "42 ", "1.5", "1e3", "--1", "+-1",
        "2147483648", "-2147483649", "$100000000", "99999999999999999999999", "\xB2",
        "\t", "0x-1", "$-1", "inf", "NaN",
    };
    for (const char* Text : Bad) {
        SCOPED_TRACE(Text);
        // Value is preset to 99 only to give TryStrToInt something to overwrite. What it holds
        // afterwards is not checked.
        std::int32_t Value = 99;
        EXPECT_FALSE(TryStrToInt(Text, Value));
        EXPECT_EQ(StrToIntDef(Text, -7), -7);
        EXPECT_THROW(StrToInt(Text), EConvertError);
    }
    try {
        StrToInt("abc");
        FAIL() << "no exception";
    } catch (const EConvertError& E) {
        // The exact wording is pinned, with the offending text in single quotes.
        EXPECT_EQ(E.Message(), "'abc' is not a valid integer value");
    }
}

} // namespace
