#include "platform/rtl/LocalTime.h"

#include "platform/rtl/ForkSafeMutex.h"

#include <mutex>

namespace {

TForkSafeMutex& Conversions() {
    static TForkSafeMutex M;
    return M;
}

} // namespace

bool LocalTimeOf(std::time_t Seconds, std::tm& Local) {
    const std::lock_guard L(Conversions());
    return ::localtime_r(&Seconds, &Local) != nullptr;
}

std::time_t SecondsOfLocalTime(std::tm& Local) {
    const std::lock_guard L(Conversions());
    return std::mktime(&Local);
}

long TimeZoneWest() {
    const std::lock_guard L(Conversions());
    ::tzset();
    return timezone;
}
