// Test input through QWindowSystemInterface's path (via QtTest), and pictures of controls.
#include "platform/gui/testing/GuiTesting.h"

#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl_p.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWindow>

#include <cstdlib>

namespace {

// The one clock for every synthesized mouse event. The gaps between presses decide whether Qt sees
// them as a double click.
int Timestamp = 1000;

// Only Shift, Ctrl and Alt are carried over.
Qt::KeyboardModifiers Modifiers(TShiftState Shift) {
    Qt::KeyboardModifiers M;
    if (Shift.Contains(ssShift)) M |= Qt::ShiftModifier;
    if (Shift.Contains(ssCtrl)) M |= Qt::ControlModifier;
    if (Shift.Contains(ssAlt)) M |= Qt::AltModifier;
    return M;
}

Qt::MouseButton QtButton(TMouseButton Button) {
    // Any button other than right or middle is sent as left.
    return Button == mbRight ? Qt::RightButton : Button == mbMiddle ? Qt::MiddleButton : Qt::LeftButton;
}

// The buttons pressed through these helpers and not yet released, sent as the button state of each
// mouse event.
Qt::MouseButtons Held;

// The window and window-relative point for a client point of Control.
QWindow* WindowAt(TControl& Control, int X, int Y, QPointF& Local) {
    // A control without its own widget is reached through its parent's widget, at its position in
    // the parent.
    TWinControl* Host = dynamic_cast<TWinControl*>(&Control);
    QPoint P(X, Y);
    if (!Host) {
        Host = Control.Parent();
        P += QPoint(Control.Left(), Control.Top());
    }
    QWidget* W = Host->Widget();
    QWidget* Top = W->window();
    Local = W->mapTo(Top, P);
    // winId makes the top window native, so windowHandle has a window to return.
    Top->winId();
    return Top->windowHandle();
}

void SendMouse(TControl& Control, QEvent::Type Type, Qt::MouseButton Button, int X, int Y, TShiftState Shift) {
    QPointF Local;
    QWindow* Window = WindowAt(Control, X, Y, Local);
    // Held changes before sending, so a press carries its button in the state and a release no
    // longer does.
    if (Type == QEvent::MouseButtonPress)
        Held |= Button;
    if (Type == QEvent::MouseButtonRelease)
        Held &= ~Qt::MouseButtons(Button);
    // Enters the event at Qt's window-system level, so Qt works out the target widget and the
    // double clicks itself. processEvents then delivers it.
    qt_handleMouseEvent(Window, Local, Window->mapToGlobal(Local), Held, Button, Type, Modifiers(Shift), Timestamp);
    QCoreApplication::processEvents();
}

QImage ToImage(const GuiTesting::TPicture& P) {
    // Pixels is row-major, with Width values per row.
    QImage Image(P.Width, P.Height, QImage::Format_RGB32);
    for (int Y = 0; Y < P.Height; ++Y)
        for (int X = 0; X < P.Width; ++X) {
            const TColor C = P.Pixels[static_cast<std::size_t>(Y * P.Width + X)];
            Image.setPixel(X, Y, qRgb(GetRValue(C), GetGValue(C), GetBValue(C)));
        }
    return Image;
}

GuiTesting::TPicture FromImage(const QImage& Source) {
    // Converted first so every pixel reads as RGB whatever the source format.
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
    // A windowed control covers its whole widget; any other control is its rectangle in its
    // parent's coordinates.
    if (auto* Win = dynamic_cast<TWinControl*>(&Control)) {
        Widget = Win->Widget();
        return Widget->rect();
    }
    Widget = Control.Parent()->Widget();
    return QRect(Control.Left(), Control.Top(), Control.Width(), Control.Height());
}

Qt::Key QtKey(std::uint16_t Key, QString& Text, TShiftState Shift) {
    const bool Up = Shift.Contains(ssShift);
    // Letters give lowercase text unless Shift is held; for example, 'A' (65) gives 'a' (97).
    // Digits give their digit, and function keys give no text.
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
    // With Ctrl or Alt the key carries no text, so it arrives as a shortcut rather than as typing.
    if (Shift.Contains(ssCtrl) || Shift.Contains(ssAlt))
        Text.clear();
    // The numeric keypad's keys are told apart by Qt's keypad modifier.
    const bool Keypad = Key == VK_ADD || Key == VK_SUBTRACT;
    // The event goes to whichever window has the focus.
    QTest::sendKeyEvent(Press ? QTest::Press : QTest::Release, QGuiApplication::focusWindow(), Code, Text,
                        Modifiers(Shift) | (Keypad ? Qt::KeypadModifier : Qt::NoModifier));
}

} // namespace

namespace GuiTesting {

// Qt reads this variable when the application object is made, so it must be set before then.
void UseOffscreenPlatform() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void ProcessEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The condition is checked before any pumping, so a condition already true returns at once. Each
// pass waits at most 10 ms for events, and the result is false only once the time has run past
// Timeout.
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
    // Builds the title with the display name after a dash, unless the title already ends with it.
    // An empty title becomes the display name alone.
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
    // Waits until the form is visible, is the screen's active form and reports itself active.
    return PumpUntil([&] { return W->isVisible() && Screen && Screen->ActiveForm() == &Form && Form.Active(); },
                     Timeout);
}

void SetApplicationActive(bool Active) {
    // The signal is emitted directly, as a platform change of state would emit it.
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
    // Each move is 1 ms after the last event.
    ++Timestamp;
    SendMouse(Control, QEvent::MouseMove, Qt::NoButton, X, Y, Shift);
}

void MouseDoubleClick(TControl& Control, TMouseButton Button, int X, int Y, TShiftState Shift) {
    const Qt::MouseButton B = QtButton(Button);
    SendMouse(Control, QEvent::MouseButtonPress, B, X, Y, Shift);
    SendMouse(Control, QEvent::MouseButtonRelease, B, X, Y, Shift);
    // The second pair comes 10 ms after the first, within Qt's double-click time, at the same
    // point.
    Timestamp += 10;
    SendMouse(Control, QEvent::MouseButtonPress, B, X, Y, Shift);
    SendMouse(Control, QEvent::MouseButtonRelease, B, X, Y, Shift);
    Timestamp += 2000;
}

void MouseWheel(TControl& Control, int X, int Y, int Delta, TShiftState Shift) {
    QPointF Local;
    QWindow* Window = WindowAt(Control, X, Y, Local);
    // The wheel event goes straight to the widget rather than through the window system, with
    // Delta as the vertical angle delta and no pixel delta.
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
        // Each character is sent as a press and release with no key code, carrying only its text,
        // to the focused window.
        QTest::sendKeyEvent(QTest::Click, QGuiApplication::focusWindow(), Qt::Key_unknown, One, Qt::NoModifier);
    }
}

TColor TPicture::Pixel(int X, int Y) const {
    // A point outside the picture returns this value instead of reading past Pixels.
    if (X < 0 || Y < 0 || X >= Width || Y >= Height)
        return static_cast<TColor>(0xFFFFFFFF);
    return Pixels[static_cast<std::size_t>(Y * Width + X)];
}

bool TPicture::SavePng(const std::string& FileName) const {
    return ToImage(*this).save(QString::fromStdString(FileName), "PNG");
}

// Grab draws the widget's area through its own painting. GrabScreen reads back what the screen
// shows.
TPicture Grab(TControl& Control) {
    QWidget* W = nullptr;
    const QRect Area = AreaIn(Control, W);
    return FromImage(W->grab(Area).toImage());
}

TPicture GrabScreen(TControl& Control) {
    QWidget* W = nullptr;
    const QRect Area = AreaIn(Control, W);
    QWidget* Top = W->window();
    // The control's area moved into the top window's coordinates, where the screen grab is
    // measured.
    const QRect InTop(W->mapTo(Top, Area.topLeft()), Area.size());
    QScreen* S = Top->screen();
    const QPixmap Shot = S->grabWindow(Top->winId(), InTop.x(), InTop.y(), InTop.width(), InTop.height());
    return FromImage(Shot.toImage());
}

} // namespace GuiTesting

namespace {

QDialog* ShownDialog() {
    // The active modal widget if it is a QDialog; otherwise null.
    return qobject_cast<QDialog*>(QApplication::activeModalWidget());
}

std::string Utf8(const QString& Text) { return Text.toStdString(); }

QString WithoutMnemonic(QString Text) {
    // "&&" shows as a single "&", and any other "&" is removed. For example, "Save && &Quit"
    // becomes "Save & Quit".
    Text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    Text.remove(u'&');
    Text.replace(u'\x01', u'&');
    return Text;
}

// Whether the widget lies whole inside its window.
bool Inside(const QWidget& W) {
    const QWidget* Top = W.window();
    const QRect Box(W.mapTo(Top, QPoint(0, 0)), W.size());
    // True only when the widget lies entirely within its window's rectangle.
    return Top->rect().contains(Box);
}

bool LabelCut(const QLabel& L) {
    // With a buddy, "&" marks the shortcut letter and is not shown.
    const QString Text = L.buddy() ? WithoutMnemonic(L.text()) : L.text();
    // An empty or hidden label counts as not cut, and a label reaching outside its window as cut.
    if (Text.isEmpty() || !L.isVisible())
        return false;
    if (!Inside(L))
        return true;
    const QRect Box = L.contentsRect();
    const QFontMetrics M(L.font());
    if (!L.wordWrap()) {
        const QStringList Lines = Text.split(u'\n');
        for (const QString& Line : Lines)
            if (M.horizontalAdvance(Line) > Box.width())
                return true;
        // For example, a line spacing of 16 and 3 lines need 48 pixels, which must fit in the
        // contents height plus one leading.
        return M.lineSpacing() * Lines.size() > Box.height() + M.leading();
    }
    // A wrapping label breaks lines at blanks only: a word wider than the label runs past it.
    for (const QString& Word : Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (M.horizontalAdvance(Word) > Box.width())
            return true;
    // Otherwise the label is cut when its wrapped text needs more height at its width than it has.
    return L.heightForWidth(L.width()) > L.height();
}

bool ButtonCut(const QAbstractButton& B) {
    // A visible button with text is cut when it reaches outside its window or is narrower than its
    // size hint.
    return B.isVisible() && !B.text().isEmpty() && (!Inside(B) || B.sizeHint().width() > B.width());
}

// The visible cells of a list as drawn (Cells), and those whose texts need more room than
// their column gives (Cut).
void ListCells(QAbstractItemView& View, std::vector<std::string>& Cells, std::vector<std::string>& Cut) {
    QAbstractItemModel* Model = View.model();
    if (!Model || !View.isVisible())
        return;
    QStyleOptionViewItem Option;
    Option.initFrom(&View);
    Option.font = View.font();
    Option.fontMetrics = QFontMetrics(View.font());
    const QSize Icons = View.iconSize();
    const int Small = View.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &View);
    Option.decorationSize = Icons.isValid() ? Icons : QSize(Small, Small);
    const QModelIndex Root = View.rootIndex();
    const QRect Shown = View.viewport()->rect();
    // At most the first 200 rows are examined, and only cells intersecting the viewport.
    for (int Row = 0; Row < Model->rowCount(Root) && Row < 200; ++Row)
        for (int Column = 0; Column < Model->columnCount(Root); ++Column) {
            const QModelIndex Index = Model->index(Row, Column, Root);
            const QRect Whole = View.visualRect(Index);
            if (!Whole.isValid() || !Shown.intersects(Whole))
                continue;
            // A list may lay a cell out wider than it shows it.
            const QRect Cell = Whole.intersected(QRect(Whole.left(), Whole.top(), Shown.right() + 1 - Whole.left(), Whole.height()));
            const QString Text = Index.data(Qt::DisplayRole).toString();
            if (Text.isEmpty())
                continue;
            const auto* Styled = qobject_cast<QStyledItemDelegate*>(View.itemDelegateForIndex(Index));
            // Cells takes the text as the delegate formats it for display; Cut below records the
            // raw text.
            Cells.push_back(Utf8(Styled ? Styled->displayText(Index.data(Qt::DisplayRole), View.locale()) : Text));
            Option.rect = Whole;
            // A cell is cut when its delegate asks for more width than the shown part gives.
            if (View.itemDelegateForIndex(Index)->sizeHint(Option, Index).width() > Cell.width())
                Cut.push_back(Utf8(Text));
        }
}

} // namespace

namespace GuiTesting {

// Collects the visible texts of the modal dialog's labels, buttons, group boxes, headers, list
// cells and line edits. With no dialog it returns an empty view with Shown false.
TDialogView ModalDialog() {
    TDialogView View;
    QDialog* D = ShownDialog();
    if (!D)
        return View;
    View.Shown = true;
    // Active only when the dialog's own window holds the focus.
    View.Active = D->windowHandle() && D->windowHandle() == QGuiApplication::focusWindow();
    View.Title = Utf8(D->windowTitle());
    View.Width = D->width();
    View.Height = D->height();
    for (QLabel* L : D->findChildren<QLabel*>()) {
        if (!L->isVisible() || L->text().isEmpty())
            continue;
        View.Texts.push_back(Utf8(WithoutMnemonic(L->text())));
        if (LabelCut(*L))
            View.Cut.push_back(View.Texts.back());
    }
    for (QAbstractButton* B : D->findChildren<QAbstractButton*>()) {
        if (!B->isVisible() || B->text().isEmpty())
            continue;
        View.Texts.push_back(Utf8(WithoutMnemonic(B->text())));
        if (ButtonCut(*B))
            View.Cut.push_back(View.Texts.back());
    }
    for (QGroupBox* G : D->findChildren<QGroupBox*>())
        if (G->isVisible() && !G->title().isEmpty())
            View.Texts.push_back(Utf8(WithoutMnemonic(G->title())));
    for (QAbstractItemView* List : D->findChildren<QAbstractItemView*>()) {
        if (auto* Header = qobject_cast<QHeaderView*>(List)) {
            // Headers give their visible section titles as texts and are not checked for cutting.
            for (int I = 0; Header->isVisible() && Header->model() && I < Header->count(); ++I)
                if (!Header->isSectionHidden(I))
                    View.Texts.push_back(Utf8(Header->model()->headerData(I, Header->orientation()).toString()));
            continue;
        }
        ListCells(*List, View.Cells, View.Cut);
    }
    for (QLineEdit* Box : D->findChildren<QLineEdit*>())
        if (Box->isVisible())
            View.Boxes.push_back(Utf8(Box->text()));
    return View;
}

void CloseModalDialog(bool Accept) {
    // Accept or reject, as the dialog's own buttons would; with no dialog nothing happens.
    if (QDialog* D = ShownDialog())
        Accept ? D->accept() : D->reject();
}

TPicture GrabModalDialog() {
    QDialog* D = ShownDialog();
    return D ? FromImage(D->grab().toImage()) : TPicture{};
}

std::string FontDialogFamily() {
    auto* D = qobject_cast<QFontDialog*>(ShownDialog());
    return D ? Utf8(D->currentFont().family()) : std::string();
}

namespace {

// The font dialog's lists, in the order it makes them: faces, styles, sizes.
QListView* FontList(int Which) {
    auto* D = qobject_cast<QFontDialog*>(ShownDialog());
    if (!D)
        return nullptr;
    // The lists are counted in findChildren's order; an index past them gives null.
    const QList<QListView*> Lists = D->findChildren<QListView*>();
    return Which < Lists.size() ? Lists[Which] : nullptr;
}

// A click on the list's item whose text is Text, as a user picks it; false when none is.
bool ClickItem(QListView* List, const QString& Text) {
    if (!List || !List->model())
        return false;
    for (int Row = 0; Row < List->model()->rowCount(); ++Row) {
        const QModelIndex Index = List->model()->index(Row, 0);
        // Matches without regard to case, and the first matching row is clicked.
        if (Index.data(Qt::DisplayRole).toString().compare(Text, Qt::CaseInsensitive) != 0)
            continue;
        // Scrolled first so the item's rectangle lies inside the viewport when it is clicked.
        List->scrollTo(Index);
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(Index).center());
        return true;
    }
    return false;
}

} // namespace

void SetFontDialogStyleAndSize(bool Bold, bool Italic, int Size) {
    // The style's name as the face's file gives it, or as Qt names it in the suite's language.
    const char* Style = Bold && Italic ? "Bold Italic" : Bold ? "Bold" : Italic ? "Italic" : "Regular";
    // The plain style name is tried first, then Qt's translated name.
    if (!ClickItem(FontList(1), QString::fromLatin1(Style)))
        ClickItem(FontList(1), QCoreApplication::translate("QFontDatabase", Style));
    // The size is picked by its number's text.
    ClickItem(FontList(2), QString::number(Size));
}

void SetFontDialogFamily(const std::string& Family) {
    ClickItem(FontList(0), QString::fromStdString(Family));
}

} // namespace GuiTesting
