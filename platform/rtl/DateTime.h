// TDateTime: days since 1899-12-30 in the integral part, the time of day in the fraction.
#pragma once

#include <cstdint>

using TDateTime = double;

bool IsLeapYear(int Year);
int DaysInMonth(int Year, int Month);

// Encode raise EConvertError on an impossible date or time; the Try forms return false.
TDateTime EncodeDate(int Year, int Month, int Day);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
[[nodiscard]] bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
[[nodiscard]] bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);

// Decoding takes the integral part as the day (a negative value counts back from
// 1899-12-30) and the absolute fraction as the time, as the class library does.
void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day);
void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec);

// The local date and time from the clock of FormatSettings.h (replaceable in tests).
TDateTime Now();
TDateTime Date(); // today at midnight
TDateTime Time(); // the time of day alone, on day 0
