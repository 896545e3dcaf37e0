// Format: the class library's "%" formatting, written out here and never handed to printf,
// because formats come from documents and users.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/FormatSettings.h"

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <type_traits>

// One argument of Format, typed as the class library types its "array of const": Integer
// (32-bit), Int64, Extended (held as a double) or a string. The string is viewed, not copied:
// a TVarRec lives only for the Format call.
class TVarRec {
public:
    enum class TKind : std::uint8_t { Integer, Int64, Extended, String };

    // Implicit, so that calls read as the class library's open arrays: Format("%d", {N}).
    template <std::integral T>
    TVarRec(T Value)
        : FKind(std::is_signed_v<T> && sizeof(T) <= 4 ? TKind::Integer : TKind::Int64),
          FInt(static_cast<std::int64_t>(Value)) {}
    template <std::floating_point T>
    TVarRec(T Value) : FKind(TKind::Extended), FFloat(static_cast<double>(Value)) {}
    TVarRec(std::string_view Value) : FKind(TKind::String), FText(Value) {}
    TVarRec(const char* Value) : FKind(TKind::String), FText(Value) {}
    TVarRec(const AnsiString& Value) : FKind(TKind::String), FText(Value) {}

    TKind Kind() const { return FKind; }
    std::int64_t Int() const { return FInt; }
    double Float() const { return FFloat; }
    std::string_view Text() const { return FText; }

private:
    TKind FKind;
    std::int64_t FInt = 0;
    double FFloat = 0;
    std::string_view FText;
};

// Specifiers "%[index:][-][width][.prec]type", type letters in either case:
//   d u x  an integer (prec: least digits; x is upper-case hex, u and x show a negative value's
//          two's complement in the argument's width)
//   s      a string (prec: most characters)
//   f n    fixed decimals, n with thousand separators (prec: decimals, 2 when absent)
//   e      exponent form, "1.23456780000000E+004" (prec: digits, 15 when absent)
//   g      FloatToStr's shortest form (prec: significant digits, 15 when absent)
//   %%     a percent sign
// "*" takes a width or precision from the arguments; width pads with blanks, on the right with
// "-". An unknown type, a wrong argument type or a width or precision above 4096 raises
// EConvertError "Format '%x' invalid or incompatible with argument"; a missing argument raises
// EConvertError "No argument for format '%x'".
AnsiString Format(std::string_view Fmt, std::span<const TVarRec> Args,
                  const TFormatSettings& Settings = FormatSettings());
AnsiString Format(std::string_view Fmt, std::initializer_list<TVarRec> Args,
                  const TFormatSettings& Settings = FormatSettings());
