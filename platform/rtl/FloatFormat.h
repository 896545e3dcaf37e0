// Floating-point numbers to text as the class library writes them: FloatToStr, FloatToStrF and
// FormatFloat masks.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/FormatSettings.h"

#include <cstdint>
#include <string_view>

enum TFloatFormat : std::uint8_t { ffGeneral, ffExponent, ffFixed, ffNumber };

// Decimal digits come from the value rounded to 18 significant digits and are then rounded
// half away from zero, as the class library rounds its decimal digits (FormatFloat('0', 534.5)
// is "535"; Round, which rounds halves to even, is another thing). NaN, +Inf and -Inf give
// "NAN", "INF" and "-INF" in every form, and a value that rounds to zero never shows a minus.

// ffGeneral with 15 digits: "1234567890.12346", "1E15", "4.42615029219009E-5".
AnsiString FloatToStr(double Value, const TFormatSettings& Settings = FormatSettings());

// Precision: significant digits (1..18). Digits: the least number of exponent digits (0..4)
// for ffGeneral and ffExponent, the number of decimals (0..18) for ffFixed and ffNumber.
// ffFixed and ffNumber fall back to ffGeneral's exponent form when the integer part has more
// digits than Precision. Out-of-range arguments are clamped.
AnsiString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                       const TFormatSettings& Settings = FormatSettings());

// A mask of up to three sections "positive;negative;zero" made of "0" (a digit always), "#" (a
// digit when significant), "." (the first is the decimal point), "," (thousand separators
// anywhere), "E+0"/"E-0" exponents and quoted text. Masks come from users and files: any text
// is a valid mask. An empty mask gives FloatToStr's text.
AnsiString FormatFloat(std::string_view Format, double Value,
                       const TFormatSettings& Settings = FormatSettings());
