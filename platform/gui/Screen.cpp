// The screen object: forms, activity, cursors and metrics.
#include "platform/gui/Screen.h"

#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/WinControl_p.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyleHints>

#include <algorithm>

// Set by the most recently constructed TScreen, and cleared only by that object's destructor.
// GetSystemMetrics and THourGlass check it for null.
TScreen* Screen = nullptr;

namespace {

// Images registered by SetCursorImage, keyed by id. It is created on first use.
std::map<TCursor, QCursor>& OwnCursors() {
    static std::map<TCursor, QCursor> Map;
    return Map;
}

QScreen* Primary() {
    return QGuiApplication::primaryScreen();
}

} // namespace

namespace GuiPrivate {

// Built-in ids are matched first, so an image registered under one of them is never used. Other
// ids look up registered images, and anything else gives the arrow.
QCursor ToQCursor(TCursor Cursor) {
    switch (Cursor) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: case crSQLWait: return QCursor(Qt::WaitCursor);
    case crDrag: case crMultiDrag: return QCursor(Qt::DragCopyCursor);
    case crNoDrop: case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: break;
    }
    const auto& Own = OwnCursors();
    if (const auto It = Own.find(Cursor); It != Own.end())
        return It->second;
    return QCursor(Qt::ArrowCursor);
}

// crDefault unsets the widget's cursor, so it takes its parent's cursor; every other id sets one.
void ApplyCursor(QWidget* Widget, TCursor Cursor) {
    if (Cursor == crDefault)
        Widget->unsetCursor();
    else
        Widget->setCursor(ToQCursor(Cursor));
}

} // namespace GuiPrivate

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {
    Screen = this;
}

// Removes the override cursor if one is on.
TScreen::~TScreen() {
    if (FCursor != crDefault)
        QApplication::restoreOverrideCursor();
    if (Screen == this)
        Screen = nullptr;
}

// Returns the first registered form whose widget exists and whose top-level window is Qt's active
// window. Forms without a widget are skipped. Returns null when no form matches.
TCustomForm* TScreen::ActiveForm() const {
    QWidget* Active = QApplication::activeWindow();
    for (TCustomForm* Each : FForms)
        if (Each->HandleAllocated() && Each->Widget()->window() == Active)
            return Each;
    return nullptr;
}

TWinControl* TScreen::ActiveControl() const {
    const TCustomForm* Form = ActiveForm();
    return Form ? Form->ActiveControl() : nullptr;
}

// Keeps at most one entry on Qt's override cursor stack. The first non-default cursor pushes an
// entry, later ones replace it, and crDefault pops it. For example: crHourGlass pushes, crCross
// changes, and crDefault pops.
void TScreen::SetCursor(TCursor Value) {
    if (Value == FCursor)
        return;
    const bool Had = FCursor != crDefault;
    FCursor = Value;
    if (Value == crDefault) {
        QApplication::restoreOverrideCursor();
        return;
    }
    if (Had)
        QApplication::changeOverrideCursor(GuiPrivate::ToQCursor(Value));
    else
        QApplication::setOverrideCursor(GuiPrivate::ToQCursor(Value));
}

// A failed load still registers the arrow under Id, so HasCursor reports it and ToQCursor gives
// the arrow, but the call returns false. The hot spot is in the picture's pixels.
bool TScreen::SetCursorImage(TCursor Id, const std::string& FileName, int HotX, int HotY) {
    QPixmap Picture;
    if (!Picture.load(QString::fromStdString(FileName))) {
        OwnCursors()[Id] = QCursor(Qt::ArrowCursor);
        return false;
    }
    OwnCursors()[Id] = QCursor(Picture, HotX, HotY);
    return true;
}

// Any id at or below zero reports true without a lookup. A positive id reports true only once
// registered, failed loads included.
bool TScreen::HasCursor(TCursor Id) const {
    return Id <= 0 || OwnCursors().contains(Id);
}

// The screen sizes fall back to fixed values when Qt has no primary screen.
int TScreen::Width() const {
    return Primary() ? Primary()->geometry().width() : 1024;
}

int TScreen::Height() const {
    return Primary() ? Primary()->geometry().height() : 768;
}

int TScreen::WorkAreaWidth() const {
    return Primary() ? Primary()->availableGeometry().width() : Width();
}

int TScreen::WorkAreaHeight() const {
    return Primary() ? Primary()->availableGeometry().height() : Height();
}

// Rounded to the nearest whole number; for example, 143.5 becomes 144. Falls back to 96 with no
// primary screen.
int TScreen::PixelsPerInch() const {
    return Primary() ? static_cast<int>(Primary()->logicalDotsPerInchY() + 0.5) : 96;
}

void TScreen::AddForm(TCustomForm* Form) {
    FForms.push_back(Form);
}

// Forgets the form as last active too, so a later change is compared against a form that is still
// registered.
void TScreen::RemoveForm(TCustomForm* Form) {
    std::erase(FForms, Form);
    if (FLastActive == Form)
        FLastActive = nullptr;
}

// Fires only when the active form really changed. The new form is recorded even when CanFire
// blocks the event, so a later call does not fire for that same form.
void TScreen::ActiveFormChanged() {
    TCustomForm* Now = ActiveForm();
    if (Now == FLastActive)
        return;
    FLastActive = Now;
    if (OnActiveFormChange && CanFire())
        OnActiveFormChange(this);
}

// Screen sizes come from Screen, with fixed values when there is none. The other metrics are fixed
// values, and an unknown index gives 0.
int GetSystemMetrics(int Index) {
    switch (Index) {
    case SM_CXSCREEN: return Screen ? Screen->Width() : 1024;
    case SM_CYSCREEN: return Screen ? Screen->Height() : 768;
    case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return Screen ? Screen->WorkAreaWidth() : 1024;
    case SM_CYFULLSCREEN: case SM_CYMAXIMIZED: return Screen ? Screen->WorkAreaHeight() : 768;
    // The classic scheme's frames and bars, which the forms' layouts were drawn against.
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CYSMCAPTION: return 16;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

// Qt's double-click interval, in milliseconds.
unsigned GetDoubleClickTime() {
    return static_cast<unsigned>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// Saves the current cursor (crDefault without a Screen) and shows the hourglass. When nested, the
// inner one saves the hourglass and SetCursor's same-value check makes it do nothing, so only the
// outermost restores the original cursor.
THourGlass::THourGlass() : FSaved(Screen ? Screen->Cursor() : TCursor(crDefault)) {
    if (Screen)
        Screen->SetCursor(crHourGlass);
}

THourGlass::~THourGlass() {
    if (Screen)
        Screen->SetCursor(FSaved);
}
