/*
 * Converts the class library's day-count date-times (whole days from 1899-12-30, with the fraction
 * as the time of day) into UTC file times and millisecond stamps, and reads the current UTC time
 * and zone bias. Each DataParaFileTime call uses the offset in force at the moment of the call,
 * not the offset that applied on the date being converted.
 */
#include "platform/com/FileTime.h"

#include "platform/rtl/LocalTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t DiasDe1601Ate1899 = 109205; // 1601-01-01 to 1899-12-30
constexpr std::int64_t MsPorDia = 86400000;
constexpr std::int64_t DiasDe0001Ate1899 = 693594; // the class library's DateDelta

std::int64_t OffsetAgora() {
    const std::time_t Agora = std::time(nullptr);
    std::tm Local{};
    LocalTimeOf(Agora, Local);
    return Local.tm_gmtoff;
}

} // namespace

FILETIME DataParaFileTime(TDateTime Local) {
    // Days become milliseconds, rounded to the nearest, and are then moved to the 1601 base. For
    // example, 1.5 (noon of 1899-12-31) gives 129600000 plus 109205 days of milliseconds.
    const auto Ms = static_cast<std::int64_t>(std::llround(Local * MsPorDia)) + DiasDe1601Ate1899 * MsPorDia;
    // tm_gmtoff is seconds east of UTC, so at UTC-3 (-10800) three hours are added. Multiplying by
    // 10000 turns milliseconds into 100-ns ticks, and any time before 1601 clamps to 0.
    const std::int64_t Utc = (Ms - OffsetAgora() * 1000) * 10000;
    return FILETIME::De(static_cast<std::uint64_t>(Utc < 0 ? 0 : Utc));
}

FILETIME CoFileTimeNow() {
    using namespace std::chrono;
    // Nanoseconds since the system clock's 1970 epoch, divided by 100, give file-time ticks; the
    // constant added below moves them to the 1601 base.
    const auto Desde1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return FILETIME::De(static_cast<std::uint64_t>(Desde1970) + 116444736000000000ULL);
}

std::int32_t BiasFusoHorario() {
    return static_cast<std::int32_t>(TimeZoneWest() / 60);
}

std::int64_t DataParaMilissegundos(TDateTime Valor) {
    const auto Ms = static_cast<std::int64_t>(std::llround(Valor * MsPorDia));
    // The +1 puts 1899-12-30 (Valor 0) on day 693595, so that 0001-01-01 counts as day 1.
    return Ms + (DiasDe0001Ate1899 + 1) * MsPorDia;
}
