// BackupLog: what a run did, where the user can see it: lines appended to the log file beside
// the program, and the short text of the tray icon's tip.
#pragma once

#include "maintenance/kopiva/BackupRun.h"

// Appends the run's summary and one line per failure to LogFile (made when missing), each
// line starting with the run's date and time. False when the log cannot be written.
bool RegistraBackup(const AnsiString& LogFile, const TBackupResult& Resultado);

// The tip of the tray icon after a run (shorter than 64 characters).
AnsiString DicaDoBackup(const TBackupResult& Resultado);

// What the error box says after a run: the error that ended it, or that it was incomplete
// (files not backed up, and those kept from the day's earlier archive); empty when it went
// well.
AnsiString AvisoDoBackup(const TBackupResult& Resultado);
