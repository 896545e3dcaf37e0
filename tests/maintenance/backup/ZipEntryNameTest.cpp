// Entry names: the relative-path rule, then nothing that could land outside the folder an
// archive is extracted to.
#include "maintenance/backup/ZipEntryName.h"

#include "maintenance/backup/KVZip.h"

#include <gtest/gtest.h>

namespace {

// ZipEntryName gives the source's path relative to the base's folder, with "/" between folders, in
// UTF-8 and at most 255 characters. A base that does not end in a separator counts as a file name,
// so its own folder becomes the base.
TEST(ZipEntryNameTest, RelativeNamesWithForwardSlashes) {
    const struct {
        AnsiString Source, Base;
        std::string Expected;
        const char* Why;
    } Cases[] = {
        {"C:\\dados\\a.txt", "C:\\dados\\", "a.txt", "the source's own folder: the bare name"},
        {"C:\\dados\\sub\\a.txt", "C:\\dados\\", "sub/a.txt", "a folder below: \"/\" between"},
        {"C:\\dados\\a.txt", "c:\\DADOS\\", "a.txt", "drive and folders match in any case"},
        {"C:\\dados\\a.txt", "C:\\dados", "dados/a.txt", "the base is a file name: its folder"},
        {"C:/dados/a.txt", "C:\\dados\\", "a.txt", "either separator"},
        {"C:\\dados\\\\a.txt", "C:\\dados\\", "a.txt", "an empty folder name is no folder"},
        {"C:\\dados\\ação.txt"_a, "C:\\dados\\", "a\xC3\xA7\xC3\xA3o.txt", "stored as UTF-8"},
        {"C:\\" + std::string(255, 'n'), "C:\\", std::string(255, 'n'), "255 characters fit"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(ZipEntryName(Case.Source, Case.Base), Case.Expected);
    }
}

// Each case would need a drive, a "..", a leading separator, an empty name or more than 255
// characters. Each is refused with EGZipError rather than returned as a name.
TEST(ZipEntryNameTest, NamesThatWouldLeaveTheFolderAreRefused) {
    const struct {
        AnsiString Source, Base;
        const char* Why;
    } Cases[] = {
        {"C:\\dados\\a.txt", "D:\\dados\\", "another drive: the whole path, drive included"},
        {"C:\\dados\\a.txt", "C:\\dados\\sub\\", "a deeper base: \"..\\a.txt\""},
        {"C:\\dados\\a.txt", "C:\\dadosX\\", "a sibling base: \"..\\dados\\a.txt\""},
        {"C:\\dados\\x\\..\\a.txt", "C:\\dados\\", "a \"..\" inside the source path"},
        {"\\dados\\a.txt", "", "no base folder: a rooted name"},
        {"C:\\dados\\", "C:\\dados\\", "no file name at all"},
        {"C:\\" + std::string(256, 'n'), "C:\\", "256 characters"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // The result is discarded, because only the throw is checked.
        EXPECT_THROW((void)ZipEntryName(Case.Source, Case.Base), EGZipError);
    }
}

} // namespace

// A stored name of an earlier archive: accepted exactly when it is one ZipEntryName gives.
TEST(ZipEntryNameTest, StoredNamesAreAcceptedOnlyAsTheWriterGivesThem) {
    // ZipStoredNameAccepted accepts only names ZipEntryName could give. It refuses backslashes,
    // drive prefixes, empty folder names, a trailing "/", any ".." part, incomplete UTF-8, and
    // characters that Windows-1252 cannot hold. A "." part is accepted.
    const struct {
        std::string Name;
        bool Accepted;
    } Cases[] = {
        {"a.tvx", true},
        {"sub/a.tvx", true},
        {"a\xC3\xA7\xC3\xA3o.tvx", true},
        {std::string(255, 'n'), true},
        {std::string(256, 'n'), false},
        {"", false},
        {"../evil.tvx", false},
        {"/abs-evil.tvx", false},
        {"sub/../../evil.tvx", false},
        {"..\\evil.tvx", false},
        {"sub\\a.tvx", false},
        {"c:x.tvx", false},
        {"sub/", false},
        {"sub//a.tvx", false},
        {"sub/..", false},
        {"./a.tvx", true}, // "." stays in the folder
        {"a\xC3.tvx", false},          // cut UTF-8
        {"\xE2\x82\xAC.tvx", true},    // the euro sign, in Windows-1252
        {"\xE4\xB8\xAD.tvx", false},   // no Windows-1252 character
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ZipStoredNameAccepted(Case.Name), Case.Accepted);
    }
}
