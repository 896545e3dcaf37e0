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

// The folder of a host path ("." for a bare name), and that folder flushed to the disk.
std::string FolderOf(const std::string& Path);
bool SyncFolder(const std::string& Folder);
// A fresh temporary name beside a file: Folder + "/." + Base + "." + the writer's pid + "-" +
// a counter + "-" + a random number + Suffix (Base: the first 100 bytes of the file's name).
std::string TemporaryName(const std::string& Folder, const std::string& Base, std::string_view Suffix = ".tmp");
// Rename that fails with EEXIST when To is there (a hard link where the file system lacks it).
bool RenameNoReplace(const std::string& From, const std::string& To);
// ENOENT on a create is the missing folder: "path not found" (3), as Windows says it.
std::uint32_t CreateError(int Error);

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
    // The temporary's name once it has one (after Prepare), and the ending of that name
    // (".tmp" unless set before Open: a save of files together names its own).
    const std::string& Temporary() const { return FTemporary; }
    void SetTemporarySuffix(std::string_view Suffix) { FSuffix = Suffix; }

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
    // The temporary, before it has a name, held as its live writer's (StaleTemporary.h): a
    // scan of the folder by another save, a copy or another program leaves it alone.
    void MarkTemporary();
    // The file's descriptor closed, or handed to the caller when the options ask for it.
    void LetFdGo(const TCommitOptions& Options);

    TFd FFd;
    TFd FOld; // Commit's large file about to be replaced, when it has no other name
    bool FHoldOld = false;
    std::string FTarget, FTemporary, FBase;
    std::string FSuffix = ".tmp";
    bool FAnonymous = false; // FFd has no name until Commit links it in
    bool FMarked = false;    // FFd holds its writer's mark
    bool FCommitted = false;
};

// The whole new content of a file named by its OS name; false with errno.
bool SaveHostFileSafely(const std::string& HostPath, std::string_view Bytes);

} // namespace FilesDetail
