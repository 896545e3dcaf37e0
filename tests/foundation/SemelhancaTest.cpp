// The fuzzy comparison: its fixed points, the bonuses, asymmetry and its range.
#include "foundation/Semelhanca.h"

#include "foundation/Fonetica.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// UsaFonetica is a global switch. Resetting it to true before and after each test keeps a case
// that turns it off from affecting later tests.
class SemelhancaTest : public testing::Test {
protected:
    void SetUp() override { UsaFonetica = true; }
    void TearDown() override { UsaFonetica = true; }
};

struct ScoreCase {
    const char* A;
    const char* B;
    bool Phonetic;
    double Expected;
    const char* Why;
};

const ScoreCase ScoreCases[] = {
    {"", "", true, 1.0, "two empty texts are equal"},
    {"   ", "", true, 1.0, "blanks count as empty"},
    {"abc", "", true, 0.0, "one empty text: nothing alike"},
    {"", "abc", false, 0.0, "one empty text, either side"},
    {"Casa", "CASA", true, 1.0, "equal after upper case"},
    {" casa ", "CASA", false, 1.0, "equal after trimming"},
    {"Casa", "Kasa", true, 0.9, "equal keys, different texts"},
    {"ab", "abc", false, 0.9975, "4 / 5, then the prefix and the substring bonuses"},
    {"abc", "ab", false, 0.8, "4 / 5 and no bonus for a longer first text"},
    {"xy", "abxy", false, 0.5 * 0.05 + 0.95,
     "x: pair found and taken from the pool; y: only taken; 3 / 6, substring bonus"},
    {"Caro", "Carro", true, (0.9 * 0.25 + 0.75) * 0.05 + 0.95,
     "keys equal (RR -> R): 0.9, then both bonuses on the lengths of the texts"},
    {"zz", "aa", false, 0.0, "no character in common"},
};

TEST_F(SemelhancaTest, Scores) {
    for (const auto& Case : ScoreCases) {
        SCOPED_TRACE(Case.Why);
        UsaFonetica = Case.Phonetic;
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the bonus arithmetic must
        // match the expected products almost exactly.
        EXPECT_DOUBLE_EQ(Semelhanca(Case.A, Case.B), Case.Expected)
            << Case.A << " / " << Case.B;
    }
}

TEST_F(SemelhancaTest, AccentsDoNotSeparatePhoneticMatches) {
    UsaFonetica = true;
    EXPECT_DOUBLE_EQ(Semelhanca(Cp1252::FromUtf8("AÇÃO"), "acao"), 0.9);
}

TEST_F(SemelhancaTest, StaysBetweenZeroAndOne) {
    std::mt19937 Random(1234);
    // The alphabet mixes repeated letters, a blank, a quote and accented characters converted to
    // Cp1252, and texts run from 0 to 12 characters.
    const std::string Alphabet = Cp1252::FromUtf8("aabcchhoorsst eçã\"");
    std::uniform_int_distribution<int> Letter(0, static_cast<int>(Alphabet.size()) - 1);
    std::uniform_int_distribution<int> Size(0, 12);
    const auto Text = [&] {
        std::string S(static_cast<std::size_t>(Size(Random)), ' ');
        for (char& C : S)
            C = Alphabet[static_cast<std::size_t>(Letter(Random))];
        return S;
    };
    for (int I = 0; I < 4000; ++I) {
        // Phonetic matching alternates between on and off, so both paths are kept within 0..1.
        UsaFonetica = I % 2 == 0;
        const std::string A = Text(), B = Text();
        const double Score = Semelhanca(A, B);
        ASSERT_GE(Score, 0.0) << A << " / " << B;
        ASSERT_LE(Score, 1.0) << A << " / " << B;
    }
}

TEST_F(SemelhancaTest, OverlongTexts) {
    const std::string Long(5000, 'x');
    EXPECT_DOUBLE_EQ(Semelhanca(Long, Long), 1.0);
    const double Score = Semelhanca(Long, Long + "y");
    EXPECT_GT(Score, 0.95);
    EXPECT_LE(Score, 1.0);
    // Each X maps to one S, so the phonetic key of a 5000-character text is also 5000 characters
    // long.
    EXPECT_EQ(Fonetica(Long), std::string(5000, 'S')) << "X -> S, one for one";
}

} // namespace
