// A bounded wait for a condition another process or thread brings about (a program that
// serves, a file that appears, a process that ends): true as soon as it holds, false when the
// bound passed first. The bound is generous; a loaded machine only makes the wait longer.
#pragma once

#include <chrono>
#include <functional>

namespace ZentTest {

bool WaitUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Bound);

} // namespace ZentTest
