// FILETIME: 100-nanosecond intervals since 1601-01-01, in UTC, as the standard's time stamps
// carry them; and the time-zone bias a group takes when its client gives none.
#pragma once

#include "platform/rtl/DateTime.h"

#include <cstdint>

struct FILETIME {
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
    std::uint64_t Valor() const { return (std::uint64_t(dwHighDateTime) << 32) | dwLowDateTime; }
    static FILETIME De(std::uint64_t V) {
        return {static_cast<std::uint32_t>(V), static_cast<std::uint32_t>(V >> 32)};
    }
    friend bool operator==(const FILETIME&, const FILETIME&) = default;
};

// A local date-time (to the millisecond) as a UTC file time, through the offset from UTC in
// force now, as the system's local-to-UTC conversion of file times does.
FILETIME DataParaFileTime(TDateTime Local);
// The current UTC time.
FILETIME CoFileTimeNow();
// Minutes to add to local standard time to get UTC (180 in Brasília).
std::int32_t BiasFusoHorario();
// The class library's time stamp in milliseconds: days since 0001-01-01 (the first day is 1)
// times a day's milliseconds, plus the milliseconds of the day.
std::int64_t DataParaMilissegundos(TDateTime Valor);
