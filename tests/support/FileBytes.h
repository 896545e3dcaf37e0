// The whole content of a file, as the tests compare it and as they lay their fixtures down.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ZentTest {

// "" when the file cannot be read.
std::string ReadFileBytes(const std::filesystem::path& Path);

// Bytes as the file's whole content, its folder made when missing. False when the file cannot
// be written.
bool WriteFileBytes(const std::filesystem::path& Path, std::string_view Bytes);

} // namespace ZentTest
