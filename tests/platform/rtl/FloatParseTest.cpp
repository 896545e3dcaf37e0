// StrToFloat's strict syntax: what reads as a number, and what raises. "reference" rows come
// from the class library reference pages, "rule" rows apply a documented rule, "choice" rows
// settle what the pages leave open (docs/rtl-numbers-dates.md).
#include "platform/rtl/FloatParse.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// One accepted text: the exact double it must parse to, and a reason that SCOPED_TRACE prints when
// the row fails.
struct GoodCase {
    const char* Text;
    double Expected;
    const char* Why;
};

TEST(FloatParseTest, ReadsDecimalTexts) {
    // Values are compared with EXPECT_EQ, so each row needs the exactly rounded double, not a
    // close one. For example, "1E-400" lies below the smallest denormal and must give 0.
    // "4.9406564584124654E-324" must keep that denormal instead of flushing it to zero.
    const GoodCase Cases[] = {
        {"123.456E+002", 12345.6, "reference: StrToFloat page"},
        {"123", 123, "reference: integers"},
        {"+1.5", 1.5, "rule: optional plus"},
        {"-1.5", -1.5, "rule"},
        {"1e3", 1000, "rule: lower-case e"},
        {"1E-3", 0.001, "rule: signed exponent"},
        {" 1.5 ", 1.5, "choice: surrounding blanks are ignored, as the vendor documents"},
        {".5", 0.5, "choice: no digit before the point"},
        {"5.", 5, "choice: no digit after the point"},
        {"0.1", 0.1, "correctly rounded"},
        {"-0", -0.0, "negative zero"},
        {"1.7976931348623157E308", 1.7976931348623157E308, "the largest double"},
        {"1E-400", 0, "too small to hold: zero"},
        {"4.9406564584124654E-324", 4.9406564584124654E-324, "a denormal"},
        {"0000000000000000000012", 12, "leading zeros"},
        {"0.000000000000000000000000000000000000000000000000000000000000001", 1E-63, "long"},
        {"1E0000000000000000000000000000002", 100, "a long exponent"},
        {"0E999999999999999999999", 0, "zero with any exponent"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // Seeded with 99, which is no row's expected value, so a TryStrToFloat that returned true
        // without writing Value shows up as a mismatch.
        double Value = 99;
        ASSERT_TRUE(TryStrToFloat(C.Text, Value)) << C.Text;
        EXPECT_EQ(Value, C.Expected);
        // EXPECT_EQ counts -0.0 and 0.0 as equal, so the sign bit is compared on its own; without
        // this the "-0" row would prove nothing.
        EXPECT_EQ(std::signbit(Value), std::signbit(C.Expected));
        // The raising form must give the same double as the Try form for every accepted text.
        EXPECT_EQ(StrToFloat(C.Text), C.Expected);
    }
}

TEST(FloatParseTest, MalformedTextsRaiseAndNeverGuess) {
    // Each text must be refused by all three entry points. The list has tab and newline around a
    // number, which must fail even though plain spaces around it are accepted. It has "1E400",
    // which must fail instead of giving infinity, while "1E-400" above reads as zero. The last
    // literal but one starts with a NUL, so as a const char* it ends there.
    const char* const Bad[] = {
        "10 E 2",    // reference: embedded blanks
        "$FF",       // reference: no hex
        "12,5",      // rule: the decimal point is "."
        "1,234.5",   // rule: no thousand separators
        "$12",       // rule: no currency
        "",          // rule
        "1E",        // choice: an exponent needs digits
        "1E+", "E5", ".", "-", "+", "-.", "+-1", "--1", "1.2.3", "1e5e5", "1e5.5",
        "NAN", "nan", "INF", "-inf", "Infinity", "0x1p3", "0x10", "1f", "1d", "1.5L",
        "\t1.5", "1.5\t", "1.5\n", "1 5", "- 1", "1E400", "-1E400", "1E99999999999999999999",
        "\xB9", "\xBD", "1\xA0", "\x00" "1",
        "abc",       // reference: TextToFloat returns False
    };
    for (const char* Text : Bad) {
        SCOPED_TRACE(Text);
        double Value = 99;
        EXPECT_FALSE(TryStrToFloat(Text, Value));
        EXPECT_EQ(Value, 99) << "a failed read leaves the value alone";
        // StrToFloatDef must return its default whole on every refused text, never a partly read
        // value.
        EXPECT_EQ(StrToFloatDef(Text, -7.5), -7.5);
        EXPECT_THROW(StrToFloat(Text), EConvertError);
    }
    // The exact message is checked: it quotes the input between single quotes.
    try {
        StrToFloat("10 E 2");
        FAIL() << "no exception";
    } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), "'10 E 2' is not a valid floating point value");
    }
}

TEST(FloatParseTest, TheDecimalSeparatorComesFromTheSettings) {
    // Copied by value from the global settings, so changing the separator here leaves
    // FormatSettings() unchanged for other tests.
    TFormatSettings Comma = FormatSettings();
    Comma.DecimalSeparator = ',';
    EXPECT_EQ(StrToFloat("12,5", Comma), 12.5);
    double Value = 0;
    // Once ',' is the separator, '.' is just an unknown character, so the text is refused instead
    // of being read with either separator.
    EXPECT_FALSE(TryStrToFloat("-0.685", Value, Comma)) << "reference: '.' is no separator then";
}

// A small deterministic generator, so that a failure names a reproducible case.
std::uint64_t NextRandom(std::uint64_t& State) {
    // One 64-bit linear congruential step; unsigned arithmetic wraps it modulo 2^64. Shifting
    // right by 11 drops the low bits and returns a 53-bit value.
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return State >> 11;
}

TEST(FloatParseTest, FloatToStrTextsReadBackToTheSameText) {
    std::uint64_t State = 12345;
    for (int I = 0; I < 20000; ++I) {
        // Two 53-bit draws make one 64-bit pattern. The first, shifted left by 11, fills bits 11
        // to 63, and the XOR with the second mixes into bits 0 to 52. So the sign, exponent and
        // mantissa bits all vary.
        std::uint64_t Bits = NextRandom(State) << 11 ^ NextRandom(State);
        double Value = 0;
        std::memcpy(&Value, &Bits, sizeof Value);
        // Infinities and NaNs are skipped because the parser refuses NAN and INF texts, as the
        // malformed list shows.
        if (!std::isfinite(Value))
            continue;
        const AnsiString Text = FloatToStr(Value);
        SCOPED_TRACE(Text);
        double Back = 0;
        ASSERT_TRUE(TryStrToFloat(Text, Back));
        // The round trip is checked on the text. FloatToStr may print too few digits to recover
        // every bit, so Back only has to print the same text.
        EXPECT_EQ(FloatToStr(Back), Text);
        // Back must also lie within a relative 1E-14 of Value. For a Value of 0 the bound is 0, so
        // zero must come back exactly.
        EXPECT_LE(std::fabs(Back - Value), std::fabs(Value) * 1E-14);
    }
}

TEST(FloatParseTest, RandomTextsAreEitherNumbersOrErrors) {
    // Mixes number characters with characters the parser refuses (',', '$', hex and name letters,
    // tab, bytes above 127). '.' and ' ' appear twice so they are drawn more often. sizeof
    // Alphabet - 1 leaves out the terminating NUL so it is never drawn.
    static constexpr char Alphabet[] = "0123456789..eE+-  ,$xXnaNIf\t\xA0\xB9\xFF";
    std::uint64_t State = 777;
    int Accepted = 0;
    for (int I = 0; I < 20000; ++I) {
        std::string Text;
        // Lengths run from 0 to 11, so the empty text is among the random cases.
        const auto Length = NextRandom(State) % 12;
        for (std::uint64_t K = 0; K < Length; ++K)
            Text += Alphabet[NextRandom(State) % (sizeof Alphabet - 1)];
        SCOPED_TRACE(Text);
        double Value = 0;
        const bool Ok = TryStrToFloat(Text, Value);
        if (Ok) {
            ++Accepted;
            EXPECT_TRUE(std::isfinite(Value));
            EXPECT_EQ(StrToFloat(Text), Value);
            // An accepted text may hold only digits, '.', e, E, signs and spaces. Nothing else
            // from the alphabet may ever end up inside a number.
            EXPECT_EQ(Text.find_first_not_of("0123456789.eE+- "), std::string::npos);
        } else {
            EXPECT_THROW(StrToFloat(Text), EConvertError);
        }
    }
    EXPECT_GT(Accepted, 100) << "the generator reaches valid numbers too";
}

} // namespace
