// ZipFixture: source files with chosen contents and times.
#include "tests/maintenance/backup/ZipFixture.h"

#include "maintenance/backup/KVZip.h"
#include "platform/rtl/Cp1252.h"
#include "tests/maintenance/backup/ZipReader.h"
#include "tests/support/FileBytes.h"

#include <chrono>
#include <ctime>

namespace ZipTest {

namespace fs = std::filesystem;

// The home path is converted to Windows-1252 so that Folder() and ArchivePath() look like the
// paths the programs pass. Both folders are created before any test writes to them.
void ZipFixture::SetUp() {
    const AnsiString Home = Cp1252::FromUtf8(ZentTest::TestHome().string());
    FFolder = Home + "\\dados\\";
    FArchive = Home + "\\out\\BkUp.zip";
    fs::create_directories(OnDisk(FFolder));
    fs::create_directories(OnDisk(Home + "\\out"));
}

void ZipFixture::TearDown() {
    SetZipWriteBudget(-1);
    // The unit's archive outlives a test that stopped half-way; the next one starts clean.
    try {
        // Only std::exception is caught, so a finish that fails on an archive a test left broken
        // does not fail the teardown.
        KVZip().ZipFinish();
    } catch (const std::exception&) {
    }
}

// The path is converted to UTF-8 and each "\\" becomes "/", so "...\\dados\\sub\\a.txt" opens as
// ".../dados/sub/a.txt".
fs::path ZipFixture::OnDisk(const AnsiString& Path) const {
    std::string Utf8 = Cp1252::ToUtf8(Path);
    for (char& C : Utf8)
        if (C == '\\')
            C = '/';
    return Utf8;
}

fs::path ZipFixture::ArchiveOnDisk() const {
    return OnDisk(FArchive);
}

AnsiString ZipFixture::MakeFile(const AnsiString& Name, const std::string& Content,
                                const char* LocalTime) {
    const AnsiString Path = FFolder + Name;
    const fs::path Disk = OnDisk(Path);
    fs::create_directories(Disk.parent_path());
    ZentTest::WriteFileBytes(Disk, Content);
    EXPECT_TRUE(fs::is_regular_file(Disk)) << "the test could not make " << Disk;
    if (LocalTime) {
        std::tm Local{};
        EXPECT_EQ(std::sscanf(LocalTime, "%d-%d-%d %d:%d:%d", &Local.tm_year, &Local.tm_mon,
                              &Local.tm_mday, &Local.tm_hour, &Local.tm_min, &Local.tm_sec),
                  6);
        // std::tm counts years from 1900 and months from 0, so "2024-03-05" becomes tm_year 124
        // and tm_mon 2. tm_isdst -1 lets mktime decide whether daylight saving applies.
        Local.tm_year -= 1900;
        Local.tm_mon -= 1;
        Local.tm_isdst = -1;
        const auto System = std::chrono::system_clock::from_time_t(std::mktime(&Local));
        // The local time is turned into a system_clock point, then into file_clock, to set the
        // modification time.
        fs::last_write_time(Disk, std::chrono::file_clock::from_sys(System));
    }
    return Path;
}

} // namespace ZipTest
