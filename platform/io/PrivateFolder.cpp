// PrivateFolder on mkdtemp.
#include "platform/io/PrivateFolder.h"

#include "platform/rtl/Folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

// mkdtemp rewrites the trailing six X's in place, so it gets a writable, NUL-terminated copy of
// the template.
PrivateFolder::PrivateFolder(const std::string& Prefix) {
    std::string Template = TempFolder() + Prefix + "XXXXXX";
    std::vector<char> Name(Template.begin(), Template.end());
    Name.push_back('\0');
    // When mkdtemp fails, FPath stays empty: Path() then returns "" and the destructor removes
    // nothing.
    if (::mkdtemp(Name.data()))
        FPath = std::string(Name.data()) + "/";
}

PrivateFolder::~PrivateFolder() {
    if (FPath.empty())
        return;
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored); // links inside are removed, never followed
}
