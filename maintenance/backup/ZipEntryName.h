// ZipEntryName: the name a source file takes in the archive.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string>

// Source's path relative to BaseFolder (the class library's relative-path rule), stored as
// UTF-8 with "/" between folders, as the format's note asks. A name that would leave the
// extracting folder (a drive, a leading separator, a ".." step), an empty one, and one of
// more than 255 characters raise EGZipError: such an entry would be refused or misplaced by
// whoever extracts it.
std::string ZipEntryName(const AnsiString& Source, const AnsiString& BaseFolder);

// Whether Name, as an earlier archive stores it, is a name ZipEntryName could have given: UTF-8
// of a Windows-1252 name, "/" between folders and no backslash, inside the extracting folder, at
// most 255 characters. An entry taken over from another archive gets no other check of its
// name, so one made up to climb out ("../x", "/x", "a/../../x", "..\x") is refused here.
[[nodiscard]] bool ZipStoredNameAccepted(const std::string& Name);
