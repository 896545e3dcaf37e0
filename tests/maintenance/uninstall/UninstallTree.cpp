// The installation laid out for each uninstaller test.
#include "tests/maintenance/uninstall/UninstallTree.h"

#include "maintenance/registry/regutil.h"
#include "platform/rtl/Registry.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"


namespace UninstallTest {

// Lays out a pretend installation under the test home for each uninstaller test. SetUp calls
// RegFree, sets the default registry key prefix and creates the desktop and Programs folders, and
// TearDown calls RegFree again. The path helpers place each folder under TestHome. OnDisk maps
// Windows paths under Root, WriteList builds a CR LF install list and writes it through Touch, and
// RegisterGroup and GroupRegistered write and check the group's uninstall key.
void UninstallTree::SetUp() {
    RegFree();
    SetRegKeyPrefix(DefaultRegKeyPrefix());
    fs::create_directories(Desktop());
    fs::create_directories(Programs());
}

void UninstallTree::TearDown() {
    RegFree();
}

fs::path UninstallTree::Root() {
    return ZentTest::TestHome() / "root";
}

fs::path UninstallTree::Desktop() {
    return ZentTest::TestHome() / "Desktop";
}

fs::path UninstallTree::Programs() {
    return ZentTest::TestHome() / ".local/share/applications";
}

fs::path UninstallTree::Uninstaller() {
    return ZentTest::TestHome() / "app";
}

fs::path UninstallTree::OnDisk(const std::string& WindowsPath) {
    // Drops the drive prefix, so "C:\P\a.exe" becomes "P\a.exe" and then Root()/"P/a.exe". A path
    // shorter than three characters makes substr throw std::out_of_range.
    std::string Relative = WindowsPath.substr(3);
    for (char& C : Relative)
        if (C == '\\')
            C = '/';
    return Root() / Relative;
}

fs::path UninstallTree::Touch(const fs::path& Path, const std::string& Text) {
    ZentTest::WriteFileBytes(Path, Text);
    return Path;
}

bool UninstallTree::Exists(const fs::path& Path) {
    std::error_code Ignored;
    // symlink_status does not follow a last link, so a dangling link still counts as existing.
    return fs::symlink_status(Path, Ignored).type() != fs::file_type::not_found;
}

fs::path UninstallTree::WriteList(const fs::path& Path, const std::vector<std::string>& Principal,
                                  const std::vector<std::string>& Links) {
    std::string Text = "[PRINCIPAL]\r\n";
    for (const auto& Line : Principal)
        Text += Line + "\r\n";
    // The LINKS section is written only when there are links, with a blank line before its header.
    if (!Links.empty()) {
        Text += "\r\n[LINKS]\r\n";
        for (const auto& Line : Links)
            Text += Line + "\r\n";
    }
    return Touch(Path, Text);
}

void UninstallTree::RegisterGroup(const AnsiString& Group) {
    TRegistry Registry;
    Registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // The true argument lets OpenKey create the key. ASSERT_TRUE returns from this function on
    // failure.
    ASSERT_TRUE(Registry.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Group, true));
    Registry.WriteString("DisplayName", Group);
    // For Group "G" this gives "C:\G\purgel.exe C:\G\UNINST.INI".
    Registry.WriteString("UninstallString", "C:\\" + Group + "\\purgel.exe C:\\" + Group + "\\UNINST.INI");
}

bool UninstallTree::GroupRegistered(const AnsiString& Group) {
    TRegistry Registry;
    Registry.SetRootKey(HKEY_LOCAL_MACHINE);
    return Registry.KeyExists("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Group);
}

} // namespace UninstallTest
