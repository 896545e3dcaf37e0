// Float texts against the class library's documented outputs. Rows marked "reference" come
// from the class library reference pages and the examples printed there; "rule" rows apply a
// documented rule to a value no page prints; "suite" rows are what the suite's own routines
// expect of them; "choice" rows settle what the pages leave open (docs/rtl-numbers-dates.md).
#include "platform/rtl/FloatFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <limits>

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct StrCase {
    double Value;
    const char* Expected;
    const char* Why;
};

// Fixed notation holds from 0.0001 up to 15 integer digits, and other values go scientific with an
// exponent that has no plus sign and no leading zeros. Rounding can move a value across the upper
// switch point: 999999999999999.9 rounded to 15 significant digits becomes 1000000000000000, which
// has 16 integer digits, so it prints as 1E15 and not in fixed form.
TEST(FloatFormatTest, FloatToStrWritesFifteenSignificantDigits) {
    const StrCase Cases[] = {
        {1234567890.123456789, "1234567890.12346", "reference: FloatToStr page"},
        {1234567890123456.123, "1.23456789012346E15", "reference: 16 integer digits go scientific"},
        {1E100, "1E100", "reference: exponent without + or leading zeros"},
        {0.0000442615029219009, "4.42615029219009E-5", "reference Q&A: below 0.0001 is scientific"},
        {0.000442615029219009, "0.000442615029219009", "reference Q&A: from 0.0001 on it is fixed"},
        {8.0, "8", "reference: no decimal point when none is needed"},
        {12345.6, "12345.6", "reference: StrToFloat('123.456E+002') printed back"},
        {0.75, "0.75", "reference: Frac(12.75)"},
        {12, "12", "reference: Int(12.75)"},
        {NaN, "NAN", "reference"},
        {Inf, "INF", "reference"},
        {-Inf, "-INF", "reference"},
        {0, "0", "rule: zero"},
        {-0.0, "0", "choice: negative zero shows no sign"},
        {-1.5, "-1.5", "rule: leading minus"},
        {1.0 / 3, "0.333333333333333", "rule: 15 significant digits"},
        {2.0 / 3, "0.666666666666667", "rule: the 15th digit is rounded"},
        {0.1 + 0.2, "0.3", "rule: the binary error is below the 15th digit"},
        {123456789012345, "123456789012345", "rule: 15 integer digits stay fixed"},
        {1E14, "100000000000000", "rule: 15 integer digits"},
        {1E15, "1E15", "rule: 16 integer digits"},
        {-1234567890123456, "-1.23456789012346E15", "rule: sign and exponent"},
        {0.0001, "0.0001", "rule: the fixed threshold itself"},
        {0.00009, "9E-5", "rule: just below the threshold"},
        {0.00001, "1E-5", "choice: the observed threshold 0.0001 holds, not the documented one"},
        {1.5E-10, "1.5E-10", "rule"},
        {1.7976931348623157E308, "1.79769313486232E308", "rule: the largest double"},
        {4.9406564584124654E-324, "4.94065645841247E-324", "the smallest denormal"},
        {999999999999999.9, "1E15", "rounding up adds an integer digit"},
        {0.5, "0.5", "an exact half is no tie at 15 digits"},
        {100, "100", "trailing integer zeros are digits"},
    };
    // SCOPED_TRACE adds the row's Why to any failing EXPECT in this pass, so a failure names its
    // row and the loop still checks the rows after it.
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(FloatToStr(C.Value), C.Expected);
    }
}

// Precision counts significant digits. In ffFixed and ffNumber, Digits is the number of decimals.
// In ffGeneral and ffExponent it is the minimum exponent width, so 8,4 gives E+0003 and 6,2 gives
// E+03.
struct StrFCase {
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char* Expected;
    const char* Why;
};

// When ffFixed or ffNumber needs more integer digits than Precision allows, the text falls back to
// the exponent form, with Digits as the exponent width. For example, 1234.56 at Precision 3 needs
// 4 integer digits, so it gives 1.23E03 with no separators. The halves 0.125 and 2.5 are exact in
// binary, so they are true ties, and both go away from zero.
TEST(FloatFormatTest, FloatToStrFFormats) {
    const StrFCase Cases[] = {
        {1234.56, ffGeneral, 4, 0, "1235", "reference: TFloatFormat page"},
        {1234.56, ffGeneral, 6, 0, "1234.56", "reference"},
        {1234.56, ffGeneral, 3, 2, "1.23E03", "reference: Digits pads the exponent, no +"},
        {1234.567, ffGeneral, 8, 4, "1234.567", "reference: FloatToStrF page"},
        {1234.567, ffGeneral, 4, 4, "1235", "reference"},
        {1234.567, ffGeneral, 2, 4, "1.2E0003", "reference"},
        {1234.56, ffExponent, 4, 0, "1.235E+3", "reference: the exponent always has a sign"},
        {1234.56, ffExponent, 6, 0, "1.23456E+3", "reference"},
        {1234.56, ffExponent, 6, 2, "1.23456E+03", "reference"},
        {1234.56, ffExponent, 3, 2, "1.23E+03", "reference"},
        {1234.567, ffExponent, 8, 4, "1.2345670E+0003", "reference: trailing zeros are kept"},
        {1234.567, ffExponent, 4, 2, "1.235E+03", "reference"},
        {123.456, ffExponent, 6, 0, "1.23456E+2", "reference"},
        {0.00123, ffExponent, 3, 0, "1.23E-3", "reference"},
        {1234.56, ffFixed, 6, 0, "1235", "reference: no decimals, no point"},
        {1234.56, ffFixed, 6, 2, "1234.56", "reference"},
        {1234.56, ffFixed, 3, 2, "1.23E03", "reference: too many integer digits go scientific"},
        {1234.567, ffFixed, 4, 4, "1235.0000", "reference: 4 significant digits, then padded"},
        {1234.567, ffFixed, 2, 4, "1.2E0003", "reference"},
        {345.6789, ffFixed, 5, 3, "345.680", "reference: TFloatFormat (ja)"},
        {1234.56, ffNumber, 4, 0, "1,235", "reference"},
        {1234.56, ffNumber, 6, 2, "1,234.56", "reference"},
        {1234.567, ffNumber, 8, 4, "1,234.5670", "reference"},
        {1234.56, ffNumber, 3, 2, "1.23E03", "reference: no separators in the fallback"},
        {NaN, ffFixed, 15, 2, "NAN", "reference"},
        {Inf, ffNumber, 15, 2, "INF", "reference"},
        {-Inf, ffExponent, 15, 2, "-INF", "reference"},
        {1E-7, ffGeneral, 8, 2, "1E-07", "suite: a tiny number in the 8-digit general text"},
        {12345678.9, ffGeneral, 8, 2, "12345679", "suite: 8 digits fill the integer part"},
        {123456789, ffGeneral, 8, 2, "1.2345679E08", "suite: one digit too many"},
        {3.14159274101257, ffGeneral, 7, 2, "3.141593", "suite: a Single field's text"},
        {0.125, ffFixed, 15, 2, "0.13", "decimal halves go away from zero"},
        {-0.125, ffFixed, 15, 2, "-0.13", "away from zero on the negative side too"},
        {2.5, ffFixed, 15, 0, "3", "not the half-even rule of Round"},
        {-0.001, ffFixed, 15, 2, "0.00", "choice: what shows as zero has no minus"},
        {0, ffFixed, 15, 2, "0.00", "zero keeps its decimals"},
        {0, ffExponent, 4, 2, "0.000E+00", "zero in the exponent form"},
        {-0.0, ffNumber, 15, 0, "0", "negative zero"},
        {1234567.891, ffNumber, 15, 2, "1,234,567.89", "separators every three digits"},
        {999.999, ffFixed, 15, 2, "1000.00", "rounding carries into a new digit"},
        {0.1, ffFixed, 18, 18, "0.100000000000000006", "18 digits show the double's exact value"},
        {1234.56, ffFixed, 0, 2, "1E03", "a precision below 1 counts as 1"},
        {1234.56, ffFixed, 40, 30, "1234.559999999999950000", "Precision and Digits stop at 18"},
        {1234.56, ffGeneral, 6, 9, "1234.56", "Digits above 4 count as 4"},
        {1E300, ffFixed, 15, 0, "1E300", "a huge fixed value falls back"},
        {1E300, ffFixed, 18, 0, "1.00000000000000005E300", "18 digits show the binary value"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // Precision and Digits are passed as the row gives them, so any clamping of out-of-range
        // values (0, 40, 30, 9) happens inside FloatToStrF.
        EXPECT_EQ(FloatToStrF(C.Value, C.Format, C.Precision, C.Digits), C.Expected);
    }
}

// Each mask is a C string as written, so its quoted text and its ';' section separators reach
// FormatFloat unchanged.
struct MaskCase {
    const char* Mask;
    double Value;
    const char* Expected;
    const char* Why;
};

// Sections split by ';' serve positive, negative and zero values, and the negative section prints
// the magnitude with no minus. The section is chosen by the rounded text: -0.01 under
// "0.0;(0.0);\"zero\"" rounds to 0.0 and so takes the zero section. Rounding works from the
// double's exact value, so 1.005, stored just below, gives 1.00, while 1.125 is an exact half and
// gives 1.13.
TEST(FloatFormatTest, FormatFloatMasks) {
    const MaskCase Cases[] = {
        {"#####", 1234.567, "1235", "reference: FormatFloat page"},
        {"00000", 1234.567, "01235", "reference: 0 pads"},
        {"0", 1234.567, "1235", "reference"},
        {"#,##0", 1234.567, "1,235", "reference"},
        {",0", 1234.567, "1,235", "reference: the place of the comma does not matter"},
        {"0.####", 1234.567, "1234.567", "reference"},
        {"0.0000", 1234.567, "1234.5670", "reference"},
        {"0.0000000E+00", 1234.567, "1.2345670E+03", "reference"},
        {"0.0000000E-00", 1234.567, "1.2345670E03", "reference: E- signs only negatives"},
        {"#.#######E-##", 1234.567, "1.234567E3", "reference"},
        {"\"Value = \"0.0", 1234.567, "Value = 1234.6", "reference: quoted text"},
        {"0.0", -1234.567, "-1234.6", "reference"},
        {"0.0 \"CR\";0.0 \"DB\"", -1234.567, "1234.6 DB", "reference: no minus there"},
        {"0.0 \"CR\";0.0 \"DB\"", 1234.567, "1234.6 CR", "reference"},
        {"0.0", 0, "0.0", "reference"},
        {"0.0;-0.0;\"Nothing\"", 0, "Nothing", "reference: the zero section"},
        {"###.###", 12.3456, "12.346", "reference Q&A"},
        {"000.000", 12.3456, "012.346", "reference Q&A"},
        {"0.000", 12.3, "12.300", "reference Q&A"},
        {"#,#.#", 1234567, "1,234,567", "reference Q&A: no decimals left, no point"},
        {"0.00E+0", 1234567, "1.23E+6", "reference Q&A"},
        {"0.00E+00", 1234567, "1.23E+06", "reference Q&A"},
        {"00.0;(0.00)", 1.123, "01.1", "reference Q&A"},
        {"00.0;(0.00)", -1.123, "(1.12)", "reference Q&A"},
        {"0", 534.5, "535", "reference Q&A: halves away from zero"},
        {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)", "rule"},
        {"#,##0.00;;Zero", 0, "Zero", "rule: the third section"},
        {"#,##0.00;;Zero", -1234, "-1,234.00", "rule: an empty negative section"},
        {"#.##", 0.5, ".5", "rule: # writes no leading zero"},
        {"", 1234.567, "1234.567", "rule: an empty mask is FloatToStr"},
        {"0.########", 0.00005, "0.00005", "suite: the small-number mask"},
        {"0.########", 12, "12", "suite: no decimals, no point"},
        {"0.########", 1E-7, "0.0000001", "suite"},
        {"0.00", -0.001, "0.00", "choice: what shows as zero has no minus"},
        {"0.0;(0.0);\"zero\"", -0.01, "zero", "what shows as zero takes the zero section"},
        {"#", 0, "", "all digits optional: nothing"},
        {"0.00", 2.675, "2.67", "the double is 2.67499999999999982: the digit after is 4"},
        {"0.00", 1.005, "1.00", "the double is 1.00499999999999989: no double rounding"},
        {"0.00", 1.125, "1.13", "an exact binary half goes up"},
        {"0.0", 0.05, "0.1", "a decimal half"},
        {"00-00", 1234, "12-34", "text between placeholders"},
        {"0", 1E20, "100000000000000000000", "a large integer keeps all its places"},
        {"#,##0", -1234567.5, "-1,234,568", "separators with a sign"},
        {"0.00E+00", 0, "0.00E+00", "zero in scientific form"},
        {"0.0E+0", 9.96, "1.0E+1", "rounding moves the exponent"},
        {"00.00E+00", 1234.567, "12.35E+02", "two integer places take two digits"},
        {"0.00E-00", 0.000123, "1.23E-04", "a negative exponent"},
        {"0\"", 5, "5", "an unclosed quote runs to the end"},
        {"'#'0", 5, "#5", "single quotes too"},
        {"0.0.0", 1.25, "1.25", "later points are ignored, their places are decimals"},
        {"x", 5, "x", "no placeholders: only the text"},
        {".00", 12.345, "12.35", "no integer placeholders: the digits still show"},
        {".00", 0.5, ".50", "nor a leading zero"},
        {";", -3, "-3", "empty sections: FloatToStr"},
        {"0;;;", 3, "3", "a fourth section is text of the third"},
        {"0", NaN, "NAN", "choice: NaN as in FloatToStr"},
        {"0.00", -Inf, "-INF", "choice"},
    };
    // The mask is added in brackets because many rows share the same Why, such as "reference", and
    // only the mask tells them apart.
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Why << " [" << C.Mask << "]");
        EXPECT_EQ(FormatFloat(C.Mask, C.Value), C.Expected);
    }
}

// Only the two separators change in the copy of FormatSettings(), and the swap must show in all
// three functions. That includes ffNumber grouping and the mantissa of a scientific text
// (1,5E-10).
TEST(FloatFormatTest, SeparatorsComeFromTheSettings) {
    TFormatSettings Comma = FormatSettings();
    Comma.DecimalSeparator = ',';
    Comma.ThousandSeparator = '.';
    EXPECT_EQ(FloatToStr(1.5, Comma), "1,5");
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 2, Comma), "1.234,50");
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, Comma), "1.234,50");
    EXPECT_EQ(FloatToStr(1.5E-10, Comma), "1,5E-10");
}

// Each mask is run against six values, among them NaN, 1E300 and a tiny negative, and none may
// throw.
TEST(FloatFormatTest, HostileMasksGiveTextNotCrashes) {
    // Masks come from documents and settings files: none may crash or loop.
    const char* const Masks[] = {
        "E+", "E-", "0E+", "E+0000000", "\"", "'", ";;;;;;", "..", ",,,", "0E+0E+0",
        "#.#E-#", "%s%n", "\x01\xFF", "0000000000000000000000000000000.000000000000000000000000",
        "\"unterminated 0.00",
    };
    for (const char* Mask : Masks) {
        SCOPED_TRACE(Mask);
        for (double Value : {0.0, -1.0, 1234.5678, 1E300, -1E-300, NaN})
            EXPECT_NO_THROW((void)FormatFloat(Mask, Value));
    }
    // The long all-zero mask keeps every integer and decimal place it asks for, padding 1.5 on
    // both sides rather than cutting the text.
    EXPECT_EQ(FormatFloat("0000000000000000000000000000000.000000000000000000000000", 1.5),
              "0000000000000000000000000000001.500000000000000000000000");
}

// Random masks are built from mask characters and must give output of bounded length. The fixed
// seed makes the 5000 masks the same on every run, so a mask shown in a failure's trace can be run
// again.
TEST(FloatFormatTest, RandomMasksGiveBoundedText) {
    // 0, #, '.', ',' and E each appear twice, so placeholders and mask symbols come up more often
    // than the plain text characters x and space.
    static constexpr char Alphabet[] = "00##..,,;EeE+-\"'x ";
    std::uint64_t State = 99;
    // The 64-bit state advances by a multiply and an add, wrapping modulo 2^64 as unsigned
    // arithmetic does. The shift by 33 returns only the top 31 bits.
    auto Next = [&State] {
        State = State * 6364136223846793005ULL + 1442695040888963407ULL;
        return State >> 33;
    };
    // The values cover signed zero, a half, a tiny negative that short masks show as zero, and
    // magnitudes near both ends of the double range.
    const double Values[] = {0, -0.0, 1, -1, 0.5, 1234.5678, -1E-9, 6.02E23, -1E300, 1E-300};
    for (int I = 0; I < 5000; ++I) {
        std::string Mask;
        // Lengths run from 0 to 15, so the empty mask is among them. sizeof Alphabet - 1 leaves
        // out the terminating NUL, so no mask gets a zero byte.
        const auto Length = Next() % 16;
        for (std::uint64_t K = 0; K < Length; ++K)
            Mask += Alphabet[Next() % (sizeof Alphabet - 1)];
        SCOPED_TRACE(Mask);
        for (double Value : Values) {
            // The bound is the mask's own length plus room for the largest value: 301 + 100 = 401,
            // which leaves 9 of the 410 characters for a sign and other extra marks.
            const AnsiString Out = FormatFloat(Mask, Value);
            // 1E300 has 301 digits and 100 separators.
            EXPECT_LE(Out.size(), Mask.size() + 410) << "digits, separators and the mask's text";
        }
    }
}

} // namespace
