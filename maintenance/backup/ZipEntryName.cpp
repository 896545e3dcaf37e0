// ZipEntryName: relative path, then the checks that keep an extracted entry inside the
// folder it is extracted to.
#include "maintenance/backup/ZipEntryName.h"

#include "maintenance/backup/KVZip.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/TextCompare.h"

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

AnsiString Drive(const AnsiString& Path) {
    if (Path.size() >= 2 && Path[1] == ':')
        return Path.substr(0, 2);
    return {};
}

// The class library's rule: the folders both paths share are dropped, each further folder
// of the base becomes "..\", and a path on another drive stays whole.
AnsiString RelativePath(const AnsiString& BaseFolder, const AnsiString& Source) {
    if (AnsiCompareText(Drive(BaseFolder), Drive(Source)) != 0)
        return Source;
    const std::size_t Cut = BaseFolder.find_last_of("\\/");
    const AnsiString BasePath = Cut == AnsiString::npos ? AnsiString() : BaseFolder.substr(0, Cut);
    std::vector<AnsiString> Base = Components(BasePath);
    std::vector<AnsiString> Target = Components(Source);
    if (BasePath.empty())
        Base.clear();
    std::size_t Shared = 0;
    while (Shared < Base.size() && Shared + 1 < Target.size() &&
           AnsiCompareText(Base[Shared], Target[Shared]) == 0)
        ++Shared;
    AnsiString Result;
    for (std::size_t I = Shared; I < Base.size(); ++I)
        Result += "..\\";
    for (std::size_t I = Shared; I < Target.size(); ++I) {
        Result += Target[I];
        if (I + 1 < Target.size())
            Result += '\\';
    }
    return Result;
}

bool LeavesFolder(const AnsiString& Name) {
    if (Name.empty() || IsSeparator(Name.front()) || !Drive(Name).empty())
        return true;
    for (const AnsiString& Part : Components(Name))
        if (Part == ".." || Part.empty())
            return true;
    return false;
}

} // namespace

std::string ZipEntryName(const AnsiString& Source, const AnsiString& BaseFolder) {
    const AnsiString Relative = RelativePath(BaseFolder, Source);
    if (LeavesFolder(Relative))
        throw EGZipError("Entry name outside the base folder: " + Source);
    if (Relative.size() > ZipMaxNameLength)
        throw EGZipError("Entry name longer than 255 characters: " + Source);
    std::string Name = Cp1252::ToUtf8(Relative);
    for (char& C : Name)
        if (C == '\\')
            C = '/';
    return Name;
}
