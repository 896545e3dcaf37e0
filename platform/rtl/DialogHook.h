// How code below the GUI layer asks the user: a Win32-style message box request handed to
// the handler that the GUI layer installs at start-up (and that tests script).
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <functional>
#include <vector>

// Win32 MessageBox flags and answers, with their numeric values.
enum : std::uint32_t {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40, MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_DEFMASK = 0xF00,
    MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The buttons of a box of these flags' type, left to right (MB_OK for an unknown type): the
// one table both the GUI's boxes and the answer without a GUI are made from.
std::vector<int> MessageBoxButtons(std::uint32_t Flags);

struct TMessageBoxRequest {
    AnsiString Text;    // Windows-1252
    AnsiString Caption; // Windows-1252
    std::uint32_t Flags = MB_OK;
    // True for the class library's plain message dialog (ShowMessage), which has no caption
    // of its own: the application's title stands there.
    bool Plain = false;
};

// Answers with one of the ID* values.
using TMessageBoxHandler = std::function<int(const TMessageBoxRequest&)>;

// Installs the handler and returns the one it replaces (empty when none was installed).
TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler Handler);

// Asks through the installed handler. With none installed (a program without windows), the
// text goes to standard error and the answer is the default button's, as if the user had
// pressed Enter.
int ShowMessageBox(const AnsiString& Text, const AnsiString& Caption, std::uint32_t Flags);

// The class library's ShowMessage: an OK box with the application's title.
void ShowMessage(const AnsiString& Text);

// The buttons of a flag set, in the order Windows shows them; the default button's answer.
int DefaultAnswer(std::uint32_t Flags);
