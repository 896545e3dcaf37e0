// Test input through QWindowSystemInterface's path (via QtTest), and pictures of controls.
#include "platform/gui/testing/GuiTesting.h"

#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl_p.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdlib>

namespace {

int Timestamp = 1000;

Qt::KeyboardModifiers Modifiers(TShiftState Shift) {
    Qt::KeyboardModifiers M;
    if (Shift.Contains(ssShift)) M |= Qt::ShiftModifier;
    if (Shift.Contains(ssCtrl)) M |= Qt::ControlModifier;
    if (Shift.Contains(ssAlt)) M |= Qt::AltModifier;
    return M;
}

Qt::MouseButton QtButton(TMouseButton Button) {
    return Button == mbRight ? Qt::RightButton : Button == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

Qt::MouseButtons Held;

// The window and window-relative point for a client point of Control.
QWindow* WindowAt(TControl& Control, int X, int Y, QPointF& Local) {
    TWinControl* Host = dynamic_cast<TWinControl*>(&Control);
    QPoint P(X, Y);
    if (!Host) {
        Host = Control.Parent();
        P += QPoint(Control.Left(), Control.Top());
    }
    QWidget* W = Host->Widget();
    QWidget* Top = W->window();
    Local = W->mapTo(Top, P);
    Top->winId();
    return Top->windowHandle();
}

void SendMouse(TControl& Control, QEvent::Type Type, Qt::MouseButton Button, int X, int Y, TShiftState Shift) {
    QPointF Local;
    QWindow* Window = WindowAt(Control, X, Y, Local);
    if (Type == QEvent::MouseButtonPress)
        Held |= Button;
    if (Type == QEvent::MouseButtonRelease)
        Held &= ~Qt::MouseButtons(Button);
    qt_handleMouseEvent(Window, Local, Window->mapToGlobal(Local), Held, Button, Type, Modifiers(Shift), Timestamp);
    QCoreApplication::processEvents();
}

QImage ToImage(const GuiTesting::TPicture& P) {
    QImage Image(P.Width, P.Height, QImage::Format_RGB32);
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const TColor C = P.Pixels[static_cast<std::size_t>(Y * P.Width + X)];
            Image.setPixel(X, Y, qRgb(GetRValue(C), GetGValue(C), GetBValue(C)));
        }
    return Image;
}

GuiTesting::TPicture FromImage(const QImage& Source) {
    const QImage Image = Source.convertToFormat(QImage::Format_RGB32);
    GuiTesting::TPicture P;
    P.Width = Image.width();
    P.Height = Image.height();
    P.Pixels.reserve(static_cast<std::size_t>(P.Width * P.Height));
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const QRgb Pixel = Image.pixel(X, Y);
            P.Pixels.push_back(RGB(static_cast<std::uint8_t>(qRed(Pixel)), static_cast<std::uint8_t>(qGreen(Pixel)),
                                   static_cast<std::uint8_t>(qBlue(Pixel))));
        }
    return P;
}

// The control's rectangle inside its window's widget.
QRect AreaIn(TControl& Control, QWidget*& Widget) {
    if (auto* Win = dynamic_cast<TWinControl*>(&Control)) {
        Widget = Win->Widget();
        return Widget->rect();
    }
    Widget = Control.Parent()->Widget();
    return QRect(Control.Left(), Control.Top(), Control.Width(), Control.Height());
}

Qt::Key QtKey(std::uint16_t Key, QString& Text, TShiftState Shift) {
    const bool Up = Shift.Contains(ssShift);
    if (Key >= 'A' && Key <= 'Z') {
        Text = QChar(Up ? Key : Key + 32);
        return static_cast<Qt::Key>(Qt::Key_A + (Key - 'A'));
    }
    if (Key >= '0' && Key <= '9') {
        Text = QChar(Key);
        return static_cast<Qt::Key>(Qt::Key_0 + (Key - '0'));
    }
    if (Key >= VK_F1 && Key <= VK_F12)
        return static_cast<Qt::Key>(Qt::Key_F1 + (Key - VK_F1));
    switch (Key) {
    case VK_RETURN: Text = "\r"; return Qt::Key_Return;
    case VK_ESCAPE: Text = QChar(27); return Qt::Key_Escape;
    case VK_TAB: Text = "\t"; return Up ? Qt::Key_Backtab : Qt::Key_Tab;
    case VK_BACK: Text = "\b"; return Qt::Key_Backspace;
    case VK_SPACE: Text = " "; return Qt::Key_Space;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ADD: Text = "+"; return Qt::Key_Plus;
    case VK_SUBTRACT: Text = "-"; return Qt::Key_Minus;
    default: return Qt::Key_unknown;
    }
}

void SendKey(bool Press, std::uint16_t Key, TShiftState Shift) {
    QString Text;
    const Qt::Key Code = QtKey(Key, Text, Shift);
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        Text.clear();
    // The numeric keypad's keys are told apart by Qt's keypad modifier.
    const bool Keypad = Key == VK_ADD || Key == VK_SUBTRACT;
    QTest::sendKeyEvent(Press ? QTest::Press : QTest::Release, QGuiApplication::focusWindow(), Code, Text,
                        Modifiers(Shift) | (Keypad ? Qt::KeypadModifier : Qt::NoModifier));
}

} // namespace

namespace GuiTesting {

void UseOffscreenPlatform() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool PumpUntil(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout) {
    QElapsedTimer Clock;
    Clock.start();
    while (!Condition()) {
        if (Clock.elapsed() > Timeout.count())
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::string DesktopTitle(TCustomForm& Form) {
    QString Title = Form.Widget()->window()->windowTitle();
    // Qt's display name is the application's name until a program sets one of its own.
    const QString Display = QGuiApplication::applicationDisplayName();
    if (Display != QCoreApplication::applicationName() && !Title.endsWith(Display))
        Title += (Title.isEmpty() ? QString() : QStringLiteral(" \u2014 ")) + Display;
    return Title.toStdString();
}

bool ShowAndActivate(TCustomForm& Form, std::chrono::milliseconds Timeout) {
    Form.Show();
    QWidget* W = Form.Widget();
    W->activateWindow();
    return PumpUntil([&] { return W->isVisible() && Screen && Screen->ActiveForm() == &Form && Form.Active(); },
                     Timeout);
}

void SetApplicationActive(bool Active) {
    Q_EMIT qApp->applicationStateChanged(Active ? Qt::ApplicationActive : Qt::ApplicationInactive);
    ProcessEvents();
}

void MousePress(TControl& Control, TMouseButton Button, int X, int Y, TShiftState Shift) {
    SendMouse(Control, QEvent::MouseButtonPress, QtButton(Button), X, Y, Shift);
}

void MouseRelease(TControl& Control, TMouseButton Button, int X, int Y, TShiftState Shift) {
    SendMouse(Control, QEvent::MouseButtonRelease, QtButton(Button), X, Y, Shift);
    // Far apart in time from the next press: no double-click by accident.
    Timestamp += 2000;
}

void MouseMove(TControl& Control, int X, int Y, TShiftState Shift) {
    ++Timestamp;
    SendMouse(Control, QEvent::MouseMove, Qt::NoButton, X, Y, Shift);
}

void MouseDoubleClick(TControl& Control, TMouseButton Button, int X, int Y, TShiftState Shift) {
    const Qt::MouseButton B = QtButton(Button);
    SendMouse(Control, QEvent::MouseButtonPress, B, X, Y, Shift);
    SendMouse(Control, QEvent::MouseButtonRelease, B, X, Y, Shift);
    Timestamp += 10;
    SendMouse(Control, QEvent::MouseButtonPress, B, X, Y, Shift);
    SendMouse(Control, QEvent::MouseButtonRelease, B, X, Y, Shift);
    Timestamp += 2000;
}

void MouseWheel(TControl& Control, int X, int Y, int Delta, TShiftState Shift) {
    QPointF Local;
    QWindow* Window = WindowAt(Control, X, Y, Local);
    QWheelEvent Event(Local, Window->mapToGlobal(Local), QPoint(), QPoint(0, Delta), Held, Modifiers(Shift),
                      Qt::NoScrollPhase, false);
    QWidget* Target = dynamic_cast<TWinControl*>(&Control) ? static_cast<TWinControl&>(Control).Widget()
                                                            : Control.Parent()->Widget();
    QApplication::sendEvent(Target, &Event);
}

void KeyDown(std::uint16_t Key, TShiftState Shift) {
    SendKey(true, Key, Shift);
}

void KeyUp(std::uint16_t Key, TShiftState Shift) {
    SendKey(false, Key, Shift);
}

void TypeText(const AnsiString& Text) {
    for (const char C : Text) {
        const QString One = GuiPrivate::ToQString(AnsiString(1, C));
        QTest::sendKeyEvent(QTest::Click, QGuiApplication::focusWindow(), Qt::Key_unknown, One, Qt::NoModifier);
    }
}

TColor TPicture::Pixel(int X, int Y) const {
    if (X < 0 || Y < 0 || X >= Width || Y >= Height)
        return static_cast<TColor>(0xFFFFFFFF);
    return Pixels[static_cast<std::size_t>(Y * Width + X)];
}

bool TPicture::SavePng(const std::string& FileName) const {
    return ToImage(*this).save(QString::fromStdString(FileName), "PNG");
}

TPicture Grab(TControl& Control) {
    QWidget* W = nullptr;
    const QRect Area = AreaIn(Control, W);
    return FromImage(W->grab(Area).toImage());
}

TPicture GrabScreen(TControl& Control) {
    QWidget* W = nullptr;
    const QRect Area = AreaIn(Control, W);
    QWidget* Top = W->window();
    const QRect InTop(W->mapTo(Top, Area.topLeft()), Area.size());
    QScreen* S = Top->screen();
    const QPixmap Shot = S->grabWindow(Top->winId(), InTop.x(), InTop.y(), InTop.width(), InTop.height());
    return FromImage(Shot.toImage());
}

} // namespace GuiTesting
