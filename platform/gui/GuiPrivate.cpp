// The layer's shared state: window handles, the mouse capture, the keyboard's modifiers,
// key and text conversions, and the guard that keeps exceptions out of Qt.
#include "platform/gui/WinControl_p.h"

#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTimer>

#include <unordered_map>

namespace {

// Gives each windowed control a made-up HWND and finds the control again from it, tracks which
// control holds the mouse capture and the keyboard modifiers last seen, turns Qt key events into
// virtual-key codes and typed characters, and converts text between QString and the code-page-1252
// AnsiString. State is shared through three file-level objects: the handle table, Capture and
// LastModifiers. SendMessage, PostMessage and IsWindow all resolve a handle through the table, so
// a handle works only from RegisterHandle until UnregisterHandle. Alt in MouseKeysToShiftState and
// all of KeyboardShiftState come from whatever NoteModifiers stored last.
struct HandleTable {
    std::unordered_map<HWND, TWinControl*> Controls;
    std::uintptr_t Next = 0x10000;
};

// A function-local static, so the table is built on first use whatever order the file-level
// objects are initialised in.
HandleTable& Handles() {
    static HandleTable Table;
    return Table;
}

// The control all mouse input is routed to, or null when nothing holds the capture.
TControl* Capture = nullptr;
// Kept because the MK_* mouse flags carry no Alt bit; MouseKeysToShiftState reads Alt from here.
Qt::KeyboardModifiers LastModifiers;

// A windowless control grabs through its parent's widget; with no parent there is nothing to grab
// and the result is null.
QWidget* GrabWidget(TControl* Control) {
    if (auto* Win = dynamic_cast<TWinControl*>(Control))
        return Win->Widget();
    return Control->Parent() ? Control->Parent()->Widget() : nullptr;
}

} // namespace

namespace GuiPrivate {

// The counter starts at 0x10000 and is bumped before use, so the first handle is 0x10004, the next
// 0x10008, and so on.
HWND RegisterHandle(TWinControl* Control) {
    auto& Table = Handles();
    // Handles are never reused, so a stale one names nobody instead of a newer window.
    Table.Next += 4;
    const HWND Handle = reinterpret_cast<HWND>(Table.Next);
    Table.Controls[Handle] = Control;
    return Handle;
}

void UnregisterHandle(HWND Handle) {
    Handles().Controls.erase(Handle);
}

// Gives null for any handle not in the table, including null and handles already unregistered.
TWinControl* FindControl(HWND Handle) {
    const auto& Map = Handles().Controls;
    const auto It = Map.find(Handle);
    return It == Map.end() ? nullptr : It->second;
}

TControl* CaptureControl() {
    return Capture;
}

// Setting the control that already holds the capture is a no-op, so no WM_CAPTURECHANGED is sent
// for it.
void SetCaptureControl(TControl* Control) {
    if (Control == Capture)
        return;
    if (Control)
        EndPopupLoops();
    TControl* Lost = Capture;
    Capture = Control;
    if (Lost) {
        // The old grab is released only if its widget is still Qt's grabber, so a grab taken
        // elsewhere since then is left alone.
        if (QWidget* W = GrabWidget(Lost); W && QWidget::mouseGrabber() == W)
            W->releaseMouse();
    }
    // The layer routes every mouse event that reaches one of its windows to the capture; the
    // window system's grab is for events outside them, and the offscreen platform has none.
    if (Control && QGuiApplication::platformName() != QLatin1String("offscreen")) {
        // Only a visible widget is asked to grab.
        if (QWidget* W = GrabWidget(Control); W && W->isVisible())
            W->grabMouse();
    }
    // Win32 tells the window that loses the capture, whoever took it.
    if (Lost) {
        // The message's lParam is the new holder's handle, or null when the capture goes to a
        // windowless control or to nobody.
        HWND New = nullptr;
        if (auto* Win = dynamic_cast<TWinControl*>(Control))
            New = Win->Handle();
        Lost->Perform(WM_CAPTURECHANGED, 0, reinterpret_cast<std::intptr_t>(New));
        TrackingCaptureLost(Lost);
    }
}

// Unlike SetCaptureControl this sends no WM_CAPTURECHANGED and releases whichever widget Qt
// reports as the grabber, but it still tells the tracking code the capture was lost.
void ForgetControl(TControl* Control) {
    if (Capture == Control) {
        if (QWidget* W = QWidget::mouseGrabber())
            W->releaseMouse();
        Capture = nullptr;
        TrackingCaptureLost(Control);
    }
}

void NoteModifiers(Qt::KeyboardModifiers Modifiers) {
    LastModifiers = Modifiers;
}

// Only Shift, Ctrl and Alt are mapped; other Qt modifiers such as Meta are dropped.
TShiftState ShiftFromModifiers(Qt::KeyboardModifiers Modifiers) {
    TShiftState Shift;
    if (Modifiers & Qt::ShiftModifier) Shift.Include(ssShift);
    if (Modifiers & Qt::ControlModifier) Shift.Include(ssCtrl);
    if (Modifiers & Qt::AltModifier) Shift.Include(ssAlt);
    return Shift;
}

std::uintptr_t MouseKeys(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers) {
    std::uintptr_t Keys = 0;
    if (Buttons & Qt::LeftButton) Keys |= MK_LBUTTON;
    if (Buttons & Qt::RightButton) Keys |= MK_RBUTTON;
    if (Buttons & Qt::MiddleButton) Keys |= MK_MBUTTON;
    if (Modifiers & Qt::ShiftModifier) Keys |= MK_SHIFT;
    if (Modifiers & Qt::ControlModifier) Keys |= MK_CONTROL;
    return Keys;
}

// Qt's codes for 0–9 and A–Z are their ASCII values, which the virtual-key codes share. Keypad
// digits map from VK_NUMPAD0: keypad 3 gives VK_NUMPAD0 + 3. F5 gives VK_F1 + 4. Keys not listed
// give 0.
std::uint16_t VirtualKey(const QKeyEvent& Event) {
    const int Key = Event.key();
    const bool Keypad = Event.modifiers() & Qt::KeypadModifier;
    if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
        return static_cast<std::uint16_t>(Keypad ? VK_NUMPAD0 + (Key - Qt::Key_0) : Key);
    if (Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return static_cast<std::uint16_t>(Key);
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (Key - Qt::Key_F1));
    switch (Key) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    // Shifted symbols carry the key they are on (a US layout's VK_OEM_* keys).
    case Qt::Key_Asterisk: return Keypad ? std::uint16_t(VK_MULTIPLY) : std::uint16_t('8');
    case Qt::Key_Plus: return Keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus: return Keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return Keypad ? VK_DECIMAL : 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return Keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
    }
}

// Ctrl+C gives 'C' - 'A' + 1 = 3. Returns 0 when the key types nothing.
char TypedChar(const QKeyEvent& Event) {
    const int Key = Event.key();
    const auto Modifiers = Event.modifiers();
    // Ctrl with a letter types the control character, as TranslateMessage does.
    if ((Modifiers & Qt::ControlModifier) && !(Modifiers & Qt::AltModifier) && Key >= Qt::Key_A &&
        Key <= Qt::Key_Z)
        return static_cast<char>(Key - Qt::Key_A + 1);
    switch (Key) {
    case Qt::Key_Return: case Qt::Key_Enter: return '\r';
    case Qt::Key_Backspace: return '\b';
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: case Qt::Key_Backtab: return '\t';
    default: break;
    }
    // Alt with a letter types it (WM_SYSCHAR), which is how accelerators are found.
    if ((Modifiers & Qt::AltModifier) && !(Modifiers & Qt::ControlModifier) && Key >= Qt::Key_A && Key <= Qt::Key_Z)
        return static_cast<char>((Modifiers & Qt::ShiftModifier) ? Key : Key + 32);
    const QString Text = Event.text();
    // Ctrl with anything but a letter types nothing.
    if (Text.isEmpty() || (Modifiers & Qt::ControlModifier))
        return 0;
    // Only the first code point of the event's text is used; toUcs4 joins a surrogate pair into
    // one value first.
    const char32_t Code = Text.toUcs4().value(0);
    if (Code < 0x20 || Code == 0x7F)
        return 0;
    const int Byte = Cp1252::FromUnicode(Code);
    // A character with no code-page-1252 byte types nothing.
    return Byte < 0 ? 0 : static_cast<char>(Byte);
}

void RaiseWindow(QWidget* Window) {
    // The offscreen platform keeps no stacking order and says so on every raise.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        Window->raise();
    // Activation is asked for on every platform, offscreen included.
    Window->activateWindow();
}

// Every exception is caught; with no Application it is simply dropped.
void Guard(const std::function<void()>& Action) {
    try {
        Action();
    } catch (...) {
        if (Application)
            Application->HandleException(std::current_exception());
    }
}

// Both conversions go through UTF-8 with the code-page-1252 helpers.
QString ToQString(const AnsiString& Text) {
    return QString::fromStdString(Cp1252::ToUtf8(Text));
}

AnsiString FromQString(const QString& Text) {
    return Cp1252::FromUtf8(Text.toStdString());
}

} // namespace GuiPrivate

TShiftState MouseKeysToShiftState(std::uintptr_t Keys) {
    TShiftState Shift;
    if (Keys & MK_SHIFT) Shift.Include(ssShift);
    if (Keys & MK_CONTROL) Shift.Include(ssCtrl);
    if (Keys & MK_LBUTTON) Shift.Include(ssLeft);
    if (Keys & MK_RBUTTON) Shift.Include(ssRight);
    if (Keys & MK_MBUTTON) Shift.Include(ssMiddle);
    if (LastModifiers & Qt::AltModifier) Shift.Include(ssAlt);
    return Shift;
}

TShiftState KeyboardShiftState() {
    return GuiPrivate::ShiftFromModifiers(LastModifiers);
}

// An unknown handle returns 0 without calling anything.
std::intptr_t SendMessage(HWND Handle, std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    TWinControl* Control = GuiPrivate::FindControl(Handle);
    return Control ? Control->Perform(Msg, WParam, LParam) : 0;
}

// Returns false only when the handle is unknown now; the message is delivered at the next turn of
// the event loop, with its values copied into the lambda.
bool PostMessage(HWND Handle, std::uint32_t Msg, std::uintptr_t WParam, std::intptr_t LParam) {
    if (!GuiPrivate::FindControl(Handle))
        return false;
    // The control may be gone by the time the loop comes round: look it up again then.
    QTimer::singleShot(0, qApp, [=] {
        // Delivery goes through SendMessage, so a control unregistered in the meantime gets
        // nothing, and a handler's exception is passed to Guard.
        GuiPrivate::Guard([&] { SendMessage(Handle, Msg, WParam, LParam); });
    });
    return true;
}

// A null handle counts as no window without a table lookup.
bool IsWindow(HWND Handle) {
    return Handle && GuiPrivate::FindControl(Handle) != nullptr;
}
