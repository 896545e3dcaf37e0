// ZipReader: a strict reader of the archives the writer makes, for the tests: every header
// field, the data inflated and checked against its CRC-32.
#pragma once

#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ZipTest {

struct TReadEntry {
    std::string Name; // as stored
    std::uint16_t LocalFlags = 0, CentralFlags = 0;
    std::uint16_t MadeBy = 0, Needed = 0, Method = 0;
    std::uint32_t DateTime = 0, Crc = 0, CompressedSize = 0, UncompressedSize = 0;
    std::uint32_t Attributes = 0, Offset = 0;
    std::string Data; // inflated
};

struct TReadArchive {
    std::vector<TReadEntry> Entries;
    std::uint32_t DirectoryOffset = 0, DirectorySize = 0;
};

// Parses the end record, the central directory and each local header it points at; the local
// header must repeat the central record's numbers and name, and the data must inflate to the
// recorded size and CRC. Any mismatch is a gtest failure.
TReadArchive ReadArchive(const std::filesystem::path& Path);

// The entry names of ReadArchive, in directory order.
std::vector<std::string> ReadArchiveNames(const std::filesystem::path& Path);

std::uint32_t Crc32(const std::string& Data);

// Raw deflate data inflated; a gtest failure unless it is one whole stream.
std::string InflateRaw(const std::string& Packed, std::size_t ExpectedSize);

// Bytes of a literal that holds NULs: Raw("\x50\x4B\x00").
template <std::size_t N>
std::string Raw(const char (&Literal)[N]) {
    return std::string(Literal, N - 1);
}

// Compares two byte strings and, when they differ, reports the sizes and the first offset
// that differs instead of both strings.
::testing::AssertionResult SameBytes(const std::string& Actual, const std::string& Expected);

} // namespace ZipTest
