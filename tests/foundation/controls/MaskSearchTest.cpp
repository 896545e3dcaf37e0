// The wildcard routines: mask lists from texts and names against masks, hostile masks
// included (empty, only separators, very long, runs of "*?", Windows-1252 accents).
#include "foundation/controls/MaskSearch.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Seeds the list with "left over" before the call, so every expected vector below also checks that
// MaskListFromText empties the list before it adds; the masks are then copied out in list order.
std::vector<std::string> Masks(std::string_view Text, bool AddWildcards = true, bool CaseSensitive = false) {
    TStringList List;
    List.Add("left over");
    MaskListFromText(Text, List, AddWildcards, CaseSensitive);
    std::vector<std::string> Result;
    for (int I = 0; I < List.Count(); ++I)
        Result.push_back(List.Strings(I));
    return Result;
}

TEST(MaskSearchTest, MaskListFromText) {
    struct Row {
        const char* Text;
        bool AddWildcards;
        std::vector<std::string> Expected;
        const char* Why;
    };
    // Every row passes CaseSensitive false, so each expected mask is lower-case; the one
    // case-sensitive call is checked on its own after the loop.
    const std::vector<Row> Rows = {
        {"", true, {"*"}, "an empty text is every name"},
        {"abc", true, {"*abc*"}, "plain letters are looked for anywhere"},
        {"ab*", true, {"ab*"}, "a mask ending in * stays"},
        {"rel?", true, {"rel?*"}, "no dot and no final *: a * is added"},
        {"*.x3d,*.objeto3d", true, {"*.objeto3d", "*.x3d"}, "a comma separates, the list is sorted"},
        {" *.TXT ; *.txt;", true, {"*.txt"}, "trimmed, lower-cased, duplicates dropped"},
        {";;", true, {"**"}, "empty pieces are empty masks, which take wildcards"},
        {";;", false, {""}, "without wildcards an empty mask stays empty"},
        {"RELAT\xD3RIO", true, {"*relat\xF3rio*"}, "Windows-1252 letters are lower-cased too"},
        {"abc", false, {"abc"}, "without wildcards nothing is added"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(Masks(R.Text, R.AddWildcards), R.Expected);
    }
    // With CaseSensitive true both spellings stay as distinct masks, and the expected order puts
    // "*.txt" before "*.TXT", which a plain byte comparison would put the other way round.
    EXPECT_EQ(Masks("*.TXT;*.txt", true, true), (std::vector<std::string>{"*.txt", "*.TXT"}));
}

TEST(MaskSearchTest, NameFitsMask) {
    struct Row {
        std::string Name;
        std::string Mask;
        bool Exact;
        bool Fits;
        const char* Why;
    };
    // 5000 stars, 5000 question marks and a final "a"; the name has 5001 "b" and an "a", 5002
    // characters, so the ? run takes 5000 of them, the "a" the last one, and the stars between
    // them exactly one "b".
    const std::string LongMask = std::string(5000, '*') + std::string(5000, '?') + "a";
    // In the "*ab" row the match stops at the "ab" found at index 0, so "cdab" is left over after
    // the mask ends and the name does not fit, although it ends in "ab".
    const std::vector<Row> Rows = {
        {"anything", "*", true, true, "* fits all"},
        {"semponto", "*.*", true, false, "*.* needs a dot"},
        {"a.b", "*.*", true, true, "*.* with a dot"},
        {"abc", "b", false, true, "no wildcard, not exact: contained"},
        {"abc", "b", true, false, "no wildcard, exact: equal"},
        {"abcd", "abc?", true, true, "a final ? is the last character"},
        {"abc", "abc?", true, false, "a final ? needs a character"},
        {"abxyzcd", "ab*cd", true, true, "literal, *, literal"},
        {"xabcd", "ab*cd", true, false, "the first literal stands at the start"},
        {"abcdab", "*ab", true, false, "the first occurrence is taken"},
        {"ab", "*?*?", true, true, "two characters for two ?"},
        {"a", "*?*?", true, false, "one character is too few"},
        {"", "?", true, false, "? on an empty name"},
        {"relat\xF3rio.txt", "*\xF3rio.*", true, true, "accented letters are plain bytes"},
        {std::string(5001, 'b') + "a", LongMask, true, true, "a very long mask"},
        {"", "", true, true, "an empty mask is equal to an empty name"},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        EXPECT_EQ(NameFitsMask(R.Name, R.Mask, R.Exact), R.Fits);
    }
}

TEST(MaskSearchTest, NameFitsMaskList) {
    TStringList List;
    // Built with wildcards and folding, the list holds "*.objeto3d", "*.x3d" and the folded third
    // text with a * on each side.
    MaskListFromText("*.objeto3d;*.X3D;RELAT\xD3RIO", List, true, false);
    EXPECT_TRUE(NameFitsMaskList("CASA.OBJETO3D", &List, true, false));
    EXPECT_TRUE(NameFitsMaskList("arvore.x3d", &List, true, false));
    EXPECT_TRUE(NameFitsMaskList("MEU RELAT\xD3RIO.DOC", &List, true, false));
    EXPECT_FALSE(NameFitsMaskList("casa.objeto", &List, true, false));
    EXPECT_FALSE(NameFitsMaskList("CASA.OBJETO3D", &List, true, true)) << "case-sensitive: the name is not folded";
    EXPECT_TRUE(NameFitsMaskList("", &List, true, false)) << "an empty name fits";
    // A null list and an empty list both give false, unlike the empty name above, which fits a
    // list that has masks.
    EXPECT_FALSE(NameFitsMaskList("a.x3d", nullptr, true, false));
    TStringList Empty;
    EXPECT_FALSE(NameFitsMaskList("a.x3d", &Empty, true, false));
}

} // namespace
