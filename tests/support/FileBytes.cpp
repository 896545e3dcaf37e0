#include "tests/support/FileBytes.h"

#include <fstream>
#include <iterator>

namespace ZentTest {

std::string ReadFileBytes(const std::filesystem::path& Path) {
    std::ifstream In(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

} // namespace ZentTest
