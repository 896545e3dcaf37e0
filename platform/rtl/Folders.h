// Folders: where the Windows folders of the programs are on Linux. Every name is a
// Windows-1252 text for the routines of FileSystem.h.
#pragma once

#include "platform/rtl/AnsiString.h"

// The program's folder, ending with a delimiter: $ZENT_HOME when set, else the folder of the
// running executable (the folder of ParamStr(0)).
AnsiString ProgramFolder();

// The "Windows folder" (GetWindowsDirectory, no trailing delimiter): $ZENT_WINDIR, else
// $XDG_CONFIG_HOME/zent (~/.config/zent). Made when missing, as Windows' always exists.
AnsiString WindowsFolder();

// The temporary folder (GetTempPath, ending with a delimiter): $TMPDIR, else /tmp/.
AnsiString TempFolder();

// Special folders of the shell, by CSIDL number.
enum : int { CSIDL_DESKTOP = 0x00, CSIDL_PROGRAMS = 0x02, CSIDL_DESKTOPDIRECTORY = 0x10 };

// The folder's path without a trailing delimiter, "" for a folder Linux has no place for.
// The desktop is the XDG desktop folder (user-dirs.dirs, else ~/Desktop); the Programs folder
// of the start menu is $XDG_DATA_HOME/applications (~/.local/share/applications).
AnsiString SpecialFolder(int Csidl);

// A shortcut "name.lnk" of Windows is the desktop entry "name" + this on Linux.
inline constexpr const char* ShortcutExtension = ".desktop";
