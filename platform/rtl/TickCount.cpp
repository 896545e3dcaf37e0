// GetTickCount on CLOCK_MONOTONIC.
#include "platform/rtl/TickCount.h"

#include <time.h>

#include <utility>

namespace {
// The hook is a function-local static that stays empty until SetTickCountSource fills it.
TTickCountSource& Source() {
    static TTickCountSource Hook;
    return Hook;
}
} // namespace

std::uint32_t GetTickCount() {
    if (const auto& Hook = Source())
        return Hook();
    struct timespec Now {};
    ::clock_gettime(CLOCK_MONOTONIC, &Now);
    // Seconds times 1000 plus whole milliseconds from the nanoseconds are computed in 64 bits, and
    // the cast keeps the low 32 bits.
    const auto Millis = static_cast<std::uint64_t>(Now.tv_sec) * 1000u +
                        static_cast<std::uint64_t>(Now.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(Millis); // wraps, as the Windows count does
}

TTickCountSource SetTickCountSource(TTickCountSource Hook) {
    return std::exchange(Source(), std::move(Hook));
}
