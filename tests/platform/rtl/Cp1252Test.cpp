// Windows-1252 <-> UTF-8 at the boundaries: every byte survives, what the code page cannot
// spell is replaced, malformed UTF-8 never crashes.
#include "platform/rtl/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252Test, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string All;
    for (int I = 0; I < 256; ++I)
        All += static_cast<char>(I);
    // Starts false so that the expectation below shows FromUtf8 set it to true.
    bool Lossless = false;
    EXPECT_EQ(Cp1252::FromUtf8(Cp1252::ToUtf8(All), '?', &Lossless), All);
    EXPECT_TRUE(Lossless);
}

// Each case is checked both ways: byte to code point and back.
TEST(Cp1252Test, MapsTheUpperHalfAsWindowsDoes) {
    struct Case {
        unsigned char Byte;
        char32_t CodePoint;
        const char* Why;
    };
    // 0x81 has no character in the code page; it maps to the C1 control of the same value so that
    // it survives a round trip.
    constexpr Case Cases[] = {
        {0x80, 0x20AC, "euro sign"},       {0x8A, 0x0160, "S caron"},
        {0x92, 0x2019, "right quote"},     {0x96, 0x2013, "en dash"},
        {0x9F, 0x0178, "Y diaeresis"},     {0x81, 0x0081, "unassigned: C1 control"},
        {0xA7, 0x00A7, "section sign, the suite's list separator"},
        {0xC7, 0x00C7, "C cedilla"},       {0xE3, 0x00E3, "a tilde"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(Cp1252::ToUnicode(C.Byte), C.CodePoint);
        EXPECT_EQ(Cp1252::FromUnicode(C.CodePoint), C.Byte);
    }
    // E7 and E3 are ç and ã in the code page, each written as two UTF-8 bytes.
    EXPECT_EQ(Cp1252::ToUtf8("\xE7\xE3o"), "ção");
    EXPECT_EQ(Cp1252::ToUtf8("\x80"), "€");
}

TEST(Cp1252Test, ReplacesWhatTheCodePageCannotSpell) {
    struct Case {
        const char* Utf8;
        const char* Expected;
        const char* Why;
    };
    // "?\?" is written with a backslash so that two question marks in a row cannot start a
    // trigraph.
    const Case Cases[] = {
        {"Ωmega", "?mega", "Greek capital omega"},
        {"a😀b", "a?b", "a four-byte sequence"},
        {"\xC3", "?", "truncated two-byte sequence"},
        {"\xE2\x82", "?\?", "truncated three-byte sequence: each byte is replaced"},
        {"\xC0\xAF", "?\?", "overlong encoding of '/'"},
        {"\xED\xA0\x80", "??\?", "UTF-16 surrogate"},
        {"\xF8\x88\x80\x80\x80", "?????", "five-byte lead"},
        {"\x80x", "?x", "stray continuation byte"},
        {"\xF4\x90\x80\x80", "????", "beyond U+10FFFF"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // Starts true so that the expectation below shows FromUtf8 cleared it.
        bool Lossless = true;
        // Each byte of an invalid sequence becomes one '?', so a three-byte surrogate gives three.
        EXPECT_EQ(Cp1252::FromUtf8(C.Utf8, '?', &Lossless), C.Expected);
        EXPECT_FALSE(Lossless);
    }
}

} // namespace
