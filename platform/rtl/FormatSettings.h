// TFormatSettings: the one fixed set of number and date conventions every conversion of the
// suite uses, whatever the machine's locale; and the clock that Now, Date and Time read.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

#include <array>
#include <functional>

struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    // In formats, "/" and ":" stand for the two separators above.
    AnsiString ShortDateFormat = "dd/mm/yyyy";
    AnsiString LongDateFormat;
    AnsiString ShortTimeFormat = "hh:nn";
    AnsiString LongTimeFormat = "hh:nn:ss";
    AnsiString TimeAMString = "AM";
    AnsiString TimePMString = "PM";
    // Windows-1252 texts; index 0 is January, and Sunday for the days.
    std::array<AnsiString, 12> ShortMonthNames;
    std::array<AnsiString, 12> LongMonthNames;
    std::array<AnsiString, 7> ShortDayNames;
    std::array<AnsiString, 7> LongDayNames;
    // A two-digit year lands in the 100 years that start this many years before today.
    int TwoDigitYearCenturyWindow = 50;

    // The suite's settings: day-first dates, "." decimals, Brazilian Portuguese names.
    static TFormatSettings Brazilian();
};

// The settings every conversion takes unless a caller passes its own (tests do). A function,
// so that conversions made while other units start up find it built.
const TFormatSettings& FormatSettings();

// The local date and time as a TDateTime: what Now, Date and Time read.
using TClock = std::function<TDateTime()>;

// Replaces the clock (tests freeze "today" with it); an empty clock restores the system's.
// Returns the clock it replaced. Main thread only, like the rest of the settings.
TClock SetClock(TClock Clock);
TDateTime ReadClock();
