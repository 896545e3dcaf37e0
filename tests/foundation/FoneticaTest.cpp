// The phonetic key: the letter rules, and accented spellings folding to the plain key.
#include "foundation/Fonetica.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* Text;
    const char* Key;
    const char* Why;
};

const KeyCase KeyCases[] = {
    {"chave", "SAUE", "CH -> S and skip; V -> U"},
    {"Xavier", "SAUIER", "X -> S"},
    {"Carro", "KARO", "C before A -> K; RR -> R"},
    {"Filho", "FILO", "LH -> L"},
    {"Quilo", "KILO", "QU -> K"},
    {"Seen", "SIEN", "E before E -> I, the second E read on its own"},
    {"Zoo", "SUO", "O before O -> U, the second O read on its own"},
    {"cedo", "SEDO", "C before E -> S"},
    {"cinema", "SINEMA", "C before I -> S"},
    {"cyan", "SIAN", "C before Y -> S; Y -> I"},
    {"tic", "TIK", "C at the end -> K"},
    {"hora", "RORA", "H alone -> R"},
    {"jeito", "GEITO", "J -> G"},
    {"banho", "BANO", "NH -> N"},
    {"thiago", "TIAGO", "TH -> T"},
    {"passo", "PASO", "SS -> S"},
    {"walter", "UALTER", "W -> U"},
    {"zebra", "SEBRA", "Z -> S"},
    {"  casa  ", "KASA", "trimmed before the rules"},
    {"", "", "an empty text has an empty key"},
    {"   ", "", "blanks only: empty key"},
    {"123-B", "123-B", "other characters stay"},
    {"cchh", "KSR", "C before C -> K; CH -> S and skip; the last H -> R"},
};

TEST(FoneticaTest, LetterRules) {
    for (const auto& Case : KeyCases) {
        SCOPED_TRACE(Case.Why);
        // Fonetica takes plain char text, so these ASCII cases need no conversion, unlike the
        // accented ones below.
        EXPECT_EQ(Fonetica(Case.Text), Case.Key) << Case.Text;
    }
}

struct SameKeyCase {
    const char* Utf8Accented;
    const char* Plain;
};

// The key is what the query engine compares, so an accent must never change it.
const SameKeyCase SameKeyCases[] = {
    {"ação", "acao"},         {"AÇÃO", "ACAO"},       {"ângulo", "angulo"},
    {"ÂNGULO", "ANGULO"},     {"João", "Joao"},       {"conceição", "conceicao"},
    {"pôr", "por"},           {"útil", "util"},       {"Müller", "Muller"},
    {"pêssego", "pessego"},   {"índio", "indio"},     {"Ñandu", "Nandu"},
    {"àquele", "aquele"},     {"ótimo", "otimo"},     {"Ýgor", "Ygor"},
};

// Converts a UTF-8 literal to the Cp1252 bytes the key is computed on.
AnsiString Ansi(const char* Utf8) {
    return Cp1252::FromUtf8(Utf8);
}

TEST(FoneticaTest, AccentedAndPlainSpellingsShareTheKey) {
    for (const auto& Case : SameKeyCases) {
        SCOPED_TRACE(Case.Plain);
        // Keys are compared, not texts. The accent must fold before the letter rules: "ação" gives
        // KAO only if Ç has become C, so that C before A turns to K.
        EXPECT_EQ(Fonetica(Ansi(Case.Utf8Accented)), Fonetica(Case.Plain));
    }
}

TEST(FoneticaTest, PunctuationOfTheUpperHalfStaysPunctuation) {
    // Bytes 0x80..0x9F are quotes, dashes and the euro sign in Windows-1252; folding them as
    // DOS letters would make "€5" read like "C5".
    EXPECT_EQ(Fonetica(Ansi("€5")), Ansi("€5"));
    // The curly quotes are copied while the x between them still maps to S.
    EXPECT_EQ(Fonetica(Ansi("“x”")), Ansi("“S”"));
    EXPECT_NE(Fonetica(Ansi("€5")), Fonetica("C5"));
}

TEST(FoneticaTest, KeyIsNeverLongerThanTheTrimmedText) {
    for (const auto& Case : KeyCases)
        EXPECT_LE(Fonetica(Case.Text).size(), std::string_view(Case.Text).size()) << Case.Text;
}

TEST(FoneticaTest, OemFoldCoversEveryByte) {
    // The DOS code page 850 letters of the table; every other byte is copied.
    const std::pair<int, char> Folded[] = {
        {0x80, 'C'}, {0x87, 'c'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x86, 'a'},
        {0xA0, 'a'}, {0xC1, 'a'}, {0x8E, 'A'}, {0x8F, 'A'}, {0x92, 'A'}, {0x9E, 'A'},
        {0xE1, 'A'}, {0x82, 'e'}, {0x88, 'e'}, {0x89, 'e'}, {0x8A, 'e'}, {0x90, 'E'},
        {0xE4, 'E'}, {0x8B, 'i'}, {0x8C, 'i'}, {0x8D, 'i'}, {0xA1, 'i'}, {0xE7, 'I'},
        {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0xA2, 'o'}, {0x99, 'O'}, {0xE9, 'O'},
        {0xEB, 'O'}, {0x81, 'u'}, {0x96, 'u'}, {0x97, 'u'}, {0xA3, 'u'}, {0x9A, 'U'},
        {0xE6, 'U'},
    };
    // Expected starts as the identity on all 256 bytes, and only the listed codes are overwritten.
    // Every byte outside the list is therefore checked to be copied unchanged.
    std::string Expected(256, '\0');
    std::string All(256, '\0');
    for (int I = 0; I < 256; ++I)
        All[I] = Expected[I] = static_cast<char>(I);
    for (const auto& [Code, Letter] : Folded)
        Expected[Code] = Letter;
    EXPECT_EQ(TiraAcentosOEM(All), Expected);
    // Empty input gives empty output.
    EXPECT_EQ(TiraAcentosOEM(""), "");
}

} // namespace
