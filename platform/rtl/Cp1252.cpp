// Windows-1252 <-> Unicode conversions.
#include "platform/rtl/Cp1252.h"

namespace Cp1252 {

// Only bytes 0x80..0x9F differ from Latin-1, so the 32-entry table is indexed from 0x80 and every
// other byte is already its own code point.
char32_t ToUnicode(std::uint8_t Byte) {
    if (Byte >= 0x80 && Byte < 0xA0)
        return HighTable[Byte - 0x80];
    return Byte;
}

int FromUnicode(char32_t CodePoint) {
    return FromUnicodeConst(CodePoint);
}

// One to three bytes by range, e.g. U+00E9: 0xC0 | (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) =
// 0xA9.
static void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        // Every code point of the code page lies in the basic plane.
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

std::string ToUtf8(std::string_view Ansi) {
    std::string Out;
    // Room for the input plus a quarter; bytes of 0x80 and above grow to two or three bytes, so a
    // mostly non-ASCII string may still reallocate.
    Out.reserve(Ansi.size() + Ansi.size() / 4);
    for (const char C : Ansi)
        AppendUtf8(Out, ToUnicode(static_cast<std::uint8_t>(C)));
    return Out;
}

std::string FromUtf8(std::string_view Utf8, char Replacement, bool* Lossless) {
    std::string Out;
    Out.reserve(Utf8.size());
    bool Exact = true;
    std::size_t Pos = 0;
    while (Pos < Utf8.size()) {
        // DecodeUtf8 moves Pos on by at least one byte even on a malformed sequence, so the loop
        // ends, and each byte of a bad run becomes its own Replacement.
        const long CodePoint = DecodeUtf8(Utf8, Pos);
        const int Byte = CodePoint < 0 ? -1 : FromUnicode(static_cast<char32_t>(CodePoint));
        if (Byte < 0) {
            Exact = false;
            Out += Replacement;
        } else {
            Out += static_cast<char>(Byte);
        }
    }
    if (Lossless)
        *Lossless = Exact;
    return Out;
}

} // namespace Cp1252
