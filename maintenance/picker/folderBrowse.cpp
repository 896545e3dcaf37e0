// The folder picker: the component's properties turned into a request to the shell's folder
// chooser, and the chooser's answer into FolderName and DisplayName.
#include "maintenance/picker/folderBrowse.h"

#include "platform/gui/DialogService.h"
#include "platform/gui/Form.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"

#include <array>
#include <utility>

namespace {

enum : std::uint32_t {
    BIF_RETURNONLYFSDIRS = 0x1, BIF_DONTGOBELOWDOMAIN = 0x2, BIF_STATUSTEXT = 0x4,
    BIF_RETURNFSANCESTORS = 0x8, BIF_EDITBOX = 0x10, BIF_VALIDATE = 0x20,
    BIF_BROWSEFORCOMPUTER = 0x1000, BIF_BROWSEFORPRINTER = 0x2000,
};

constexpr std::array<std::pair<TBrowseFlag, std::uint32_t>, 7> FlagBits{{
    {bf_BrowseForComputer, BIF_BROWSEFORCOMPUTER},
    {bf_BrowseForPrinter, BIF_BROWSEFORPRINTER},
    {bf_DontGoBelowDomain, BIF_DONTGOBELOWDOMAIN},
    {bf_statustext, BIF_STATUSTEXT},
    {bf_ReturnFSanceStors, BIF_RETURNFSANCESTORS},
    {bf_ReturnOnlyFSDIRS, BIF_RETURNONLYFSDIRS},
    {bf_EditBox, BIF_EDITBOX},
}};

// The locations after bl_CUSTOM, in order, with the CSIDL of the same name. The numbers the
// list skips (12 to 15) are the shell's later folders, which have no location here.
constexpr std::array<int, 23> LocationCsidl{
    0x00, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x10,
    0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B,
};

// The folder at the top of the tree; empty for the whole name space. No property sets the
// root item list of bl_CUSTOM, so it shows the whole name space too, as an empty list does.
AnsiString RootFolder(TBrowseLocation Root) {
    const int Csidl = BrowseLocationCsidl(Root);
    return Csidl < 0 ? AnsiString() : SpecialFolder(Csidl);
}

} // namespace

std::uint32_t BrowseFlagsToOptions(TBrowseFlags Flags) {
    std::uint32_t Options = 0;
    for (const auto& [Flag, Bit] : FlagBits)
        if (Flags.Contains(Flag))
            Options |= Bit;
    return Options;
}

TBrowseFlags OptionsToBrowseFlags(std::uint32_t Options) {
    TBrowseFlags Flags;
    for (const auto& [Flag, Bit] : FlagBits)
        if (Options & Bit)
            Flags.Include(Flag);
    return Flags;
}

int BrowseLocationCsidl(TBrowseLocation Root) {
    if (Root <= bl_CUSTOM)
        return -1;
    const std::size_t Index = std::size_t(Root) - std::size_t(bl_DESKTOP);
    return Index < LocationCsidl.size() ? LocationCsidl[Index] : -1;
}

TBrowseForFolder::TBrowseForFolder(TComponent* AOwner) : TComponent(AOwner), FolderName(ProgramFolder()) {}

bool TBrowseForFolder::Execute() {
    TFolderDialogRequest Request;
    // The owner should be a form; with any other owner the chooser belongs to the active form
    // rather than to a window that is not there.
    Request.Owner = dynamic_cast<TCustomForm*>(Owner());
    Request.Title = Caption;
    Request.StatusText = StatusText;
    Request.Folder = FolderName;
    Request.Root = RootFolder(Root);
    Request.Flags = FOptions | BIF_VALIDATE;
    for (;;) {
        const TFolderDialogAnswer Answer = ShowFolderDialog(Request);
        if (!Answer.Accepted)
            return false;
        // A typed name that is no folder fails the shell's validation; the chooser stays
        // open, as the callback asks.
        if (!DirectoryExists(Answer.Folder))
            continue;
        // The whole path, however long: the shell's 255-byte buffers cut nothing here.
        FolderName = Answer.Folder;
        FDisplayName = Answer.DisplayName;
        return true;
    }
}
