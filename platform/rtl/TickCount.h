// GetTickCount: milliseconds since the machine started, as an unsigned 32-bit value that
// wraps after 49.7 days, as Windows' does.
#pragma once

#include <cstdint>
#include <functional>

std::uint32_t GetTickCount();

// Test hook: a clock to answer GetTickCount instead of the monotonic clock (empty restores
// it). Returns the one it replaces.
using TTickCountSource = std::function<std::uint32_t()>;
TTickCountSource SetTickCountSource(TTickCountSource Source);
