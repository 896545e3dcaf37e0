// Name scanning of formula texts and the position searches.
#include "foundation/AFormula.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    int N;
    const char* Text;
    const char* Name;
    int Start; // InicioUltimoNome afterwards; -1 when the call leaves it alone
    const char* Why;
};

// Positions are 1-based. In "x := tag.valor + 1" the first name is x at 1. The second starts at t,
// position 6 after "x := ", and runs through the dot to the blank, so N = 2 gives "tag.valor" and
// 6.
const NameCase NameCases[] = {
    {2, "x := tag.valor + 1", "tag.valor", 6, "dots continue a name"},
    {1, "1abc", "abc", 2, "a digit cannot start a name"},
    {3, "a b", "", -1, "fewer names than asked"},
    {2, "a \"b c\" d", "d", 9, "quoted text is skipped"},
    {1, "\"x\"y", "y", 4, "the closing quote is not a name"},
    {1, "ab\"cd\"", "ab", 1, "an opening quote ends the name before it"},
    {1, "v§1°C+2", "v§1°C", 1, "§ and ° continue a name"},
    {1, "_a1 = 2", "_a1", 1, "an underscore starts a name"},
    {2, "x1 y2", "y2", 4, "a name at the end of the text"},
    {0, "hello", "h", 1, "N = 0 gives the first character"},
    {1, "", "", -1, "an empty text has no names"},
    {1, "\"a b\"", "", -1, "only quoted text"},
    {1, "12 + 3", "", -1, "numbers only"},
};

// Each case resets the shared InicioUltimoNome to -1 and the output to "stale". The -1
// expectations then prove the call left the global untouched, and the "" expectations prove it
// cleared the output, rather than either value surviving from the previous case.
TEST(AFormulaTest, PegaNome) {
    for (const auto& Case : NameCases) {
        SCOPED_TRACE(Case.Why);
        InicioUltimoNome = -1;
        AnsiString Name = "stale";
        // The text goes through Cp1252 so that § and ° reach PegaNome as the single bytes the
        // name-character predicates are tested on.
        PegaNome(Case.N, Cp1252::FromUtf8(Case.Text), Name);
        EXPECT_EQ(Name, Cp1252::FromUtf8(Case.Name));
        EXPECT_EQ(InicioUltimoNome, Case.Start);
    }
}

TEST(AFormulaTest, NameCharacters) {
    // All 256 byte values are cast to char, so bytes above 127 are negative where char is signed.
    // The predicates are still held to the byte value.
    for (int C = 0; C < 256; ++C) {
        const char Ch = static_cast<char>(C);
        const bool Letter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_';
        // Digits and the dot may continue a name but never start one. This is why "1abc" yields
        // "abc" starting at 2.
        const bool More = Letter || (C >= '0' && C <= '9') || C == '.' || C == 0xA7 || C == 0xB0;
        EXPECT_EQ(EhInicioDeNome(Ch), Letter) << C;
        EXPECT_EQ(EhCaractereDeNome(Ch), More) << C;
    }
}

TEST(AFormulaTest, NameBoundaries) {
    // Results are 1-based and 0 means none. The blanks of "  ab" are skipped to the a at 3, and a
    // start past the 4 characters gives 0.
    EXPECT_EQ(InicioDoNome(1, "  ab"), 3);
    EXPECT_EQ(InicioDoNome(5, "  ab"), 0) << "beyond the text";
    // In "a\"bc\"d" position 3 is the b inside the quotes. The result 6 is the d after the closing
    // quote, so quoted text never yields a name start.
    EXPECT_EQ(InicioDoNome(3, "a\"bc\"d"), 6) << "starting inside quotes";
    // FimDoNome gives the position of the first character after the name: the + at 3 in "ab+c". It
    // gives 0 when the name runs to the end of the text, as in "abc".
    EXPECT_EQ(FimDoNome(1, "ab+c"), 3);
    EXPECT_EQ(FimDoNome(1, "abc"), 0) << "the name runs to the end";
    EXPECT_EQ(FimDoNome(1, "ab\"c\""), 3) << "a quote ends a name";
    EXPECT_EQ(FimDoNome(9, "abc"), 0) << "beyond the text";
}

struct RangeCase {
    const char* Text;
    int From, To;
    const char* Expected;
    const char* Why;
};

// From and To are 1-based, inclusive and clamped into the text. So 0..10 on "abc" becomes 1..3,
// 2..2 is "b", and a range wholly outside the text gives "".
const RangeCase RangeCases[] = {
    {"abc", 0, 10, "abc", "both ends clamped"},
    {"abc", 2, 2, "b", "one character"},
    {"abc", 3, 2, "", "to before from"},
    {"", 1, 5, "", "empty text"},
    {"abc", -5, -1, "", "both before the text"},
    {"abc", 4, 9, "", "both after the text"},
};

TEST(AFormulaTest, CopiaIntervalo) {
    for (const auto& Case : RangeCases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(CopiaIntervalo(Case.Text, Case.From, Case.To), Case.Expected);
    }
}

struct SearchCase {
    int From;
    const char* Part;
    const char* Text;
    int Direction;
    int Expected;
    const char* Why;
};

// "ab" occurs at 1, 4, 7 and 10. Backwards, From is the last position a match may cover, so from
// 10 the one at 10 (ending at 11) is passed over for 7. A From past the text is not pulled back
// inside; it gives 0.
const SearchCase SearchCases[] = {
    {10, "ab", "ab ab ab ab", -1, 7, "backwards: the occurrence must end by position 10"},
    {2, "ab", "ab ab ab ab", 1, 4, "forwards from 2"},
    {1, "ab", "ab ab ab ab", 1, 1, "forwards, found at the start"},
    {11, "ab", "ab ab ab ab", -1, 10, "backwards from the end"},
    {11, "ab", "ab ab ab ab", 1, 0, "forwards: the part would run past the end"},
    {12, "ab", "ab ab ab ab", -1, 0, "backwards: the first place tried runs past the end"},
    {1, "ab", "ab ab ab ab", -1, 0, "backwards: nothing ends by position 1"},
    {2, "zz", "ab ab ab ab", 1, 0, "not there"},
    {3, "", "abc", 1, 0, "an empty part is never found"},
};

TEST(AFormulaTest, PosNaDirecao) {
    for (const auto& Case : SearchCases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(PosNaDirecao(Case.From, Case.Part, Case.Text, Case.Direction), Case.Expected);
    }
}

TEST(AFormulaTest, PosAPartirDe) {
    // From 3 the b at 2 is skipped and the one at 4 found. A start of 0 or below gives 0 instead
    // of searching from the first character.
    EXPECT_EQ(PosAPartirDe(1, "b", "abab"), 2);
    EXPECT_EQ(PosAPartirDe(3, "b", "abab"), 4);
    EXPECT_EQ(PosAPartirDe(5, "b", "abab"), 0);
    EXPECT_EQ(PosAPartirDe(0, "b", "abab"), 0) << "from 0 finds nothing";
    EXPECT_EQ(PosAPartirDe(-3, "a", "abab"), 0);
}

TEST(AFormulaTest, EhNumero) {
    struct Case {
        const char* Text;
        bool Number;
        const char* Why;
    };
    // Trimmed blanks, a sign, a decimal point and an exponent with digits are accepted. The inf,
    // NAN and 0x10 cases matter because strtod accepts all three.
    const Case Cases[] = {
        {" 12.5 ", true, "blanks around"},
        {"12,5", false, "a decimal comma is not a number here"},
        {"-3", true, "sign"},
        {"+1", true, "plus sign"},
        {"1e3", true, "exponent, upper-cased first"},
        {"1E-3", true, "negative exponent"},
        {"", false, "empty"},
        {"   ", false, "blanks"},
        {"12a", false, "trailing letters"},
        {"inf", false, "no infinities"},
        {"NAN", false, "no NaN"},
        {"0x10", false, "no hex"},
        {"1 000", false, "no blanks inside"},
        {"1e", false, "an exponent needs digits"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(EhNumero(C.Text), C.Number) << C.Text;
    }
}

} // namespace
