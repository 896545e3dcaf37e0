// Dates and times to text and back as the class library writes and reads them, with the fixed
// settings of FormatSettings.h.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"

#include <string_view>

// Specifiers, in any letter case: c, d, dd, ddd, dddd, ddddd (short date), dddddd (long date),
// m, mm, mmm, mmmm (minutes right after h or hh), yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt,
// am/pm and a/p (12-hour clock, letter case copied), ampm (TimeAMString/TimePMString), "/" and
// ":" (the separators), and quoted text. An empty format is "c", which leaves the time out at
// exactly midnight. Formats come from users: any text is a valid format. A value outside years
// 1..9999 (or NaN) raises EConvertError.
AnsiString FormatDateTime(std::string_view Format, TDateTime DateTime,
                          const TFormatSettings& Settings = FormatSettings());
AnsiString DateToStr(TDateTime Date, const TFormatSettings& Settings = FormatSettings());
AnsiString TimeToStr(TDateTime Time, const TFormatSettings& Settings = FormatSettings());
AnsiString DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings = FormatSettings());

// A date is two or three numbers joined by DateSeparator in the order of ShortDateFormat; two
// numbers leave out the year (this year). A year of one or two digits goes through
// TwoDigitYearCenturyWindow counted back from today's year; "0015" is the year 15.
// A time is hours, then optionally ":" minutes, ":" seconds and "." milliseconds, with AM or PM
// before or after for the 12-hour clock. A date and time is a date, blanks and a time, or
// either alone. Blanks may surround the numbers. Failures raise EConvertError with
// "'<text>' is not a valid date" ("... time", "... date and time").
TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings = FormatSettings());
TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings = FormatSettings());
TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings = FormatSettings());
[[nodiscard]] bool TryStrToDate(std::string_view S, TDateTime& Value,
                                const TFormatSettings& Settings = FormatSettings());
[[nodiscard]] bool TryStrToTime(std::string_view S, TDateTime& Value,
                                const TFormatSettings& Settings = FormatSettings());
[[nodiscard]] bool TryStrToDateTime(std::string_view S, TDateTime& Value,
                                    const TFormatSettings& Settings = FormatSettings());
