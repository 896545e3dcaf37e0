// The file list on a real folder of the test home: masks, attributes, the folder entries,
// detail columns, sorting by real header clicks, the shared direction, a double click that
// changes folder, and files dropped through the desktop's drop path.
#include "foundation/controls/FileList.h"

#include "platform/gui/Form.h"
#include "tests/support/TestHome.h"
#include "tests/support/gui/GuiHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace ZentTest;
namespace fs = std::filesystem;

// Each test builds a folder "lista" under TestHome with a subfolder, files of known sizes, one
// file without a dot and one whose name starts with a dot, and a list parented to a 700 by 400
// form.
class FileListTest : public testing::Test {
protected:
    void SetUp() override {
        Root = TestHome() / "lista";
        fs::create_directories(Root / "sub");
        Write("b.txt", 5);
        Write("a.objeto3d", 300);
        Write("c.x3d", 20);
        Write("semponto", 1);
        Write(".oculto", 2);
        Write("sub/dentro.x3d", 7);
        // Tests build paths by appending names to Folder, so it keeps a trailing "/", and
        // Directory() returns it as set.
        Folder = Root.string() + "/";
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 400);
        List = new TFileList(Form.get());
        List->SetParent(Form.get());
        List->SetBounds(0, 0, 680, 360);
    }

    // Fills the file with Size bytes, so the size column shows that count.
    void Write(const std::string& Name, int Size) {
        std::ofstream(Root / Name, std::ios::binary) << std::string(static_cast<std::size_t>(Size), 'x');
    }

    // Captions in list order, for checking the order after sorting.
    std::vector<std::string> Names() const {
        std::vector<std::string> Result;
        for (int I = 0; I < List->ItemCount(); ++I)
            Result.push_back(List->Item(I)->Caption);
        return Result;
    }

    // The first item with that caption, or nullptr when none has it.
    TListItem* Find(const std::string& Caption) const {
        for (int I = 0; I < List->ItemCount(); ++I) {
            if (List->Item(I)->Caption == Caption)
                return List->Item(I);
        }
        return nullptr;
    }

    // Clicks the centre of the header above Info's column, then pumps events so the sort has
    // finished before the test looks.
    void ClickHeader(TFileInfo Info) {
        const TRect R = List->HeaderRect(List->InfoColumn(Info));
        MouseClick(*List, R.Left + R.Width() / 2, R.Top + R.Height() / 2);
        PumpEvents();
    }

    fs::path Root;
    AnsiString Folder;
    std::unique_ptr<TForm> Form;
    TFileList* List = nullptr;
};

TEST_F(FileListTest, DefaultsListFoldersFirstAndFilesWithADot) {
    List->Loaded();
    List->SetDirectory(Folder);
    EXPECT_EQ(List->Directory(), Folder);
    EXPECT_EQ(List->Mask(), "*.*");
    // The hidden file is left out by the default types, "semponto" by "*.*", ".." by default.
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "a.objeto3d", "b.txt", "c.x3d"}));
}

TEST_F(FileListTest, MasksTypesAndFolderEntries) {
    struct Row {
        const char* Mask;
        TFileTypes Types;
        bool Dirs;
        bool Parent;
        std::vector<std::string> Expected;
        const char* Why;
    };
    const std::vector<Row> Rows = {
        {"*.objeto3d;*.x3d", {ftArchive, ftReadonly}, false, false, {"a.objeto3d", "c.x3d"}, "the shape dialog's list"},
        {"*", {ftAll}, false, false, {".oculto", "a.objeto3d", "b.txt", "c.x3d", "semponto"}, "ftAll lists hidden files"},
        {"txt", {ftArchive}, false, false, {"b.txt"}, "plain letters are looked for anywhere"},
        {"*.txt", {}, true, true, {"..", "sub", "b.txt"}, "the parent entry with folders on"},
        {"*.txt", {}, false, true, {"b.txt"}, "no parent entry without folders"},
        {"nada", {}, true, false, {"sub"}, "folders are not masked"},
    };
    // Each row sets all four properties, so no row depends on what the row before it left.
    List->Loaded();
    List->SetDirectory(Folder);
    for (const Row& R : Rows) {
        SCOPED_TRACE(R.Why);
        List->SetMask(R.Mask);
        List->SetFileTypes(R.Types);
        List->SetDisplayDirectory(R.Dirs);
        List->SetDisplayParentDir(R.Parent);
        EXPECT_EQ(Names(), R.Expected);
    }
}

TEST_F(FileListTest, ReportColumnsAndDetailTexts) {
    List->SetViewStyle(vsReport);
    List->Loaded();
    std::vector<std::string> Captions;
    std::vector<int> Widths;
    for (int C = 0; C < List->ColumnCount(); ++C) {
        Captions.push_back(List->Column(C)->Caption);
        Widths.push_back(List->Column(C)->Width);
    }
    EXPECT_EQ(Captions, (std::vector<std::string>{"Nome", "Tamanho", "Tipo", "Modifica\xE7\xE3o"}));
    // The four default report columns, with Tamanho right-aligned for its padded numbers.
    EXPECT_EQ(Widths, (std::vector<int>{150, 60, 130, 100}));
    EXPECT_EQ(List->Column(1)->Alignment, taRightJustify);

    List->SetViewColumns({fiName, fiAttributes, fiDosExt, fiPath});
    List->SetDisplayParentDir(true);
    List->SetDirectory(Folder);
    EXPECT_EQ(List->ColumnCount(), 5) << "Nome and Tamanho always, then the three shown";
    EXPECT_EQ(List->Column(1)->Width, 0) << "Tamanho is there but hidden";
    const TListItem* Text = Find("b.txt");
    ASSERT_NE(Text, nullptr);
    // Sizes are right-aligned in ten characters, nine blanks and a 5; a file's attribute column is
    // empty where the folder shows D, and the path column holds Folder with its trailing slash.
    EXPECT_EQ(Text->SubItems, (std::vector<std::string>{"         5", "", ".txt", Folder}));
    const TListItem* Sub = Find("sub");
    ASSERT_NE(Sub, nullptr);
    // The folder's empty size column is what the double-click test uses to tell folders from
    // files.
    EXPECT_EQ(Sub->SubItems, (std::vector<std::string>{"", "D", "", Folder}));

    // fiAll shows every information column: nine sub-items after the name.
    List->SetViewColumns({fiAll});
    const TListItem* All = Find("b.txt");
    ASSERT_NE(All, nullptr);
    ASSERT_EQ(All->SubItems.size(), 9u);
    // "dd/mm/yyyy  hh:nn": the short date and the time without seconds, two blanks between.
    EXPECT_EQ(All->SubItems[2].size(), 17u);
    EXPECT_EQ(All->SubItems[2].substr(10, 2), "  ");
    EXPECT_FALSE(All->SubItems[1].empty()) << "the type name";
}

TEST_F(FileListTest, HeaderClicksSortAndFoldersStayOnTop) {
    List->SetViewStyle(vsReport);
    List->Loaded();
    List->SetDirectory(Folder);
    ASSERT_TRUE(ShowAndActivate(*Form));
    std::vector<std::string> Clicked;
    List->OnColumnClick = [&](TObject*, TListColumn* Column) { Clicked.push_back(Column->Caption); };

    // Ascending by size, 5, 20 then 300 bytes, with the folder kept first.
    ClickHeader(fiSize);
    EXPECT_EQ(List->SortColumn(), fiSize);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "b.txt", "c.x3d", "a.objeto3d"}));
    // The same header again flips the order to descending.
    ClickHeader(fiSize);
    EXPECT_TRUE(TFileList::SortDescending());
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "a.objeto3d", "c.x3d", "b.txt"}));
    // A different header keeps the descending direction: names from c down to a, the folder still
    // first.
    ClickHeader(fiName);
    EXPECT_EQ(Names(), (std::vector<std::string>{"sub", "c.x3d", "b.txt", "a.objeto3d"})) << "the direction stays";
    // OnColumnClick fires on each header click as well as the sort.
    EXPECT_EQ(Clicked, (std::vector<std::string>{"Tamanho", "Tamanho", "Nome"}));

    List->SetSortColumn(fiCreated); // not shown: ignored
    // fiAll brings the sort back to the name column without flipping the direction.
    List->SetSortColumn(fiAll);
    EXPECT_EQ(List->SortColumn(), fiName);
    EXPECT_TRUE(TFileList::SortDescending());
}

TEST_F(FileListTest, TwoListsShareTheirDirectionAndANewListResetsIt) {
    List->Loaded();
    TFileList Other(nullptr);
    // The direction is shared by all lists: List's call makes it descending, Other's call toggles
    // it back, List's second call makes it descending again, and constructing Third resets it to
    // ascending.
    List->SetSortColumn(fiName);
    EXPECT_TRUE(TFileList::SortDescending());
    Other.SetSortColumn(fiName);
    EXPECT_FALSE(TFileList::SortDescending());
    List->SetSortColumn(fiName);
    TFileList Third(nullptr);
    EXPECT_FALSE(TFileList::SortDescending());
}

TEST_F(FileListTest, DoubleClickOnAFolderChangesFolder) {
    List->SetViewStyle(vsList);
    List->Loaded();
    List->SetDirectory(Folder);
    List->OnDblClick = [&](TObject*) {
        // Folders have an empty size sub-item and files do not, so the handler enters folders and
        // leaves files alone.
        if (const TListItem* Item = List->Selected(); Item && Item->SubItems.at(0).empty())
            List->SetDirectory(List->Directory() + Item->Caption);
    };
    ASSERT_TRUE(ShowAndActivate(*Form));
    const TRect R = List->ItemRect(Find("sub"));
    ASSERT_GT(R.Width(), 0);
    // A real double click near the left edge of the "sub" row.
    MouseDoubleClick(*List, R.Left + 4, R.Top + R.Height() / 2);
    // Waits, pumping events, until the list shows only the subfolder's file.
    EXPECT_TRUE(PumpUntil([&] { return Names() == std::vector<std::string>{"dentro.x3d"}; }));
    // The new directory ends in a backslash, not the "/" Folder was given.
    EXPECT_EQ(List->Directory(), Folder + "sub\\");
}

TEST_F(FileListTest, AddFileLooksThePathUp) {
    List->Loaded();
    std::vector<std::string> Added;
    List->OnFileAdd = [&](TObject*, TListItem*, const AnsiString& Path, const TSearchRec& Entry) {
        Added.push_back(Path + " " + std::to_string(Entry.Size));
    };
    // A missing path adds nothing and returns nullptr.
    EXPECT_EQ(List->AddFile(Folder + "nao existe.txt"), nullptr);
    EXPECT_EQ(List->ItemCount(), 0);
    TListItem* Item = List->AddFile(Folder + "c.x3d");
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->Caption, "c.x3d");
    // The size is padded to ten characters, as in the report column.
    EXPECT_EQ(Item->SubItems.at(0), "        20");
    TListItem* Placeholder = List->AddFile(Folder + "sub");
    ASSERT_NE(Placeholder, nullptr);
    EXPECT_EQ(Placeholder->Caption, "????");
    EXPECT_EQ(Added, (std::vector<std::string>{Folder + "c.x3d 20", Folder + "sub 0"}));
}

TEST_F(FileListTest, DroppedFilesArriveWithTheirPoint) {
    // Set before Loaded; the list built below without it refuses the drop, so DropFiles returns
    // false.
    List->AcceptFiles = true;
    List->Loaded();
    std::vector<std::string> Files;
    TPoint At;
    List->OnFileDrop = [&](TStrings& Dropped, std::int32_t X, std::int32_t Y) {
        for (int I = 0; I < Dropped.Count(); ++I)
            Files.push_back(Dropped.Strings(I));
        At = {X, Y};
    };
    // The files arrive in the order dropped, and the point as given.
    ASSERT_TRUE(ListViewTesting::DropFiles(*List, {Folder + "b.txt", Folder + "c.x3d"}, {30, 40}));
    EXPECT_EQ(Files, (std::vector<std::string>{Folder + "b.txt", Folder + "c.x3d"}));
    EXPECT_EQ(At.X, 30);
    EXPECT_EQ(At.Y, 40);

    TFileList Closed(Form.get());
    Closed.SetParent(Form.get());
    Closed.Loaded();
    EXPECT_FALSE(ListViewTesting::DropFiles(Closed, {Folder + "b.txt"}, {1, 1}));
}

} // namespace
