// Paths: the suite's path policy. Names are Windows-1252 texts in which "\" and "/" both
// separate folders and a leading drive letter stands for the root of $ZENT_ROOT; the OS sees
// UTF-8 names with "/". Existing names are found without regard to case, component by
// component, as the programs mix "objs" and "OBJS".
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string>
#include <string_view>

// The delimiter the layer writes; both are read everywhere.
constexpr char PathDelim = '/';
constexpr char DriveDelim = ':';

bool IsPathDelimiter(char C); // "\" or "/"

// The class library's name splitting. A drive ("c:") counts as a folder part.
AnsiString ExtractFilePath(std::string_view FileName);  // up to and including the last delimiter
AnsiString ExtractFileDir(std::string_view FileName);   // the same without that delimiter
AnsiString ExtractFileName(std::string_view FileName);  // after the last delimiter
AnsiString ExtractFileExt(std::string_view FileName);   // from the last "." of the name, "" if none
AnsiString ChangeFileExt(std::string_view FileName, std::string_view Extension);
AnsiString IncludeTrailingPathDelimiter(std::string_view S);
AnsiString ExcludeTrailingPathDelimiter(std::string_view S);

// DestName relative to the folder of BaseName (a file name: "c:\a\b\" or "c:\a\b\x.zip" have
// the base "c:\a\b\"): the folders both share (without regard to case) go, each folder left of
// the base becomes "../". On another drive, or with one name relative and one absolute,
// DestName comes back unchanged.
AnsiString ExtractRelativePath(std::string_view BaseName, std::string_view DestName);

// An absolute name with "." and ".." resolved and "/" as the delimiter; a relative name is
// taken from the current folder; a drive letter is kept ("c:\a\..\b" gives "c:/b").
AnsiString ExpandFileName(std::string_view FileName);

// The folder a drive letter stands for: $ZENT_ROOT, else the file-system root (UTF-8, no
// trailing "/", so empty for the root itself).
std::string DriveRoot();

// The OS name (UTF-8) of a name of the suite: separators and drive mapped (in a drive-letter
// name ".." stops at the drive's root, so it never leaves $ZENT_ROOT), and each component
// that does not exist as spelled replaced by an entry of its folder that differs only in case
// (the lowest in byte order when there are several). Components past the first missing one keep their spelling, so a new file takes
// the spelling it is given. False for names no file can have: empty, or holding "?" or "*"
// (the mark a listing puts where Windows-1252 cannot spell a character) or a NUL.
[[nodiscard]] bool TryHostPath(std::string_view FileName, std::string& HostPath);

// As TryHostPath; raises EInOutError (error 123, the invalid-name error) when it fails.
std::string HostPath(std::string_view FileName);

// A name from the OS as the suite spells it; characters Windows-1252 cannot spell become "?".
AnsiString FromHostPath(std::string_view HostPath);
