// ZipEntryName: relative path, then the checks that keep an extracted entry inside the
// folder it is extracted to.
#include "maintenance/backup/ZipEntryName.h"

#include "maintenance/backup/KVZip.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Paths.h"

#include <vector>

namespace {

bool IsSeparator(char C) {
    return C == '\\' || C == '/';
}

std::vector<AnsiString> Components(const AnsiString& Path) {
    std::vector<AnsiString> Parts(1);
    for (const char C : Path) {
        if (IsSeparator(C))
            Parts.emplace_back();
        else
            Parts.back() += C;
    }
    return Parts;
}

bool HasDrive(const AnsiString& Path) {
    return Path.size() >= 2 && Path[1] == ':';
}

bool LeavesFolder(const AnsiString& Name) {
    if (Name.empty() || IsSeparator(Name.front()) || HasDrive(Name))
        return true;
    for (const AnsiString& Part : Components(Name))
        if (Part == ".." || Part.empty())
            return true;
    return false;
}

} // namespace

std::string ZipEntryName(const AnsiString& Source, const AnsiString& BaseFolder) {
    const AnsiString Relative = ExtractRelativePath(BaseFolder, Source);
    if (LeavesFolder(Relative))
        throw EGZipError("Entry name outside the base folder: " + Source);
    if (Relative.size() > ZipMaxNameLength)
        throw EGZipError("Entry name longer than 255 characters: " + Source);
    std::string Name = Cp1252::ToUtf8(Relative);
    for (char& C : Name)
        if (C == '\\')
            C = '/'; // the format's separator, whichever the source path used
    return Name;
}

bool ZipStoredNameAccepted(const std::string& Name) {
    if (Name.find('\\') != std::string::npos)
        return false; // the writer turns every one into "/"; another extractor would climb with it
    bool Lossless = true;
    const AnsiString Relative = Cp1252::FromUtf8(Name, '?', &Lossless);
    return Lossless && !LeavesFolder(Relative) && Relative.size() <= ZipMaxNameLength &&
           Cp1252::ToUtf8(Relative) == Name;
}
