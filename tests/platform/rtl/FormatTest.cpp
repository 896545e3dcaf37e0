// Format's specifiers against the class library's documented outputs, and formats from
// documents that must fail cleanly instead of reaching printf. "reference" rows come from the
// class library reference pages, "rule" rows apply a documented rule, "choice" rows settle what
// the pages leave open (docs/rtl-numbers-dates.md), "suite" rows are the suite's own formats.
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

// One Format call: the format, its TVarRec arguments, the exact expected text, and a reason shown
// when the row fails.
struct FormatCase {
    const char* Fmt;
    std::vector<TVarRec> Args;
    const char* Expected;
    const char* Why;
};

TEST(FormatTest, Specifiers) {
    // A std::string object, so TVarRec is tested when built from a string object as well as from
    // literals.
    const std::string Hello = "Hello";
    // A worked index row: in "%s %s %s %1:s %s" the cursor takes 0, 1 and 2, the index resets it
    // to 1, and the last %s takes 2. For %u of -2, the Integer's 32 bits print as 2^32 - 2 =
    // 4294967294. "%8.2n" already gives eight characters, "1,234.46", so the width adds no
    // padding.
    const FormatCase Cases[] = {
        {"%d", {-123}, "-123", "reference: Format page"},
        {"%e", {12345.678}, "1.23456780000000E+004", "reference: 15 digits, 3 exponent digits"},
        {"%f", {12345.678}, "12345.68", "reference: 2 decimals by default"},
        {"%g", {12345.678}, "12345.678", "reference"},
        {"%n", {12345.678}, "12,345.68", "reference"},
        {"%u", {123}, "123", "reference"},
        {"%x", {140}, "8C", "reference"},
        {"String = %s", {Hello}, "String = Hello", "reference"},
        {"<%7d>", {1234}, "<   1234>", "reference: width"},
        {"<%-7d>", {1234}, "<1234   >", "reference: left-justified"},
        {"<%.6d>", {1234}, "<001234>", "reference: precision pads digits"},
        {"<%8.6d>", {1234}, "<  001234>", "reference"},
        {"<%10.4d>", {1234}, "<      1234>", "reference"},
        {"<%*.4d>", {10, 1234}, "<      1234>", "reference: width from the arguments"},
        {"<%*.*d>", {10, 4, 1234}, "<      1234>", "reference"},
        {"%s %s %s %1:s %s", {"Zero", "One", "Two", "Three"}, "Zero One Two One Two",
         "reference: an index moves the argument cursor"},
        {"this is %1:d %0:d", {12, 13}, "this is 13 12", "reference Q&A"},
        {"%d %d %d %0:d %3:d", {1, 2, 3, 4}, "1 2 3 1 4", "reference Q&A"},
        {"this is %u", {-2}, "this is 4294967294", "reference Q&A: an Integer's bits"},
        {"this is %g", {2.2}, "this is 2.2", "reference Q&A"},
        {"this is %n", {4552.2176}, "this is 4,552.22", "reference Q&A"},
        {"<%4d>", {12}, "<  12>", "reference Q&A"},
        {"<%-4d>", {12}, "<12  >", "reference Q&A"},
        {"%.7f", {1.1234}, "1.1234000", "reference Q&A"},
        {"<%8.3f>", {3.14159}, "<   3.142>", "rule"},
        {"<%8.2f>", {123.456}, "<  123.46>", "rule"},
        {"%8.2n", {1234.456}, "1,234.46", "reference Q&A: exactly 8 characters"},
        {"<%-5s>", {"ab"}, "<ab   >", "rule"},
        {"<%5s>", {"ab"}, "<   ab>", "rule"},
        {"%.3s", {"abcdef"}, "abc", "rule: precision cuts strings"},
        {"%.2e", {1234.5}, "1.2E+003", "rule"},
        {"%8.2g", {123.456}, "   1.2E2", "choice: g writes the exponent as FloatToStr does"},
        {"%0.1f", {3.14159}, "3.1", "suite: the text shape's format 0.1"},
        {"%0.1F", {3.14159}, "3.1", "suite: upper-cased formats"},
        {"%.2F%%", {12.345}, "12.35%", "suite: a percent sign after the number"},
        {"%D", {42}, "42", "suite: upper-case types"},
        {"%10d", {-5}, "        -5", "suite: the file list's size column"},
        {"%.4d", {-12}, "-0012", "the sign goes before the zeros"},
        {"%x", {-1}, "FFFFFFFF", "choice: a negative Integer in hex is its 32 bits"},
        {"%x", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF", "an Int64 shows 64 bits"},
        {"%.4x", {255}, "00FF", "hex precision"},
        {"%u", {std::uint32_t{4000000000u}}, "4000000000", "a Cardinal beyond Integer"},
        {"%d", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808", "Int64 limit"},
        {"%f", {-0.001}, "0.00", "what shows as zero has no minus"},
        {"%f", {std::numeric_limits<double>::quiet_NaN()}, "NAN", "NaN"},
        {"%.0f", {2.5}, "3", "decimal halves away from zero"},
        {"%.30f", {0.5}, "0.500000000000000000", "decimals stop at 18"},
        {"%e", {0.0}, "0.00000000000000E+000", "zero"},
        {"100%%", {}, "100%", "a literal percent"},
        {"no specifiers", {1, 2}, "no specifiers", "unused arguments are fine"},
        {"%s|%s", {"", "x"}, "|x", "an empty string"},
        {"%-*d|", {5, 7}, "7    |", "a width from the arguments, left-justified"},
        {"%.*f", {1, 2.25}, "2.3", "a precision from the arguments"},
    };
    for (const auto& C : Cases) {
        // Both the reason and the format go into the trace, since many rows share the same reason.
        SCOPED_TRACE(testing::Message() << C.Why << " [" << C.Fmt << "]");
        EXPECT_EQ(Format(C.Fmt, C.Args), C.Expected);
    }
    // A copy of the settings with the separators swapped. %n must use both: '.' to group thousands
    // and ',' before the two decimals.
    TFormatSettings Comma = FormatSettings();
    Comma.DecimalSeparator = ',';
    Comma.ThousandSeparator = '.';
    EXPECT_EQ(Format("%n", {1234.5}, Comma), "1.234,50");
}

// A format that must raise EConvertError, with the exact message expected.
struct BadCase {
    const char* Fmt;
    std::vector<TVarRec> Args;
    const char* Message;
    const char* Why;
};

TEST(FormatTest, BadFormatsRaiseConvertErrors) {
    // The message quotes the format only up to where parsing stopped. "%lld" is cut at 'l' and
    // "%99999d" before the 'd', so it names the part that failed. "No argument" messages name the
    // specifier that found nothing to take, including a '*' width.
    const BadCase Cases[] = {
        {"%d", {1.5}, "Format '%d' invalid or incompatible with argument",
         "reference: d needs an integer"},
        {"%f", {1}, "Format '%f' invalid or incompatible with argument",
         "f needs a floating value: the text shape then tries an integer format"},
        {"%s", {1}, "Format '%s' invalid or incompatible with argument", "s needs a string"},
        {"%d", {"1"}, "Format '%d' invalid or incompatible with argument", "no conversion"},
        {"%d %d", {1}, "No argument for format '%d'", "choice: too few arguments"},
        {"%5:d", {1}, "No argument for format '%5:d'", "an index past the arguments"},
        {"%", {1}, "Format '%' invalid or incompatible with argument", "a lone percent"},
        {"%5", {1}, "Format '%5' invalid or incompatible with argument", "no type"},
        {"%-", {1}, "Format '%-' invalid or incompatible with argument", "no type"},
        {"%n%", {1.0}, "Format '%' invalid or incompatible with argument", "a trailing percent"},
        {"%m", {1.0}, "Format '%m' invalid or incompatible with argument", "no money format"},
        {"%p", {1}, "Format '%p' invalid or incompatible with argument", "no pointers"},
        {"%c", {65}, "Format '%c' invalid or incompatible with argument", "no characters"},
        {"%lld", {1}, "Format '%l' invalid or incompatible with argument", "no printf modifiers"},
        {"%hn", {1}, "Format '%h' invalid or incompatible with argument", "no printf %n"},
        {"%99999d", {1}, "Format '%99999' invalid or incompatible with argument", "a huge width"},
        {"%.99999f", {1.0}, "Format '%.99999' invalid or incompatible with argument",
         "a huge precision"},
        {"%*d", {-1, 5}, "Format '%*' invalid or incompatible with argument", "a negative width"},
        {"%*d", {1.5, 5}, "Format '%*' invalid or incompatible with argument", "a float width"},
        {"%*d", {}, "No argument for format '%*'", "a missing width"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Why << " [" << C.Fmt << "]");
        // Any other exception type escapes and fails the test. A normal return is reported, and
        // the loop goes on to the next row.
        try {
            (void)Format(C.Fmt, C.Args);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& E) {
            EXPECT_EQ(E.Message(), C.Message);
        }
    }
}

TEST(FormatTest, HostileFormatsFromDocuments) {
    // What a document may hold in a text shape's format: never a crash, never printf.
    const char* const Formats[] = {
        "%s%s%s%s%s%s%s%s", "%n%n%n%n", "%x%x%x%x", "%%%%%%%", "%1:%", "%4096d", "%.4096d",
        "%-4096s", "%0:0:d", "%*.*.*d", "%\xFF", "%.", "%99999999999999999999d", "%2147483648:d",
    };
    // Each format runs against a float, an integer and a string argument. It must either return a
    // text or raise EConvertError, the only type the catch ignores.
    for (const char* Fmt : Formats) {
        SCOPED_TRACE(Fmt);
        for (const TVarRec& Arg : {TVarRec(3.25), TVarRec(7), TVarRec("x")}) {
            try {
                const AnsiString Out = Format(Fmt, {Arg});
                // The bound leaves room for a 4096-wide field; larger widths such as 99999 are
                // refused by the bad-format rows.
                EXPECT_LE(Out.size(), 8200u);
            } catch (const EConvertError&) {
            }
        }
    }
    // A width of 4096 is accepted and pads to exactly that length, so the width limit lies between
    // 4096 and 99999.
    EXPECT_EQ(Format("%4096d", {1}).size(), 4096u);
}

} // namespace
