// The path policy: name splitting, drive letters under ZENT_ROOT, the case-insensitive lookup
// of existing names, and names Windows-1252 cannot spell.
#include "platform/rtl/Paths.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileFind.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Streams.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Touch creates a test file holding Bytes; "x" is the default when the content does not matter.
void Touch(const fs::path& Path, const std::string& Bytes = "x") { ZentTest::WriteFileBytes(Path, Bytes); }

// The expectations below assume that drive-letter names map under this folder.
std::string Root() {
    return (ZentTest::TestHome() / "root").string();
}

// Both "\" and "/" delimit, and a drive's colon also ends the path part. A root keeps its
// delimiter even in ExtractFileDir. A name starting with a dot is all extension.
TEST(PathsTest, SplitsNamesAsTheClassLibraryDoes) {
    struct Case {
        const char *Name, *Path, *Dir, *File, *Ext;
        const char* Why;
    };
    const Case Cases[] = {
        {"c:\\dados\\tanque.lobjp", "c:\\dados\\", "c:\\dados", "tanque.lobjp", ".lobjp", "drive and backslashes"},
        {"objs/tanque.lobjp", "objs/", "objs", "tanque.lobjp", ".lobjp", "a relative name with /"},
        {"c:\\x/y\\z.a.b", "c:\\x/y\\", "c:\\x/y", "z.a.b", ".b", "mixed delimiters, last dot"},
        {"pasta.d\\arquivo", "pasta.d\\", "pasta.d", "arquivo", "", "a dot in the folder only"},
        {"c:arquivo.txt", "c:", "c:", "arquivo.txt", ".txt", "a drive without a delimiter"},
        {"c:\\", "c:\\", "c:\\", "", "", "the drive's root keeps its delimiter"},
        {"/", "/", "/", "", "", "the root"},
        {"semextensao", "", "", "semextensao", "", "a bare name"},
        {".oculto", "", "", ".oculto", ".oculto", "a name that is all extension"},
        {"a\\", "a\\", "a", "", "", "a folder with its delimiter"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(ExtractFilePath(C.Name), C.Path);
        EXPECT_EQ(ExtractFileDir(C.Name), C.Dir);
        EXPECT_EQ(ExtractFileName(C.Name), C.File);
        EXPECT_EQ(ExtractFileExt(C.Name), C.Ext);
    }
    EXPECT_EQ(ChangeFileExt("c:\\objs\\tanque.lobjp", ".ini"), "c:\\objs\\tanque.ini");
    // A dot in a folder is not an extension, so the new one is appended. An empty extension drops
    // only the last one.
    EXPECT_EQ(ChangeFileExt("pasta.d\\arquivo", ".bmp"), "pasta.d\\arquivo.bmp");
    EXPECT_EQ(ChangeFileExt("a.b.c", ""), "a.b");
    // When no delimiter is present, "/" is added; an existing one of either kind is left in place.
    EXPECT_EQ(IncludeTrailingPathDelimiter("c:\\x"), "c:\\x/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("c:\\x\\"), "c:\\x\\") << "either delimiter counts";
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/b/"), "/a/b");
}

// . and .. are resolved without consulting the disk, "\" becomes "/", the drive letter is kept,
// and relative names join the current folder.
TEST(PathsTest, ExpandsNamesLexically) {
    // The current folder is converted with FromHostPath so that it compares with ExpandFileName's
    // result in the same encoding.
    const AnsiString Cwd = FromHostPath(fs::current_path().string());
    struct Case {
        std::string Name, Expected;
        const char* Why;
    };
    const Case Cases[] = {
        {"c:\\a\\..\\b", "c:/b", "the drive is kept, .. resolved"},
        {"/x/./y/../z", "/x/z", ". and .. in an absolute name"},
        {"/../..", "/", ".. stops at the root"},
        {"sub\\arq.txt", Cwd + "/sub/arq.txt", "relative to the current folder"},
        {"/a/b/", "/a/b/", "a trailing delimiter stays"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(ExpandFileName(C.Name), C.Expected);
    }
}

// Only Base's folder counts, so the "backup.zip" after its last delimiter is ignored. Each step up
// adds "../". Another drive, or a relative Dest, comes back unchanged.
TEST(PathsTest, RelativePathsStepUpWithDotDot) {
    struct Case {
        const char *Base, *Dest, *Expected;
        const char* Why;
    };
    constexpr Case Cases[] = {
        {"c:\\dados\\", "c:\\dados\\hoje\\a.txt", "hoje/a.txt", "below the base"},
        {"c:\\dados\\backup.zip", "c:\\dados\\a.txt", "a.txt", "the base is a file's folder"},
        {"c:\\dados\\x\\", "c:\\DADOS\\y\\a.txt", "../y/a.txt", "a step up; folders match without regard to case"},
        {"c:\\a\\b\\c\\", "c:\\a\\z.txt", "../../z.txt", "two steps up"},
        {"c:\\dados\\", "d:\\dados\\a.txt", "d:\\dados\\a.txt", "another drive: unchanged"},
        {"/home/u/", "/home/u/docs/a.txt", "docs/a.txt", "Linux names"},
        {"/home/u/", "docs/a.txt", "docs/a.txt", "a relative name against an absolute base: unchanged"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(ExtractRelativePath(C.Base, C.Dest), C.Expected);
    }
}

// Every drive letter maps to the same root, so "c:" and "D:" both land under Root(). ".." cannot
// climb past the drive's root, which keeps "c:\..\..\etc\passwd" inside it.
TEST(PathsTest, DriveLettersLiveUnderZentRoot) {
    struct Case {
        const char *Name, *Below;
        const char* Why;
    };
    const Case Cases[] = {
        {"c:\\dados\\x.txt", "/dados/x.txt", "backslashes become /"},
        {"D:/dados/x.txt", "/dados/x.txt", "any drive, upper case"},
        {"c:x.txt", "/x.txt", "a drive-relative name sits at the root"},
        {"c:\\", "/", "the drive's root"},
        {"c:\\..\\..\\etc\\passwd", "/etc/passwd", ".. stops at the drive's root: never out of ZENT_ROOT"},
        {"c:\\a\\.\\b\\..\\c", "/a/c", ". and .. resolve within the drive"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(HostPath(C.Name), Root() + C.Below);
    }
    EXPECT_EQ(HostPath("/etc/passwd"), "/etc/passwd") << "a Linux name is left alone";
    Touch(ZentTest::TestHome() / "root" / "dados" / "x.txt", "abc");
    // The upper-case name finds the lower-case file through the case-insensitive lookup, and the
    // stream opened by drive name sees the 3 bytes written.
    EXPECT_TRUE(FileExists("C:\\DADOS\\X.TXT"));
    TFileStream File("c:\\dados\\x.txt", fmOpenRead);
    EXPECT_EQ(File.Size(), 3);
}

// Lookup goes component by component, replacing each given spelling with the one on disk. After
// the first missing component the rest stay as given. Of names differing only in case, an exact
// match wins; otherwise the lowest in byte order wins, and "ABC" sorts before "abc".
TEST(PathsTest, FindsExistingNamesWithoutRegardToCase) {
    const fs::path Base = ZentTest::TestHome() / "root";
    Touch(Base / "Objs" / "Tanque.LOBJP");
    Touch(Base / "Configuração" / "Até.ini");
    Touch(Base / "dupla" / "abc");
    Touch(Base / "dupla" / "ABC");
    struct Case {
        const char* Name;
        fs::path Expected;
        const char* Why;
    };
    const Case Cases[] = {
        {"c:\\OBJS\\tanque.lobjp", Base / "Objs" / "Tanque.LOBJP", "each component found"},
        {"c:\\objs\\NOVO.txt", Base / "Objs" / "NOVO.txt", "a new file takes the spelling given"},
        {"c:\\nada\\Sub\\x", Base / "nada" / "Sub" / "x", "after a missing folder nothing is looked up"},
        {"c:\\dupla\\abc", Base / "dupla" / "abc", "an exact name wins"},
        {"c:\\dupla\\Abc", Base / "dupla" / "ABC", "of two twins, the lowest in byte order"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        EXPECT_EQ(HostPath(C.Name), C.Expected.string());
    }
    // Accented letters fold through the code page's own tables.
    EXPECT_EQ(HostPath("c:\\CONFIGURAÇÃO\\ATÉ.INI"_a), (Base / "Configuração" / "Até.ini").string());
    EXPECT_TRUE(FileExists("c:/configuração/até.ini"_a));
}

// Names that Windows-1252 cannot spell are listed with one "?" per such character. Looking such a
// name up fails with error 123 and leaves the file untouched.
TEST(PathsTest, NamesWindows1252CannotSpellShowAsQuestionMarksAndFailClearly) {
    const fs::path Folder = ZentTest::TestHome() / "root" / "nomes";
    Touch(Folder / "файл.txt");
    Touch(Folder / "ação.txt", "ok");
    TSearchRec Found;
    std::vector<AnsiString> Names;
    // FindFirst and FindNext return 0 while entries remain, and FindClose ends the search.
    for (int R = FindFirst("c:\\nomes\\*.txt", faAnyFile, Found); R == 0; R = FindNext(Found))
        Names.push_back(Found.Name);
    FindClose(Found);
    // Only the two .txt files were placed in this folder, so exactly two names are expected.
    ASSERT_EQ(Names.size(), 2u);
    EXPECT_EQ(Names[0], "????.txt") << "Cyrillic letters cannot be spelled";
    EXPECT_EQ(Names[1], "ação.txt"_a) << "Latin letters can, and come back in Windows-1252";

    std::string Host;
    // "?" is refused in any name, so a listed name cannot be reopened. TryHostPath fails and sets
    // last error 123.
    EXPECT_FALSE(TryHostPath("c:\\nomes\\????.txt", Host));
    EXPECT_EQ(GetLastError(), 123u);
    EXPECT_FALSE(FileExists("c:\\nomes\\????.txt"));
    EXPECT_FALSE(DeleteFile("c:\\nomes\\????.txt"));
    try {
        TFileStream File("c:\\nomes\\????.txt", fmOpenRead);
        FAIL() << "opened a name no file can have";
    } catch (const EFOpenError& E) {
        // The stream turns the refusal into EFOpenError whose message carries the system's "syntax
        // is incorrect" text.
        EXPECT_NE(E.Message().find("syntax is incorrect"), std::string::npos) << E.Message();
    }
    // Where TryHostPath reports false, HostPath throws EInOutError instead.
    EXPECT_THROW(HostPath("a*b"), EInOutError);
    EXPECT_TRUE(fs::exists(Folder / "файл.txt")) << "nothing was touched";
    // A spellable name in another case still opens, with the 2 bytes of "ok".
    TFileStream Spellable("c:\\nomes\\AÇÃO.TXT"_a, fmOpenRead);
    EXPECT_EQ(Spellable.Size(), 2);
}

TEST(PathsTest, RejectsNamesNoFileCanHave) {
    const struct {
        std::string Name;
        const char* Why;
    } Cases[] = {
        {"", "empty"},
        {"a?b", "a wildcard or an unspellable character"},
        {"*.txt", "a mask"},
        {std::string("a\0b", 3), "a NUL byte"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        std::string Host;
        EXPECT_FALSE(TryHostPath(C.Name, Host));
    }
}

} // namespace
