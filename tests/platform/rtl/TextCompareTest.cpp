// Case mapping and collation of Windows-1252 texts.
#include "platform/rtl/TextCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Folds any negative or positive result to -1 or 1, so the cases can state only the order and not
// a magnitude: Sign(-32) is -1, Sign(0) is 0.
int Sign(int V) {
    return V < 0 ? -1 : V > 0 ? 1 : 0;
}

// The Ansi mappings cover the code page's accented letters, and each round-trips. Letters whose
// other case falls outside the code page are left unchanged.
TEST(TextCompareTest, AnsiCaseMapsEveryLetterOfTheCodePage) {
    EXPECT_EQ(AnsiUpperCase("ação é útil"_a), "AÇÃO É ÚTIL"_a);
    EXPECT_EQ(AnsiLowerCase("AÇÃO É ÚTIL"_a), "ação é útil"_a);
    EXPECT_EQ(AnsiUpperCase("àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ"_a),
              "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"_a);
    EXPECT_EQ(AnsiUpperCase("šœžÿ"_a), "ŠŒŽŸ"_a);
    EXPECT_EQ(AnsiLowerCase("ŠŒŽŸ"_a), "šœžÿ"_a);
    // No upper case in the code page: these stay as they are.
    EXPECT_EQ(AnsiUpperCase("ßµ÷ªº"_a), "ßµ÷ªº"_a);
    EXPECT_EQ(AnsiLowerCase("×"_a), "×"_a);
}

// UpperCase and LowerCase fold only a..z and leave every byte above 127 as it is. On pure ASCII
// the Ansi mapping gives the same result.
TEST(TextCompareTest, PlainCaseMapsOnlyAscii) {
    EXPECT_EQ(UpperCase("café"_a), "CAFé"_a);
    EXPECT_EQ(LowerCase("CAFÉ"_a), "cafÉ"_a);
    EXPECT_EQ(UpperCase("The Cat Sat On The MAT"), "THE CAT SAT ON THE MAT");
    EXPECT_EQ(AnsiUpperCase("The Cat Sat On The MAT"), "THE CAT SAT ON THE MAT");
}

// Expected holds only a sign (-1, 0 or 1). Why goes into SCOPED_TRACE, so a failure names its
// case.
struct CompareCase {
    const char* A;
    const char* B;
    int Expected;
    const char* Why;
};

// CompareText folds a..z to upper case and then compares byte values, so '_' (95) lands above
// every letter. CompareStr compares the raw bytes, so the same pair reverses.
TEST(TextCompareTest, PlainComparisonsUseByteValues) {
    const CompareCase TextCases[] = {
        {"ABCdef", "abcDEF", 0, "a..z fold to A..Z"},
        {"abc", "abcd", -1, "a longer text that otherwise matches is greater"},
        {"Z", "a", 1, "after folding 'Z' > 'A'"},
        {"\xE9", "\xC9", 1, "only a..z fold: e acute stays above E acute"},
        {"\xE9", "f", 1, "e acute by byte value is above 'F'"},
        {"_", "a", 1, "letters fold to upper case, so '_' (95) > 'A' (65)"},
        {"", "", 0, "empty texts"},
    };
    for (const auto& C : TextCases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(Sign(CompareText(C.A, C.B)), C.Expected);
    }
    const CompareCase StrCases[] = {
        {"a", "A", 1, "byte order: 'a' (97) > 'A' (65)"},
        {"ABC", "abc", -1, "byte order"},
        {"Z", "a", -1, "byte order"},
        {"_", "a", -1, "95 < 97"},
        {"abc", "abc", 0, "equal"},
    };
    for (const auto& C : StrCases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(Sign(CompareStr(C.A, C.B)), C.Expected);
    }
    // SameText ignores case but not length: "Campo" against "CAMPOS" differs by its last letter.
    EXPECT_TRUE(SameText("Campos", "CAMPOS"));
    EXPECT_FALSE(SameText("Campo", "CAMPOS"));
}

// AnsiCompareText compares in levels. Base letters come first, then accents only where the letters
// tie, and case is never used. Blanks, symbols and digits sort before letters.
TEST(TextCompareTest, AnsiComparisonsCollateAccentsBesideTheirLetters) {
    const CompareCase TextCases[] = {
        {"HELLO", "WORLD", -1, "reference: letters in order"},
        {"Hi 2 you", "Hi 2 you", 0, "reference: equal texts"},
        {"ABCdef", "abcDEF", 0, "reference: case is ignored"},
        {"abc", "123", 1, "reference: letters above digits"},
        {"\xE9", "\xC9", 0, "e acute and E acute differ only in case"},
        {"\xE9", "f", -1, "e acute sorts with e, before f"},
        {"\xE9", "e", 1, "the accent breaks the tie with the plain letter"},
        {"\xE7" "a", "cb", -1, "c cedilla is a c: 'ça' < 'cb'"},
        {"ma\xE7\xE3", "macia", -1, "base letters decide before accents"},
        {"ol\xE1", "ola", 1, "accents decide only where letters tie"},
        {"a b", "ab", -1, "a blank sorts before letters"},
        {"9", "a", -1, "digits before letters"},
        {"!", "0", -1, "symbols before digits"},
        {"\xC6", "AE", 1, "the ligature sorts as its letters, then by its mark"},
        {"\xDF", "ss", 1, "sharp s sorts as ss, then by its mark"},
        {"", "a", -1, "the empty text is first"},
    };
    for (const auto& C : TextCases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(Sign(AnsiCompareText(C.A, C.B)), C.Expected);
        // Swapping the arguments must flip the sign. For the equal cases -0 is 0, so both orders
        // must say equal.
        EXPECT_EQ(Sign(AnsiCompareText(C.B, C.A)), -C.Expected) << "not antisymmetric";
    }
    // AnsiCompareStr adds case as the last level, lower before upper. It is used only when letters
    // and accents tie, so "Ab" < "ac" despite 'A' < 'a'.
    const CompareCase StrCases[] = {
        {"ABC", "abc", 1, "reference: lower case before upper case"},
        {"a", "A", -1, "reference: lower case before upper case"},
        {"\xC9", "\xE9", 1, "E acute after e acute"},
        {"Ab", "ac", -1, "letters decide before case"},
        {"\xC1gua", "agua", 1, "the accent decides before case"},
    };
    for (const auto& C : StrCases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(Sign(AnsiCompareStr(C.A, C.B)), C.Expected);
    }
}

// The comparator "AnsiCompareText < 0" serves as std::sort's ordering. Capitalised and accented
// words therefore sit among the plain ones by base letter instead of by byte value.
TEST(TextCompareTest, SortsPortugueseWordsAsAReaderExpects) {
    std::vector<AnsiString> Words = {"Óleo"_a, "ovo"_a, "água"_a, "Abacaxi"_a, "avião"_a,
                                     "cão"_a, "caçador"_a, "Cabo"_a, "ética"_a, "Estação"_a};
    std::sort(Words.begin(), Words.end(),
              [](const AnsiString& A, const AnsiString& B) { return AnsiCompareText(A, B) < 0; });
    const std::vector<AnsiString> Expected = {"Abacaxi"_a, "água"_a,    "avião"_a, "Cabo"_a,
                                              "caçador"_a, "cão"_a,     "Estação"_a, "ética"_a,
                                              "Óleo"_a,    "ovo"_a};
    EXPECT_EQ(Words, Expected);
}

// RemoveAccent keeps the case of its argument. Anything with no single base letter, including
// plain letters, comes back unchanged.
TEST(TextCompareTest, RemoveAccentGivesTheBaseLetter) {
    EXPECT_EQ(RemoveAccent('\xC7'), 'C');
    EXPECT_EQ(RemoveAccent('\xE3'), 'a');
    EXPECT_EQ(RemoveAccent('\xD5'), 'O');
    EXPECT_EQ(RemoveAccent('x'), 'x');
    EXPECT_EQ(RemoveAccent('\xDF'), '\xDF') << "a ligature has no single base letter";
    EXPECT_EQ(RemoveAccent('\xAA'), '\xAA') << "ordinal indicators are no accented letters";
}

} // namespace
