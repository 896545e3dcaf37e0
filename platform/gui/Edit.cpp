// TEdit over a QLineEdit: the text is kept as Windows-1252 and every change fires OnChange.
#include "platform/gui/Edit.h"

#include "platform/gui/WinControl_p.h"
#include "platform/rtl/TextCompare.h"

#include <QLineEdit>

using namespace GuiPrivate;

namespace {

AnsiString Cased(const AnsiString& Text, TEditCharCase Case) {
    switch (Case) {
    case ecUpperCase: return AnsiUpperCase(Text);
    case ecLowerCase: return AnsiLowerCase(Text);
    default: return Text;
    }
}

} // namespace

// The default size is 121 by 21 pixels on the window colour. The edit takes a tab stop, unlike the
// base control.
TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    SetTabStop(true);
    ControlStyle = {csClickEvents, csSetCaption, csDoubleClicks};
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 21);
}

QWidget* TEdit::CreateWidget() {
    auto* Line = new QLineEdit;
    Line->setFocusPolicy(Qt::StrongFocus);
    Line->setText(ToQString(Caption()));
    // textChanged fires both for typing and for setText from SetText. That makes this handler the
    // one place where the widget's text is cased, stored and announced.
    QObject::connect(Line, &QLineEdit::textChanged, Line, [this, Line](const QString& Now) {
        Guard([&] {
            AnsiString Text = FromQString(Now);
            const AnsiString Wanted = Cased(Text, FCharCase);
            if (Wanted != Text) {
                // Typed letters take the edit's case, as ES_UPPERCASE does; the caret stays.
                const int Caret = Line->cursorPosition();
                // The blocker stops the re-cased setText from calling this handler again, so one
                // edit fires Change once.
                const QSignalBlocker Quiet(Line);
                Line->setText(ToQString(Wanted));
                Line->setCursorPosition(Caret);
                Text = Wanted;
            }
            StoreText(Text);
            // FSettingText is true only while SetText runs, so only changes made in the widget set
            // Modified.
            if (!FSettingText)
                Modified = true;
            Change();
        });
    });
    return Line;
}

void TEdit::ApplyOptions() {
    if (!HandleAllocated())
        return;
    auto* Line = static_cast<QLineEdit*>(Widget());
    // A limit of 0 means none of the edit's own, so the widget gets 32767.
    Line->setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
    Line->setReadOnly(FReadOnly);
    // Any non-zero PasswordChar masks the text. The character itself is not used for the mask.
    Line->setEchoMode(FPasswordChar ? QLineEdit::Password : QLineEdit::Normal);
}

AnsiString TEdit::Text() const {
    return Caption();
}

void TEdit::SetText(const AnsiString& Value) {
    // The text is cut to MaxLength, then cased. For example, MaxLength 3, ecUpperCase and "abcd"
    // give "ABC".
    const AnsiString Wanted = Cased(FMaxLength > 0 && static_cast<int>(Value.size()) > FMaxLength
                                        ? Value.substr(0, static_cast<std::size_t>(FMaxLength)) : Value,
                                    FCharCase);
    // Text already shown returns here, so OnChange does not fire.
    if (Wanted == Caption())
        return;
    FSettingText = true;
    // With a widget, setText goes through the textChanged handler, which stores and fires Change.
    // Without one, both are done here.
    if (HandleAllocated()) {
        static_cast<QLineEdit*>(Widget())->setText(ToQString(Wanted));
    } else {
        StoreText(Wanted);
        Change();
    }
    FSettingText = false;
    // Caption is left holding Wanted after the widget's handler has run.
    StoreText(Wanted);
}

void TEdit::SetMaxLength(int Value) {
    FMaxLength = std::max(Value, 0);
    ApplyOptions();
}

void TEdit::SetReadOnly(bool Value) {
    FReadOnly = Value;
    ApplyOptions();
}

void TEdit::SetPasswordChar(char Value) {
    FPasswordChar = Value;
    ApplyOptions();
}

void TEdit::SetCharCase(TEditCharCase Value) {
    if (Value == FCharCase)
        return;
    FCharCase = Value;
    // SetText fires OnChange only if re-casing altered the text.
    SetText(Cased(Caption(), Value));
}

int TEdit::SelStart() const {
    auto* Line = static_cast<const QLineEdit*>(Widget());
    // With nothing selected, the caret's position is the start.
    return Line->hasSelectedText() ? Line->selectionStart() : Line->cursorPosition();
}

void TEdit::SetSelStart(int Value) {
    static_cast<QLineEdit*>(Widget())->setCursorPosition(Value);
}

int TEdit::SelLength() const {
    return static_cast<int>(static_cast<const QLineEdit*>(Widget())->selectedText().size());
}

void TEdit::SetSelLength(int Value) {
    auto* Line = static_cast<QLineEdit*>(Widget());
    // The selection runs from the current SelStart for Value characters.
    Line->setSelection(SelStart(), Value);
}

AnsiString TEdit::SelText() const {
    return FromQString(static_cast<const QLineEdit*>(Widget())->selectedText());
}

void TEdit::SetSelText(const AnsiString& Value) {
    // insert replaces the selection and passes through textChanged. The inserted text therefore
    // takes the edit's case and fires OnChange.
    static_cast<QLineEdit*>(Widget())->insert(ToQString(Value));
}

void TEdit::SelectAll() {
    static_cast<QLineEdit*>(Widget())->selectAll();
}

void TEdit::DoEnter() {
    if (AutoSelect)
        SelectAll();
    TWinControl::DoEnter();
}

void TEdit::Change() {
    if (OnChange && CanFire())
        OnChange(this);
}
