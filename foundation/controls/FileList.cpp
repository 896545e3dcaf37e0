// TFileList: listing, details, columns and the sort shared by every file list of the program.
#include "foundation/controls/FileList.h"

#include "foundation/controls/MaskSearch.h"
#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/TextCompare.h"

namespace {

// One direction for all file lists, as the original kept it in one unit variable.
bool Descending = false;

// The attribute bit that Passes checks against ftTemporary and that AttributeLetters shows as "T".
constexpr std::int32_t faTemporary = 0x100;

// One detail column as BuildColumns creates it: its header text, the width it gets when shown (a
// hidden Name or Size column gets 0) and its alignment, which is right-aligned for the size.
struct TColumnLayout {
    AnsiString Caption;
    int Width;
    TAlignment Alignment;
};

// Indexed by TFileInfo, fiName .. fiPath.
const TColumnLayout ColumnLayouts[] = {
    {"Nome", 150, taLeftJustify},      {"Tamanho", 60, taRightJustify},
    {"Tipo", 130, taLeftJustify},      {"Modificação"_a, 100, taLeftJustify},
    {"Criação"_a, 100, taLeftJustify}, {"Último Acesso"_a, 85, taLeftJustify},
    {"Atributos", 60, taLeftJustify},  {"Dos Nome", 130, taLeftJustify},
    {"Dos Ext.", 60, taLeftJustify},   {"Caminho", 200, taLeftJustify},
};

// The three columns whose texts are dates; Compare reverses their order once more after the
// direction has been applied.
bool IsDateColumn(TFileInfo Info) {
    return Info == fiModified || Info == fiCreated || Info == fiLastAccess;
}

// The locale's short date format, two spaces, then hours and minutes; a short format of
// "dd/mm/yyyy" makes the pattern "dd/mm/yyyy  hh:nn".
AnsiString DateText(TDateTime Time) {
    return FormatDateTime(FormatSettings().ShortDateFormat + "  hh:nn", Time);
}

// Letters come in a fixed order, D, A, R, S, H, T, whatever order the bits are in. A read-only
// archive gives "AR", a hidden folder gives "DH", and an entry with none of these bits gives an
// empty text.
AnsiString AttributeLetters(std::int32_t Attr) {
    AnsiString Letters;
    if (Attr & faDirectory) Letters += 'D';
    if (Attr & faArchive) Letters += 'A';
    if (Attr & faReadOnly) Letters += 'R';
    if (Attr & faSysFile) Letters += 'S';
    if (Attr & faHidden) Letters += 'H';
    if (Attr & faTemporary) Letters += 'T';
    return Letters;
}

// Puts ";" between the items and never at the ends: folders "C:\A\" and "D:\" give "C:\A\;D:\",
// and an empty list gives an empty text.
AnsiString Joined(const TStringList& List) {
    AnsiString Text;
    for (int I = 0; I < List.Count(); ++I)
        Text += (I ? ";" : "") + List.Strings(I);
    return Text;
}

} // namespace

// Constructing any file list resets the shared direction to ascending for every list. The folder
// list is sorted and drops repeats, so Directory returns the folders in sorted order, each once,
// whatever order SetDirectory received them in.
TFileList::TFileList(TComponent* AOwner) : TFileListView(AOwner) {
    Descending = false;
    FFolders.SetSorted(true);
    FFolders.Duplicates = dupIgnore;
    MaskListFromText("*.*", FMasks, true, false);
    // No info has a column until BuildColumns runs, so InfoColumn answers -1 and Compare sorts by
    // name.
    FInfoColumn.fill(-1);
}

bool TFileList::SortDescending() {
    return Descending;
}

void TFileList::Loaded() {
    TFileListView::Loaded();
    // Columns are built once the stored properties are loaded, because which columns exist depends
    // on ViewColumns.
    BuildColumns();
}

AnsiString TFileList::Directory() const {
    return Joined(FFolders);
}

// Cuts Value at each ";" and ends each piece with a path delimiter. The loop runs until Start
// passes the size, so the piece after the last ";" (or the whole text, if there is none) is taken
// too; npos from find is held to the size. "C:\A;;D:\B\" gives "C:\A\" and "D:\B\". An empty Value
// leaves no folders, so ListFiles lists nothing.
void TFileList::SetDirectory(const AnsiString& Value) {
    FFolders.Clear();
    std::size_t Start = 0;
    while (Start <= Value.size()) {
        const std::size_t Cut = std::min(Value.find(';', Start), Value.size());
        const AnsiString Folder = Value.substr(Start, Cut - Start);
        // An empty piece names no folder (it would be the drive's root).
        if (!Folder.empty())
            FFolders.Add(IsPathDelimiter(Folder.back()) ? Folder : Folder + "\\");
        Start = Cut + 1;
    }
    // Each setter relists immediately, so setting several properties lists the folders once per
    // setter.
    ListFiles();
}

AnsiString TFileList::Mask() const {
    return Joined(FMasks);
}

void TFileList::SetMask(const AnsiString& Value) {
    MaskListFromText(Value, FMasks, true, false);
    ListFiles();
}

void TFileList::SetFileTypes(TFileTypes Value) {
    FFileTypes = Value;
    ListFiles();
}

void TFileList::SetDisplayDirectory(bool Value) {
    FDisplayDirectory = Value;
    ListFiles();
}

void TFileList::SetDisplayParentDir(bool Value) {
    FDisplayParentDir = Value;
    // The flag only matters while folders are listed; otherwise there is nothing to relist.
    if (FDisplayDirectory)
        ListFiles();
}

void TFileList::SetViewColumns(TFileInfos Value) {
    FViewColumns = Value;
    // Outside report view the set is only stored: no columns are rebuilt, and the items keep the
    // details they were filled with until something relists them. Loaded builds columns from
    // whatever set is stored at that point.
    if (ViewStyle() != vsReport)
        return;
    BuildColumns();
    ListFiles();
}

void TFileList::SetSortColumn(TFileInfo Value) {
    // A hidden column or fiAll cannot become the sort column. Clicking the current column flips
    // the direction shared by all file lists; choosing a new column keeps the present direction.
    // Items are re-sorted here only in report view; other views pick up the new sort at the next
    // ListFiles.
    if (Value == fiAll || !Shows(Value))
        return;
    if (Value == FSortColumn)
        Descending = !Descending;
    else
        FSortColumn = Value;
    if (ViewStyle() == vsReport)
        SortItems();
}

void TFileList::ColClick(TListColumn* Column) {
    const auto Index = static_cast<std::size_t>(Column->Index);
    // FColumnInfo maps a header index back to its info. A header past its end, one not made by
    // BuildColumns, changes no sort but still reaches the base handler.
    if (Index < FColumnInfo.size())
        SetSortColumn(FColumnInfo[Index]);
    TFileListView::ColClick(Column);
}

void TFileList::BuildColumns() {
    ClearColumns();
    FColumnInfo.clear();
    FInfoColumn.fill(-1);
    // Columns follow the enum's order, which is the order FillDetails appends sub-items, so
    // sub-item k belongs to column k + 1. Name and Size are created even when not chosen, at width
    // 0, because the size sub-item is always filled and Compare reads it to tell folders apart.
    // With the default set, Type is column 2 and Modified is column 3; choosing only Path puts
    // Path at column 2.
    for (int I = fiName; I <= fiPath; ++I) {
        const auto Info = static_cast<TFileInfo>(I);
        const bool Always = Info == fiName || Info == fiSize;
        if (!Always && !Shows(Info))
            continue;
        const TColumnLayout& Layout = ColumnLayouts[I];
        AddColumn(Layout.Caption, Shows(Info) ? Layout.Width : 0, Layout.Alignment);
        FInfoColumn[Info] = static_cast<int>(FColumnInfo.size());
        FColumnInfo.push_back(Info);
    }
}

bool TFileList::Passes(std::int32_t Attr) const {
    // With ftAll, every entry passes. Otherwise, each attribute bit listed below that the entry
    // has must have its type in the set, so an entry with none of these bits passes. With the
    // default set {ftArchive, ftReadonly}, a read-only archive passes and a hidden file does not.
    if (FFileTypes.Contains(ftAll))
        return true;
    const std::pair<std::int32_t, TFileType> Rules[] = {
        {faArchive, ftArchive}, {faReadOnly, ftReadonly}, {faHidden, ftHidden},
        {faSysFile, ftSystem},  {faTemporary, ftTemporary},
    };
    for (const auto& [Bit, Type] : Rules) {
        if ((Attr & Bit) && !FFileTypes.Contains(Type))
            return false;
    }
    return true;
}

void TFileList::FillDetails(TListItem* Item, const AnsiString& Folder, const TSearchRec& Entry) {
    // Appends sub-items in column order, only for shown columns, with the size always first. File
    // sizes are right-aligned in ten places so that texts of equal width compare like the numbers:
    // 900 becomes seven spaces and "900", the same width as "      1234". Folders get an empty
    // size, which is the mark Compare uses for them.
    const bool IsFolder = (Entry.Attr & faDirectory) != 0;
    const AnsiString Path = Folder + Entry.Name;
    // Sizes of 4 GiB and more show their low 32 bits, as the directory entry's size field.
    const auto Low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(Entry.Size));
    Item->SubItems.push_back(IsFolder ? AnsiString() : Format("%10d", {static_cast<std::int64_t>(Low)}));
    // The shell is asked once per entry, and only when a type or date column is shown. Folders
    // take the type name read once for all folders rather than their own.
    const bool Dates = Shows(fiModified) || Shows(fiCreated) || Shows(fiLastAccess) || Shows(fiType);
    const TShellFileInfo Info = Dates ? ShellFileInfo(Path) : TShellFileInfo();
    if (Shows(fiType))
        Item->SubItems.push_back(IsFolder ? FolderInfo().TypeName : Info.TypeName);
    if (Shows(fiModified))
        Item->SubItems.push_back(DateText(Info.Modified));
    if (Shows(fiCreated))
        Item->SubItems.push_back(DateText(Info.Created));
    if (Shows(fiLastAccess))
        Item->SubItems.push_back(DateText(Info.Accessed));
    if (Shows(fiAttributes))
        Item->SubItems.push_back(AttributeLetters(Entry.Attr));
    // Linux names have no short (8.3) form: the long name stands for it, as on Windows.
    if (Shows(fiDosName))
        Item->SubItems.push_back(Entry.Name);
    if (Shows(fiDosExt))
        Item->SubItems.push_back(ExtractFileExt(Entry.Name));
    if (Shows(fiPath))
        Item->SubItems.push_back(Folder);
    UpdateItem(Item);
}

void TFileList::AddEntry(const AnsiString& Folder, const TSearchRec& Entry) {
    TListItem* Item = nullptr;
    // A folder starts as a placeholder and then takes the entry's name as its caption; a file gets
    // the view's item with its shell icon. OnFileAdd receives the full path after the details are
    // filled in.
    if (Entry.Attr & faDirectory) {
        Item = AddPlaceholder();
        Item->Caption = Entry.Name;
    } else {
        Item = TFileListView::AddFile(Folder + Entry.Name);
    }
    FillDetails(Item, Folder, Entry);
    if (OnFileAdd)
        OnFileAdd(this, Item, Folder + Entry.Name, Entry);
}

TListItem* TFileList::AddFile(const AnsiString& Path) {
    // Unlike ListFiles, no mask or attribute filter is applied here. The search record is copied
    // and the search closed before the item is built.
    TSearchRec Entry;
    if (FindFirst(Path, faAnyFile, Entry) != 0)
        return nullptr;
    const TSearchRec Found = Entry;
    FindClose(Entry);
    const AnsiString Folder = ExtractFilePath(Path);
    const bool IsFolder = (Found.Attr & faDirectory) != 0 || Found.Name == "..";
    TListItem* Item = IsFolder ? AddPlaceholder() : TFileListView::AddFile(Path);
    FillDetails(Item, Folder, Found);
    if (OnFileAdd)
        OnFileAdd(this, Item, Path, Found);
    return Item;
}

void TFileList::ListFiles() {
    // Empties the view and fills it from each folder in turn, searching each with "*" for any
    // attribute. Updates are held until the end; the view stays in icon style while it fills and
    // returns to its own style after the sort. The hourglass shows for the whole listing.
    const THourGlass Busy;
    const TViewStyle Style = ViewStyle();
    BeginUpdate();
    ClearItems();
    SetViewStyle(vsIcon);
    for (int F = 0; F < FFolders.Count(); ++F) {
        const AnsiString Folder = FFolders.Strings(F);
        TSearchRec Entry;
        for (int Found = FindFirst(Folder + "*", faAnyFile, Entry); Found == 0; Found = FindNext(Entry)) {
            const bool IsFolder = (Entry.Attr & faDirectory) != 0;
            if (!Passes(Entry.Attr))
                continue;
            // Files must pass the masks. Folders pass on attributes alone and show only with
            // DisplayDirectory: "." never shows, and ".." shows only with DisplayParentDir as
            // well. Passes runs first, so a hidden folder is dropped unless ftHidden or ftAll is
            // set.
            if (!IsFolder && NameFitsMaskList(Entry.Name, &FMasks, true, false))
                AddEntry(Folder, Entry);
            else if (IsFolder && Entry.Name != "." && FDisplayDirectory && (Entry.Name != ".." || FDisplayParentDir))
                AddEntry(Folder, Entry);
            // Pending messages are handled after each entry, whether found or skipped, so the
            // window keeps responding during a long listing.
            if (Application)
                Application->ProcessMessages();
        }
        FindClose(Entry);
    }
    SortItems();
    SetViewStyle(Style);
    EndUpdate();
}

void TFileList::SortItems() {
    // Compare decides the order, reading the list's current sort column and the shared direction
    // at the moment of sorting.
    CustomSort([this](const TListItem& A, const TListItem& B) { return Compare(A, B); });
}

// A negative result puts A first. Items with an empty size sub-item, or none at all, count as
// folders and go before files in either direction. Name, or a sort column with no sub-item (column
// 0 or -1), compares the captions upper-cased. Any other column compares its sub-item at Column -
// 1, upper-cased, and falls back to the captions when the texts are equal.
int TFileList::Compare(const TListItem& A, const TListItem& B) const {
    const auto SizeText = [](const TListItem& Item) {
        return Item.SubItems.empty() ? AnsiString() : Item.SubItems[0];
    };
    const bool FolderA = SizeText(A).empty(), FolderB = SizeText(B).empty();
    // Folders stay on top whatever the direction.
    if (FolderA != FolderB)
        return FolderA ? -1 : 1;
    const auto Captions = [&] { return AnsiCompareStr(AnsiUpperCase(A.Caption), AnsiUpperCase(B.Caption)); };
    int Result = 0;
    const int Column = FInfoColumn[FSortColumn];
    if (FSortColumn == fiName || Column <= 0) {
        Result = Captions();
    } else {
        const auto Text = [Column](const TListItem& Item) {
            const auto Sub = static_cast<std::size_t>(Column - 1);
            return Sub < Item.SubItems.size() ? AnsiUpperCase(Item.SubItems[Sub]) : AnsiString();
        };
        Result = AnsiCompareStr(Text(A), Text(B));
        if (Result == 0)
            Result = Captions();
    }
    // Descending on a date column negates the result twice, so the date texts then sort in plain
    // ascending text order.
    if (Descending)
        Result = -Result;
    // The date texts sort the other way round, as the original did.
    if (IsDateColumn(FSortColumn))
        Result = -Result;
    return Result;
}
