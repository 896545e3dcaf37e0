// ZipFixture: a folder of source files in the test's home, and the archive beside it.
#pragma once

#include "platform/rtl/AnsiString.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ZipTest {

class ZipFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Paths as the programs give them: Windows-1252 text with "\" between folders.
    AnsiString Folder() const { return FFolder; }      // the sources' folder, ending in "\"
    AnsiString ArchivePath() const { return FArchive; } // "...\out\BkUp.zip"
    std::filesystem::path ArchiveOnDisk() const;

    // Writes a source file under Folder(); Name is Windows-1252, "\" between folders. The
    // modification time, when given, is a local time "YYYY-MM-DD hh:mm:ss".
    AnsiString MakeFile(const AnsiString& Name, const std::string& Content,
                        const char* LocalTime = nullptr);
    std::filesystem::path OnDisk(const AnsiString& Path) const;

private:
    AnsiString FFolder;
    AnsiString FArchive;
};

} // namespace ZipTest
