// FileSystem: the class library's file and folder routines on the path policy of Paths.h.
// Failures return false (or -1) as the class library's do, and leave a Windows error number
// for GetLastError.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

#include <cstdint>
#include <string_view>

// Windows error number of the calling thread's last failed file operation.
std::uint32_t GetLastError();
void SetLastError(std::uint32_t Code);
// Windows' text for the error numbers the layer gives ("Access is denied").
AnsiString SysErrorMessage(std::uint32_t ErrorCode);

// A file (not a folder) of that name exists. A dangling symbolic link counts, so that it
// can be deleted.
bool FileExists(std::string_view FileName);
bool DirectoryExists(std::string_view Directory);

// Creates Dir and its missing parents; raises EInOutError ("Unable to create directory") for
// an empty name, as the class library does.
bool ForceDirectories(std::string_view Dir);
bool CreateDir(std::string_view Dir);
bool RemoveDir(std::string_view Dir); // only an empty folder

// Removes the name itself: a symbolic link is removed, never what it points to; never a
// folder.
bool DeleteFile(std::string_view FileName);

// Fails when NewName exists, as Windows' MoveFile does.
bool RenameFile(std::string_view OldName, std::string_view NewName);

// Win32 MoveFileEx with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: OldName's content
// is flushed to the disk, then it takes NewName's place in one step (an existing file there is
// replaced, a folder is not), and the folder is flushed. Until the rename NewName stays as it
// was, so a crash leaves either the old file or the new one whole.
bool RenameFileReplacing(std::string_view OldName, std::string_view NewName);

// Win32 CopyFile: the copy keeps the source's modification time and mode; FailIfExists
// refuses an existing target. The target is written beside itself and renamed into place, so
// a failed copy never leaves half a file. Only a regular file (a link followed to one) is
// copied: anything else fails at once, with 5 (access denied), 2 when it is missing.
bool CopyFile(std::string_view Source, std::string_view Target, bool FailIfExists);

// DOS packed date and time (local time, 2-second steps): date in the high word (day, month,
// years since 1980), time in the low word (seconds / 2, minutes, hours).
std::int32_t DateTimeToFileDate(TDateTime DateTime);
TDateTime FileDateToDateTime(std::int32_t FileDate);

// The last-write time as a DOS date, -1 when the file does not exist.
std::int32_t FileAge(std::string_view FileName);
// The last-write time to the second; false when the file does not exist.
[[nodiscard]] bool FileAge(std::string_view FileName, TDateTime& FileDateTime);
// The DOS date a file written at this moment takes (the system clock, not the scripted one):
// what FileAge gives of a file just written, without asking the disk.
std::int32_t FileDateNow();
// 0, or the Windows error number.
std::int32_t FileSetDate(std::string_view FileName, std::int32_t Age);

// Free bytes for an unprivileged user on the file system that holds Path (the nearest
// existing folder of it), -1 when none can be found.
std::int64_t DiskFree(std::string_view Path);
