// StaleTemporary: the named temporaries the suite's writers make beside a file they replace
// (".<name>.<pid>-<counter>-<random>.tmp") and what a writer killed before its rename leaves
// of them. Whether such a writer is gone is decided by something it cannot outlive: a lock it
// holds on its temporary's open file, which the system drops with the process. A process
// number alone may be another program's by now, or one of another namespace.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <string_view>

// The writer's mark: Fd, a temporary being written (named or not yet), is held by this
// process until the descriptor is closed. False with errno when the lock cannot be had.
bool HoldTemporary(int Fd);

// The writer's process number when Name is of the suite's temporary pattern, else 0.
pid_t TemporaryWriter(std::string_view Name);

// Whether the process Pid started after When (its number was given again since), as far as
// the system's clock tells within a few seconds; false when it cannot be told or Pid is gone.
bool ProcessStartedAfter(pid_t Pid, const struct timespec& When);

// Removes the temporary Name of the folder Dir (a descriptor) when it is a regular file of the
// pattern with one name, nobody holds it (HoldTemporary), and its writer is gone: its process
// number is no process now, or one that started after the temporary was made. A writer that
// makes no mark (a live process that made the file) keeps it. True when it was removed.
bool RemoveStaleTemporary(int Dir, const char* Name);
