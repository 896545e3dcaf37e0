// Qt input to the class library's messages: mouse routing to windowless children and to the
// capture, double-clicks as Win32 gives them, and keys through shortcuts, dialog keys,
// KeyPreview and the focused control, in that order.
#include "platform/gui/WinControl_p.h"

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/GraphicControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

using namespace GuiPrivate;

namespace {

// Set while a key event the bridge itself made is on its way to the native control.
bool Forwarding = false;

std::uint32_t ButtonMessage(QEvent::Type Type, Qt::MouseButton Button) {
    const int Index = Button == Qt::RightButton ? 1 : Button == Qt::MiddleButton ? 2 : 0;
    static constexpr std::uint32_t Down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr std::uint32_t Up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr std::uint32_t Dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    switch (Type) {
    case QEvent::MouseButtonPress: return Down[Index];
    case QEvent::MouseButtonRelease: return Up[Index];
    case QEvent::MouseButtonDblClick: return Dbl[Index];
    default: return WM_MOUSEMOVE;
    }
}

// Where a point of Widget lies in Target's client area.
QPoint MapToControl(QWidget* Widget, QPoint Pos, TControl* Target) {
    if (auto* Win = dynamic_cast<TWinControl*>(Target))
        return Win->Widget()->mapFromGlobal(Widget->mapToGlobal(Pos));
    TWinControl* Parent = Target->Parent();
    const QPoint InParent = Parent ? Parent->Widget()->mapFromGlobal(Widget->mapToGlobal(Pos)) : Pos;
    return InParent - QPoint(Target->Left(), Target->Top());
}

} // namespace

bool TWinControlImpl::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched != Widget || Owner->ComponentState().Contains(csDestroying))
        return false;
    bool Eaten = false;
    Guard([&] { Eaten = Translate(Event); });
    return Eaten;
}

bool TWinControlImpl::Translate(QEvent* Event) {
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return MouseEvent(static_cast<QMouseEvent*>(Event));
    case QEvent::Wheel: {
        auto* Wheel = static_cast<QWheelEvent*>(Event);
        NoteModifiers(Wheel->modifiers());
        const int Delta = Wheel->angleDelta().y();
        const QPoint Global = Wheel->globalPosition().toPoint();
        const std::uintptr_t Keys = MouseKeys(Wheel->buttons(), Wheel->modifiers());
        Owner->Perform(WM_MOUSEWHEEL, (static_cast<std::uintptr_t>(Delta & 0xFFFF) << 16) | Keys,
                       MakeLParam(Global.x(), Global.y()));
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (Forwarding)
            return false;
        // A key a child's native control left alone climbs to its parents in Qt; in Win32
        // it was the focused window's alone.
        QWidget* Focus = QApplication::focusWidget();
        if (Focus && Focus != Widget && Widget->isAncestorOf(Focus))
            return true;
        auto* Key = static_cast<QKeyEvent*>(Event);
        return Event->type() == QEvent::KeyPress ? KeyPress(Key) : KeyRelease(Key);
    }
    case QEvent::ShortcutOverride:
        // The layer's own shortcut order runs on the key press; Qt's shortcut map never sees
        // the key first.
        Event->accept();
        return false;
    case QEvent::FocusIn:
        Owner->Perform(WM_SETFOCUS);
        return false;
    case QEvent::FocusOut:
        Owner->Perform(WM_KILLFOCUS);
        return false;
    case QEvent::Enter:
        Owner->Perform(CM_MOUSEENTER);
        return false;
    case QEvent::Leave:
        if (MouseInside) {
            TControl* Was = MouseInside;
            MouseInside = nullptr;
            Was->Perform(CM_MOUSELEAVE);
        }
        Owner->Perform(CM_MOUSELEAVE);
        return false;
    default:
        return false;
    }
}

void TWinControlImpl::TrackGraphicHover(QPoint Pos) {
    TControl* Now = Owner->ControlAtPos(Point(Pos.x(), Pos.y()), false);
    if (Now == MouseInside)
        return;
    TControl* Was = MouseInside;
    MouseInside = Now;
    if (Was)
        Was->Perform(CM_MOUSELEAVE);
    if (Now && MouseInside == Now)
        Now->Perform(CM_MOUSEENTER);
}

bool TWinControlImpl::MouseEvent(QMouseEvent* Event) {
    NoteModifiers(Event->modifiers());
    const QEvent::Type Type = Event->type();
    // Qt reports the second press of a double-click as a press and then a double-click;
    // Win32 gives only WM_xBUTTONDBLCLK for it.
    if (Type == QEvent::MouseButtonPress && (Event->flags() & Qt::MouseEventCreatedDoubleClick))
        return true;
    const QPoint Pos = Event->position().toPoint();
    const HWND Self = Handle;
    TControl* Target = CaptureControl();
    if (!Target) {
        if (Type == QEvent::MouseMove)
            TrackGraphicHover(Pos);
        if (!IsWindow(Self))
            return true;
        Target = Owner->ControlAtPos(Point(Pos.x(), Pos.y()), false);
        if (!Target)
            Target = Owner;
    }
    // A click that gives a control of a no-activate pop-up the focus gives it the keyboard.
    if (Type == QEvent::MouseButtonPress)
        if (auto* Win = dynamic_cast<TWinControl*>(Target); Win && (Win->Widget()->focusPolicy() & Qt::ClickFocus))
            if (TCustomForm* Form = Win->ParentForm(); Form && Form->NoActivate() && !Form->LendingFocus())
                Form->LendFocus();
    const QPoint Local = Target == Owner ? Pos : MapToControl(Widget, Pos, Target);
    const std::uint32_t Msg = ButtonMessage(Type, Event->button());
    Qt::MouseButtons Buttons = Event->buttons();
    std::uintptr_t Keys = MouseKeys(Buttons, Event->modifiers());
    Target->Perform(Msg, Keys, MakeLParam(Local.x(), Local.y()));
    // A standard control still handles its own clicks (a button presses, an edit places the
    // caret); the suite's own windows have nothing more to do.
    return IsWindow(Self) ? dynamic_cast<ZentWidget*>(Widget.data()) != nullptr : true;
}

bool TWinControlImpl::KeyPress(QKeyEvent* Event) {
    NoteModifiers(Event->modifiers());
    const HWND Self = Handle;
    std::uint16_t Key = VirtualKey(*Event);
    const TShiftState Shift = ShiftFromModifiers(Event->modifiers());
    TCustomForm* Form = Owner->ParentForm();
    bool DownTaken = false;
    if (Key != 0) {
        // Menu shortcuts first: a key they take is never seen by any control.
        if (Form && Form->IsShortCut(Key, Shift))
            return true;
        if (!IsWindow(Self))
            return true;
        std::uint32_t Mask = 0;
        switch (Key) {
        case VK_TAB: Mask = DLGC_WANTTAB; break;
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: Mask = DLGC_WANTARROWS; break;
        case VK_RETURN: case VK_EXECUTE: case VK_ESCAPE: case VK_CANCEL: Mask = DLGC_WANTALLKEYS; break;
        default: break;
        }
        if (Mask != 0 && (Owner->Perform(WM_GETDLGCODE) & Mask) == 0 && Form && IsWindow(Self)) {
            const std::uintptr_t ShiftBits = ShortCut(0, Shift);
            if (Form->Perform(CM_DIALOGKEY, Key, static_cast<std::intptr_t>(ShiftBits)) != 0)
                return true;
        }
        if (!IsWindow(Self))
            return true;
        DownTaken = Owner->DoKeyDown(Key, Shift);
        if (!IsWindow(Self))
            return true;
    }
    char Char = TypedChar(*Event);
    bool PressTaken = Char == 0;
    const char Typed = Char;
    if (Char != 0) {
        const bool Wants = (Owner->Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) != 0;
        if (IsWindow(Self) && Form && (Shift.Contains(ssAlt) || !Wants) &&
            Form->Perform(CM_DIALOGCHAR, static_cast<unsigned char>(Char), 0) != 0)
            return true;
        if (!IsWindow(Self))
            return true;
        if (!Shift.Contains(ssAlt))
            PressTaken = Owner->DoKeyPress(Char);
        else
            PressTaken = true;
        if (!IsWindow(Self))
            return true;
    }
    if (dynamic_cast<ZentWidget*>(Widget.data()))
        return true;
    // A standard control: its own handling runs only for what the handlers left alone.
    if (!DownTaken && (PressTaken == (Typed == 0)) && Char == Typed)
        return false;
    if (DownTaken && PressTaken)
        return true;
    const QString Text = PressTaken ? QString() : ToQString(AnsiString(1, Char));
    QKeyEvent Forward(QEvent::KeyPress, DownTaken ? Qt::Key_unknown : Event->key(),
                      Event->modifiers(), Text);
    Forwarding = true;
    QApplication::sendEvent(Widget, &Forward);
    Forwarding = false;
    return true;
}

bool TWinControlImpl::KeyRelease(QKeyEvent* Event) {
    NoteModifiers(Event->modifiers());
    std::uint16_t Key = VirtualKey(*Event);
    if (Key == 0 || Event->isAutoRepeat())
        return false;
    const bool Taken = Owner->DoKeyUp(Key, ShiftFromModifiers(Event->modifiers()));
    return Taken || dynamic_cast<ZentWidget*>(Widget.data()) != nullptr;
}
