// Removal of a file or folder without ever following a symbolic link (what the uninstaller
// does with the names of its list): every folder of the path below the drive's root is entered
// with O_NOFOLLOW and the last step is removed with unlinkat, so a link anywhere in the path
// (c:\Prog\b\victim.txt where b links elsewhere) makes the removal fail instead of reaching
// outside the installation. An append to a file (a log in a shared folder) does not follow a
// link at the file's own name.
#pragma once

#include <string_view>

// A file (or a link itself); false when it is not there or a step is a link.
bool DeleteFileNoFollow(std::string_view FileName);
// An empty folder; false when it is not there, not empty or a step (itself too) is a link.
bool RemoveDirNoFollow(std::string_view Dir);

// Bytes put at the end of a file in one write, the file made when missing (readable and
// writable by its owner alone: the folder may be shared). A name that is a link is not
// followed: a link planted under the name makes the call fail instead of writing where it
// points. False when the file cannot be opened or the write falls short.
bool AppendFileNoFollow(std::string_view FileName, std::string_view Bytes);
