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
