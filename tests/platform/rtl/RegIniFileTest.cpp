// TRegIniFile: sections are subkeys of the open key, idents are value names.
#include "platform/rtl/RegIniFile.h"

#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

namespace {

// Drives TRegIniFile over the registry store: a section is a subkey under the key given to the
// constructor, an ident is a value name, and an empty section is the open key itself. It reads
// values back through a separate TRegistry and through names in other cases, then lists, deletes
// and erases sections, and it also checks a root key set with SetRootKey.
TEST(RegIniFileTest, SectionsAreSubkeysOfTheOpenKey) {
    TRegIniFile Ini("Software\\kopiva");
    EXPECT_EQ(Ini.CurrentPath(), "Software\\kopiva");
    EXPECT_EQ(Ini.ReadString("Config", "Origem", "nenhuma"), "nenhuma");
    Ini.WriteString("Config", "Origem", "c:\\dados");
    Ini.WriteString("Config\\Mais", "Nivel", "2");
    Ini.WriteString("", "Raiz", "1");
    EXPECT_EQ(Ini.CurrentPath(), "Software\\kopiva") << "the open key never moves";

    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\kopiva\\config", false));
    EXPECT_EQ(Reg.ReadString("ORIGEM"), "c:\\dados");
    // Section and ident names match without regard to case on reads too.
    EXPECT_EQ(Ini.ReadString("config\\mais", "nivel", ""), "2");
    EXPECT_EQ(Ini.ReadString("", "Raiz", ""), "1");

    TStringList Names;
    Ini.ReadSections(Names);
    // Only direct subkeys are listed: "Config\\Mais" lies below Config, and the empty section is
    // the open key itself.
    EXPECT_EQ(Names.CommaText(), "Config");
    Ini.ReadSection("Config", Names);
    EXPECT_EQ(Names.CommaText(), "Origem");
    Ini.DeleteKey("Config", "Origem");
    EXPECT_EQ(Ini.ReadString("Config", "Origem", "sumiu"), "sumiu");
    Ini.EraseSection("Config");
    // The leading backslash makes the path absolute from the root, and the nested key is gone with
    // its section.
    EXPECT_FALSE(Reg.KeyExists("\\Software\\kopiva\\Config\\Mais"));
    Ini.ReadSection("Config", Names);
    EXPECT_EQ(Names.Count(), 0);
}

TEST(RegIniFileTest, AnotherRootKeyServesTheSameWay) {
    TRegIniFile Ini("");
    Ini.SetRootKey(HKEY_LOCAL_MACHINE);
    Ini.WriteString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Backup Histórico"_a, "/opt/zent/kopiva");
    TRegistry Machine;
    Machine.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Machine.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", false));
    EXPECT_EQ(Machine.ReadString("backup histórico"_a), "/opt/zent/kopiva");
    TRegistry User;
    // A TRegistry whose root key was never set reads a different root, so the value written under
    // the machine root does not show up here.
    EXPECT_FALSE(User.KeyExists("SOFTWARE\\Microsoft"));
}

} // namespace
