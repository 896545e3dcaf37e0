// BackupTree: a source folder of the test's home with files whose last write is set to the
// second, and the run's day, for the backup's tests.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "platform/rtl/DateTime.h"

#include <filesystem>
#include <string>

namespace KopivaTest {

// The day of the runs: 5 March 2024, 23:30 local time.
TDateTime RunDay();

// Seconds since the epoch of a local time.
std::int64_t LocalEpoch(int Year, int Month, int Day, int Hour, int Min, int Sec);

// Writes Bytes to Path (its folders made) with its last write at the local time given.
void WriteFileAt(const std::filesystem::path& Path, const std::string& Bytes, std::int64_t Epoch);
std::int64_t LastWrite(const std::filesystem::path& Path);

// The suite's name of a host path (folders end with "/").
AnsiString Name(const std::filesystem::path& Path, bool Folder = false);

} // namespace KopivaTest
