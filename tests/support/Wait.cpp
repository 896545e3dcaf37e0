#include "tests/support/Wait.h"

#include <thread>

namespace ZentTest {

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Bound) {
    const auto Deadline = std::chrono::steady_clock::now() + Bound;
    // Looked at again every few milliseconds: what is waited for sends no word.
    while (!Condition()) {
        if (std::chrono::steady_clock::now() >= Deadline)
            return Condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace ZentTest
