// regutil: one shared registry object per program, the INI-style operations on it (sections
// are key paths, idents are value names, values are strings), the key prefix put in front of
// the sections that are written or deleted, and the switch that starts a program with the
// desktop session.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

class TRegistry;

// The shared object is made by the first operation that needs it and kept, with the key it
// has open, until RegFree. An existing object keeps its root.
void RegUseCurrentUser();
void RegUseLocalMachine();
void RegFree();
// The shared object, nullptr when there is none.
TRegistry* RegObject();

// The text put in front of the section of RegWriteString and RegDeleteValue. It starts as
// DefaultRegKeyPrefix(); the auto-start operations empty it for the rest of the run.
const AnsiString& RegKeyPrefix();
void SetRegKeyPrefix(std::string_view Prefix);
// "Software\" + the running program's file name without folder and extension + "\".
AnsiString DefaultRegKeyPrefix();

// Write and delete address key prefix + Section, below the open key (or the root when none is
// open); the open key stays as it was. Write creates the key; a key that cannot be opened or
// made leaves the value unwritten and a missing value is not deleted. A store that cannot be
// written raises ERegistryException.
void RegWriteString(std::string_view Section, std::string_view Name, std::string_view Value);
void RegDeleteValue(std::string_view Section, std::string_view Name);
// Value Name of the subkey Section of the open key, without the prefix; Default when missing.
AnsiString RegReadString(std::string_view Section, std::string_view Name,
                         std::string_view Default);
// Makes KeyPath (from the open key, or from the root when it starts with "\") the open key;
// false, and the open key unchanged, when it does not exist.
bool RegOpenKey(std::string_view KeyPath);

// The auto-start switch. On Linux the "Run" value is the running program's entry in the
// desktop's autostart folder (see AutoStartEntry.h), and "parked under Run-" is that entry
// hidden; the registry store keeps no copy. Both empty the key prefix.
bool IsAutoStart(std::string_view Name);
void SetAutoStart(std::string_view Name, bool On);

// The full path of the running program (ParamStr(0)).
AnsiString RunningProgramFile();
