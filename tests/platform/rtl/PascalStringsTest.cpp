// Pascal string routines: 1-based, forgiving with indexes out of range.
#include "platform/rtl/PascalStrings.h"

#include <gtest/gtest.h>

namespace {

// An index below 1 counts from 1, and the count is cut to what remains, so (4,10) yields "def". An
// index past the length, or a count of zero or less, yields "".
TEST(PascalStringsTest, CopyClampsItsRange) {
    struct Case {
        int Index, Count;
        const char* Expected;
        const char* Why;
    };
    constexpr Case Cases[] = {
        {1, 3, "abc", "from the start"},     {4, 10, "def", "count past the end"},
        {0, 2, "ab", "index 0 counts from 1"}, {-5, 2, "ab", "negative index counts from 1"},
        {7, 1, "", "index past the end"},    {2, 0, "", "zero count"},
        {2, -1, "", "negative count"},       {6, 1, "f", "last byte"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(Copy("abcdef", C.Index, C.Count), C.Expected);
    }
}

// Pos is 1-based, with 0 for no match, and an empty needle gives 0, not 1. PosEx starts at its
// offset, so 4 skips the first "c" and finds the one at 6. Offsets 0 and 7 give 0.
TEST(PascalStringsTest, PosFindsOneBasedAndNeverTheEmptyNeedle) {
    EXPECT_EQ(Pos("c", "abcabc"), 3);
    EXPECT_EQ(Pos("abc", "abcabc"), 1);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("abcd", "abc"), 0);
    EXPECT_EQ(PosEx("c", "abcabc", 4), 6);
    EXPECT_EQ(PosEx("c", "abcabc", 7), 0);
    EXPECT_EQ(PosEx("c", "abcabc", 0), 0);
}

// Unlike Copy, Delete does nothing for index 0 or an index past the end rather than clamping. A
// count past the end is cut. Insert clamps instead: an index below 1 inserts at the front, and one
// beyond the length appends.
TEST(PascalStringsTest, DeleteAndInsertEditInPlace) {
    struct DeleteCase {
        int Index, Count;
        const char* Expected;
        const char* Why;
    };
    constexpr DeleteCase Deletes[] = {
        {2, 2, "adef", "middle"}, {5, 10, "abcd", "count past the end"},
        {0, 2, "abcdef", "index 0: nothing"}, {7, 1, "abcdef", "past the end: nothing"},
        {3, 0, "abcdef", "zero count: nothing"},
    };
    for (const auto& C : Deletes) {
        SCOPED_TRACE(C.Why);
        AnsiString S = "abcdef";
        Delete(S, C.Index, C.Count);
        EXPECT_EQ(S, C.Expected);
    }
    struct InsertCase {
        int Index;
        const char* Expected;
    };
    constexpr InsertCase Inserts[] = {{1, "XYabc"}, {2, "aXYbc"}, {4, "abcXY"}, {99, "abcXY"},
                                      {0, "XYabc"}, {-3, "XYabc"}};
    for (const auto& C : Inserts) {
        SCOPED_TRACE(C.Index);
        AnsiString S = "abc";
        Insert("XY", S, C.Index);
        EXPECT_EQ(S, C.Expected);
    }
}

// Blanks and control characters (tab, CR, LF, NUL) are trimmed from the chosen ends. A string of
// only blanks trims to "". StringOfChar gives "" for a count of zero or less.
TEST(PascalStringsTest, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim("  \t a b \r\n"), "a b");
    EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
    EXPECT_EQ(TrimRight("  a b  "), "  a b");
    // The explicit length 3 keeps the embedded NULs, which a C-string conversion would cut at the
    // first byte.
    EXPECT_EQ(Trim(std::string_view("\0x\0", 3)), "x");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0") << "the no-break space is not trimmed";
    EXPECT_EQ(StringOfChar('-', 3), "---");
    EXPECT_EQ(StringOfChar('-', 0), "");
    EXPECT_EQ(StringOfChar('-', -2), "");
}

} // namespace
