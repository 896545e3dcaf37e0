// Session: the end of the desktop session and another start of the same program, as the
// programs see them on Windows: WM_ENDSESSION to the main form, and a running copy asked to
// show itself.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <functional>
#include <memory>

// From now on the end of the session reaches the main form as WM_ENDSESSION (WParam 1), sent
// from the message loop: Qt's commit-data request of the session manager, and SIGTERM, which
// is how a Linux session, a shutdown or a service manager ends a program. A program that does
// not ask keeps the default of SIGTERM (it ends at once).
void HandleSessionEnd();
// Serves the signals that came (SIGTERM, a show request) at once. The message loop calls it
// between the methods other threads have it run, so a loop they keep busy, where the pipe's
// own turn may never come, still ends at SIGTERM.
void ServeSessionSignals();
// True once SIGTERM came: the application is terminated, and a program that was still
// starting (its loop not yet run) ends instead of running it.
bool SessionHasEnded();

// One running copy of a program per lock file. The lock is an flock of the file, which the
// system drops with the process however it ends, so a crashed copy never blocks the next one.
class TSingleInstance {
public:
    TSingleInstance();
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Takes the lock of LockFile (made when missing) and writes this process's number in it;
    // false when another running copy holds it, or the file cannot be made.
    bool Acquire(const AnsiString& LockFile);
    // Asks the copy that holds LockFile to show itself; false when none holds it.
    static bool AskRunningCopyToShow(const AnsiString& LockFile);

    // Runs from the message loop when another start asked this copy to show itself.
    std::function<void()> OnShowRequest;

private:
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};
