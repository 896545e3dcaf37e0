// The folder list and its removal.
#include "maintenance/uninstall/FolderList.h"

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>

namespace {

AnsiString KeyOf(std::string_view Folder) {
    AnsiString Key = AnsiUpperCase(ExcludeTrailingPathDelimiter(Folder));
    std::replace(Key.begin(), Key.end(), '/', '\\');
    return Key;
}

// "", "\" and "c:\": no folder above them, and Windows never removes them.
bool IsRoot(std::string_view Folder) {
    const AnsiString Name = ExcludeTrailingPathDelimiter(Folder);
    return Name.empty() || (Name.size() == 2 && Name[1] == DriveDelim);
}

} // namespace

void TFolderList::Add(std::string_view Folder) {
    if (Folder.empty())
        return;
    AnsiString Key = KeyOf(Folder);
    if (std::find(FKeys.begin(), FKeys.end(), Key) != FKeys.end())
        return;
    FFolders.emplace_back(Folder);
    FKeys.push_back(std::move(Key));
}

int TFolderList::RemoveEmpty() {
    std::vector<AnsiString> Left;
    for (const AnsiString& Folder : FFolders)
        if (!IsRoot(Folder))
            Left.push_back(Folder);
    int Removed = 0;
    for (bool Progress = true; Progress && !Left.empty();) {
        Progress = false;
        std::vector<AnsiString> Still;
        for (const AnsiString& Folder : Left) {
            if (RemoveDir(Folder)) {
                ++Removed;
                Progress = true;
            } else {
                Still.push_back(Folder);
            }
        }
        Left = std::move(Still);
    }
    return Removed;
}
