/*
 * Reads a file's whole content into a string and writes a string as a file's whole content, both
 * in binary mode so no byte is translated.
 */
#include "tests/support/FileBytes.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace ZentTest {

std::string ReadFileBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, so the range is empty and the result
    // is "".
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

bool WriteFileBytes(const std::filesystem::path& Path, std::string_view Bytes) {
    if (Path.has_parent_path()) {
        std::error_code Ignored;
        std::filesystem::create_directories(Path.parent_path(), Ignored);
    }
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.close();
    // This is checked after close, so a write that fails on the final flush still gives false.
    return static_cast<bool>(Out);
}

} // namespace ZentTest
