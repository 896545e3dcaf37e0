// UninstallTree: a fixture that lays out an installation in the test's home. Drive C: is the
// test's $ZENT_ROOT, the desktop and the start menu are the home's XDG folders, and the
// uninstaller's folder is its $ZENT_HOME.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace UninstallTest {

namespace fs = std::filesystem;

class UninstallTree : public testing::Test {
public:
    static fs::path Root();        // C:\ on the disk
    static fs::path Desktop();     // the XDG desktop folder
    static fs::path Programs();    // the start menu's Programs folder
    static fs::path Uninstaller(); // the uninstaller's folder

    // Makes the file with its folders; Windows paths ("C:\P\a.exe") land under Root().
    static fs::path Touch(const fs::path& Path, const std::string& Text = "x");
    static fs::path OnDisk(const std::string& WindowsPath);
    static bool Exists(const fs::path& Path); // without following a last symbolic link

    // Writes an install list (Windows-1252 bytes, CR LF) from "key=value" lines per section.
    static fs::path WriteList(const fs::path& Path, const std::vector<std::string>& Principal,
                              const std::vector<std::string>& Links = {});

    // The uninstall entry of Group in HKEY_LOCAL_MACHINE, as an installer leaves it.
    static void RegisterGroup(const AnsiString& Group);
    static bool GroupRegistered(const AnsiString& Group); // the key exists

protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace UninstallTest
