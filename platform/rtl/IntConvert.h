// Integer <-> text conversions of the class library.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <string_view>

AnsiString IntToStr(std::int64_t Value);

// Upper-case hex digits, at least Digits of them, no prefix. A negative value shows its
// two's complement in the width of its type (8 digits for 32 bits, 16 for 64).
AnsiString IntToHex(std::int32_t Value, int Digits);
AnsiString IntToHex(std::int64_t Value, int Digits);
AnsiString IntToHex(std::uint32_t Value, int Digits);

// Decimal with an optional sign, or hex after "$" or "0x"; leading blanks are allowed,
// nothing may follow. Out of range and malformed texts raise EConvertError
// ("'x' is not a valid integer value").
std::int32_t StrToInt(std::string_view S);
std::int64_t StrToInt64(std::string_view S);
std::int32_t StrToIntDef(std::string_view S, std::int32_t Default);
std::int64_t StrToInt64Def(std::string_view S, std::int64_t Default);
[[nodiscard]] bool TryStrToInt(std::string_view S, std::int32_t& Value);
[[nodiscard]] bool TryStrToInt64(std::string_view S, std::int64_t& Value);
