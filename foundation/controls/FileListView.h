// TFileListView: a list view of files with the system's icons, which can take files dropped
// from the desktop.
#pragma once

#include "platform/gui/ListView.h"
#include "platform/rtl/StringList.h"

#include <functional>

using TFileDropEvent = std::function<void(TStrings& Files, std::int32_t X, std::int32_t Y)>;

class TFileListView : public TCustomListView {
public:
    explicit TFileListView(TComponent* AOwner);

    // Outside design mode, the window takes dropped files per AcceptFiles.
    void Loaded() override;

    // An item captioned with the name part of Path, with the system's icon for Path.
    virtual TListItem* AddFile(const AnsiString& Path);
    // An item captioned "????" with the folder icon.
    virtual TListItem* AddPlaceholder();

    bool AcceptFiles = false;
    TFileDropEvent OnFileDrop;

    void WndProc(TMessage& Message) override;

protected:
    // The icon and type name of folders, read once for the Windows folder.
    static const TShellFileInfo& FolderInfo();
};
