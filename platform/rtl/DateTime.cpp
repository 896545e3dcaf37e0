// Calendar arithmetic of TDateTime (proleptic Gregorian calendar, years 1..9999).
#include "platform/rtl/DateTime.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>

namespace {

// Serial number of 0001-01-01 is 1 - DateDelta; 1899-12-30 is day 0.
constexpr long DateDelta = 693594;
constexpr double MSecsPerDay = 86400000.0;

// Days from 0001-01-01 to the first day of Year.
long DaysBeforeYear(int Year) {
    // Y counts the whole years before Year; leap days are every fourth year, less the centuries,
    // plus every fourth century. For Year 2001, Y = 2000 gives 730000 + 500 - 20 + 5 = 730485.
    const long Y = Year - 1;
    return Y * 365 + Y / 4 - Y / 100 + Y / 400;
}

long DaysBeforeMonth(int Year, int Month) {
    // Days before each month in a common year; the leap day counts only from March on, so
    // DaysBeforeMonth(2024, 3) is 59 + 1 = 60. Month must be 1..12.
    static constexpr int Cumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return Cumulative[Month - 1] + (Month > 2 && IsLeapYear(Year) ? 1 : 0);
}

} // namespace

bool IsLeapYear(int Year) {
    return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInMonth(int Year, int Month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
        Day > DaysInMonth(Year, Month))
        return false;
    // For 1899-12-30: 693230 + 334 + 30 - 693594 = 0, the serial day zero.
    Date = static_cast<double>(DaysBeforeYear(Year) + DaysBeforeMonth(Year, Month) + Day - DateDelta);
    return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
    if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 ||
        MSec > 999)
        return false;
    // Noon: 12 * 3600 * 1000 / 86400000 = 0.5 of a day.
    Time = (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
    TDateTime Date = 0;
    if (!TryEncodeDate(Year, Month, Day, Date))
        throw EConvertError("Invalid argument to date encode");
    return Date;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
    TDateTime Time = 0;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, Time))
        throw EConvertError("Invalid argument to time encode");
    return Time;
}

void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
    // trunc goes toward zero, so -1.5 is day -1 (1899-12-29); NaN, infinity and days outside
    // 0001-01-01..9999-12-31 give 0 for all three parts.
    const double Whole = std::trunc(Date);
    long Days = static_cast<long>(Whole) + DateDelta - 1; // days after 0001-01-01
    if (!std::isfinite(Date) || Days < 0 || Days >= DaysBeforeYear(10000)) {
        Year = Month = Day = 0;
        return;
    }
    // Estimate the year, then correct it by at most one either way.
    int Y = static_cast<int>(Days / 365.2425) + 1;
    while (Y > 1 && DaysBeforeYear(Y) > Days)
        --Y;
    while (DaysBeforeYear(Y + 1) <= Days)
        ++Y;
    Days -= DaysBeforeYear(Y);
    int M = 1;
    // Days is now the offset within the year; the month steps forward while the next month still
    // starts at or before it.
    while (M < 12 && DaysBeforeMonth(Y, M + 1) <= Days)
        ++M;
    Year = Y;
    Month = M;
    Day = static_cast<int>(Days - DaysBeforeMonth(Y, M)) + 1;
}

void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec) {
    // The absolute fraction makes -1.25 read as 06:00, the same as 1.25.
    const double Fraction = std::fabs(Time - std::trunc(Time));
    // Milliseconds are rounded, as the class library rounds the fraction to whole ms.
    long Ms = std::lround(Fraction * MSecsPerDay);
    // A fraction just below 1 rounds to a whole day; the clamp keeps it at 23:59:59.999 instead of
    // hour 24.
    if (Ms >= static_cast<long>(MSecsPerDay))
        Ms = static_cast<long>(MSecsPerDay) - 1;
    Hour = static_cast<int>(Ms / 3600000);
    Min = static_cast<int>(Ms / 60000 % 60);
    Sec = static_cast<int>(Ms / 1000 % 60);
    MSec = static_cast<int>(Ms % 1000);
}

TDateTime Now() {
    return ReadClock();
}

TDateTime Date() {
    return std::trunc(ReadClock());
}

TDateTime Time() {
    const TDateTime Value = ReadClock();
    return Value - std::trunc(Value);
}
