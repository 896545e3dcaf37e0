// TCustomListView: the class library's list view as the file lists use it: the four view
// styles, columns with captions, widths and alignment, items with a caption, sub-items and an
// image of the system's shared icon list, sorting through a comparison, selection, and the
// header's column click. Backed by Qt item views over one model: a tree view for the report
// style, a list view for the icon, small icon and list styles.
#pragma once

#include "platform/gui/StdCtrls.h"
#include "platform/gui/WinControl.h"
#include "platform/rtl/DateTime.h"

#include <functional>
#include <memory>
#include <vector>

enum TViewStyle : std::uint8_t { vsIcon, vsSmallIcon, vsList, vsReport };
enum TSortType : std::uint8_t { stNone, stData, stText, stBoth };

// The shell's drop message: WParam points to a TDropFiles while it is handled.
constexpr std::uint32_t WM_DROPFILES = 0x0233;
struct TDropFiles {
    std::vector<AnsiString> Files; // suite names of the dropped files
    TPoint Point;                  // client coordinates of the drop
};

class TListColumn {
public:
    AnsiString Caption;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
    int Index = 0;
};

class TListItem {
public:
    AnsiString Caption;
    std::vector<AnsiString> SubItems;
    int ImageIndex = -1; // into the system's icon list
    void* Data = nullptr;
    bool Selected = false;
    int Index() const { return FIndex; }

private:
    friend class TCustomListView;
    int FIndex = 0;
};

using TLVColumnClickEvent = std::function<void(TObject* Sender, TListColumn* Column)>;
// < 0 when Item1 goes first.
using TLVCompare = std::function<int(const TListItem& Item1, const TListItem& Item2)>;

class TCustomListView : public TWinControl {
public:
    explicit TCustomListView(TComponent* AOwner);
    ~TCustomListView() override;

    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle Value);

    // Columns: shown in the report style; a width of 0 hides one.
    int ColumnCount() const { return static_cast<int>(FColumns.size()); }
    TListColumn* Column(int Index) const { return FColumns.at(static_cast<std::size_t>(Index)).get(); }
    TListColumn* AddColumn(const AnsiString& Caption, int Width, TAlignment Alignment = taLeftJustify);
    void ClearColumns();

    int ItemCount() const { return static_cast<int>(FItems.size()); }
    TListItem* Item(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    TListItem* AddItem();
    void ClearItems();
    // While updating, changes reach the window once, at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Tells the window an item's texts or image changed.
    void UpdateItem(TListItem* Item);
    // Stable: items that compare equal keep their order.
    void CustomSort(const TLVCompare& Compare);

    TListItem* Selected() const;
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool Value);
    // The caption under the point (client coordinates), or nullptr.
    TListItem* GetItemAt(int X, int Y);
    // Where an item is drawn, in client coordinates (empty when it is not shown).
    TRect ItemRect(const TListItem* Item);
    // Where a column's header is, in client coordinates (report style).
    TRect HeaderRect(int ColumnIndex);

    bool ColumnClick = true;
    bool ReadOnly = false;
    bool HideSelection = true;
    TSortType SortType = stNone;
    TLVColumnClickEvent OnColumnClick;
    TNotifyEvent OnChange;

protected:
    QWidget* CreateWidget() override;
    std::uint32_t DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    // The header's column click: the class library's notification, then OnColumnClick.
    virtual void ColClick(TListColumn* Column);
    // Whether the window takes files dropped from the desktop (Win32 DragAcceptFiles); they
    // come as WM_DROPFILES.
    void DragAcceptFiles(bool Accept);

public:
    struct Impl;

private:
    void Refresh();
    void Renumber();

    std::unique_ptr<Impl> FListImpl;
    std::vector<std::unique_ptr<TListColumn>> FColumns;
    std::vector<std::unique_ptr<TListItem>> FItems;
    TViewStyle FViewStyle = vsIcon;
    int FUpdateCount = 0;
    bool FDirty = false;
    bool FMultiSelect = false;
    bool FShowColumnHeaders = true;
    bool FAcceptFiles = false;
};

// The shell's file information (SHGetFileInfo): the index of a path's icon in the system's
// shared icon list and the name of its type, as the desktop names them; with the entry's
// times in local time (as the directory-entry record holds them; where the file system keeps
// no creation time, the last write stands for it).
struct TShellFileInfo {
    int IconIndex = -1;
    AnsiString TypeName;
    TDateTime Created = 0;
    TDateTime Modified = 0;
    TDateTime Accessed = 0;
};
// A folder gets the desktop's folder icon and name; a missing path the generic file's.
TShellFileInfo ShellFileInfo(const AnsiString& Path);

// For tests: the drop of files from the desktop at a point of the control, through Qt's drop
// path (false when the control does not take dropped files).
namespace ListViewTesting {
bool DropFiles(TCustomListView& View, const std::vector<AnsiString>& Files, TPoint Point);
}
