/*
 * Writes a GUID as its 38-character braced text and reads that text back. StringToGUID checks the
 * fixed length, braces and hyphen positions first, then parses each field with HexDigits at a
 * fixed offset. Because GUIDToString pads every field to full width, its output matches exactly
 * the layout StringToGUID expects.
 */
#include "platform/com/Guid.h"

#include <cstdio>

AnsiString GUIDToString(const TGUID& G) {
    // The 38 characters plus the terminator fit in 40.
    char Text[40];
    std::snprintf(Text, sizeof Text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(G.D1), static_cast<unsigned>(G.D2), static_cast<unsigned>(G.D3),
                  G.D4[0], G.D4[1], G.D4[2], G.D4[3], G.D4[4], G.D4[5], G.D4[6], G.D4[7]);
    return Text;
}

namespace {

// HexDigits reads Text[Pos, Pos+Count) with no bounds check, so callers must have verified the
// length already. Digits of either case are accepted. A Count of at most 8 keeps Value within 32
// bits, and any other character fails the whole parse.
bool HexDigits(std::string_view Text, std::size_t Pos, std::size_t Count, std::uint32_t& Value) {
    Value = 0;
    for (std::size_t I = Pos; I < Pos + Count; ++I) {
        const char C = Text[I];
        int Digit;
        if (C >= '0' && C <= '9')
            Digit = C - '0';
        else if (C >= 'A' && C <= 'F')
            Digit = C - 'A' + 10;
        else if (C >= 'a' && C <= 'f')
            Digit = C - 'a' + 10;
        else
            return false;
        Value = Value * 16 + static_cast<std::uint32_t>(Digit);
    }
    return true;
}

} // namespace

bool StringToGUID(std::string_view T, TGUID& Guid) {
    // Checking the length first makes every fixed-offset read below stay inside the text.
    if (T.size() != 38 || T[0] != '{' || T[37] != '}' || T[9] != '-' || T[14] != '-' || T[19] != '-' ||
        T[24] != '-')
        return false;
    TGUID G;
    std::uint32_t V;
    if (!HexDigits(T, 1, 8, V))
        return false;
    G.D1 = V;
    if (!HexDigits(T, 10, 4, V))
        return false;
    G.D2 = static_cast<std::uint16_t>(V);
    if (!HexDigits(T, 15, 4, V))
        return false;
    G.D3 = static_cast<std::uint16_t>(V);
    // These are the start offsets of the eight byte pairs: two before the hyphen at 24, and six
    // after it.
    static constexpr std::size_t Bytes[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int I = 0; I < 8; ++I) {
        if (!HexDigits(T, Bytes[I], 2, V))
            return false;
        G.D4[I] = static_cast<std::uint8_t>(V);
    }
    // Guid is written only after every field has parsed, so on failure the caller's value is left
    // untouched.
    Guid = G;
    return true;
}
