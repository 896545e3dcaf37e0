// The uninstaller's run, step by step in the order the installer's users have always seen.
#include "maintenance/uninstall/Purgel.h"

#include "maintenance/registry/regutil.h"
#include "maintenance/uninstall/FolderList.h"
#include "maintenance/uninstall/InstallList.h"

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/NoFollow.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/TextCompare.h"

#include <cctype>

namespace {

constexpr const char* UninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr const char* ListName = "UNINST.INI";

// Puts the registry unit's key prefix back when the scope ends, by an error too.
class TPrefixRestore {
public:
    TPrefixRestore() : FSaved(RegKeyPrefix()) {}
    ~TPrefixRestore() { SetRegKeyPrefix(FSaved); }
    TPrefixRestore(const TPrefixRestore&) = delete;
    TPrefixRestore& operator=(const TPrefixRestore&) = delete;

private:
    AnsiString FSaved;
};

// Closes the window when the run ends, by an error too.
class TWindowScope {
public:
    explicit TWindowScope(const TPurgelSite& Site) : FSite(Site) {
        if (FSite.OnShow)
            FSite.OnShow();
    }
    ~TWindowScope() {
        if (FSite.OnClose)
            FSite.OnClose();
    }
    TWindowScope(const TWindowScope&) = delete;
    TWindowScope& operator=(const TWindowScope&) = delete;

    void Step(const AnsiString& Text) const {
        if (FSite.OnStep)
            FSite.OnStep(Text);
    }

private:
    const TPurgelSite& FSite;
};

void DeleteIfExists(std::string_view FileName) {
    if (FileExists(FileName))
        DeleteFile(FileName); // a refusal is let be, as Windows' was
}

AnsiString JoinParams(const std::vector<AnsiString>& Params) {
    AnsiString Joined;
    for (const AnsiString& Param : Params) {
        if (!Joined.empty())
            Joined += ' ';
        Joined += Param;
    }
    return Joined;
}

bool SameFile(std::string_view A, std::string_view B) {
    std::string HostA, HostB;
    return TryHostPath(ExpandFileName(A), HostA) && TryHostPath(ExpandFileName(B), HostB) &&
           HostA == HostB;
}

// The "UNINST.INI" beside the uninstaller goes when it is the list being run or a copy of it
// (the same group). Another installation's list, beside a shared uninstaller, stays: deleting
// it would leave that installation without a way out.
void DeleteOwnList(const AnsiString& ListFile, const TInstallList& List,
                   const AnsiString& UninstallerFolder) {
    if (UninstallerFolder.empty())
        return;
    const AnsiString Beside = IncludeTrailingPathDelimiter(UninstallerFolder) + ListName;
    if (!FileExists(Beside))
        return;
    const bool Ours = SameFile(Beside, ListFile) ||
                      (!List.Grupo.empty() &&
                       AnsiSameText(TIniFile(Beside).ReadString("PRINCIPAL", "Grupo", ""), List.Grupo));
    if (Ours)
        DeleteFile(Beside);
}

void DeleteShortcuts(const AnsiString& Folder, const std::vector<AnsiString>& Names) {
    if (Folder.empty())
        return; // an unknown shell folder: never the root in its place
    for (const AnsiString& Name : Names)
        if (IsPlainName(Name))
            DeleteIfExists(IncludeTrailingPathDelimiter(Folder) + Name + ShortcutExtension);
}

} // namespace

bool IsInstalledPath(std::string_view Entry) {
    const bool FromRoot = !Entry.empty() && IsPathDelimiter(Entry.front());
    const bool FromDrive = Entry.size() >= 3 && std::isalpha(static_cast<unsigned char>(Entry[0])) &&
                           Entry[1] == DriveDelim && IsPathDelimiter(Entry[2]);
    if (!FromRoot && !FromDrive)
        return false;
    std::size_t Start = 0;
    for (std::size_t I = 0; I <= Entry.size(); ++I) {
        if (I < Entry.size() && !IsPathDelimiter(Entry[I]))
            continue;
        const std::string_view Part = Entry.substr(Start, I - Start);
        if (Part == "." || Part == "..")
            return false;
        Start = I + 1;
    }
    return true;
}

bool IsPlainName(std::string_view Name) {
    if (Name.empty() || Name == "." || Name == "..")
        return false;
    for (const char C : Name)
        if (IsPathDelimiter(C))
            return false;
    return true;
}

AnsiString PastaEspecial(int Csidl) {
    return ExcludeTrailingPathDelimiter(SpecialFolder(Csidl));
}

TPurgelSite DefaultPurgelSite() {
    TPurgelSite Site;
    Site.DesktopFolder = PastaEspecial(CSIDL_DESKTOPDIRECTORY);
    Site.ProgramsFolder = PastaEspecial(CSIDL_PROGRAMS);
    Site.UninstallerFolder = ProgramFolder();
    Site.HomeFolder = HomeFolder();
    Site.WindowsFolder = WindowsFolder();
    return Site;
}

void LimpaDesinstalacao(std::string_view Group) {
    const TPrefixRestore Restore;
    SetRegKeyPrefix(UninstallKey);
    // A fresh object: one left from before could sit on HKEY_CURRENT_USER or below an open
    // key, and the entry would be looked for in the wrong place.
    RegFree();
    RegUseLocalMachine();
    RegDeleteValue(Group, "DisplayName");
    RegDeleteValue(Group, "UninstallString");
    RegObject()->DeleteKey(RegKeyPrefix() + AnsiString(Group));
    RegFree();
}

bool PurgelMain(const std::vector<AnsiString>& Params, const TPurgelSite& Site) {
    if (Params.empty())
        return false;
    const AnsiString ListFile = ExpandFileName(JoinParams(Params));
    if (!FileExists(ListFile))
        return false;

    const TWindowScope Window(Site);
    const TInstallList List = ReadInstallList(ListFile);
    // A group becomes a folder name and a registry key name: one name, or no group work.
    const bool HasGroup = IsPlainName(List.Grupo);

    TFolderList Folders;
    for (const AnsiString& Entry : List.Arquivos) {
        if (!IsInstalledPath(Entry))
            continue; // a relative or climbing entry could name anything
        Folders.Add(ExtractFilePath(Entry));
        if (IsPathDelimiter(Entry.back()))
            continue;
        Window.Step("Eliminando arquivo " + Entry + "...");
        DeleteFileNoFollow(Entry); // a refusal is let be, as Windows' was
    }

    // The uninstaller's own program file stays: Windows always refused to delete it while it
    // ran, and on Linux it would go, with it every other installation's uninstaller.
    DeleteOwnList(ListFile, List, Site.UninstallerFolder);

    if (HasGroup)
        LimpaDesinstalacao(List.Grupo);

    Window.Step("Apagando links...");
    DeleteShortcuts(Site.DesktopFolder, List.Desktops);
    if (HasGroup && !Site.ProgramsFolder.empty()) {
        const AnsiString GroupFolder = IncludeTrailingPathDelimiter(Site.ProgramsFolder) + List.Grupo;
        DeleteShortcuts(GroupFolder, List.Links);
        RemoveDir(GroupFolder);
    }

    DeleteIfExists(ListFile);
    Folders.RemoveEmpty({Site.HomeFolder, Site.DesktopFolder, Site.ProgramsFolder, Site.WindowsFolder});
    return true;
}
