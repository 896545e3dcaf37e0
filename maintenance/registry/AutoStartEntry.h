// AutoStartEntry: the desktop entry in the XDG autostart folder that stands for a program's
// "Run" value. Desktop sessions start every entry there that is not hidden, so "parked under
// Run-" is the same entry with Hidden=true, ready for the next switch-on.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TAutoStartEntry {
    bool Exists = false;
    AnsiString Name;  // Windows-1252, string escapes undone
    std::string Exec; // UTF-8, string escapes undone, argument quoting kept
    bool Hidden = false;
};

// The running program's file as the OS names it (UTF-8), from /proc/self/exe.
std::string RunningProgramPath();

// $XDG_CONFIG_HOME/autostart/ (else ~/.config/autostart/), ending with a delimiter; "" when
// neither names an absolute folder.
AnsiString AutoStartFolder();
// The entry of the running program: the folder + its file name + ".desktop"; "" without a
// folder.
AnsiString AutoStartFileName();

// One Exec argument as the Desktop Entry rules want it: in double quotes, with '"', '`', '$'
// and '\' escaped by a backslash and '%' doubled (it would start a field code).
std::string QuoteExecArgument(std::string_view Utf8);
// A value of type string: '\' doubled, line breaks and tabs as \n, \r, \t, a leading blank as
// \s, so the value is one line and reads back as written.
std::string EscapeStringValue(std::string_view Utf8);

// Variables the started program gets, as NAME and value (UTF-8).
using TEntryEnvironment = std::vector<std::pair<std::string, std::string>>;

// What a copy started from the session needs to be the copy that wrote the entry: its program
// folder ($ZENT_HOME, always) and those of the suite's other folders that are set here
// ($ZENT_ROOT, $ZENT_WINDIR, $ZENT_REGISTRY). A session starts programs with its own
// environment, without them.
TEntryEnvironment RunningProgramEnvironment();

// The whole file (UTF-8, LF lines). Name is Windows-1252; ProgramPath is the OS's (UTF-8).
// With an environment, Exec runs the program through env(1) with those variables set.
std::string AutoStartEntryText(std::string_view Name, std::string_view ProgramPath, bool Hidden,
                               const TEntryEnvironment& Environment = {});

// The [Desktop Entry] group of the file; Exists is false when the file is missing or cannot
// be read.
TAutoStartEntry ReadAutoStartEntry(std::string_view FileName);
// Replaces the file (made with its folder when missing); EFCreateError or EWriteError, with
// the old file intact, when it cannot be written.
void WriteAutoStartEntry(std::string_view FileName, std::string_view Name,
                         std::string_view ProgramPath, bool Hidden,
                         const TEntryEnvironment& Environment = {});
