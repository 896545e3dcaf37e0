// TFolderList: the folders that held listed files, each once (compared without regard to case
// and to the kind of delimiter, as Windows names them), in the order first met.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>
#include <unordered_set>
#include <vector>

class TFolderList {
public:
    void Add(std::string_view Folder); // "" and repeats are ignored
    const std::vector<AnsiString>& Folders() const { return FFolders; }

    // Removes every folder that is empty, in list order. A folder emptied by the removal of a
    // later one (a parent met before its child) goes in a further pass, so the removal ends
    // only when a pass removes nothing. A root, a folder of Kept (the same folder by any name)
    // and a path through a symbolic link are never removed. Returns how many folders went.
    int RemoveEmpty(const std::vector<AnsiString>& Kept = {});

private:
    std::vector<AnsiString> FFolders;
    std::unordered_set<AnsiString> FKeys; // FFolders compared: upper case, "\" for "/"
};
