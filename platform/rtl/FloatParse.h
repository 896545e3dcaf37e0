// Text to floating point as the class library reads it, strictly: an optional sign, digits
// with at most one decimal point (the settings' DecimalSeparator), and an optional exponent
// "E" or "e" with an optional sign and at least one digit. Blanks may surround the number.
// Nothing else is a number: no "INF" or "NAN", no hex, no thousand separators, no locale.
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <string_view>

// Raises EConvertError "'<text>' is not a valid floating point value"; a value beyond the
// double's range is not valid either (one too small to hold reads as zero).
double StrToFloat(std::string_view S, const TFormatSettings& Settings = FormatSettings());
[[nodiscard]] bool TryStrToFloat(std::string_view S, double& Value,
                                 const TFormatSettings& Settings = FormatSettings());
double StrToFloatDef(std::string_view S, double Default,
                     const TFormatSettings& Settings = FormatSettings());
