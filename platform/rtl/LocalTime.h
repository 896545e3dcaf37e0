// The C library's local-time conversions, for the whole library.
//
// localtime_r, mktime and tzset take a lock of the C library's own that a fork does not give
// back: a child forked while another thread was converting a time hangs for good at its own
// first conversion (a file's date, the clock). The library converts only through these, under
// a fork-safe mutex (ForkSafeMutex.h), so no thread of the library is inside a conversion when
// a fork is made.
#pragma once

#include <ctime>

// localtime_r; false when the moment cannot be converted.
bool LocalTimeOf(std::time_t Seconds, std::tm& Local);
// mktime: the moment of a local time (tm_isdst as mktime takes it); -1 when there is none.
std::time_t SecondsOfLocalTime(std::tm& Local);
// The time zone's offset west of UTC in seconds (tzset's timezone).
long TimeZoneWest();
