// Purgel: the uninstaller's whole run. It deletes what an install list names (files, desktop
// and start-menu shortcuts, the uninstall registry entry of its group, the list itself) and
// then the folders left empty. Nothing is reported: what is missing is skipped, what the
// system refuses is let be.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <functional>
#include <string_view>
#include <vector>

// Where the run works and how it shows its steps; DefaultPurgelSite gives the real places.
struct TPurgelSite {
    AnsiString DesktopFolder;     // PastaEspecial(CSIDL_DESKTOPDIRECTORY); "" skips the desktop
    AnsiString ProgramsFolder;    // PastaEspecial(CSIDL_PROGRAMS); "" skips the start menu
    AnsiString UninstallerFolder; // the uninstaller's own folder, ending with a delimiter
    // Folders never removed, even when the list names them and they are empty: the user's
    // home, the Windows folder (and the desktop and Programs folders above).
    AnsiString HomeFolder;
    AnsiString WindowsFolder;
    std::function<void()> OnShow;                       // the window appears
    std::function<void(const AnsiString& Text)> OnStep; // LMsg shows Text, painted at once
    std::function<void()> OnClose;                      // the window goes
};

TPurgelSite DefaultPurgelSite();

// Params are the command-line parameters after the program's name; joined with single
// blanks they are the install list's path (a relative one is taken from the current folder).
// Returns false, having done nothing, when they name no existing file. Errors of the registry
// store (ERegistryException) reach the caller, the window closed first.
bool PurgelMain(const std::vector<AnsiString>& Params, const TPurgelSite& Site);

// Deletes "DisplayName", "UninstallString" and then the key itself of
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\<Group>, on a fresh
// shared registry object that is freed afterwards; the key prefix is put back in any case.
void LimpaDesinstalacao(std::string_view Group);

// A shell folder by CSIDL number, without a trailing delimiter; "" when it has no place here.
AnsiString PastaEspecial(int Csidl);

// The checks the list's texts pass before they become paths or keys.
// A full path (from a drive or the root) without "." or ".." parts.
bool IsInstalledPath(std::string_view Entry);
// One name for a folder's entry or a registry key: not empty, no "\" or "/", not "." or "..".
bool IsPlainName(std::string_view Name);
