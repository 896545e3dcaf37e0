// The dialog service: the suite's message boxes and the system's common dialogs (file open
// and save, colour, font, folder), owned by the active form; installed as the run-time layer's
// message-box handler. While a script is set (tests), requests are answered by it and no
// window opens.
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/rtl/DialogHook.h"

#include <cstdint>
#include <functional>
#include <vector>

// Installed by TApplication at start-up, removed when it goes.
void InstallDialogService();
void RemoveDialogService();

// Answers every message box while set; returns the script it replaces.
using TDialogScript = std::function<int(const TMessageBoxRequest& Request)>;
TDialogScript SetDialogScript(TDialogScript Script);

// The caption a request shows: its own, or the application's title for a plain one.
AnsiString MessageBoxCaption(const TMessageBoxRequest& Request);

// The texts of the Windows buttons in Brazilian Portuguese, by ID* value.
AnsiString MessageBoxButtonText(int Id);

// The common dialogs, as the components of CommonDialogs.h ask for them. Names are the
// suite's Windows-1252 names (the rtl's path policy); the components check the answer
// (existing file, overwrite, default extension) the way the Windows dialog does, so a script
// answers with what the user would have typed or picked.
enum class TFileDialogKind : std::uint8_t { Open, Save };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    AnsiString Title;      // as shown: the component's, or the system's own when it has none
    AnsiString Filter;     // "text|mask|text|mask", masks separated by ";"
    int FilterIndex = 1;   // 1-based, as the component holds it
    AnsiString InitialDir; // the folder the dialog opens in
    AnsiString FileName;   // the name in the name box, without its folder
    AnsiString DefaultExt;
};

struct TFileDialogAnswer {
    bool Accepted = false;
    AnsiString FileName;  // a name without a folder is taken in the request's InitialDir
    int FilterIndex = 0;  // the filter in use when the dialog closed; 0 keeps the request's
};

struct TColorDialogRequest {
    TColor Color = 0;          // as an RGB value (system colours resolved)
    bool FullOpen = false;     // the custom-colour part open from the start
    std::vector<TColor> CustomColors; // up to 16, RGB values
};

struct TColorDialogAnswer {
    bool Accepted = false;
    TColor Color = 0;
};

// The font dialog, with the effects (underline, strike-out, colour) shown.
struct TFontDialogRequest {
    AnsiString Name;
    int Size = 8; // points
    TFontStyles Style;
    TColor Color = 0; // as an RGB value
};

struct TFontDialogAnswer {
    bool Accepted = false;
    AnsiString Name;
    int Size = 8;
    TFontStyles Style;
    TColor Color = 0;
};

class TCustomForm;

// The shell's folder chooser (SHBrowseForFolder).
struct TFolderDialogRequest {
    TCustomForm* Owner = nullptr; // the form it is modal over; nullptr: the active form
    AnsiString Title;      // the text above the tree
    AnsiString StatusText; // the status line, when asked for
    AnsiString Folder;     // selected when the chooser opens; empty: its own default
    AnsiString Root;       // top of the tree; empty: the whole name space
    std::uint32_t Flags = 0; // BIF_* options
};

struct TFolderDialogAnswer {
    bool Accepted = false;
    // The chosen folder as the shell gives it: a root ends with its delimiter ("c:\", "/"),
    // any other folder has none.
    AnsiString Folder;
    AnsiString DisplayName; // the folder's own name; a root's is its path
};

using TFileDialogScript = std::function<TFileDialogAnswer(const TFileDialogRequest&)>;
using TColorDialogScript = std::function<TColorDialogAnswer(const TColorDialogRequest&)>;
using TFontDialogScript = std::function<TFontDialogAnswer(const TFontDialogRequest&)>;
using TFolderDialogScript = std::function<TFolderDialogAnswer(const TFolderDialogRequest&)>;

// A folder as the shell names it (see TFolderDialogAnswer).
AnsiString ShellFolderPath(const AnsiString& Folder);

// Each answers its dialogs while set; each returns the script it replaces.
TFileDialogScript SetFileDialogScript(TFileDialogScript Script);
TColorDialogScript SetColorDialogScript(TColorDialogScript Script);
TFontDialogScript SetFontDialogScript(TFontDialogScript Script);
TFolderDialogScript SetFolderDialogScript(TFolderDialogScript Script);

// One showing of a dialog: the script's answer, else the real dialog, modal over the active
// form. The components call these; they loop while the answer fails their checks.
TFileDialogAnswer ShowFileDialog(const TFileDialogRequest& Request);
TColorDialogAnswer ShowColorDialog(const TColorDialogRequest& Request);
TFontDialogAnswer ShowFontDialog(const TFontDialogRequest& Request);
TFolderDialogAnswer ShowFolderDialog(const TFolderDialogRequest& Request);
