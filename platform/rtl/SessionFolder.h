// The session's private folder: where the suite's programs of one user meet (the OPC
// server's endpoint, the shared atom table). It is $XDG_RUNTIME_DIR/zent, or
// $TMPDIR/zent-<uid> when the session names no runtime folder. It is made with mode 0700
// when missing, and refused when it is not a real folder of this user with that mode (a link
// or another user's folder would let someone else listen in or plant an endpoint).
#pragma once

#include <string>

// The folder (no trailing separator); raises Exception when it cannot be made or is unsafe.
std::string SessionFolder();
// The same check for any folder: empty when it is a real folder of this user with mode 0700,
// else the reason.
std::string CheckPrivateFolder(const std::string& Folder);
