// Removal of a file or folder without ever following a symbolic link (what the uninstaller
// does with the names of its list): every folder of the path below the drive's root is entered
// with O_NOFOLLOW and the last step is removed with unlinkat, so a link anywhere in the path
// (c:\Prog\b\victim.txt where b links elsewhere) makes the removal fail instead of reaching
// outside the installation.
#pragma once

#include <string_view>

// A file (or a link itself); false when it is not there or a step is a link.
bool DeleteFileNoFollow(std::string_view FileName);
// An empty folder; false when it is not there, not empty or a step (itself too) is a link.
bool RemoveDirNoFollow(std::string_view Dir);
