// The Win32 caret: one per thread, owned by a window, a solid block drawn inverted on that
// window's backing store. It does not blink: the owner hides it around its own drawing, as
// Win32 asks (HideCaret before painting, ShowCaret after), so the inversion never lands on a
// picture it did not make. Hide and show nest as in Win32: the caret is on the screen when it
// was shown as often as it was hidden, plus once.
#pragma once

#include "platform/gui/Messages.h"

// A caret Width x Height for the window; any earlier caret goes. Hidden until ShowCaret.
bool CreateCaret(HWND Window, int Width, int Height);
// Moves the caret of the calling thread (client coordinates of its window).
bool SetCaretPos(int X, int Y);
// False when Window does not own the caret (nullptr: whichever window owns it).
bool ShowCaret(HWND Window);
bool HideCaret(HWND Window);
bool DestroyCaret();

// Where the caret stands, for tests and the accessibility of the layer: false without one.
struct TCaretState {
    HWND Window = nullptr;
    int X = 0, Y = 0, Width = 0, Height = 0;
    bool Shown = false; // on the screen now
};
bool GetCaretState(TCaretState& State);
