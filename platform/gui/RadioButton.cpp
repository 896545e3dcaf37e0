// TRadioButton over a QRadioButton; the control, not Qt, keeps the group exclusive, since
// the group is the parent's radio buttons whatever widgets lie between.
#include "platform/gui/RadioButton.h"

#include "platform/gui/WinControl_p.h"

#include <QGuiApplication>
#include <QRadioButton>

using namespace GuiPrivate;

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
    ControlStyle = {csSetCaption, csDoubleClicks};
    SetBounds(0, 0, 113, 17);
    SetTabStop(false);
}

QWidget* TRadioButton::CreateWidget() {
    auto* Button = new QRadioButton;
    Button->setAutoExclusive(false);
    Button->setFocusPolicy(Qt::StrongFocus);
    // A click checks the button; clicking a checked one leaves it checked.
    QObject::connect(Button, &QRadioButton::clicked, Button, [this] {
        Guard([this] {
            ShowState();
            SetChecked(true);
        });
    });
    return Button;
}

void TRadioButton::TextChanged() {
    if (HandleAllocated())
        static_cast<QRadioButton*>(Widget())->setText(ToQString(Caption()));
}

void TRadioButton::ShowState() {
    if (!HandleAllocated())
        return;
    auto* Button = static_cast<QRadioButton*>(Widget());
    const QSignalBlocker Quiet(Button);
    Button->setChecked(FChecked);
    Button->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TRadioButton::SetChecked(bool Value) {
    if (Value == FChecked)
        return;
    FChecked = Value;
    // Only the checked button of a group is a tab stop, as in the class library.
    SetTabStop(Value);
    ShowState();
    if (!Value)
        return;
    if (TWinControl* Group = Parent())
        for (int I = 0; I < Group->ControlCount(); ++I)
            if (auto* Other = dynamic_cast<TRadioButton*>(Group->Controls(I)); Other && Other != this)
                Other->SetChecked(false);
    Click();
}

void TRadioButton::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    ShowState();
}

void TRadioButton::WndProc(TMessage& Message) {
    if (Message.Msg == WM_SETFOCUS) {
        TButtonControl::WndProc(Message);
        // A radio button that gets the focus other than by a press of the mouse (the arrow
        // keys move it within the group) is checked, as Windows' radio buttons are; a press
        // checks it on its release.
        if (!(QGuiApplication::mouseButtons() & Qt::LeftButton) && Focused())
            SetChecked(true);
        return;
    }
    if (Message.Msg == CM_DIALOGCHAR) {
        if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
            SetFocus();
            if (Focused())
                SetChecked(true);
            Message.Result = 1;
        }
        return;
    }
    TButtonControl::WndProc(Message);
}
