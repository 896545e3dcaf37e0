// The whole content of a file, as the tests compare it; "" when it cannot be read.
#pragma once

#include <filesystem>
#include <string>

namespace ZentTest {

std::string ReadFileBytes(const std::filesystem::path& Path);

} // namespace ZentTest
