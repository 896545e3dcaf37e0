// The folder list and its removal.
#include "maintenance/uninstall/FolderList.h"

#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/NoFollow.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

AnsiString KeyOf(std::string_view Folder) {
    // For example, "c:/App/" and "C:\APP" both give the key "C:\APP".
    AnsiString Key = AnsiUpperCase(ExcludeTrailingPathDelimiter(Folder));
    std::replace(Key.begin(), Key.end(), '/', '\\');
    return Key;
}

// "", "\" and "c:\": no folder above them, and Windows never removes them.
bool IsRoot(std::string_view Folder) {
    const AnsiString Name = ExcludeTrailingPathDelimiter(Folder);
    // This matches a bare drive such as "c:", which is what "c:\" becomes once its delimiter is
    // dropped.
    return Name.empty() || (Name.size() == 2 && Name[1] == DriveDelim);
}

} // namespace

void TFolderList::Add(std::string_view Folder) {
    if (Folder.empty())
        return;
    // Only the first spelling of a folder is kept in FFolders; later spellings with the same key
    // are dropped.
    if (FKeys.insert(KeyOf(Folder)).second)
        FFolders.emplace_back(Folder);
}

int TFolderList::RemoveEmpty(const std::vector<AnsiString>& Kept) {
    // Never holds file identities, so a Kept folder reached by another name still matches. A
    // folder whose identity cannot be read is still tried.
    std::set<TFileIdentity> Never;
    for (const std::string_view Folder : {std::string_view("c:\\"), std::string_view("\\")})
        if (const auto Id = FileIdentity(Folder))
            Never.insert(*Id);
    for (const AnsiString& Folder : Kept)
        if (const auto Id = FileIdentity(Folder))
            Never.insert(*Id);
    std::vector<AnsiString> Left;
    for (const AnsiString& Folder : FFolders) {
        const auto Id = FileIdentity(Folder);
        if (!IsRoot(Folder) && !(Id && Never.count(*Id)))
            Left.push_back(Folder);
    }
    int Removed = 0;
    // The passes repeat while any removal succeeds. For example, with [c:\a, c:\a\b] and a holding
    // only b, pass 1 fails on a and removes b, and pass 2 removes a.
    for (bool Progress = true; Progress && !Left.empty();) {
        Progress = false;
        std::vector<AnsiString> Still;
        for (const AnsiString& Folder : Left) {
            if (RemoveDirNoFollow(Folder)) {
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
