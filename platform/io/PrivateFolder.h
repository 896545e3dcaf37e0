// PrivateFolder: a folder of this process's own under the temporary folder, made with an
// unguessable name and mode 0700, removed with its contents when the holder goes.
#pragma once

#include <string>

class PrivateFolder {
public:
    // Empty (Path() "") when the folder could not be made.
    explicit PrivateFolder(const std::string& Prefix);
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // Ends with a separator.
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};
