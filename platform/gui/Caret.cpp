/*
 * Keeps a single caret in one file-level record and draws it by inverting a rectangle on the
 * owning control's canvas. CreateCaret binds it to a window that maps to a TCustomControl.
 * SetCaretPos, ShowCaret and HideCaret then erase the caret before any change and draw it again
 * once the hide count is zero and the size is positive. Owner looks the control up on each call,
 * so a caret whose window no longer maps to a control is treated as absent.
 */
#include "platform/gui/Caret.h"

#include "platform/gfx/Canvas.h"
#include "platform/gui/CustomControl.h"
#include "platform/gui/WinControl_p.h"

namespace {

struct TCaret {
    HWND Window = nullptr;
    int X = 0, Y = 0, Width = 0, Height = 0;
    int HideLevel = 1; // a new caret is hidden once
    bool Drawn = false;
};

TCaret TheCaret;

TCustomControl* Owner() {
    return dynamic_cast<TCustomControl*>(GuiPrivate::FindControl(TheCaret.Window));
}

// Inverting twice restores the window's pixels, so drawing and erasing are one operation.
void Invert() {
    TCustomControl* Control = Owner();
    // With no control to draw on, the caret counts as not drawn, so no later Erase inverts pixels
    // it never drew.
    if (Control == nullptr) {
        TheCaret.Drawn = false;
        return;
    }
    Control->Canvas().InvertRect(Rect(TheCaret.X, TheCaret.Y, TheCaret.X + TheCaret.Width,
                                      TheCaret.Y + TheCaret.Height));
    TheCaret.Drawn = !TheCaret.Drawn;
}

void Erase() {
    if (TheCaret.Drawn)
        Invert();
}

void DrawIfShown() {
    // The Drawn check matters: a second inversion would wipe the caret out instead of drawing it.
    if (!TheCaret.Drawn && TheCaret.HideLevel == 0 && TheCaret.Width > 0 && TheCaret.Height > 0)
        Invert();
}

bool Owns(HWND Window) {
    return TheCaret.Window != nullptr && (Window == nullptr || Window == TheCaret.Window) &&
           Owner() != nullptr;
}

} // namespace

bool CreateCaret(HWND Window, int Width, int Height) {
    if (dynamic_cast<TCustomControl*>(GuiPrivate::FindControl(Window)) == nullptr)
        return false;
    DestroyCaret();
    // HideLevel starts at 1, so exactly one ShowCaret is needed before the caret appears.
    TheCaret = TCaret{Window, 0, 0, Width, Height, 1, false};
    return true;
}

bool SetCaretPos(int X, int Y) {
    if (!Owns(nullptr))
        return false;
    Erase();
    TheCaret.X = X;
    TheCaret.Y = Y;
    DrawIfShown();
    return true;
}

bool ShowCaret(HWND Window) {
    if (!Owns(Window))
        return false;
    if (TheCaret.HideLevel > 0)
        --TheCaret.HideLevel;
    DrawIfShown();
    return true;
}

bool HideCaret(HWND Window) {
    if (!Owns(Window))
        return false;
    Erase();
    ++TheCaret.HideLevel;
    return true;
}

bool DestroyCaret() {
    if (TheCaret.Window == nullptr)
        return false;
    Erase();
    TheCaret = TCaret{};
    return true;
}

bool GetCaretState(TCaretState& State) {
    if (!Owns(nullptr))
        return false;
    State = TCaretState{TheCaret.Window, TheCaret.X, TheCaret.Y, TheCaret.Width, TheCaret.Height,
                        TheCaret.Drawn};
    return true;
}
