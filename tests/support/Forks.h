// Forks made while another thread of the test works: whether a child finds a lock of the
// library held by a thread the fork left behind.
#pragma once

#include <functional>

namespace ZentTest {

// A thread runs Work again and again while this one forks Forks children, one after another,
// each running InChild once and ending with status 0 when it gives true; a child that has not
// ended after 20 s dies by its alarm. The number of children that did not end so.
int ChildrenThatFailedBesideAThread(const std::function<void()>& Work, const std::function<bool()>& InChild, int Forks);

} // namespace ZentTest
