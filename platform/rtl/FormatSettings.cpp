// The suite's fixed format settings and the replaceable clock.
#include "platform/rtl/FormatSettings.h"

#include "platform/rtl/LocalTime.h"

#include <chrono>
#include <ctime>

// Only the long date and the names are set here; every other field keeps its default from the
// struct.
TFormatSettings TFormatSettings::Brazilian() {
    TFormatSettings S;
    // Windows' Portuguese (Brazil) long date: "segunda-feira, 5 de junho de 2000".
    S.LongDateFormat = "dddd, d 'de' mmmm 'de' yyyy";
    S.ShortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun",
                         "jul", "ago", "set", "out", "nov", "dez"};
    S.LongMonthNames = {"janeiro", "fevereiro", "março"_a, "abril",    "maio",     "junho",
                        "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    S.ShortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"_a};
    S.LongDayNames = {"domingo",     "segunda-feira", "terça-feira"_a, "quarta-feira",
                      "quinta-feira", "sexta-feira",  "sábado"_a};
    return S;
}

const TFormatSettings& FormatSettings() {
    // Built on the first call, so units that start up earlier still find it ready.
    static const TFormatSettings Settings = TFormatSettings::Brazilian();
    return Settings;
}

namespace {

TDateTime SystemNow() {
    using namespace std::chrono;
    const auto Stamp = system_clock::now();
    const std::time_t Seconds = system_clock::to_time_t(Stamp);
    // The milliseconds within the second; a negative remainder, possible for times before the
    // epoch, is clamped to 0 below.
    const auto Millis = duration_cast<milliseconds>(Stamp.time_since_epoch()).count() % 1000;
    std::tm Local{};
    LocalTimeOf(Seconds, Local);
    return EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday) +
           EncodeTime(Local.tm_hour, Local.tm_min, Local.tm_sec > 59 ? 59 : Local.tm_sec,
                      static_cast<int>(Millis < 0 ? 0 : Millis));
}

TClock& CurrentClock() {
    static TClock Clock;
    return Clock;
}

} // namespace

TClock SetClock(TClock Clock) {
    // Previous is empty when the system clock was in use, so passing it back to SetClock later
    // restores that.
    TClock Previous = std::move(CurrentClock());
    CurrentClock() = std::move(Clock);
    return Previous;
}

TDateTime ReadClock() {
    const TClock& Clock = CurrentClock();
    // An empty clock means the system's.
    return Clock ? Clock() : SystemNow();
}
