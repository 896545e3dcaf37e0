// The class library's common dialogs: TOpenDialog, TSaveDialog, TColorDialog and TFontDialog. Execute
// shows the dialog through the dialog service (scripted in tests) and makes the checks the
// Windows dialog makes before it lets the user go: the path and the file must exist, an
// existing file may be replaced only after a question, a name without an extension gets the
// default one. Names are the suite's Windows-1252 names, which the rtl's file routines open.
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gui/Component.h"
#include "platform/gui/Set.h"
#include "platform/rtl/AnsiString.h"
#include "platform/rtl/StringList.h"

#include <cstdint>

enum TOpenOption : std::uint8_t { ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofFileMustExist };
using TOpenOptions = TSet<TOpenOption>;

class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent* AOwner);

    // The chosen file after a successful Execute; before it, the name the dialog starts
    // with (a folder part makes it open in that folder, as the Windows dialog does).
    AnsiString FileName;
    // "text|mask|text|mask", several masks of one entry separated by ";".
    AnsiString Filter;
    int FilterIndex = 1; // 1-based; the filter in use when the dialog closed
    AnsiString DefaultExt; // without the "."
    AnsiString InitialDir;
    AnsiString Title; // empty: the system's own title
    TOpenOptions Options{ofHideReadOnly};

    // True when the user chose a file that passed the checks; on cancel nothing changes.
    virtual bool Execute();

protected:
    TOpenDialog(TComponent* AOwner, bool Saving);

private:
    [[nodiscard]] bool Acceptable(const AnsiString& Name) const;

    bool FSaving = false;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner);
};

enum TColorDialogOption : std::uint8_t { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TComponent {
public:
    explicit TColorDialog(TComponent* AOwner);

    // The colour the dialog starts with (a system colour is resolved); the chosen one, as an
    // RGB value, after a successful Execute.
    TColor Color = clBlack;
    TColorDialogOptions Options;
    // "ColorA=hex" .. "ColorP=hex": the sixteen custom colours; a missing one is white.
    TStringList CustomColors;

    virtual bool Execute();
};

class TFontDialog : public TComponent {
public:
    explicit TFontDialog(TComponent* AOwner);

    // The font the dialog starts with; after a successful Execute its name, size, styles and
    // colour are the chosen ones (the rest of it stays).
    TFont Font;

    virtual bool Execute();
};
