// The _a literal: UTF-8 source text becomes Windows-1252 bytes at compile time.
#include "platform/rtl/AnsiString.h"

#include <gtest/gtest.h>

namespace {

// Every case is one letter, so each literal must be exactly one byte; the euro sign maps to 0x80
// in Windows-1252.
TEST(AnsiLiteralTest, SpellsEveryAccentedLetterOfPortuguese) {
    struct Case {
        AnsiString Literal;
        unsigned char Byte;
    };
    const Case Cases[] = {
        {"á"_a, 0xE1}, {"à"_a, 0xE0}, {"â"_a, 0xE2}, {"ã"_a, 0xE3}, {"é"_a, 0xE9},
        {"ê"_a, 0xEA}, {"í"_a, 0xED}, {"ó"_a, 0xF3}, {"ô"_a, 0xF4}, {"õ"_a, 0xF5},
        {"ú"_a, 0xFA}, {"ü"_a, 0xFC}, {"ç"_a, 0xE7}, {"Á"_a, 0xC1}, {"À"_a, 0xC0},
        {"Â"_a, 0xC2}, {"Ã"_a, 0xC3}, {"É"_a, 0xC9}, {"Ê"_a, 0xCA}, {"Í"_a, 0xCD},
        {"Ó"_a, 0xD3}, {"Ô"_a, 0xD4}, {"Õ"_a, 0xD5}, {"Ú"_a, 0xDA}, {"Ü"_a, 0xDC},
        {"Ç"_a, 0xC7}, {"ª"_a, 0xAA}, {"º"_a, 0xBA}, {"§"_a, 0xA7}, {"€"_a, 0x80},
    };
    for (const auto& C : Cases) {
        // The expected byte is traced as a number, so a failure names its case.
        SCOPED_TRACE(static_cast<int>(C.Byte));
        ASSERT_EQ(C.Literal.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(C.Literal[0]), C.Byte);
    }
}

TEST(AnsiLiteralTest, KeepsAsciiAndJoinsWithPlainStrings) {
    // Ç is 0xC7 and Ã is 0xC3 in the middle of ASCII text.
    EXPECT_EQ("CONFIRMAÇÃO"_a, "CONFIRMA\xC7\xC3O");
    EXPECT_EQ("AVISO"_a, "AVISO");
    EXPECT_EQ(""_a, "");
    // A literal joins with a plain char string through operator+.
    EXPECT_EQ("Configuração: "_a + "ok", "Configura\xE7\xE3o: ok");
}

} // namespace
