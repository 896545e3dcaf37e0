// Real input for tests: mouse and key events handed to Qt as the window system hands them
// (so double-click detection, grabs and focus all run), event pumping, and pictures of a
// control, either as it paints or as the screen holds it.
#pragma once

#include "platform/gfx/Color.h"
#include "platform/gui/Messages.h"
#include "platform/rtl/AnsiString.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TControl;
class TCustomForm;

namespace GuiTesting {

// Makes the offscreen Qt application for a test program (before any control exists).
void UseOffscreenPlatform();

void ProcessEvents();
bool PumpUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout);

// The title the desktop shows for the form's window (UTF-8): the xcb platform appends
// a dash and the application's display name when one has been set and the title does not
// end with it already.
std::string DesktopTitle(TCustomForm& Form);

// Shows the form and waits until it is exposed and active.
bool ShowAndActivate(TCustomForm& Form, std::chrono::milliseconds Timeout);

// Another program's window takes the desktop's focus (false) or one of ours gets it back
// (true): raises Qt's application state signal as the desktop's platform does; the offscreen
// platform never reports the application inactive.
void SetApplicationActive(bool Active);

// X and Y are client coordinates of Control; Shift adds the modifier keys.
void MousePress(TControl& Control, TMouseButton Button, int X, int Y, TShiftState Shift);
void MouseRelease(TControl& Control, TMouseButton Button, int X, int Y, TShiftState Shift);
void MouseMove(TControl& Control, int X, int Y, TShiftState Shift);
void MouseDoubleClick(TControl& Control, TMouseButton Button, int X, int Y, TShiftState Shift);
void MouseWheel(TControl& Control, int X, int Y, int Delta, TShiftState Shift);

// Keys go to the focused window, as the keyboard's do. Key is a VK_* code; the text typed
// follows the key and Shift (letters, digits, space, Enter, Tab, Backspace, Escape).
void KeyDown(std::uint16_t Key, TShiftState Shift);
void KeyUp(std::uint16_t Key, TShiftState Shift);
// Types Windows-1252 text, one character at a time.
void TypeText(const AnsiString& Text);

// A picture: 0x00bbggrr pixels, row by row.
struct TPicture {
    int Width = 0, Height = 0;
    std::vector<TColor> Pixels;
    TColor Pixel(int X, int Y) const;
    bool SavePng(const std::string& FileName) const;
};

// The control painted now (the paint events run).
TPicture Grab(TControl& Control);
// What the screen holds for the control: only what has been presented, nothing painted on
// the way.
TPicture GrabScreen(TControl& Control);

// The modal dialog shown now (a message box or a common dialog), as a user reads it. Texts
// are UTF-8: the title, the labels, the buttons and the columns' titles of its lists. Cut
// names each of those, and each visible cell of its lists, that its place does not show
// whole (a label's line or word past its edge or bottom, an elided cell, a widget outside the
// window).
struct TDialogView {
    bool Shown = false;
    bool Active = false; // it has the keyboard
    std::string Title;
    std::vector<std::string> Texts;
    std::vector<std::string> Cut;
    // The visible cells of its lists as they are drawn, and the texts of its visible boxes.
    std::vector<std::string> Cells;
    std::vector<std::string> Boxes;
    int Width = 0, Height = 0;
};
TDialogView ModalDialog();
// Ends the modal dialog as its OK (true) or its Cancel (false) button would.
void CloseModalDialog(bool Accept);
TPicture GrabModalDialog();
// The font dialog's face (UTF-8), and a change of its style and size alone, as a user makes
// it in the dialog's lists; SetFontDialogFamily picks another face.
std::string FontDialogFamily();
void SetFontDialogStyleAndSize(bool Bold, bool Italic, int Size);
void SetFontDialogFamily(const std::string& Family);

} // namespace GuiTesting
