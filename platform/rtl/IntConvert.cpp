// Integer conversions: Val's syntax, checked ranges.
#include "platform/rtl/IntConvert.h"

#include "platform/rtl/Exceptions.h"

#include <limits>

AnsiString IntToStr(std::int64_t Value) {
    return std::to_string(Value);
}

static AnsiString HexDigits(std::uint64_t Value, int Digits) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    AnsiString Out;
    do {
        Out.insert(Out.begin(), Hex[Value & 0xF]);
        Value >>= 4;
    } while (Value != 0);
    if (static_cast<int>(Out.size()) < Digits)
        Out.insert(0, static_cast<std::size_t>(Digits) - Out.size(), '0');
    return Out;
}

AnsiString IntToHex(std::int32_t Value, int Digits) {
    return HexDigits(static_cast<std::uint32_t>(Value), Digits);
}

AnsiString IntToHex(std::int64_t Value, int Digits) {
    return HexDigits(static_cast<std::uint64_t>(Value), Digits);
}

AnsiString IntToHex(std::uint32_t Value, int Digits) {
    return HexDigits(Value, Digits);
}

// Parses Val's integer syntax into a magnitude and sign; false on anything malformed or
// beyond 64 bits.
static bool ParseInteger(std::string_view S, bool& Negative, std::uint64_t& Magnitude) {
    std::size_t I = 0;
    while (I < S.size() && (S[I] == ' ' || S[I] == '\t'))
        ++I;
    Negative = false;
    if (I < S.size() && (S[I] == '+' || S[I] == '-'))
        Negative = S[I++] == '-';
    unsigned Base = 10;
    if (I < S.size() && S[I] == '$') {
        Base = 16;
        ++I;
    } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
        Base = 16;
        I += 2;
    }
    if (I == S.size())
        return false;
    Magnitude = 0;
    for (; I < S.size(); ++I) {
        const char C = S[I];
        unsigned Digit;
        if (C >= '0' && C <= '9')
            Digit = static_cast<unsigned>(C - '0');
        else if (Base == 16 && C >= 'a' && C <= 'f')
            Digit = static_cast<unsigned>(C - 'a' + 10);
        else if (Base == 16 && C >= 'A' && C <= 'F')
            Digit = static_cast<unsigned>(C - 'A' + 10);
        else
            return false;
        if (Magnitude > (std::numeric_limits<std::uint64_t>::max() - Digit) / Base)
            return false;
        Magnitude = Magnitude * Base + Digit;
    }
    return true;
}

// Hex texts may spell the type's full unsigned range ("$FFFFFFFF" is -1), as Val allows.
template <typename Int, typename Unsigned>
static bool TryParse(std::string_view S, Int& Value) {
    bool Negative = false;
    std::uint64_t Magnitude = 0;
    if (!ParseInteger(S, Negative, Magnitude))
        return false;
    const bool Hex = S.find_first_of("$xX") != std::string_view::npos;
    const auto Max = static_cast<std::uint64_t>(std::numeric_limits<Int>::max());
    if (Hex && !Negative && Magnitude <= std::numeric_limits<Unsigned>::max()) {
        Value = static_cast<Int>(static_cast<Unsigned>(Magnitude));
        return true;
    }
    if (Negative ? Magnitude > Max + 1 : Magnitude > Max)
        return false;
    Value = Negative ? static_cast<Int>(0 - Magnitude) : static_cast<Int>(Magnitude);
    return true;
}

static EConvertError InvalidInteger(std::string_view S) {
    return EConvertError("'" + AnsiString(S) + "' is not a valid integer value");
}

bool TryStrToInt(std::string_view S, std::int32_t& Value) {
    return TryParse<std::int32_t, std::uint32_t>(S, Value);
}

bool TryStrToInt64(std::string_view S, std::int64_t& Value) {
    return TryParse<std::int64_t, std::uint64_t>(S, Value);
}

std::int32_t StrToInt(std::string_view S) {
    std::int32_t Value = 0;
    if (!TryStrToInt(S, Value))
        throw InvalidInteger(S);
    return Value;
}

std::int64_t StrToInt64(std::string_view S) {
    std::int64_t Value = 0;
    if (!TryStrToInt64(S, Value))
        throw InvalidInteger(S);
    return Value;
}

std::int32_t StrToIntDef(std::string_view S, std::int32_t Default) {
    std::int32_t Value = 0;
    return TryStrToInt(S, Value) ? Value : Default;
}

std::int64_t StrToInt64Def(std::string_view S, std::int64_t Default) {
    std::int64_t Value = 0;
    return TryStrToInt64(S, Value) ? Value : Default;
}
