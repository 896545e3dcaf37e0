// Forks made while another thread of the test works: whether a child finds a lock of the
// library held by a thread the fork left behind.
#pragma once

#include <functional>

#include <sys/types.h>

namespace ZentTest {

// fork(), the child armed to end after Seconds if it hangs. A child that hangs in the code of
// a sanitizer's runtime (its allocator's own lock, which the runtime of the compiler this
// builds with does not hold across a fork, so a thread of the parent in the middle of an
// allocation leaves it locked in the child) ends with the status HungInSanitizerRuntime
// tells; every other hang ends it by SIGALRM.
pid_t ForkWithHangAlarm(unsigned Seconds);
// Whether the status waitpid gave for such a child is that of a hang in a sanitizer's
// runtime: no fault of the program's, nor of what the test tries (never true in a build
// without sanitizers).
bool HungInSanitizerRuntime(int Status);

// A thread runs Work again and again while this one forks Forks children, one after another,
// each running InChild once and ending with status 0 when it gives true; a child that has not
// ended after 20 s dies by its alarm. The number of children that did not end so (a hang in
// a sanitizer's runtime is said, and not counted).
int ChildrenThatFailedBesideAThread(const std::function<void()>& Work, const std::function<bool()>& InChild, int Forks);

} // namespace ZentTest
