// beth: number texts both ways, with the unit's mask and validity flag.
#include "foundation/beth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

// Resets with IniciaBeth both before and after each test, because tests change the globals
// UsaMascara, Mascara and ConversaoValida. The reset in TearDown keeps a mask set in one test from
// leaking into later ones.
class BethTest : public testing::Test {
protected:
    void SetUp() override { IniciaBeth(); }
    void TearDown() override { IniciaBeth(); }
};

// Converts UTF-8 literals to Windows-1252, so the degree sign matches the single byte the routines
// use.
AnsiString A(const char* Utf8) {
    return Cp1252::FromUtf8(Utf8);
}

TEST_F(BethTest, StartUpState) {
    EXPECT_FALSE(UsaMascara);
    EXPECT_EQ(Mascara.Str(), "0.########");
}

TEST_F(BethTest, NumeroParaTexto) {
    struct Case {
        double X;
        const char* Text;
        const char* Why;
    };
    // The general form gives up to eight significant digits. A magnitude from 1e-6 up to, but not
    // including, 1e-4 goes through the mask, and anything smaller uses the exponent form. Example:
    // 123456789 rounds to 1.2345679 with exponent 08.
    const Case Cases[] = {
        {0, "0", "zero in the general form"},
        {12.5, "12.5", "general form"},
        {-2.25, "-2.25", "negative"},
        {0.00005, "0.00005", "between 1e-6 and 1e-4: the mask"},
        {-0.00005, "-0.00005", "the mask takes the sign"},
        {1e-6, "0.000001", "the mask's lower bound is included"},
        {1e-4, "0.0001", "1e-4 itself is general again"},
        {1e-7, "1E-07", "below the mask: the exponent form, two exponent digits"},
        {123456789, "1.2345679E08", "eight significant digits; no plus in the general exponent"},
        {1.0 / 3, "0.33333333", "eight significant digits"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(NumeroParaTexto(C.X), C.Text);
    }
    // NaN prints as "NAN" in capitals.
    EXPECT_EQ(NumeroParaTexto(std::nan("")), "NAN");
}

TEST_F(BethTest, MaskSwitch) {
    // With UsaMascara set, every number goes through Mascara: "0.00" gives exactly two decimals,
    // so 3.14159 becomes "3.14" and 12 becomes "12.00".
    UsaMascara = true;
    Mascara = "0.00";
    EXPECT_EQ(NumeroParaTexto(3.14159), "3.14");
    EXPECT_EQ(NumeroParaTexto(12), "12.00");
    // Assigning 60 zeros keeps only 50. Formatting 7 with fifty '0' placeholders then gives 49
    // leading zeros before the 7.
    Mascara = std::string(60, '0');
    EXPECT_EQ(Mascara.Length(), 50u) << "the mask holds 50 characters";
    EXPECT_EQ(NumeroParaTexto(7), std::string(49, '0') + "7");
}

TEST_F(BethTest, NumeroParaTextoCasas) {
    // The first argument is the number of places. Whole numbers print without decimals, and
    // magnitudes below 1 get exactly that many decimals. 1234567 goes to the exponent form with
    // four significant digits, as "1.235E06".
    EXPECT_EQ(NumeroParaTextoCasas(6, 30), "30");
    EXPECT_EQ(NumeroParaTextoCasas(6, 0), "0");
    EXPECT_EQ(NumeroParaTextoCasas(4, 0.5), "0.5000") << "below 1: fixed decimals";
    EXPECT_EQ(NumeroParaTextoCasas(4, -0.25), "-0.2500");
    EXPECT_EQ(NumeroParaTextoCasas(4, 1234567), "1.235E06");
}

TEST_F(BethTest, NumeroParaGMS) {
    struct Case {
        double X;
        const char* Utf8;
    };
    // NumeroParaGMS omits zero parts and puts the sign first even without degrees. Example: for
    // 10.5125, 0.5125 × 60 = 30.75 gives 30', and 0.75 × 60 = 45 gives 45". 0.0001 degrees is 0.36
    // seconds, shown with four decimals.
    const Case Cases[] = {
        {0, "0"},
        {1.0, "1°"},
        {12.5, "12° 30'"},
        {-0.5, "-30'"},
        {-12.5, "-12° 30'"},
        {10.5125, "10° 30' 45\""},
        {0.0001, "0.3600\""},
        {45.999999999, "45° 59' 60\""}, // four digits round the seconds up, as they always did
    };
    for (const auto& C : Cases)
        EXPECT_EQ(NumeroParaGMS(C.X), A(C.Utf8)) << C.X;
    EXPECT_EQ(NumeroParaGMS(std::nan("")), "NAN");
}

TEST_F(BethTest, RealParaTexto) {
    struct Case {
        double X;
        const char* Text;
        const char* Why;
    };
    // From 0.1 up to just below a million, the value is fixed with trailing zeros cut. Outside
    // that range it is scientific, with a blank or minus first and a four-digit exponent, so
    // 0.0625 becomes " 6.25E-0002".
    const Case Cases[] = {
        {0, "0", "zero"},
        {1, "1", "whole: no decimals"},
        {0.5, "0.5", "fixed, trailing zeros cut"},
        {-2.5, "-2.5", "negative"},
        {123456.75, "123456.75", "fixed"},
        {999999.5, "999999.5", "just below a million"},
        {1e6, " 1.0E+0006", "a million: the run time's scientific text, one zero kept"},
        {1e7, " 1.0E+0007", "a blank stands for the plus sign"},
        {-1e7, "-1.0E+0007", "negative scientific"},
        {0.0625, " 6.25E-0002", "below 0.1"},
        {0.1, "0.1", "0.1 as a Real48 is just above 0.1"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(RealParaTexto(DoubleToReal48(C.X)), C.Text);
    }
    // RealParaTextoEsquerda pads on the right to the width, or cuts to it: "1.5" at width 2
    // becomes "1.".
    EXPECT_EQ(RealParaTextoEsquerda(6, DoubleToReal48(1.5)), "1.5   ");
    EXPECT_EQ(RealParaTextoEsquerda(2, DoubleToReal48(1.5)), "1.");
}

TEST_F(BethTest, TextoParaNumero) {
    struct Case {
        const char* Utf8;
        double Value;
        bool Valid;
        const char* Why;
    };
    // Valid rows give a value and set ConversaoValida. Invalid rows must give exactly 0 with the
    // flag cleared. An angle is degrees plus minutes/60 plus seconds/3600, so 10°30'36" is 10 +
    // 0.5 + 0.01 = 10.51.
    const Case Cases[] = {
        {"1,5", 1.5, true, "decimal comma"},
        {"1.5", 1.5, true, "decimal point"},
        {"  2.5  ", 2.5, true, "blanks around"},
        {"-3,25", -3.25, true, "a removed minus negates a plain number too"},
        {"- 7", -7, true, "blank after the minus"},
        {"1e3", 1000, true, "exponent"},
        {"10°30'", 10.5, true, "degrees and minutes"},
        {"-10°30'", -10.5, true, "negative angle"},
        {"10°30'36\"", 10.51, true, "with seconds"},
        {"30'", 0.5, true, "minutes alone"},
        {"10o30'", 10.5, true, "the letter o for a missing degree sign"},
        {"10°", 10, true, "degrees alone"},
        {"abc", 0, false, "not a number"},
        {"", 0, false, "empty"},
        {"10°x'", 0, false, "bad minutes make the whole angle invalid"},
        {"x°30'", 0, false, "bad degrees"},
        {"1.000,5", 0, false, "thousand separators"},
        {"inf", 0, false, "no infinities"},
        {"0x10", 0, false, "no hex"},
        {"nan", 0, false, "only NAN in capitals"},
        {"--5", 5, true, "the first minus is taken off, the second is the number's own"},
        {"°'\"", 0, false, "marks without numbers"},
        {"5'4°", 0, false, "marks out of order"},
        {"1°2°3", 1, true, "what follows the last mark read is not read"},
        {"\"", 0, false, "a lone quote"},
        {"12 34", 0, false, "two numbers"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // The flag is primed with the opposite of the expected result, so a call that never writes
        // the flag fails the check.
        ConversaoValida = !C.Valid;
        const double V = TextoParaNumero(A(C.Utf8));
        EXPECT_EQ(ConversaoValida, C.Valid) << C.Utf8;
        if (C.Valid) {
            // A tolerance is used because sums such as 10.51 are not exact in binary.
            EXPECT_NEAR(V, C.Value, 1e-12) << C.Utf8;
        } else {
            EXPECT_EQ(V, 0) << C.Utf8;
        }
    }
}

TEST_F(BethTest, NanIsAValidReading) {
    TextoParaNumero("abc");
    ASSERT_FALSE(ConversaoValida);
    // "NAN" reads as a valid NaN, and the flag is set by this call.
    const double V = TextoParaNumero("NAN");
    EXPECT_TRUE(std::isnan(V));
    EXPECT_TRUE(std::signbit(V)) << "a quiet NaN with the sign bit, as the class library's";
    EXPECT_TRUE(ConversaoValida) << "never the flag of the call before";
}

TEST_F(BethTest, HugeAndLongTexts) {
    // 400 nines overflow a double, which gives 0 and an invalid flag. A value that underflows
    // gives 0 but stays valid.
    EXPECT_EQ(TextoParaNumero(std::string(400, '9')), 0) << "beyond a double";
    EXPECT_FALSE(ConversaoValida);
    EXPECT_EQ(TextoParaNumero("0." + std::string(5000, '0') + "1"), 0);
    EXPECT_TRUE(ConversaoValida) << "too small to hold reads as zero";
    EXPECT_EQ(TextoParaNumero(std::string(3000, '\'')), 0);
    EXPECT_FALSE(ConversaoValida);
}

TEST_F(BethTest, RandomTextsNeverGiveAValueWithoutValidity) {
    // The fixed seed makes the 20000 texts the same on every run. Lengths run from 0 to 11, drawn
    // from digits, signs, separators, angle marks and the letters of NAN.
    std::mt19937 Random(99);
    const std::string Alphabet = A("0123456789.,-+eE °o'\"NA");
    for (int I = 0; I < 20000; ++I) {
        std::string S(Random() % 12, ' ');
        for (char& C : S)
            C = Alphabet[Random() % Alphabet.size()];
        const double V = TextoParaNumero(S);
        if (!ConversaoValida) {
            // The only property checked is that an invalid reading returns 0.
            ASSERT_EQ(V, 0) << S;
        }
    }
}

TEST_F(BethTest, TextoParaNumeroExt) {
    // TextoParaNumeroExt returns an Extended and has no NAN case, so "NAN" is invalid and gives 0.
    EXPECT_EQ(ExtendedToDouble(TextoParaNumeroExt("1,5")), 1.5);
    EXPECT_TRUE(ConversaoValida);
    EXPECT_EQ(ExtendedToDouble(TextoParaNumeroExt("NAN")), 0) << "no NAN case";
    EXPECT_FALSE(ConversaoValida);
    EXPECT_EQ(ExtendedToDouble(TextoParaNumeroExt(A("-10°30'"))), -10.5);
}

} // namespace
