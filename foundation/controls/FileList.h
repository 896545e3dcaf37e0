// TFileList: a file list view of the contents of one or more folders, filtered by name masks
// and attributes, with detail columns that sort when their header is clicked.
#pragma once

#include "foundation/controls/FileListView.h"
#include "platform/gui/Set.h"
#include "platform/rtl/FileFind.h"

#include <array>

enum TFileType : std::uint8_t { ftArchive, ftReadonly, ftSystem, ftHidden, ftTemporary, ftAll };
using TFileTypes = TSet<TFileType>;

enum TFileInfo : std::uint8_t {
    fiName, fiSize, fiType, fiModified, fiCreated, fiLastAccess, fiAttributes, fiDosName, fiDosExt,
    fiPath, fiAll,
};
using TFileInfos = TSet<TFileInfo>;

using TFileAddEvent = std::function<void(TObject* Sender, TListItem* Item, const AnsiString& Path,
                                         const TSearchRec& FindData)>;

class TFileList : public TFileListView {
public:
    explicit TFileList(TComponent* AOwner);

    void Loaded() override;
    // Looks Path up in its folder: a folder or ".." gets a placeholder, a file the view's
    // item; the details are filled and OnFileAdd fires. A path that does not exist adds
    // nothing (nullptr).
    TListItem* AddFile(const AnsiString& Path) override;

    // Folders separated by ";", each kept with a trailing "\".
    AnsiString Directory() const;
    void SetDirectory(const AnsiString& Value);
    // Masks separated by ";" or ",".
    AnsiString Mask() const;
    void SetMask(const AnsiString& Value);
    TFileTypes FileTypes() const { return FFileTypes; }
    void SetFileTypes(TFileTypes Value);
    bool DisplayDirectory() const { return FDisplayDirectory; }
    void SetDisplayDirectory(bool Value);
    bool DisplayParentDir() const { return FDisplayParentDir; }
    void SetDisplayParentDir(bool Value);
    TFileInfos ViewColumns() const { return FViewColumns; }
    void SetViewColumns(TFileInfos Value);
    TFileInfo SortColumn() const { return FSortColumn; }
    void SetSortColumn(TFileInfo Value);
    // The one sort direction of every file list of the program.
    static bool SortDescending();

    // The column that shows Info, -1 when none.
    int InfoColumn(TFileInfo Info) const { return FInfoColumn[Info]; }

    TFileAddEvent OnFileAdd;

    // Lists the folders again.
    void ListFiles();

protected:
    void ColClick(TListColumn* Column) override;

private:
    bool Shows(TFileInfo Info) const { return FViewColumns.Contains(fiAll) || FViewColumns.Contains(Info); }
    bool Passes(std::int32_t Attr) const;
    void BuildColumns();
    void FillDetails(TListItem* Item, const AnsiString& Folder, const TSearchRec& Entry);
    void AddEntry(const AnsiString& Folder, const TSearchRec& Entry);
    void SortItems();
    int Compare(const TListItem& A, const TListItem& B) const;

    TStringList FFolders;
    TStringList FMasks;
    TFileTypes FFileTypes{ftArchive, ftReadonly};
    bool FDisplayDirectory = true;
    bool FDisplayParentDir = false;
    TFileInfos FViewColumns{fiName, fiSize, fiType, fiModified};
    TFileInfo FSortColumn = fiName;
    std::vector<TFileInfo> FColumnInfo;
    std::array<int, fiAll + 1> FInfoColumn{};
};
