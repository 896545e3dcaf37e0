// AnsiString: the suite's text type, a byte string in Windows-1252, and the `_a` literal that
// turns a UTF-8 source literal into those bytes at compile time ("CONFIRMAÇÃO"_a).
#pragma once

#include "platform/rtl/Cp1252.h"

#include <array>
#include <cstddef>
#include <string>

using AnsiString = std::string;

namespace AnsiLiteralDetail {

// A string literal as a template argument, so its conversion runs at compile time.
template <std::size_t N>
struct Utf8Text {
    char Chars[N];
    consteval Utf8Text(const char (&Text)[N]) {
        for (std::size_t I = 0; I < N; ++I)
            Chars[I] = Text[I];
    }
};

template <std::size_t N>
struct AnsiBytes {
    std::array<char, N> Chars{};
    std::size_t Length = 0;
};

template <Utf8Text Text>
consteval auto ToAnsi() {
    AnsiBytes<sizeof(Text.Chars)> Out;
    const std::string_view Source(Text.Chars, sizeof(Text.Chars) - 1);
    std::size_t Pos = 0;
    while (Pos < Source.size()) {
        const long CodePoint = Cp1252::DecodeUtf8(Source, Pos);
        if (CodePoint < 0)
            throw "malformed UTF-8 in an _a literal";
        const int Byte = Cp1252::FromUnicodeConst(static_cast<char32_t>(CodePoint));
        if (Byte < 0)
            throw "an _a literal holds a character that Windows-1252 cannot spell";
        Out.Chars[Out.Length++] = static_cast<char>(Byte);
    }
    return Out;
}

} // namespace AnsiLiteralDetail

// "ação"_a is the 4-byte Windows-1252 string E7 E3 ... spelled in a UTF-8 source file; a
// character outside the code page stops the build.
template <AnsiLiteralDetail::Utf8Text Text>
AnsiString operator""_a() {
    static constexpr auto Bytes = AnsiLiteralDetail::ToAnsi<Text>();
    return AnsiString(Bytes.Chars.data(), Bytes.Length);
}
