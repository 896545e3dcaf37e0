// FormatDateTime's specifiers and the class library's date and time scanner.
#include "platform/rtl/DateFormat.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FloatFormat.h"

#include <cmath>
#include <string>

namespace {

// ASCII-only upper-casing, so format letters and AM/PM words compare the same whatever the locale.
char UpperAscii(char C) {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 'a' + 'A') : C;
}

// An empty Word never matches, so an empty TimeAMString or TimePMString falls through to the plain
// "AM"/"PM" tries in the scanner.
bool StartsWithText(std::string_view Text, std::size_t At, std::string_view Word) {
    if (Word.empty() || Text.size() - At < Word.size())
        return false;
    for (std::size_t I = 0; I < Word.size(); ++I)
        if (UpperAscii(Text[At + I]) != UpperAscii(Word[I]))
            return false;
    return true;
}

// ---- FormatDateTime --------------------------------------------------------------------

struct TDateParts {
    int Year = 0, Month = 0, Day = 0, DayOfWeek = 0; // DayOfWeek 0 = Sunday
    int Hour = 0, Min = 0, Sec = 0, MSec = 0;
};

// Serial days of 0001-01-01 and of 9999-12-31.
constexpr double FirstDay = -693593;
constexpr double LastDay = 2958465;

// The negated comparison also rejects NaN, since every comparison with NaN is false; only the
// whole-day part is range-checked.
TDateParts Decode(TDateTime Value) {
    if (!(std::trunc(Value) >= FirstDay && std::trunc(Value) <= LastDay))
        throw EConvertError("'" + FloatToStr(Value) + "' is not a valid date and time");
    TDateParts P;
    DecodeDate(Value, P.Year, P.Month, P.Day);
    DecodeTime(Value, P.Hour, P.Min, P.Sec, P.MSec);
    const long Serial = static_cast<long>(std::trunc(Value));
    // C++ % keeps the sign, hence the +13: serial 0 gives 13 % 7 = 6 (Saturday), 1 gives 0
    // (Sunday), -1 gives (-1 + 13) % 7 = 5 (Friday).
    P.DayOfWeek = static_cast<int>((Serial % 7 + 13) % 7); // day 0 was a Saturday
    return P;
}

// Pads with zeros but never truncates: Padded(7, 2) is "07", Padded(2024, 2) stays "2024".
AnsiString Padded(int Value, int Width) {
    AnsiString Out = std::to_string(Value);
    if (static_cast<int>(Out.size()) < Width)
        Out.insert(0, static_cast<std::size_t>(Width) - Out.size(), '0');
    return Out;
}

// Index just past the quoted text that starts at I (an unclosed quote runs to the end).
std::size_t SkipQuoted(std::string_view Text, std::size_t I) {
    // Text[I] is the opening quote, so a double quote closes only at a double quote and a single
    // quote only at a single.
    const std::size_t Close = Text.find(Text[I], I + 1);
    return Close == std::string_view::npos ? Text.size() : Close + 1;
}

// An am/pm, a/p or ampm after From puts the hours on the 12-hour clock.
bool TwelveHourClock(std::string_view Format, std::size_t From) {
    // Looks at the whole rest of the format, not just the next token, so "hh:nn ampm" counts; a
    // quoted "am/pm" is skipped as literal text.
    for (std::size_t I = From; I < Format.size();) {
        if (Format[I] == '"' || Format[I] == '\'') {
            I = SkipQuoted(Format, I);
            continue;
        }
        if (StartsWithText(Format, I, "am/pm") || StartsWithText(Format, I, "a/p") ||
            StartsWithText(Format, I, "ampm"))
            return true;
        ++I;
    }
    return false;
}

class TDateWriter {
public:
    TDateWriter(const TDateParts& Parts, const TFormatSettings& Settings)
        : FParts(Parts), FSettings(Settings) {}

    // Level counts the nested formats (c, ddddd, t ...), which may not nest further.
    void Write(std::string_view Format, int Level);
    AnsiString TakeText() { return std::move(FOut); }

private:
    // Level 0 expands at 1, 1 at 2, and at 2 the token writes nothing, so a settings format that
    // names itself (a "c" inside ShortDateFormat) stops rather than recursing.
    void Nested(std::string_view Format, int Level) {
        if (Level < 2)
            Write(Format, Level + 1);
    }
    int AmPm(std::string_view Format, std::size_t I); // characters used, 0 if none
    AnsiString FOut;
    const TDateParts FParts;
    // Held by reference: the settings must outlive the writer, which lives only inside
    // FormatDateTime.
    const TFormatSettings& FSettings;
};

// Hours 0..11 are morning; the return value is how many format characters were consumed.
int TDateWriter::AmPm(std::string_view Format, std::size_t I) {
    const bool Morning = FParts.Hour < 12;
    if (StartsWithText(Format, I, "am/pm")) {
        // Copies the format's own letters, so "AM/PM" gives "AM" or "PM" and "am/pm" gives "am" or
        // "pm".
        FOut.append(Format.substr(Morning ? I : I + 3, 2));
        return 5;
    }
    if (StartsWithText(Format, I, "a/p")) {
        FOut += Format[Morning ? I : I + 2];
        return 3;
    }
    if (StartsWithText(Format, I, "ampm")) {
        FOut += Morning ? FSettings.TimeAMString : FSettings.TimePMString;
        return 4;
    }
    return 0;
}

void TDateWriter::Write(std::string_view Format, int Level) {
    // Only letters update LastToken, so in "hh:mm" the ':' leaves it at 'H' and the M run that
    // follows is read as minutes.
    char LastToken = ' ';
    for (std::size_t I = 0; I < Format.size();) {
        const char C = Format[I];
        const char Token = UpperAscii(C);
        if (C == '"' || C == '\'') {
            const std::size_t Close = Format.find(C, I + 1);
            const bool Closed = Close != std::string_view::npos;
            // An unclosed quote copies everything to the end of the format.
            FOut.append(Format.substr(I + 1, Closed ? Close - I - 1 : std::string_view::npos));
            I = Closed ? Close + 1 : Format.size();
            continue;
        }
        // A run counts the same letter in either case: "Dd" is a run of 2.
        std::size_t Count = 1;
        while (I + Count < Format.size() && UpperAscii(Format[I + Count]) == Token)
            ++Count;
        std::size_t Used = Count;
        switch (Token) {
        // Each C is one token, so "cc" writes the date twice; the time part is left out at exact
        // midnight.
        case 'C':
            Used = 1;
            Nested(FSettings.ShortDateFormat, Level);
            if (FParts.Hour != 0 || FParts.Min != 0 || FParts.Sec != 0 || FParts.MSec != 0) {
                FOut += ' ';
                Nested(FSettings.LongTimeFormat, Level);
            }
            break;
        case 'D':
            switch (Count) {
            case 1: FOut += std::to_string(FParts.Day); break;
            case 2: FOut += Padded(FParts.Day, 2); break;
            case 3: FOut += FSettings.ShortDayNames[static_cast<std::size_t>(FParts.DayOfWeek)]; break;
            case 4: FOut += FSettings.LongDayNames[static_cast<std::size_t>(FParts.DayOfWeek)]; break;
            case 5: Nested(FSettings.ShortDateFormat, Level); break;
            default: Nested(FSettings.LongDateFormat, Level); break;
            }
            break;
        case 'Y':
            // One or two Y give a two-digit year; three or more give at least four digits, since
            // Padded does not truncate.
            FOut += Count <= 2 ? Padded(FParts.Year % 100, 2) : Padded(FParts.Year, 4);
            break;
        case 'M':
            if (LastToken == 'H') { // minutes, as in "hh:mm"
                FOut += Count == 1 ? std::to_string(FParts.Min) : Padded(FParts.Min, 2);
                break;
            }
            switch (Count) {
            case 1: FOut += std::to_string(FParts.Month); break;
            case 2: FOut += Padded(FParts.Month, 2); break;
            // Month is 1..12 and the name arrays are 0-based.
            case 3: FOut += FSettings.ShortMonthNames[static_cast<std::size_t>(FParts.Month - 1)]; break;
            default: FOut += FSettings.LongMonthNames[static_cast<std::size_t>(FParts.Month - 1)]; break;
            }
            break;
        case 'H': {
            int Hour = FParts.Hour;
            if (TwelveHourClock(Format, I + Count)) {
                // 0 becomes 12, 13 becomes 1, 12 stays 12.
                Hour %= 12;
                if (Hour == 0)
                    Hour = 12;
            }
            FOut += Count == 1 ? std::to_string(Hour) : Padded(Hour, 2);
            break;
        }
        case 'N':
            FOut += Count == 1 ? std::to_string(FParts.Min) : Padded(FParts.Min, 2);
            break;
        case 'S':
            FOut += Count == 1 ? std::to_string(FParts.Sec) : Padded(FParts.Sec, 2);
            break;
        case 'Z':
            // z and zz are unpadded, zzz and longer pad to three: 5 ms gives "5" or "005".
            FOut += Count < 3 ? std::to_string(FParts.MSec) : Padded(FParts.MSec, 3);
            break;
        case 'T':
            Nested(Count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, Level);
            break;
        case 'A':
            // When no am/pm form starts here, one A is copied as a literal whatever the run
            // length.
            Used = static_cast<std::size_t>(AmPm(Format, I));
            if (Used == 0) {
                Used = 1;
                FOut += C;
            }
            break;
        case '/':
            Used = 1;
            FOut += FSettings.DateSeparator;
            break;
        case ':':
            Used = 1;
            FOut += FSettings.TimeSeparator;
            break;
        default:
            Used = 1;
            FOut += C;
            break;
        }
        if (Token >= 'A' && Token <= 'Z')
            LastToken = Token == 'M' && LastToken == 'H' ? 'N' : Token;
        I += Used;
    }
}

// ---- Scanning --------------------------------------------------------------------------

class TDateScanner {
public:
    TDateScanner(std::string_view Text, const TFormatSettings& Settings)
        : FText(Text), FSettings(Settings) {}

    bool Date(TDateTime& Value);
    bool Time(TDateTime& Value);
    // Trailing blanks are allowed: "1/2/2003 " still ends cleanly.
    bool AtEnd() {
        SkipBlanks();
        return FPos == FText.size();
    }

private:
    void SkipBlanks() {
        while (FPos < FText.size() && FText[FPos] == ' ')
            ++FPos;
    }
    bool Number(int& Value, int& Digits);
    // Blanks before each separator and number are skipped, so "1 / 2 / 2003" parses.
    bool Char(char C) {
        SkipBlanks();
        if (FPos == FText.size() || FText[FPos] != C)
            return false;
        ++FPos;
        return true;
    }
    bool Word(std::string_view W) {
        SkipBlanks();
        if (!StartsWithText(FText, FPos, W))
            return false;
        FPos += W.size();
        return true;
    }
    // -1 none, 0 morning, 12 afternoon
    int AmPm() {
        // The settings' words are tried first, then plain AM/PM, all without regard to case.
        if (Word(FSettings.TimeAMString) || Word("AM"))
            return 0;
        if (Word(FSettings.TimePMString) || Word("PM"))
            return 12;
        return -1;
    }

    std::string_view FText;
    std::size_t FPos = 0;
    const TFormatSettings& FSettings;
};

// One to four digits; a fifth is an error rather than the start of another number.
bool TDateScanner::Number(int& Value, int& Digits) {
    SkipBlanks();
    Value = 0;
    Digits = 0;
    while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') {
        if (++Digits > 4)
            return false;
        Value = Value * 10 + (FText[FPos++] - '0');
    }
    return Digits > 0;
}

enum class TDateOrder { DMY, MDY, YMD };

// The first of D, M or Y in ShortDateFormat decides the order; a format with none counts as
// day-month-year.
TDateOrder DateOrder(std::string_view ShortDateFormat) {
    for (const char C : ShortDateFormat) {
        switch (UpperAscii(C)) {
        case 'D': return TDateOrder::DMY;
        case 'M': return TDateOrder::MDY;
        case 'Y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::DMY;
}

int CurrentYear() {
    int Year = 0, Month = 0, Day = 0;
    DecodeDate(Date(), Year, Month, Day);
    return Year;
}

bool TDateScanner::Date(TDateTime& Value) {
    int N1 = 0, N2 = 0, N3 = 0, L1 = 0, L2 = 0, L3 = 0;
    if (!Number(N1, L1) || !Char(FSettings.DateSeparator) || !Number(N2, L2))
        return false;
    // The third number is optional; with only two, they are a day and month in the current year.
    const bool HasYear = Char(FSettings.DateSeparator);
    if (HasYear && !Number(N3, L3))
        return false;
    int Year = 0, Month = 0, Day = 0, YearDigits = 4;
    const TDateOrder Order = DateOrder(FSettings.ShortDateFormat);
    if (!HasYear) { // day and month of this year; year-first formats give month, day
        Year = CurrentYear();
        Day = Order == TDateOrder::DMY ? N1 : N2;
        Month = Order == TDateOrder::DMY ? N2 : N1;
    } else if (Order == TDateOrder::DMY) {
        Day = N1;
        Month = N2;
        Year = N3;
        YearDigits = L3;
    } else if (Order == TDateOrder::MDY) {
        Month = N1;
        Day = N2;
        Year = N3;
        YearDigits = L3;
    } else {
        Year = N1;
        Month = N2;
        Day = N3;
        YearDigits = L1;
    }
    // Only a year typed with one or two digits is windowed, so "0099" stays 99. With Pivot 1950,
    // year 5 becomes 1905, below the pivot, so 2005; year 60 becomes 1960 and stays. A window of 0
    // puts every such year in the current century.
    if (YearDigits <= 2 && Year <= 99) {
        // The window is the 100 years that start TwoDigitYearCenturyWindow years ago.
        const int Pivot = CurrentYear() - FSettings.TwoDigitYearCenturyWindow;
        Year += Pivot / 100 * 100;
        if (FSettings.TwoDigitYearCenturyWindow > 0 && Year < Pivot)
            Year += 100;
    }
    // Impossible days such as 31 in month 2 fail here.
    return TryEncodeDate(Year, Month, Day, Value);
}

bool TDateScanner::Time(TDateTime& Value) {
    // An AM/PM word may come before the digits; only when none does is it looked for after them.
    int Base = AmPm();
    int Hour = 0, Min = 0, Sec = 0, MSec = 0, Digits = 0;
    if (!Number(Hour, Digits))
        return false;
    // Minutes and seconds are optional: "7" is 7:00:00.
    if (Char(FSettings.TimeSeparator)) {
        if (!Number(Min, Digits))
            return false;
        if (Char(FSettings.TimeSeparator)) {
            if (!Number(Sec, Digits))
                return false;
            if (Char(FSettings.DecimalSeparator)) {
                // A fraction of a second: ".5" is 500 ms, ".004" is 4 ms.
                if (!Number(MSec, Digits) || Digits > 3)
                    return false;
                // More than three fraction digits (".1234") were already rejected, so at most two
                // multiplications happen here.
                for (; Digits < 3; ++Digits)
                    MSec *= 10;
            }
        }
    }
    if (Base < 0)
        Base = AmPm();
    if (Base >= 0) {
        // With an AM/PM word the hour must be 1..12: "0 PM" and "13 AM" fail.
        if (Hour == 0 || Hour > 12)
            return false;
        Hour = Hour % 12 + Base; // 12 AM is midnight, 12 PM noon
    }
    return TryEncodeTime(Hour, Min, Sec, MSec, Value);
}

EConvertError Invalid(std::string_view S, const char* What) {
    return EConvertError("'" + AnsiString(S) + "' is not a valid " + What);
}

} // namespace

AnsiString FormatDateTime(std::string_view Format, TDateTime DateTime,
                          const TFormatSettings& Settings) {
    TDateWriter Writer(Decode(DateTime), Settings);
    // An empty format means "c", the short date plus the long time.
    Writer.Write(Format.empty() ? std::string_view("c") : Format, 0);
    return Writer.TakeText();
}

AnsiString DateToStr(TDateTime Date, const TFormatSettings& Settings) {
    // A run of five D expands ShortDateFormat.
    return FormatDateTime("ddddd", Date, Settings);
}

AnsiString TimeToStr(TDateTime Time, const TFormatSettings& Settings) {
    // A run of two T (any run but one) expands LongTimeFormat.
    return FormatDateTime("tt", Time, Settings);
}

AnsiString DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
    return FormatDateTime("c", DateTime, Settings);
}

bool TryStrToDate(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
    TDateScanner Scanner(S, Settings);
    // Parsed into a local, so Value is left untouched on failure.
    TDateTime Parsed = 0;
    if (!Scanner.Date(Parsed) || !Scanner.AtEnd())
        return false;
    Value = Parsed;
    return true;
}

bool TryStrToTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
    TDateScanner Scanner(S, Settings);
    TDateTime Parsed = 0;
    if (!Scanner.Time(Parsed) || !Scanner.AtEnd())
        return false;
    Value = Parsed;
    return true;
}

bool TryStrToDateTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
    TDateScanner Scanner(S, Settings);
    TDateTime Day = 0, Clock = 0;
    // A date alone, or a date followed by a time; if a date parses but trailing text is not a
    // complete time, the whole string fails.
    if (Scanner.Date(Day)) {
        if (Scanner.AtEnd()) {
            Value = Day;
            return true;
        }
        if (Scanner.Time(Clock) && Scanner.AtEnd()) {
            // Before 1899-12-30 the day counts down but the time of day still counts up.
            Value = Day < 0 ? Day - Clock : Day + Clock;
            return true;
        }
        return false;
    }
    // A fresh scanner from the start, because the failed Date may already have moved the first
    // one's position.
    return TryStrToTime(S, Value, Settings);
}

TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings) {
    TDateTime Value = 0;
    if (!TryStrToDate(S, Value, Settings))
        throw Invalid(S, "date");
    return Value;
}

TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings) {
    TDateTime Value = 0;
    if (!TryStrToTime(S, Value, Settings))
        throw Invalid(S, "time");
    return Value;
}

TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings) {
    TDateTime Value = 0;
    if (!TryStrToDateTime(S, Value, Settings))
        throw Invalid(S, "date and time");
    return Value;
}
