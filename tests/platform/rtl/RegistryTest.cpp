// The registry store: a key tree survives a round trip through its file, deletes reach the
// disk, names match without regard to case, key names stay inside the store's file, and a
// damaged store file loses nothing that can be read.
#include "platform/rtl/Registry.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/StringList.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace fs = std::filesystem;

namespace {

// Checks the registry store kept in files, one store file per root key. A TRegistry opens keys by
// absolute path (leading backslash) or relative to its open key, and writes typed values. Each
// write rewrites the whole store file, and a later instance parses the file again, so data is read
// back through the file and not from memory. The tests cover name matching without regard to case,
// deletes, wrong types, keys deleted by another instance, odd key names, failed saves, damaged
// files and writers in other processes. The TChildWriter environment turns a copy of this test
// program into a writer process for the concurrency test.
constexpr const char* Clsid = "{8A3B2C10-0000-4000-8000-00AA00BB00CC}";

TEST(RegistryTest, AKeyTreeRoundTripsThroughTheStoreFile) {
    {
        // This block scope ends the writer before the reader below is made, so every value comes
        // back through the store file.
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(Reg.OpenKey("ZENT.Tavrix.3", true));
        Reg.WriteString("", "Servidor OPC Tavrix");
        ASSERT_TRUE(Reg.OpenKey("Clsid", true)) << "relative to the open key";
        Reg.WriteString("", Clsid);
        EXPECT_EQ(Reg.CurrentPath(), "ZENT.Tavrix.3\\Clsid");
        ASSERT_TRUE(Reg.CreateKey("\\ZENT.Tavrix.3\\OPC")) << "an empty key";
        ASSERT_TRUE(Reg.OpenKey(std::string("\\CLSID\\") + Clsid + "\\LocalServer32", true));
        Reg.WriteString("", "/opt/zent/opcTavrixMODBUS");
        Reg.WriteInteger("Contagem", -2);
        const unsigned char Blob[] = {0, 1, 0xFE, 0xFF};
        Reg.WriteBinaryData("Bytes", Blob, sizeof Blob);
        Reg.WriteExpandString("Caminho", "%TEMP%\\x");
        // The string holds a quote, a backslash, CR LF, a non-ASCII letter and the byte 0x81, all
        // of which must pass through the text file unchanged.
        Reg.WriteString("Texto", "aspas \" barra \\ linha\r\nnova ação "_a + "\x81");
    }
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(Reg.OpenKey("zent.tavrix.3", false)) << "key names ignore case";
    EXPECT_EQ(Reg.ReadString(""), "Servidor OPC Tavrix");
    EXPECT_TRUE(Reg.KeyExists("OPC"));
    TStringList Names;
    Reg.GetKeyNames(Names);
    EXPECT_EQ(Names.CommaText(), "Clsid,OPC") << "in the order they were made";
    ASSERT_TRUE(Reg.OpenKey(std::string("\\clsid\\") + Clsid + "\\localserver32", false));
    EXPECT_EQ(Reg.ReadString(""), "/opt/zent/opcTavrixMODBUS");
    EXPECT_EQ(Reg.ReadInteger("CONTAGEM"), -2);
    unsigned char Blob[8] = {};
    EXPECT_EQ(Reg.ReadBinaryData("bytes", Blob, sizeof Blob), 4);
    EXPECT_EQ(Blob[2], 0xFE);
    EXPECT_EQ(Reg.ReadString("Caminho"), "%TEMP%\\x");
    EXPECT_EQ(Reg.GetDataType("Caminho"), rdExpandString);
    EXPECT_EQ(Reg.ReadString("Texto"), "aspas \" barra \\ linha\r\nnova ação "_a + "\x81");
    Reg.GetValueNames(Names);
    EXPECT_EQ(Names.CommaText(), ",Contagem,Bytes,Caminho,Texto") << "the default value first";
    EXPECT_EQ(Reg.GetDataSize("Bytes"), 4);
    // "/opt/zent/opcTavrixMODBUS" is 25 bytes, and the NUL makes 26.
    EXPECT_EQ(Reg.GetDataSize(""), 26) << "a string counts its NUL";
    EXPECT_EQ(Reg.GetDataSize("nada"), -1);

    const std::string Text = ZentTest::ReadFileBytes(RegistryStoreFile(HKEY_CLASSES_ROOT));
    // The default value is written as @, and the integer -2 is written as the DWORD fffffffe.
    EXPECT_NE(Text.find(std::string("[CLSID\\") + Clsid + "\\LocalServer32]\n@=\"/opt/zent/opcTavrixMODBUS\"\n"
                        "\"Contagem\"=dword:fffffffe\n\"Bytes\"=hex:00,01,fe,ff\n"),
              std::string::npos)
        << Text;
    EXPECT_NE(Text.find("[ZENT.Tavrix.3\\OPC]\n"), std::string::npos) << "empty keys are kept";
}

TEST(RegistryTest, AnyNamesAndValuesReadBackFromTheFile) {
    // Seeded: key names of any bytes but "\\", value names and strings of any bytes at all.
    // Every write rewrites the file and every read parses it again.
    std::mt19937 Gen(42);
    // Gives 1 to Max bytes in the range 1-255, so there is never a NUL; when Separator is false, a
    // backslash becomes '%' so the text stays a single key name.
    const auto Bytes = [&](unsigned Max, bool Separator) {
        std::string S;
        for (unsigned N = 1 + Gen() % Max; N > 0; --N) {
            char C = static_cast<char>(1 + Gen() % 255);
            if (C == '\\' && !Separator)
                C = '%';
            S += C;
        }
        return S;
    };
    for (int Round = 0; Round < 60; ++Round) {
        const std::string Key = Bytes(6, false) + "\\" + Bytes(6, false);
        // Gen() % 4 is 0 in about one round in four, which tests an empty string value.
        const std::string Value = Bytes(6, true), Text = Gen() % 4 ? Bytes(20, true) : std::string();
        TRegistry Writer;
        ASSERT_TRUE(Writer.OpenKey(Key, true));
        Writer.WriteString(Value, Text);
        // The "#" suffix gives the integer a different value name from the string.
        Writer.WriteInteger(Value + "#", static_cast<std::int32_t>(Gen()));
        TRegistry Reader;
        ASSERT_TRUE(Reader.OpenKey(Key, false)) << "round " << Round;
        EXPECT_EQ(Reader.ReadString(Value), Text) << "round " << Round;
        EXPECT_EQ(Reader.GetDataType(Value + "#"), rdInteger);
    }
}

TEST(RegistryTest, RootKeysAreSeparateStores) {
    TRegistry User;
    ASSERT_TRUE(User.OpenKey("Software\\kopiva", true));
    User.WriteString("Origem", "c:\\dados");
    TRegistry Machine;
    Machine.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(Machine.KeyExists("Software\\kopiva"));
    EXPECT_EQ(Machine.RootKey(), HKEY_LOCAL_MACHINE);
    // Only the root that was written to gets a store file; the other root has been read but never
    // written.
    EXPECT_TRUE(fs::exists(RegistryStoreFile(HKEY_CURRENT_USER)));
    EXPECT_FALSE(fs::exists(RegistryStoreFile(HKEY_LOCAL_MACHINE)));
}

TEST(RegistryTest, DeletesReachTheDisk) {
    const std::string Run = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey(Run, true));
    Reg.WriteString("Backup Histórico"_a, "/opt/zent/kopiva");
    Reg.WriteString("Outro", "x");
    // The upper-case name matches the stored one, including the accented letter, so the value is
    // found and deleted.
    EXPECT_TRUE(Reg.DeleteValue("BACKUP HISTÓRICO"_a));
    EXPECT_FALSE(Reg.DeleteValue("Backup Histórico"_a)) << "already gone";
    EXPECT_FALSE(Reg.ValueExists("Backup Histórico"_a));
    EXPECT_TRUE(Reg.ValueExists("outro"));
    ASSERT_TRUE(Reg.OpenKey("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Grupo\\Sub", true));
    Reg.WriteString("DisplayName", "Grupo");
    // After CloseKey, the relative path given to DeleteKey is taken from the root.
    Reg.CloseKey();
    EXPECT_TRUE(Reg.DeleteKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Grupo"));
    EXPECT_FALSE(Reg.KeyExists("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Grupo\\Sub"))
        << "with everything below it";
    EXPECT_TRUE(Reg.KeyExists("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"));
    EXPECT_FALSE(Reg.DeleteKey("SOFTWARE\\nada"));
    EXPECT_FALSE(Reg.DeleteKey("")) << "the root cannot go";
    TRegistry Fresh;
    Fresh.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Fresh.OpenKeyReadOnly(Run));
    EXPECT_EQ(Fresh.ReadString("Outro"), "x");
    EXPECT_EQ(Fresh.ReadString("Backup Histórico"_a), "");
    // A key opened with OpenKeyReadOnly refuses writes with an exception.
    EXPECT_THROW(Fresh.WriteString("Outro", "y"), ERegistryException) << "opened read-only";
}

TEST(RegistryTest, WrongTypesAndMissingValuesFollowTheClassLibrary) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Tipos", true));
    Reg.WriteInteger("n", 5);
    Reg.WriteString("s", "texto");
    Reg.WriteBool("b", true);
    try {
        (void)Reg.ReadString("n");
        FAIL();
    } catch (const ERegistryException& E) {
        // The message quotes the value name as it was asked for.
        EXPECT_EQ(E.Message(), "Invalid data type for 'n'");
    }
    EXPECT_THROW((void)Reg.ReadInteger("s"), ERegistryException);
    // A missing integer throws, while a missing string on the next line reads as empty.
    EXPECT_THROW((void)Reg.ReadInteger("falta"), ERegistryException);
    EXPECT_EQ(Reg.ReadString("falta"), "") << "a missing string reads as empty";
    EXPECT_TRUE(Reg.ReadBool("b"));
    unsigned char Small[2];
    Reg.WriteBinaryData("grande", "abcdef", 6);
    // Six bytes of data do not fit a two-byte buffer, and this throws instead of cutting the data
    // short.
    EXPECT_THROW(Reg.ReadBinaryData("grande", Small, 2), ERegistryException);
    EXPECT_EQ(Reg.GetDataType("falta"), rdUnknown);
    EXPECT_FALSE(Reg.OpenKey("Nao\\Existe", false));
    EXPECT_EQ(Reg.CurrentPath(), "Tipos") << "a failed open keeps the open key";
    EXPECT_FALSE(Reg.HasSubKeys());
}

TEST(RegistryTest, AKeyDeletedElsewhereReadsAsMissing) {
    TRegistry Holder, Other;
    ASSERT_TRUE(Holder.OpenKey("Compartilhada", true));
    Holder.WriteString("v", "1");
    EXPECT_TRUE(Other.DeleteKey("compartilhada"));
    // Holder still has the key open after Other deleted it: reads find nothing, and writes throw
    // instead of making the key again.
    EXPECT_EQ(Holder.ReadString("v"), "");
    EXPECT_THROW(Holder.WriteString("v", "2"), ERegistryException);
}

TEST(RegistryTest, KeyNamesNeverBecomeFileNames) {
    TRegistry Reg;
    // The name holds "..", brackets, a percent escape, a slash and a newline; each piece must stay
    // a key name inside the store file.
    const AnsiString Tricky = "..\\..\\..\\etc\\passwd\\[x]%41\\a/b\\linha\nquebrada";
    ASSERT_TRUE(Reg.OpenKey(Tricky, true));
    Reg.WriteString("v", "1");
    Reg.CloseKey();
    EXPECT_TRUE(Reg.KeyExists(Tricky));
    ASSERT_TRUE(Reg.OpenKey("..\\..\\..\\etc\\passwd", false));
    TStringList Names;
    Reg.GetKeyNames(Names);
    EXPECT_EQ(Names[0], "[x]%41") << "brackets and percent signs survive the file";
    std::set<std::string> Files;
    for (const auto& Entry : fs::recursive_directory_iterator(ZentTest::TestHome()))
        Files.insert(fs::relative(Entry.path(), ZentTest::TestHome()).string());
    // Beyond the fixed folders, the registry folder holds only the current-user store and its lock
    // file, so no key name became a file or folder.
    EXPECT_EQ(Files, (std::set<std::string>{".config", ".local", ".local/share", "app", "windows", "root", "run",
                                           "registry", "registry/HKEY_CURRENT_USER.store",
                                           "registry/HKEY_CURRENT_USER.store.lock"}));
}

TEST(RegistryTest, AFailedSaveChangesNothing) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Chave", true));
    Reg.WriteString("v", "velho");
    const std::string Before = ZentTest::ReadFileBytes(RegistryStoreFile(HKEY_CURRENT_USER));
    // Every save now fails at the rename with EIO.
    SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::Rename ? EIO : 0; });
    try {
        Reg.WriteString("v", "novo");
        ADD_FAILURE() << "a failed write reported success";
    } catch (const ERegistryException& E) {
        EXPECT_EQ(E.Message(), "Failed to set data for 'v'");
    }
    // A delete also has to save the store, so with the fault still set it fails and returns false.
    EXPECT_FALSE(Reg.DeleteValue("v"));
    SetSafeSaveFault({});
    EXPECT_EQ(ZentTest::ReadFileBytes(RegistryStoreFile(HKEY_CURRENT_USER)), Before);
    // The failed write is not kept in memory either: the old value is read back.
    EXPECT_EQ(Reg.ReadString("v"), "velho");
}

TEST(RegistryTest, ADamagedStoreFileKeepsWhatCanBeReadAndACopy) {
    const std::string File = RegistryStoreFile(HKEY_LOCAL_MACHINE);
    struct Case {
        std::string Line;
        const char* Why;
    };
    const Case Cases[] = {
        {"lixo sem forma", "a line of no known shape"},
        {"\"v\"=dword:12", "a DWORD with too few digits"},
        {"\"v\"=hex:0g,11", "a bad hex byte"},
        {"\"v\"=\"sem fim", "an unclosed string"},
        {"\"v\"=\"a\\q\"", "an unknown escape"},
        {"[chave%zz]", "a bad escape in a key name"},
        {std::string("\xFF\xFE\x00", 3), "bytes that are no UTF-8"},
        {"\"\"=\"nome vazio\"", "an empty quoted name"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // A .damaged copy from the previous case is removed, so the check at the end sees only
        // this case's copy.
        fs::remove(File + ".damaged");
        fs::create_directories(fs::path(File).parent_path());
        // A valid key comes before the bad line and another valid key comes after it, which shows
        // the parse goes on past the damage.
        const std::string Damaged = "ZENT REGISTRY 1\n[Boa]\n\"ok\"=\"1\"\n" + C.Line + "\n[Outra]\n\"n\"=dword:0000002a\n";
        std::ofstream(File, std::ios::binary) << Damaged;
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(Reg.OpenKey("Boa", false));
        EXPECT_EQ(Reg.ReadString("ok"), "1");
        ASSERT_TRUE(Reg.OpenKey("\\Outra", false));
        EXPECT_EQ(Reg.ReadInteger("n"), 42);
        // This write makes the store save a clean file, and the damaged original is kept beside
        // it.
        Reg.WriteString("novo", "x");
        EXPECT_EQ(ZentTest::ReadFileBytes(File + ".damaged"), Damaged) << "the file as it was is kept for the user";
        // The rewritten file no longer holds the bad line.
        EXPECT_EQ(ZentTest::ReadFileBytes(File).find(C.Line), std::string::npos);
        EXPECT_EQ(Reg.ReadString("novo"), "x");
    }
}

// A copy of this program started by ConcurrentWritersLoseNothing is a writer and nothing else:
// with ZENT_TEST_WRITER set, it writes its own values to the shared store, one call at a time
// (each a read-modify-write of the whole store file), and ends before any test runs.
class TChildWriter : public testing::Environment {
    // This runs before any test in every copy of the program, but it acts only when both variables
    // are set, which happens in the child processes.
    void SetUp() override {
        const char* Store = std::getenv("ZENT_TEST_STORE");
        const char* Name = std::getenv("ZENT_TEST_WRITER");
        if (!Store || !Name)
            return;
        ::setenv("ZENT_REGISTRY", Store, 1);
        TRegistry Reg;
        if (Reg.OpenKey("Compartilhada", true))
            for (int I = 0; I < 40; ++I)
                Reg.WriteInteger(std::string(Name) + std::to_string(I), I);
        // Exits before any test runs, so the test filter given to the child never matters.
        std::exit(0);
    }
};
// The environment is registered during static initialisation, before the test runner starts.
[[maybe_unused]] testing::Environment* const ChildWriter = testing::AddGlobalTestEnvironment(new TChildWriter);

TEST(RegistryTest, ConcurrentWritersLoseNothing) {
    const std::string Self = fs::read_symlink("/proc/self/exe").string();
    const std::string Store = (ZentTest::TestHome() / "registry").string();
    // The child is this same program, with the parent's store folder and its output discarded.
    const std::string Child = "ZENT_TEST_STORE='" + Store + "' '" + Self + "' --gtest_filter=BlockTableTest.NilIsNil >/dev/null";
    // Three writers, a, b and c, run at the same time in the background, and wait holds the shell
    // until all of them end.
    const std::string Command = "ZENT_TEST_WRITER=a " + Child + " & ZENT_TEST_WRITER=b " + Child +
                                " & ZENT_TEST_WRITER=c " + Child + " & wait";
    ASSERT_EQ(std::system(Command.c_str()), 0);
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Compartilhada", false));
    TStringList Names;
    Reg.GetValueNames(Names);
    // 3 writers × 40 values = 120; a lost read-modify-write would drop some of them.
    EXPECT_EQ(Names.Count(), 120) << "every value of the three writers is in the store";
    EXPECT_EQ(Reg.ReadInteger("b39"), 39);
}

} // namespace
