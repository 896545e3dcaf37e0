// TFileListView: items from paths with the shell's icons; dropped files handed on as a list.
#include "foundation/controls/FileListView.h"

#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"

TFileListView::TFileListView(TComponent* AOwner) : TCustomListView(AOwner) {}

void TFileListView::Loaded() {
    TCustomListView::Loaded();
    // Acceptance of dropped files is set from AcceptFiles once the stored properties are loaded,
    // and never in the designer.
    if (!ComponentState().Contains(csDesigning))
        DragAcceptFiles(AcceptFiles);
}

const TShellFileInfo& TFileListView::FolderInfo() {
    // Read on the first call and kept for the rest of the program; every view shares it.
    static const TShellFileInfo Info = ShellFileInfo(WindowsFolder());
    return Info;
}

TListItem* TFileListView::AddFile(const AnsiString& Path) {
    TListItem* Item = AddItem();
    Item->Caption = ExtractFileName(Path);
    Item->ImageIndex = ShellFileInfo(Path).IconIndex;
    UpdateItem(Item);
    return Item;
}

TListItem* TFileListView::AddPlaceholder() {
    TListItem* Item = AddItem();
    // A caption for the caller to replace; TFileList does so for the folders it lists.
    Item->Caption = "????";
    Item->ImageIndex = FolderInfo().IconIndex;
    UpdateItem(Item);
    return Item;
}

void TFileListView::WndProc(TMessage& Message) {
    if (Message.Msg != WM_DROPFILES) {
        TCustomListView::WndProc(Message);
        return;
    }
    // WM_DROPFILES carries a TDropFiles in WParam. The message never reaches the base handler,
    // even when the pointer is null; the dropped names are copied into a list and passed to
    // OnFileDrop along with the drop point.
    const auto* Drop = reinterpret_cast<const TDropFiles*>(Message.WParam);
    if (!Drop)
        return;
    TStringList Files;
    for (const AnsiString& File : Drop->Files)
        Files.Add(File);
    if (OnFileDrop)
        OnFileDrop(Files, Drop->Point.X, Drop->Point.Y);
}
