// ShortString<N>: the Pascal string[N], a length byte and N bytes, as it sits inside the
// packed records of the suite's files.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// An aggregate with no constructors, so records that hold it stay trivially copyable and
// byte-exact. Assigning writes the length byte and the text only: the bytes past the text
// keep what they held, as the original's assignment did, so a record read from a file
// writes back unchanged.
template <std::size_t N>
struct ShortString {
    static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 bytes");

    std::uint8_t Len;
    char Chars[N];

    // The text; a length byte beyond N (a damaged file) reads as N.
    AnsiString Str() const { return AnsiString(Chars, Length()); }
    std::size_t Length() const { return std::min<std::size_t>(Len, N); }

    // Truncates to N bytes, as assigning a longer string to string[N] does.
    void Assign(std::string_view Text) {
        const std::size_t Count = std::min(Text.size(), N);
        Len = static_cast<std::uint8_t>(Count);
        if (Count)
            std::memcpy(Chars, Text.data(), Count);
    }

    ShortString& operator=(std::string_view Text) {
        Assign(Text);
        return *this;
    }
};
