// The atomic replacement behind TSafeSaveStream, shared with CopyFile.
#pragma once

#include "platform/rtl/Files_p.h"
#include "platform/rtl/SafeSave.h"

#include <string>
#include <sys/stat.h>

namespace FilesDetail {

// Follows symbolic links to the file they name, so a save replaces that file and the link
// stays; a dangling link gives the name it points at, which the save then creates.
std::string FollowLinks(std::string Path);

// Asks the fault hook about Step: 0, or the errno value to fail with.
int InjectedFault(TSafeSaveStep Step);

class TAtomicFile {
public:
    TAtomicFile() = default;
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;
    ~TAtomicFile(); // removes the temporary file unless committed

    // Makes the temporary file beside HostTarget (symbolic links followed); false with errno.
    // RemoveStale first removes the temporaries
    // that writers which are gone left beside the target (a scan of its folder). Absent says
    // the caller has just found no file of that name: there is no link to follow, nor a file
    // whose mode or readers could forbid the replacement (a file made since is found by a
    // commit with NoReplace, which then fails with EEXIST).
    bool Open(const std::string& HostTarget, bool RemoveStale = true, bool Absent = false);
    int Fd() const { return FFd.Get(); }
    const std::string& Target() const { return FTarget; }

    struct TCommitOptions {
        bool NoReplace = false;            // fail with EEXIST when the target exists
        const struct stat* Like = nullptr; // take this mode and times instead of the target's
        bool Sync = true;                  // flush the file and its folder (else the caller does)
        int* KeepFd = nullptr;             // after a commit, the file's descriptor, not closed
    };
    // Flushes, sets the mode, renames into place and flushes the folder; false with errno.
    bool Commit(const TCommitOptions& Options);
    // Commit in two steps, so several files can be made ready before any is replaced: Prepare
    // sets the mode, flushes and names the temporary; Replace renames it over the target.
    // Neither flushes the folder. The fault hook's Rename step is asked by Prepare (before the
    // temporary has a name) unless AskRename is false, and then by Replace.
    bool Prepare(const TCommitOptions& Options, bool AskRename = true);
    bool Replace();
    // After Prepare: the temporary takes the name Name (in the target's folder), which Replace
    // then renames; false with errno.
    bool RenameTemporary(const std::string& Name);

private:
    // After Commit's rename: the replaced file, held so that it is freed off the caller's path.
    void LetOldGo();
    // The file's descriptor closed, or handed to the caller when the options ask for it.
    void LetFdGo(const TCommitOptions& Options);

    TFd FFd;
    TFd FOld; // Commit's large file about to be replaced, when it has no other name
    bool FHoldOld = false;
    std::string FTarget, FTemporary, FBase;
    bool FAnonymous = false; // FFd has no name until Commit links it in
    bool FCommitted = false;
};

// The whole new content of a file named by its OS name; false with errno.
bool SaveHostFileSafely(const std::string& HostPath, std::string_view Bytes);

} // namespace FilesDetail
