/*
 * Builds the session folder's path from XDG_RUNTIME_DIR, else TMPDIR or /tmp with the uid, makes
 * it when missing, and turns any reason CheckPrivateFolder gives into an Exception.
 */
#include "platform/rtl/SessionFolder.h"

#include "platform/rtl/Exceptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string CheckPrivateFolder(const std::string& Folder) {
    struct stat St {};
    // lstat, not stat: a symbolic link is judged as itself, so it fails the folder test below.
    if (::lstat(Folder.c_str(), &St) != 0)
        return "cannot be read: " + std::string(std::strerror(errno));
    if (!S_ISDIR(St.st_mode))
        return "is not a folder";
    if (St.st_uid != ::getuid())
        return "belongs to another user";
    // Only the permission bits count: 0750 or 0701 gives this reason, while 0700 passes.
    if ((St.st_mode & 0777) != 0700)
        return "is open to other users";
    return {};
}

std::string SessionFolder() {
    std::string Folder;
    if (const char* Run = std::getenv("XDG_RUNTIME_DIR"); Run && *Run) {
        Folder = std::string(Run) + "/zent";
    } else {
        const char* Tmp = std::getenv("TMPDIR");
        Folder = std::string(Tmp && *Tmp ? Tmp : "/tmp") + "/zent-" + std::to_string(::getuid());
    }
    // EEXIST is not an error here: a folder that already exists still has to pass the check below.
    if (::mkdir(Folder.c_str(), 0700) == 0)
        ::chmod(Folder.c_str(), 0700); // whatever the umask took away
    else if (errno != EEXIST)
        throw Exception("The session folder " + Folder + " cannot be made: " + std::strerror(errno));
    if (const std::string Why = CheckPrivateFolder(Folder); !Why.empty())
        throw Exception("The session folder " + Folder + " " + Why);
    return Folder;
}
