// Inside the GUI layer: the Qt side of a windowed control (its widget, backing store, canvas
// and event bridge), the handle table and the layer's shared state. Never included outside
// platform/.
#pragma once

#include "platform/gui/WinControl.h"

#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <memory>

class QCursor;
class QEventLoop;
class TFont;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class TCanvas;

// The plain window behind forms, panels and custom controls: it presents its control's
// backing store and leaves every other event to the bridge.
class ZentWidget : public QWidget {
public:
    ZentWidget(TWinControl* Control, QWidget* Parent = nullptr);
    TWinControl* Control = nullptr;

protected:
    void paintEvent(QPaintEvent* Event) override;
};

struct TWinControlImpl : QObject {
    explicit TWinControlImpl(TWinControl* Owner);
    ~TWinControlImpl() override;

    bool eventFilter(QObject* Watched, QEvent* Event) override;

    // Backing store: paints what is invalid inside Region (the control's Paint, then its
    // graphic controls in z-order), then presents Region on the widget.
    void PaintAndPresent(const QRegion& Region, QWidget* Target);
    void EnsureStore();
    QImage& Store() { EnsureStore(); return FStore; }
    bool HasStore() const { return FHasStore; }
    // A canvas on the backing store; outside paint its drawing is presented at the next turn
    // of the message loop.
    TCanvas& StoreCanvas();
    void SchedulePresent();
    // A store takes one painter at a time: the canvas about to draw on it (or none, to read
    // it) ends the painter of whichever canvas drew last.
    void ClaimStore(TCanvas* User);
    TCanvas* StoreUser = nullptr;
    void LayoutScrollBars();

    TWinControl* Owner;
    QPointer<QWidget> Widget;
    HWND Handle = nullptr;
    QRegion Invalid;
    bool InPaint = false;
    bool PresentPending = false; // an update of the widget has been asked for
    bool FHasStore = false;
    QImage FStore;
    std::unique_ptr<TCanvas> Canvas;
    QScrollBar* Bars[2] = {nullptr, nullptr};
    TControl* MouseInside = nullptr; // the graphic child the mouse is over, for enter/leave

private:
    bool Translate(QEvent* Event);
    bool MouseEvent(QMouseEvent* Event);
    bool KeyPress(QKeyEvent* Event);
    bool KeyRelease(QKeyEvent* Event);
    void TrackGraphicHover(QPoint Pos);
};

namespace GuiPrivate {

HWND RegisterHandle(TWinControl* Control);
void UnregisterHandle(HWND Handle);
TWinControl* FindControl(HWND Handle);

// The control that holds the mouse capture, or nullptr.
TControl* CaptureControl();
void SetCaptureControl(TControl* Control);
// Called when a control goes away: it no longer holds the capture or the hover.
void ForgetControl(TControl* Control);

// Tells a running mouse-tracking session that its control lost the capture.
void TrackingCaptureLost(TControl* Lost);
// Closes the pop-up menus whose loops are running: a window that takes the mouse capture
// ends them, as it ends TrackPopupMenu's loop.
void EndPopupLoops();

// Keyboard modifiers seen on the last input event.
void NoteModifiers(Qt::KeyboardModifiers Modifiers);
TShiftState ShiftFromModifiers(Qt::KeyboardModifiers Modifiers);
std::uintptr_t MouseKeys(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers);

// The class library's virtual key for a Qt key event; 0 when none. The Windows-1252
// character it types, 0 when none.
std::uint16_t VirtualKey(const QKeyEvent& Event);
char TypedChar(const QKeyEvent& Event);

// The Qt cursor for a class-library cursor id (the program's own ones included).
void ApplyCursor(QWidget* Widget, TCursor Cursor);
QCursor ToQCursor(TCursor Cursor);

// Brings a top-level window to the front where the platform can.
void RaiseWindow(QWidget* Window);

// Runs Action; an exception it throws goes to Application's exception handler, so none
// crosses into Qt.
void Guard(const std::function<void()>& Action);

// The class library's look for the native controls: Qt's "Windows" style, the classic
// scheme's colours and the default font ("MS Sans Serif" -11 as the canvas maps it).
void InstallClassicLook();
// A native control shows Font: face, size, styles and colour.
void ApplyFont(QWidget* Widget, const TFont& Font);

// Runs Loop until it is quit or the application terminates.
void ExecLoop(QEventLoop& Loop);
// Ends every loop running now: the layer's own, pop-up menus and dialogs.
void EndRunningLoops();

QString ToQString(const AnsiString& Text);
AnsiString FromQString(const QString& Text);

} // namespace GuiPrivate
