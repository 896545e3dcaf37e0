// TBrowseForFolder: a non-visual component that lets the user choose a folder in the shell's
// folder chooser and gives back its path.
#pragma once

#include "platform/gui/Component.h"
#include "platform/gui/Set.h"
#include "platform/rtl/AnsiString.h"

#include <cstdint>

// The chooser's options; each stands for one BIF_* bit of the shell's option word.
enum TBrowseFlag : std::uint8_t {
    bf_BrowseForComputer, bf_BrowseForPrinter, bf_DontGoBelowDomain, bf_statustext,
    bf_ReturnFSanceStors, bf_ReturnOnlyFSDIRS, bf_EditBox,
};
using TBrowseFlags = TSet<TBrowseFlag>;

// The top of the tree: none, a root item list of the component's own, or a special folder
// (each the CSIDL of the same name, CSIDL_DESKTOP 0 to CSIDL_PRINTHOOD 27).
enum TBrowseLocation : std::uint8_t {
    bl_STANDART, bl_CUSTOM, bl_DESKTOP, bl_PROGRAMS, bl_CONTROLS, bl_PRINTERS, bl_PERSONAL,
    bl_FAVORITES, bl_STARTUP, bl_RECENT, bl_SENDTO, bl_BITBUCKET, bl_STARTMENU,
    bl_DESKTOPDIRECTORY, bl_DRIVES, bl_NETWORK, bl_NETHOOD, bl_FONTS, bl_TEMPLATES,
    bl_COMMON_STARTMENU, bl_COMMON_PROGRAMS, bl_COMMON_STARTUP, bl_COMMON_DESKTOPDIRECTORY,
    bl_APPDATA, bl_PRINTHOOD,
};

// The shell's option word and back; bits without a flag are dropped.
std::uint32_t BrowseFlagsToOptions(TBrowseFlags Flags);
TBrowseFlags OptionsToBrowseFlags(std::uint32_t Options);
// The CSIDL of a special-folder location; -1 for bl_STANDART and bl_CUSTOM.
int BrowseLocationCsidl(TBrowseLocation Root);

class TBrowseForFolder : public TComponent {
public:
    explicit TBrowseForFolder(TComponent* AOwner);

    // The display name of the chosen folder after a successful Execute.
    const AnsiString& DisplayName() const { return FDisplayName; }
    AnsiString StatusText = "Selecione a pasta";
    // Selected when the chooser opens (empty: its own default); the chosen folder afterwards,
    // a drive root with its "\" and any other folder without a trailing delimiter.
    AnsiString FolderName;
    TBrowseFlags Flags() const { return OptionsToBrowseFlags(FOptions); }
    void SetFlags(TBrowseFlags Value) { FOptions = BrowseFlagsToOptions(Value); }
    TBrowseLocation Root = bl_STANDART;
    AnsiString Caption = "Selecione a pasta";

    // Modal over the owner form; true when the user confirmed a folder. On cancel nothing
    // changes.
    bool Execute();

private:
    AnsiString FDisplayName;
    std::uint32_t FOptions = 0;
};
