// Folders: where the Windows folders of the programs are on Linux. Every name is a
// Windows-1252 text for the routines of FileSystem.h.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string>

// The program's folder, ending with a delimiter: $ZENT_HOME when set, else the folder of the
// running executable (the folder of ParamStr(0)).
AnsiString ProgramFolder();

// The "Windows folder" (GetWindowsDirectory, no trailing delimiter): $ZENT_WINDIR, else
// $XDG_CONFIG_HOME/zent (~/.config/zent). Made when missing, as Windows' always exists.
AnsiString WindowsFolder();

// The user's home ($HOME, no trailing delimiter); "" when it is not set.
AnsiString HomeFolder();

// The temporary folder (GetTempPath, ending with a delimiter): $TMPDIR, else /tmp/.
AnsiString TempFolder();

// Special folders of the shell, by CSIDL number.
enum : int { CSIDL_DESKTOP = 0x00, CSIDL_PROGRAMS = 0x02, CSIDL_DESKTOPDIRECTORY = 0x10 };

// The folder's path without a trailing delimiter, "" for a folder Linux has no place for.
// The desktop is the XDG desktop folder (user-dirs.dirs, else ~/Desktop); the Programs folder
// of the start menu is $XDG_DATA_HOME/applications (~/.local/share/applications).
AnsiString SpecialFolder(int Csidl);

// Two places as OS names (UTF-8), for the code that writes them where other programs read
// them; every folder above is worked out from these too. The configuration home follows the
// XDG basedir rules: $XDG_CONFIG_HOME when it is absolute (a relative one is ignored), else
// $HOME/.config; "" when neither is known. No trailing "/".
std::string HostConfigHome();
// The running program's file (what /proc/self/exe names); "" when unknown.
std::string HostProgramFile();

// A shortcut "name.lnk" of Windows is the desktop entry "name" + this on Linux.
inline constexpr const char* ShortcutExtension = ".desktop";
