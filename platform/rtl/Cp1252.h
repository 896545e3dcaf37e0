// Windows-1252, the code page of every text the suite keeps: byte <-> Unicode tables and the
// conversions done at the boundaries (Qt, file names on disk).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Cp1252 {

// The byte's Unicode code point. The five bytes the code page leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows' conversion does,
// so every byte string survives a round trip.
char32_t ToUnicode(std::uint8_t Byte);

// The byte for a code point, or -1 when the code page cannot spell it.
int FromUnicode(char32_t CodePoint);

// Windows-1252 bytes to UTF-8.
std::string ToUtf8(std::string_view Ansi);

// UTF-8 to Windows-1252. A code point the code page cannot spell, and a malformed UTF-8
// sequence, become Replacement; Lossless (when given) tells whether any did.
std::string FromUtf8(std::string_view Utf8, char Replacement = '?', bool* Lossless = nullptr);

// Decodes one UTF-8 sequence at Text[Pos], advancing Pos; -1 on a malformed sequence (Pos
// then steps one byte). Shared by the run-time and compile-time converters.
constexpr long DecodeUtf8(std::string_view Text, std::size_t& Pos) {
    const auto Lead = static_cast<std::uint8_t>(Text[Pos]);
    int Extra = 0;
    char32_t Value = 0;
    if (Lead < 0x80) {
        ++Pos;
        return Lead;
    }
    if ((Lead & 0xE0) == 0xC0) {
        Extra = 1;
        Value = Lead & 0x1F;
    } else if ((Lead & 0xF0) == 0xE0) {
        Extra = 2;
        Value = Lead & 0x0F;
    } else if ((Lead & 0xF8) == 0xF0) {
        Extra = 3;
        Value = Lead & 0x07;
    } else {
        ++Pos;
        return -1;
    }
    if (Pos + Extra >= Text.size()) {
        ++Pos;
        return -1;
    }
    for (int I = 1; I <= Extra; ++I) {
        const auto Next = static_cast<std::uint8_t>(Text[Pos + I]);
        if ((Next & 0xC0) != 0x80) {
            ++Pos;
            return -1;
        }
        Value = (Value << 6) | (Next & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0x80, 0x800, 0x10000};
    if (Value < Smallest[Extra] || Value > 0x10FFFF || (Value >= 0xD800 && Value <= 0xDFFF)) {
        ++Pos;
        return -1;
    }
    Pos += Extra + 1;
    return static_cast<long>(Value);
}

// The code page's upper half, 0x80..0x9F, where it differs from Latin-1.
inline constexpr char16_t HighTable[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

constexpr int FromUnicodeConst(char32_t CodePoint) {
    if (CodePoint < 0x80 || (CodePoint >= 0xA0 && CodePoint <= 0xFF))
        return static_cast<int>(CodePoint);
    for (int I = 0; I < 32; ++I)
        if (HighTable[I] == CodePoint)
            return 0x80 + I;
    return -1;
}

} // namespace Cp1252
