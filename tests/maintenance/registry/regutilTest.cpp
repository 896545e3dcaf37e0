// The registry routines on the registry store of each test's home: the key prefix, the open
// key that sections hang below, and the shared object's root.
#include "maintenance/registry/regutil.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Registry.h"

#include <gtest/gtest.h>

namespace {

// Every test starts as a program does: no shared object, the prefix of its start.
class RegUtilTest : public testing::Test {
protected:
    void SetUp() override {
        RegFree();
        SetRegKeyPrefix(DefaultRegKeyPrefix());
    }
    void TearDown() override { RegFree(); }

    // Reads with a separate TRegistry on the given root, opening the key from the root through the
    // leading backslash. It returns marker texts so that a missing key and a missing value can be
    // told apart in failures.
    static AnsiString Stored(HKEY Root, const AnsiString& Key, const AnsiString& Name) {
        TRegistry Registry;
        Registry.SetRootKey(Root);
        if (!Registry.OpenKeyReadOnly("\\" + Key))
            return "<no key>";
        if (!Registry.ValueExists(Name))
            return "<no value>";
        return Registry.ReadString(Name);
    }
};

TEST_F(RegUtilTest, PrefixStartsWithTheProgramsName) {
    EXPECT_EQ(DefaultRegKeyPrefix(), "Software\\maintenance_registry_tests\\");
    EXPECT_EQ(RegKeyPrefix(), DefaultRegKeyPrefix());
}

TEST_F(RegUtilTest, WriteAndDeleteGoBelowThePrefixReadDoesNot) {
    RegWriteString("Config", "Porta", "COM2");
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, "Software\\maintenance_registry_tests\\Config", "Porta"), "COM2");
    // RegReadString takes the section as a whole key, so only the full prefixed path finds what
    // RegWriteString wrote.
    EXPECT_EQ(RegReadString("Config", "Porta", "none"), "none") << "reading adds no prefix";
    EXPECT_EQ(RegReadString("Software\\maintenance_registry_tests\\Config", "Porta", "none"), "COM2");

    RegDeleteValue("Config", "Porta");
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, "Software\\maintenance_registry_tests\\Config", "Porta"),
              "<no value>");
    RegDeleteValue("Missing", "Porta"); // a missing key is simply not touched
}

TEST_F(RegUtilTest, SectionsHangBelowTheOpenKeyWhichStaysOpen) {
    // With an empty prefix, sections resolve below the open key once RegOpenKey has set one.
    SetRegKeyPrefix("");
    RegWriteString("A\\B", "X", "1");
    ASSERT_TRUE(RegOpenKey("A"));
    RegWriteString("C", "Y", "2");
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, "A\\C", "Y"), "2");
    EXPECT_EQ(RegReadString("B", "X", ""), "1");
    EXPECT_EQ(RegObject()->CurrentPath(), "A") << "each operation puts the open key back";

    EXPECT_FALSE(RegOpenKey("Nowhere"));
    EXPECT_EQ(RegObject()->CurrentPath(), "A");
    // The leading backslash makes the path absolute from the root, so the open key becomes A\B
    // rather than A\A\B.
    ASSERT_TRUE(RegOpenKey("\\A\\B"));
    EXPECT_EQ(RegReadString("", "X", "missing"), "1") << "an empty section is the open key";
}

TEST_F(RegUtilTest, AnExistingObjectKeepsItsRootUntilFreed) {
    // The first call creates the shared object on the machine root, and the second finds an object
    // already there and leaves its root alone.
    RegUseLocalMachine();
    RegUseCurrentUser();
    EXPECT_EQ(RegObject()->RootKey(), HKEY_LOCAL_MACHINE);
    SetRegKeyPrefix("");
    RegWriteString("K", "V", "machine");
    EXPECT_EQ(Stored(HKEY_LOCAL_MACHINE, "K", "V"), "machine");
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, "K", "V"), "<no key>");

    // Freeing drops the object, so the next operation creates a new one on the current-user root.
    RegFree();
    EXPECT_EQ(RegObject(), nullptr);
    RegWriteString("K", "V", "user");
    EXPECT_EQ(RegObject()->RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, "K", "V"), "user");
}

TEST_F(RegUtilTest, ValuesOfAnotherTypeRaiseToTheCaller) {
    TRegistry Registry;
    // An integer value makes RegReadString throw instead of returning the default.
    ASSERT_TRUE(Registry.OpenKey("\\Typed", true));
    Registry.WriteInteger("N", 7);
    EXPECT_THROW(RegReadString("Typed", "N", ""), ERegistryException);
}

} // namespace
