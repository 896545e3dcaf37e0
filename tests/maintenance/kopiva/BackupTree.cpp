/*
 * Helpers for the backup tests. RunDay builds a fixed run moment from date and time parts, and
 * LocalEpoch turns local calendar fields into epoch seconds through mktime. WriteFileAt makes the
 * parent folders, writes the bytes, then sets both access and modification time to a given second,
 * which LastWrite reads back (-1 when stat fails). Name turns a host path into the suite's form
 * and appends a slash to folders.
 */
#include "tests/maintenance/kopiva/BackupTree.h"

#include "platform/rtl/Paths.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/support/FileBytes.h"

#include <sys/stat.h>

#include <ctime>
#include <fcntl.h>

namespace KopivaTest {

TDateTime RunDay() {
    return EncodeDate(2024, 3, 5) + EncodeTime(23, 30, 0, 0);
}

std::int64_t LocalEpoch(int Year, int Month, int Day, int Hour, int Min, int Sec) {
    std::tm T{};
    T.tm_year = Year - 1900;
    T.tm_mon = Month - 1;
    T.tm_mday = Day;
    T.tm_hour = Hour;
    T.tm_min = Min;
    T.tm_sec = Sec;
    // A tm_isdst of -1 lets mktime decide whether daylight saving applies, so winter and summer
    // dates both map to their local wall-clock second.
    T.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&T));
}

void WriteFileAt(const std::filesystem::path& Path, const std::string& Bytes, std::int64_t Epoch) {
    std::filesystem::create_directories(Path.parent_path());
    ZentTest::WriteFileBytes(Path, Bytes);
    const struct timespec Times[2] = {{static_cast<time_t>(Epoch), 0}, {static_cast<time_t>(Epoch), 0}};
    ::utimensat(AT_FDCWD, Path.c_str(), Times, 0);
}

std::int64_t LastWrite(const std::filesystem::path& Path) {
    struct stat St{};
    if (::stat(Path.c_str(), &St) != 0)
        return -1;
    return St.st_mtim.tv_sec;
}

AnsiString Name(const std::filesystem::path& Path, bool Folder) {
    AnsiString Text = FromHostPath(Path.string());
    if (Folder && (Text.empty() || Text.back() != '/'))
        Text += '/';
    return Text;
}

} // namespace KopivaTest
