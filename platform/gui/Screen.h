// TScreen: the forms that exist, the active form and control, the screen cursor (with the
// hourglass), the program's own cursors, and the screen's size and metrics.
#pragma once

#include "platform/gui/Component.h"
#include "platform/gui/Cursors.h"
#include "platform/gfx/Types.h"

#include <map>
#include <string>
#include <vector>

class TCustomForm;
class TWinControl;

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(static_cast<std::size_t>(Index)); }
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;

    // The cursor over every window of the program; crDefault gives each control its own.
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);
    // Registers a cursor image (a .cur, .png or .xpm file) under a program's own id. A file
    // that cannot be read leaves the id showing the arrow, so a missing resource costs only
    // the cursor's look.
    bool SetCursorImage(TCursor Id, const std::string& FileName, int HotX = 0, int HotY = 0);
    bool HasCursor(TCursor Id) const;

    int Width() const;
    int Height() const;
    int PixelsPerInch() const;
    // The work area: the screen less the desktop's panels.
    int WorkAreaWidth() const;
    int WorkAreaHeight() const;

    TNotifyEvent OnActiveFormChange;

    // For the layer: forms come and go; the active form changed.
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void ActiveFormChanged();

private:
    std::vector<TCustomForm*> FForms;
    TCursor FCursor = crDefault;
    TCustomForm* FLastActive = nullptr;
};

extern TScreen* Screen;

// Win32 GetSystemMetrics for the indexes the suite asks about (classic scheme values for
// frames and bars, the real screen for its size).
enum : int {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CXBORDER = 5, SM_CYBORDER = 6, SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13, SM_CYCURSOR = 14,
    SM_CYMENU = 15, SM_CXFULLSCREEN = 16, SM_CYFULLSCREEN = 17, SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37, SM_CXFIXEDFRAME = 7, SM_CYFIXEDFRAME = 8, SM_CXFRAME = 32,
    SM_CYFRAME = 33, SM_CXSIZEFRAME = 32, SM_CYSIZEFRAME = 33, SM_CYSMCAPTION = 51,
    SM_CXMAXIMIZED = 61, SM_CYMAXIMIZED = 62,
};
int GetSystemMetrics(int Index);
// The double-click time in milliseconds (Win32 GetDoubleClickTime).
unsigned GetDoubleClickTime();

// Shows the hourglass for the life of the object and restores the cursor before it.
class THourGlass {
public:
    THourGlass();
    ~THourGlass();
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TCursor FSaved;
};
