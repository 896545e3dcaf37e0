// FileFind: FindFirst/FindNext/FindClose over a folder with a Windows mask, file attributes
// as Windows values, and FileGetAttr. Names come in the order NTFS lists them (by their
// upper-case spelling), whatever order the Linux folder holds them in.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <memory>
#include <string_view>

enum : std::int32_t {
    faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faVolumeID = 0x08,
    faDirectory = 0x10, faArchive = 0x20, faAnyFile = 0x3F, faSymLink = 0x400,
};

struct TSearchRec {
    std::int32_t Time = 0;  // last write, DOS date (local time)
    std::int64_t Size = 0;
    std::int32_t Attr = 0;
    AnsiString Name;        // a character Windows-1252 cannot spell shows as "?"
    std::int32_t ExcludeAttr = 0;

    struct Impl;
    std::shared_ptr<Impl> FindHandle;
};

// Path is a folder and a mask ("CTRLS\*.ld"); the folder is found as Paths.h finds names, the
// mask matches without regard to case. Plain files always match; hidden files, system files
// and folders only when Attr asks for them, as Windows does. 0, or the Windows error number:
// 2 when nothing matches, 3 when the folder does not exist. Folders list "." and "..".
std::int32_t FindFirst(std::string_view Path, std::int32_t Attr, TSearchRec& F);
std::int32_t FindNext(TSearchRec& F); // 0, or 18 (no more files)
void FindClose(TSearchRec& F);

// "*" any run of characters, "?" one character, case ignored; "*.*" matches every name, and
// a mask ending in "." matches names without an extension, as in Windows.
bool MatchesFileMask(std::string_view Name, std::string_view Mask);

// Windows attributes of a file or folder on Linux: read-only when the owner may not write,
// hidden when the name starts with "."; -1 when it does not exist.
std::int32_t FileGetAttr(std::string_view FileName);
