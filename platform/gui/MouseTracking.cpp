// The tracking session: an application-wide event filter while it lasts.
#include "platform/gui/MouseTracking.h"

#include "platform/gui/Control.h"
#include "platform/gui/WinControl_p.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

using namespace GuiPrivate;

// The object installed as the application-wide event filter. It holds the tracked control, the
// callbacks, whether the session is live, and the nested loop that Run waits in.
struct TMouseTracking::Impl : QObject {
    Impl(TControl& Control, TMouseTrackingEvents Events) : Control(&Control), Events(std::move(Events)) {}

    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void Stop(bool Lost);
    QPoint ToClient(QPointF Global) const;

    TControl* Control;
    TMouseTrackingEvents Events;
    // Set by the constructor once the capture is taken, and cleared only by Stop. While it is
    // false the filter lets every event through.
    bool Active = false;
    // Points at Run's local loop only while ExecLoop runs, so Stop can quit it. At any other time
    // it is null.
    QEventLoop* Loop = nullptr;
};

namespace {

// The one live session, so that a new session or a lost capture can reach it. Stop clears it only
// while it still points at the session being stopped.
TMouseTracking::Impl* Current = nullptr;

// Right and middle map to their own buttons. Any other Qt button, extra buttons included, is
// reported as the left button.
TMouseButton ButtonOf(Qt::MouseButton B) {
    return B == Qt::RightButton ? mbRight : B == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

// A windowed control maps the global point with its own widget. A control without a widget maps
// through its parent's widget and then subtracts its own Left/Top; for example, a point at
// (120,40) in the parent with the control at (100,30) gives (20,10). Without a parent, the offset
// that ScreenToClient gives for the screen origin is added.
QPoint TMouseTracking::Impl::ToClient(QPointF Global) const {
    const TPoint P = Control->ScreenToClient(Point(0, 0));
    // ScreenToClient works in the layer's coordinates; Qt's global positions are the same
    // screen, so the widget's own mapping is the exact one.
    if (auto* Win = dynamic_cast<TWinControl*>(Control))
        return Win->Widget()->mapFromGlobal(Global.toPoint());
    if (TWinControl* Parent = Control->Parent())
        return Parent->Widget()->mapFromGlobal(Global.toPoint()) - QPoint(Control->Left(), Control->Top());
    return Global.toPoint() + QPoint(P.X, P.Y);
}

// Returning true swallows the event, so no widget sees it. Only events sent to widgets are taken;
// the same event on its way to other objects passes through.
bool TMouseTracking::Impl::eventFilter(QObject* Watched, QEvent* Event) {
    if (!Active || !Watched->isWidgetType())
        return false;
    switch (Event->type()) {
    case QEvent::MouseMove: {
        auto* M = static_cast<QMouseEvent*>(Event);
        NoteModifiers(M->modifiers());
        const QPoint P = ToClient(M->globalPosition());
        if (Events.OnMove)
            Guard([&] { Events.OnMove(MouseKeysToShiftState(MouseKeys(M->buttons(), M->modifiers())), P.x(), P.y()); });
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        auto* M = static_cast<QMouseEvent*>(Event);
        NoteModifiers(M->modifiers());
        // A press flagged as having produced a double click is swallowed without a callback. The
        // DblClick event that follows is reported as Down instead, so each physical press reaches
        // OnButton once.
        if (Event->type() == QEvent::MouseButtonPress && (M->flags() & Qt::MouseEventCreatedDoubleClick))
            return true;
        const QPoint P = ToClient(M->globalPosition());
        // A press and a double click are both reported as Down; only a release is reported as up.
        const bool Down = Event->type() != QEvent::MouseButtonRelease;
        if (Events.OnButton)
            Guard([&] {
                Events.OnButton(ButtonOf(M->button()), Down,
                                MouseKeysToShiftState(MouseKeys(M->buttons(), M->modifiers())), P.x(), P.y());
            });
        return true;
    }
    case QEvent::KeyPress: {
        auto* K = static_cast<QKeyEvent*>(Event);
        NoteModifiers(K->modifiers());
        const std::uint16_t Key = VirtualKey(*K);
        // A key that VirtualKey maps to 0 is still swallowed, but no callback runs for it.
        if (Key != 0 && Events.OnKey)
            Guard([&] { Events.OnKey(Key, ShiftFromModifiers(K->modifiers())); });
        return true;
    }
    // Key releases and shortcut overrides are swallowed without a callback, so widgets get no key
    // traffic during the session.
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return true;
    default:
        return false;
    }
}

// Calls after the first do nothing, because Active is cleared first. The filter is removed and
// Current cleared before the loop quits and OnCaptureLost runs, so a callback that starts a new
// session finds none live. With Lost false (End), the capture is released here and no callback
// runs.
void TMouseTracking::Impl::Stop(bool Lost) {
    if (!Active)
        return;
    Active = false;
    qApp->removeEventFilter(this);
    if (Current == this)
        Current = nullptr;
    if (Loop)
        Loop->quit();
    if (!Lost && Control && Control->MouseCapture())
        Control->SetMouseCapture(false);
    if (Lost && Events.OnCaptureLost)
        Guard([&] { Events.OnCaptureLost(); });
}

namespace GuiPrivate {

// Stops the session only when the control that lost the capture is the current session's control.
void TrackingCaptureLost(TControl* Lost) {
    if (Current && Current->Control == Lost)
        Current->Stop(true);
}

} // namespace GuiPrivate

// The earlier session is stopped as lost, so its OnCaptureLost runs. The capture is taken while
// Current is null and Active is false, so a capture-lost notice raised while taking it cannot stop
// this session.
TMouseTracking::TMouseTracking(TControl& Control, TMouseTrackingEvents Events)
    : FImpl(std::make_unique<Impl>(Control, std::move(Events))) {
    // One session at a time, as there is one capture.
    if (Current)
        Current->Stop(true);
    Control.SetMouseCapture(true);
    FImpl->Active = true;
    Current = FImpl.get();
    qApp->installEventFilter(FImpl.get());
}

// Ending through End releases the capture without running OnCaptureLost.
TMouseTracking::~TMouseTracking() {
    End();
}

// Returns at once when the session has already ended. Otherwise it blocks in a nested loop until
// Stop quits it. Loop is cleared afterwards so a later Stop does not touch the finished loop.
void TMouseTracking::Run() {
    if (!FImpl->Active)
        return;
    QEventLoop Loop;
    FImpl->Loop = &Loop;
    ExecLoop(Loop);
    FImpl->Loop = nullptr;
}

void TMouseTracking::End() {
    FImpl->Stop(false);
}

bool TMouseTracking::Active() const {
    return FImpl->Active;
}
