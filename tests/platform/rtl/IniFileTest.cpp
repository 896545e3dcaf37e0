// TIniFile: the Windows profile semantics on reading, the bytes it writes, and a failed save
// that leaves the old file as it was.
#include "platform/rtl/IniFile.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/PascalStrings.h"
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
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test works on teste.ini in the test home. TearDown clears the save-fault hook, so an
// injected failure never reaches the next test. Put writes in binary mode, so line endings stay
// exactly as given.
class IniFileTest : public testing::Test {
protected:
    void SetUp() override { Path = ZentTest::TestHome() / "teste.ini"; }
    void TearDown() override { SetSafeSaveFault({}); }
    void Put(const std::string& Bytes) const { std::ofstream(Path, std::ios::binary) << Bytes; }
    std::string Bytes() const { return ZentTest::ReadFileBytes(Path); }
    std::string Name() const { return Path.string(); }
    fs::path Path;
};

TEST_F(IniFileTest, ReadsAsTheProfileRoutinesDo) {
    struct Case {
        std::string File;
        AnsiString Section, Key, Expected;
        const char* Why;
    };
    // Quotes come off after trimming, and only one matching pair. "\"\"a\"\"" becomes "\"a\"",
    // while "\"v'" keeps both quotes because they differ.
    const Case Cases[] = {
        {"[S]\r\nk=v\r\n", "S", "k", "v", "a plain value"},
        {"[S]\r\n  k  =   v  w   \r\n", "S", "k", "v  w", "blanks around key and value go, inner ones stay"},
        {"[S]\r\nk=\"  v  \"\r\n", "S", "k", "  v  ", "one pair of double quotes is removed"},
        {"[S]\r\nk='v'\r\n", "S", "k", "v", "single quotes too"},
        {"[S]\r\nk=\"v'\r\n", "S", "k", "\"v'", "quotes that do not match stay"},
        {"[S]\r\nk=\"\r\n", "S", "k", "\"", "a lone quote stays"},
        {"[S]\r\nk=\"\"a\"\"\r\n", "S", "k", "\"a\"", "only the outer pair goes"},
        {"[Sec]\r\nKey=1\r\n", "SEC", "kEY", "1", "names match without regard to case"},
        {"[CONFIGURAÇÃO]\r\nAté=x\r\n"_a, "configuração"_a, "ATÉ"_a, "x", "accented names fold too"},
        {"[ S ]\r\nk=v\r\n", "S", "k", "v", "blanks inside the brackets go"},
        {"[S]\nk=v\n", "S", "k", "v", "LF-only lines"},
        {"[S]\rk=v\r", "S", "k", "v", "CR-only lines"},
        {"[S]\r\nk=first\r\nk=second\r\n", "S", "k", "first", "the first of two keys"},
        {"[S]\r\nk=a=b\r\n", "S", "k", "a=b", "the first = separates"},
        {"[S]\r\nk=\r\n", "S", "k", "", "an empty value is a value"},
        {"[S]\r\nsem igual\r\nk=v\r\n", "S", "k", "v", "a line without = is passed over"},
        {"[S]\r\nsem igual\r\n", "S", "sem igual", "dflt", "a line without = is no key"},
        {"[S]\r\n;k=v\r\n", "S", ";k", "dflt", "a comment is no key"},
        {"k=v\r\n[S]\r\n", "S", "k", "dflt", "keys before any section belong to none"},
        {"[S]\r\nk=v\r\n", "T", "k", "dflt", "a missing section"},
        {"[S]\r\nk=v\r\n", "S", "j", "dflt", "a missing key"},
        {"[S]\r\nk=v\r\n[S]\r\nk=w\r\nj=1\r\n", "S", "j", "dflt", "only the first of two sections counts"},
        {"[S\r\nk=v\r\n", "S", "k", "v", "an unclosed bracket still names the section"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        // Every row rewrites the file and opens a fresh TIniFile, so no row sees another row's
        // data.
        Put(C.File);
        const TIniFile Ini(Name());
        // "dflt" marks the rows where no value is found. An empty value comes back as "", not as
        // the default.
        EXPECT_EQ(Ini.ReadString(C.Section, C.Key, "dflt"), C.Expected);
    }
}

TEST_F(IniFileTest, AMissingFileReadsEmptyAndIsMadeOnTheFirstWrite) {
    TIniFile Ini(Name());
    // With no file, reads give the default and no sections exist. Only a write creates the file.
    EXPECT_EQ(Ini.ReadString("PROP", "Valor", "77"), "77");
    EXPECT_FALSE(Ini.SectionExists("PROP"));
    TStringList Sections;
    Ini.ReadSections(Sections);
    EXPECT_EQ(Sections.Count(), 0);
    Ini.WriteString("PROP", "Valor", "77");
    Ini.WriteString("PROP", "Cor da frente", "-2147483640");
    Ini.WriteString("ASSOCIA", "Item1 de 1", "x");
    // A blank line separates sections, keys keep their write order, lines end in CRLF, and the
    // file does not end with a blank line.
    EXPECT_EQ(Bytes(), "[PROP]\r\nValor=77\r\nCor da frente=-2147483640\r\n\r\n[ASSOCIA]\r\nItem1 de 1=x\r\n");
}

TEST_F(IniFileTest, WritesKeepOrderCaseAndEveryOtherLine) {
    // A header comment, a comment inside a section, a line without '=' and a blank line, all of
    // which must survive the writes.
    Put("; cabeçalho\r\n[A]\r\nx=1\r\n; nota\r\nY=2\r\nlinha solta\r\n\r\n[B]\r\nz=3\r\n"_a);
    TIniFile Ini(Name());
    // Section "a" and key "y" match A and Y regardless of case, so Y=2 becomes Y=5 in place
    // instead of a second key.
    Ini.WriteString("a", "y", "5");
    Ini.WriteString("A", "w", "0");
    Ini.WriteString("B", "novo", " com brancos ");
    EXPECT_EQ(Bytes(), "; cabeçalho\r\n[A]\r\nx=1\r\n; nota\r\nY=5\r\nlinha solta\r\nw=0\r\n\r\n"
                       "[B]\r\nz=3\r\nnovo= com brancos \r\n"_a)
        << "the key keeps its spelling; new keys go after the section's last line";
    // The blanks at the value's ends stay in the file, but reading trims them.
    EXPECT_EQ(Ini.ReadString("B", "novo", ""), "com brancos");
}

TEST_F(IniFileTest, LineBreaksInWrittenTextCannotMakeNewKeys) {
    TIniFile Ini(Name());
    // Each CR and LF in a written value becomes one blank, so "\r\n" turns into two spaces and no
    // [T] line appears.
    Ini.WriteString("S", "k", "a\r\n[T]\r\nevil=1");
    EXPECT_FALSE(Ini.SectionExists("T"));
    EXPECT_EQ(Ini.ReadString("S", "k", ""), "a  [T]  evil=1");
}

TEST_F(IniFileTest, WrittenValuesReadBack) {
    // Seeded: names and values of any bytes but line breaks. A value reads back as written
    // unless the profile rules change it: blanks at its ends go, and one pair of matching
    // quotes around it goes.
    std::mt19937 Gen(7);
    // Holds the characters the profile rules treat specially (blank, =, both quotes, ;, brackets,
    // tab) and two bytes above 127.
    const std::string Alphabet = "aZ =\"';[]\t\xC7\xE3#";
    const auto Text = [&](unsigned Max) {
        // The count starts at Gen() % Max, so a text has 0 to Max - 1 characters; Max must not be
        // 0.
        std::string S;
        for (unsigned N = Gen() % Max; N > 0; --N)
            S += Alphabet[Gen() % Alphabet.size()];
        return S;
    };
    TIniFile Ini(Name());
    for (int Round = 0; Round < 200; ++Round) {
        // Appended rather than "S" + ...: GCC 12 warns falsely (-Wrestrict) on that form.
        std::string Section(1, 'S'), Key(1, 'k');
        // Sections start with S, and keys start and end with k, so trimming can never change a
        // key.
        Section += Text(4);
        Key += Text(4) + 'k';
        const std::string Value = Text(8);
        if (Key.find('=') != std::string::npos)
            continue; // the first = ends the name
        Ini.WriteString(Section, Key, Value);
        // Mirrors the read rules: trim, then drop one pair of matching quotes if at least two
        // characters remain. For example, "'ab'" reads as ab, and "'" stays as it is.
        std::string Expected = Trim(Value);
        if (Expected.size() >= 2 && (Expected[0] == '"' || Expected[0] == '\'') && Expected.back() == Expected[0])
            Expected = Expected.substr(1, Expected.size() - 2);
        // A fresh TIniFile reads from disk, so the check covers the bytes written, not state held
        // in Ini.
        ASSERT_EQ(TIniFile(Name()).ReadString(Section, Key, "?"), Expected)
            << "round " << Round << ": [" << Section << "] " << Key << "=" << Value;
    }
}

TEST_F(IniFileTest, AHugeValueComesBackWhole) {
    // A 100000-character value must come back unchanged through the file.
    const AnsiString Huge(100000, 'x');
    TIniFile Ini(Name());
    Ini.WriteString("S", "grande", Huge);
    EXPECT_EQ(TIniFile(Name()).ReadString("S", "grande", ""), Huge);
}

TEST_F(IniFileTest, NumbersBooleansAndListings) {
    // ReadInteger takes decimal, $ hex and 0x hex. "12a" is not a whole number, so it yields the
    // default.
    Put("[N]\r\ndec=-12\r\nhex=$1F\r\nhex2=0x10\r\nlixo=12a\r\nsim=1\r\nnao=0\r\n[M]\r\n");
    TIniFile Ini(Name());
    EXPECT_EQ(Ini.ReadInteger("N", "dec", 0), -12);
    EXPECT_EQ(Ini.ReadInteger("N", "hex", 0), 31);
    EXPECT_EQ(Ini.ReadInteger("N", "hex2", 0), 16);
    EXPECT_EQ(Ini.ReadInteger("N", "lixo", 7), 7) << "not a number: the default";
    EXPECT_TRUE(Ini.ReadBool("N", "sim", false));
    EXPECT_FALSE(Ini.ReadBool("N", "nao", true));
    // A missing key gives the default for booleans too.
    EXPECT_TRUE(Ini.ReadBool("N", "falta", true));
    Ini.WriteInteger("N", "w", 42);
    Ini.WriteBool("N", "b", true);
    EXPECT_EQ(Ini.ReadString("N", "w", ""), "42");
    // WriteBool stores true as "1".
    EXPECT_EQ(Ini.ReadString("N", "b", ""), "1");

    TStringList List;
    // "n" finds section N regardless of case. The listing keeps file order, with the newly written
    // w and b at the end.
    Ini.ReadSection("n", List);
    EXPECT_EQ(List.CommaText(), "dec,hex,hex2,lixo,sim,nao,w,b");
    Ini.ReadSectionValues("N", List);
    EXPECT_EQ(List[1], "hex=$1F");
    Ini.ReadSections(List);
    EXPECT_EQ(List.CommaText(), "N,M");
    EXPECT_TRUE(Ini.SectionExists("m")) << "an empty section exists";
    EXPECT_TRUE(Ini.ValueExists("N", "DEC"));
    EXPECT_FALSE(Ini.ValueExists("M", "dec"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey) {
    Put("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    TIniFile Ini(Name());
    // Removal matches names regardless of case as well, and every other line stays byte for byte.
    Ini.DeleteKey("A", "X");
    EXPECT_EQ(Bytes(), "[A]\r\ny=2\r\n[B]\r\nz=3\r\n");
    Ini.EraseSection("a");
    EXPECT_EQ(Bytes(), "[B]\r\nz=3\r\n");
    // Removing something that is not there must not rewrite the file, checked by the unchanged
    // modification time.
    const auto Before = fs::last_write_time(Path);
    Ini.DeleteKey("B", "nada");
    Ini.EraseSection("nada");
    EXPECT_EQ(fs::last_write_time(Path), Before) << "nothing to remove: no rewrite";
}

TEST_F(IniFileTest, AFailedSaveLeavesTheOldFileIntact) {
    Put("[S]\r\nk=velho\r\n");
    TIniFile Ini(Name());
    EXPECT_EQ(Ini.ReadString("S", "k", ""), "velho");
    // The hook is called for each save step; 0 lets a step go ahead. Returning ENOSPC for Write
    // makes that step fail as on a full disk.
    SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::Write ? ENOSPC : 0; });
    try {
        Ini.WriteString("S", "k", "novo");
        FAIL() << "a failed write reported success";
    } catch (const EIniFileException& E) {
        // The message names the file exactly as the TIniFile was given it.
        EXPECT_EQ(E.Message(), "Unable to write to " + Name());
    }
    SetSafeSaveFault({});
    EXPECT_EQ(Bytes(), "[S]\r\nk=velho\r\n");
    EXPECT_EQ(Ini.ReadString("S", "k", ""), "velho") << "the object shows what the disk holds";
    // A file in a folder that does not exist cannot be written and raises the same exception.
    TIniFile Elsewhere((ZentTest::TestHome() / "sem" / "pasta.ini").string());
    EXPECT_THROW(Elsewhere.WriteString("S", "k", "v"), EIniFileException);
}

TEST_F(IniFileTest, AFolderOfTheFilesNameReadsEmptyAndIsNeverWritten) {
    // A directory holds the INI's name. Reads find no file and give defaults, and writes raise and
    // leave the directory in place.
    fs::create_directories(Path);
    TIniFile Ini(Name());
    EXPECT_EQ(Ini.ReadString("S", "k", "padrão"_a), "padrão"_a);
    EXPECT_FALSE(Ini.SectionExists("S"));
    EXPECT_THROW(Ini.WriteString("S", "k", "v"), EIniFileException);
    EXPECT_TRUE(fs::is_directory(Path));
}

TEST_F(IniFileTest, SeesWhatOtherWritersChanged) {
    Put("[S]\r\nk=1\r\n");
    // Reader is built and read before the other writes. Its later reads show both a TIniFile save
    // and a plain rewrite, so each read reflects the disk at that moment.
    const TIniFile Reader(Name());
    EXPECT_EQ(Reader.ReadString("S", "k", ""), "1");
    TIniFile Writer(Name());
    Writer.WriteString("S", "k", "2");
    EXPECT_EQ(Reader.ReadString("S", "k", ""), "2");
    Put("[S]\r\nk=3333\r\n"); // a plain rewrite in place, as an editor does
    EXPECT_EQ(Reader.ReadString("S", "k", ""), "3333");
}

// A copy of this program started by ConcurrentWritersLoseNothing is a writer and nothing else:
// with ZENT_TEST_INI_WRITER set, it writes its own keys to the INI file ZENT_TEST_INI names,
// one rewrite of the whole file per key, and ends before any test runs.
class TIniWriter : public testing::Environment {
    // Runs in every process of this binary before any test. Without both variables it returns at
    // once, so an ordinary run is unaffected.
    void SetUp() override {
        const char* File = std::getenv("ZENT_TEST_INI");
        const char* Name = std::getenv("ZENT_TEST_INI_WRITER");
        if (!File || !Name)
            return;
        TIniFile Ini(File);
        // Thirty keys named by the writer's letter and a number, so three writers make 90 distinct
        // keys in section Comum.
        for (int I = 0; I < 30; ++I)
            Ini.WriteInteger("Comum", std::string(Name) + std::to_string(I), I);
        // Ends the process here, so gtest never starts any test in a writer copy.
        std::exit(0);
    }
};
// Registered during static initialization, so the environment exists in the writer copies too;
// gtest takes ownership of the object.
[[maybe_unused]] testing::Environment* const IniWriter = testing::AddGlobalTestEnvironment(new TIniWriter);

// Three writers at once, each naming the file its own way: every key of every writer stays.
TEST_F(IniFileTest, ConcurrentWritersLoseNothing) {
    // The running binary's own path, so each writer is a copy of this test program.
    const std::string Self = fs::read_symlink("/proc/self/exe").string();
    // A link in another folder: the writers through it must take turns with the others too.
    const fs::path Other = Path.parent_path() / "outra";
    fs::create_directories(Other);
    const fs::path Link = Other / "elo.ini";
    // A link in another folder that points at the real file; writers going through it must still
    // take turns with those using the real name.
    fs::create_symlink(Path, Link);
    const struct {
        const char* Why;
        std::string Names[3];
    } Cases[] = {
        {"all by the real name", {Name(), Name(), Name()}},
        {"one by the real name, two through a link", {Name(), Link.string(), Link.string()}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // Each case starts without the file, so the count of 90 holds only that case's keys.
        fs::remove(Path);
        std::string Command;
        // Each writer gets the letter a, b or c and its own file name, both quoted for the shell.
        // & starts the three at once, and the final wait makes system return only after all of
        // them end.
        for (int W = 0; W < 3; ++W)
            Command += "ZENT_TEST_INI_WRITER=" + std::string(1, char('a' + W)) + " ZENT_TEST_INI='" +
                       Case.Names[W] + "' '" + Self + "' --gtest_filter=BlockTableTest.NilIsNil >/dev/null & ";
        Command += "wait";
        ASSERT_EQ(std::system(Command.c_str()), 0);
        TStringList Keys;
        TIniFile(Name()).ReadSection("Comum", Keys);
        EXPECT_EQ(Keys.Count(), 90) << "every key of the three writers is in the file";
        EXPECT_TRUE(fs::is_symlink(Link)) << "the link stays a link";
        // Nothing but the INI file and folders may be left beside it, such as a leftover temporary
        // file, and the link must not have been replaced by a regular file.
        for (const auto& Entry : fs::directory_iterator(Path.parent_path()))
            EXPECT_TRUE(Entry.is_directory() || Entry.path() == Path) << Entry.path() << ": only the INI file is left";
    }
}

// A name met again in a section, in any case or with the same letters accented alike, is
// listed once, at its first line; other names are kept, each in the order first met.
TEST_F(IniFileTest, RepeatedNamesAreListedOnceAtTheirFirstLine) {
    // Chave, CHAVE and chave fold to one name, as do ação and AÇÃO. acao stays separate because
    // its letters are not accented alike. The later [s] and [S] sections repeat the name S and are
    // not read.
    Put("[S]\r\nChave=1\r\noutra=2\r\nCHAVE=3\r\nação=4\r\nAÇÃO=5\r\nacao=6\r\nchave=7\r\n"
        "[s]\r\nfora=8\r\n[Outra]\r\n[S]\r\nmais=9\r\n"_a);
    TIniFile Ini(Name());
    TStringList Keys, Values, Sections;
    Ini.ReadSection("S", Keys);
    Ini.ReadSectionValues("s", Values);
    Ini.ReadSections(Sections);
    EXPECT_EQ(Keys.Text(), "Chave\r\noutra\r\nação\r\nacao\r\n"_a);
    EXPECT_EQ(Values.Text(), "Chave=1\r\noutra=2\r\nação=4\r\nacao=6\r\n"_a)
        << "the first section of the name is the one read";
    // [s] and the second [S] fold into the first S, so only two section names are listed.
    EXPECT_EQ(Sections.Text(), "S\r\nOutra\r\n");
}

TEST_F(IniFileTest, ABareNameIsAFileOfTheWindowsFolder) {
    // A name without a folder goes into the test home's windows folder, while FileName keeps the
    // name as given.
    TIniFile Ini("BKHIST.INI");
    Ini.WriteString("CONFIGURAÇÃO"_a, "Compactar", "1");
    EXPECT_EQ(Ini.FileName(), "BKHIST.INI");
    EXPECT_TRUE(fs::exists(ZentTest::TestHome() / "windows" / "BKHIST.INI"));
}

TEST_F(IniFileTest, CorruptFilesReadWithoutHarmAndKeepTheirLines) {
    // Damaged contents: NUL bytes, lone and unclosed brackets, empty keys, 5000 brackets, mixed
    // line endings, and a 70000-character line. Each must load, take a write and keep its lines.
    const std::vector<std::string> Corrupt = {
        std::string("\0\0\0[S]\0k=v", 10), "[", "[]]]\r\n=\r\n==\r\n", "[S]\r\n=v\r\n",
        std::string(5000, '['), "\r\r\r\n\n\n", "\xFF\xFE[\x00S]", std::string(70000, 'k') + "=v",
    };
    for (const auto& Bytes : Corrupt) {
        SCOPED_TRACE(Bytes.substr(0, 20));
        Put(Bytes);
        TIniFile Ini(Name());
        EXPECT_EQ(Ini.ReadString("S", "", "d"), "d");
        TStringList List;
        Ini.ReadSections(List);
        Ini.WriteString("Nova", "k", "v");
        EXPECT_EQ(Ini.ReadString("Nova", "k", ""), "v");
        // The first line of each damaged file, up to its first CR or LF (or the whole text if it
        // has none), must still be in the rewritten file.
        EXPECT_NE(this->Bytes().find(Bytes.substr(0, Bytes.find_first_of("\r\n"))), std::string::npos)
            << "the damaged lines are still in the file";
    }
}

} // namespace

namespace {

TEST_F(IniFileTest, AMemIniFileWritesNothingUntilUpdateFileAndThenWritesOnce) {
    Put("[Outro]\r\nchave=fica\r\n\r\n[S]\r\nvelha=1\r\n");
    int Saves = 0;
    // Saves are counted by their CreateTemporary step; returning 0 lets every step go ahead.
    SetSafeSaveFault([&](TSafeSaveStep Step) {
        Saves += Step == TSafeSaveStep::CreateTemporary;
        return 0;
    });
    {
        // A TMemIniFile keeps its writes in memory; the file's bytes stay unchanged until
        // UpdateFile.
        TMemIniFile Ini(Name());
        Ini.WriteString("S", "a", "1");
        Ini.WriteInteger("S", "velha", 2);
        Ini.WriteString("Novo", "b", "x");
        EXPECT_EQ(Ini.ReadString("S", "a", ""), "1") << "reads see the pending writes";
        EXPECT_EQ(Bytes(), "[Outro]\r\nchave=fica\r\n\r\n[S]\r\nvelha=1\r\n");
        EXPECT_EQ(Saves, 0);
        Ini.UpdateFile();
        EXPECT_EQ(Saves, 1);
        // A second UpdateFile with no writes since then saves nothing.
        Ini.UpdateFile();
        EXPECT_EQ(Saves, 1) << "nothing pending, nothing written";
    }
    // After the scope, the file holds that one save. velha is changed in place, a follows it, and
    // Novo is added as a new section after a blank line.
    EXPECT_EQ(Bytes(), "[Outro]\r\nchave=fica\r\n\r\n[S]\r\nvelha=2\r\na=1\r\n\r\n[Novo]\r\nb=x\r\n");

    // A failed update leaves the old file and says so.
    SetSafeSaveFault([](TSafeSaveStep Step) { return Step == TSafeSaveStep::Rename ? EIO : 0; });
    TMemIniFile Ini(Name());
    Ini.WriteString("S", "a", "2");
    // The Rename step now fails with EIO, so UpdateFile raises and the file keeps a=1.
    EXPECT_THROW(Ini.UpdateFile(), EIniFileException);
    SetSafeSaveFault({});
    EXPECT_EQ(TIniFile(Name()).ReadString("S", "a", ""), "1");
    // Dropped without UpdateFile: nothing reaches the disk.
    {
        // Destroyed without UpdateFile, so its write of 3 never reaches the file.
        TMemIniFile Esquecido(Name());
        Esquecido.WriteString("S", "a", "3");
    }
    EXPECT_EQ(TIniFile(Name()).ReadString("S", "a", ""), "1");
}

} // namespace
