// Push buttons and check boxes over their Qt widgets.
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"

#include "platform/gui/Form.h"
#include "platform/gui/WinControl_p.h"

#include <QCheckBox>
#include <QPushButton>

using namespace GuiPrivate;

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
    // Every button control, push button or check box alike, takes part in Tab order from the
    // moment it is built.
    SetTabStop(true);
}

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
    ControlStyle = {csSetCaption, csDoubleClicks};
    // A new push button is 75 by 25 pixels at the parent's origin until the form places it.
    SetBounds(0, 0, 75, 25);
}

QWidget* TButton::CreateWidget() {
    auto* B = new QPushButton;
    // Auto-default starts off; UpdateLook turns it on only for the button Enter presses, so Qt's
    // own default frame follows FActive.
    B->setAutoDefault(false);
    B->setFocusPolicy(Qt::StrongFocus);
    // A mouse click runs Click inside Guard, the same path that Enter, Escape and accelerators
    // take, so ModalResult and OnClick behave alike for all of them.
    QObject::connect(B, &QPushButton::clicked, B, [this] { Guard([this] { Click(); }); });
    return B;
}

void TButton::TextChanged() {
    if (HandleAllocated())
        static_cast<QPushButton*>(Widget())->setText(ToQString(Caption()));
}

void TButton::SetDefault(bool Value) {
    if (Value == FDefault)
        return;
    FDefault = Value;
    const TCustomForm* Form = ParentForm();
    // While the form's active control is a button, Enter belongs to that button, so a newly made
    // default stays inactive until focus moves to a control that is not a button.
    FActive = Value && !(Form && dynamic_cast<TButton*>(Form->ActiveControl()));
    UpdateLook();
}

void TButton::UpdateLook() {
    // Without a widget only FActive and FDefault change; nothing is drawn.
    if (!HandleAllocated())
        return;
    // Qt leaves room for the default frame only around a button that may be the default.
    auto* B = static_cast<QPushButton*>(Widget());
    B->setAutoDefault(FActive);
    B->setDefault(FActive);
}

void TButton::Click() {
    // The modal result goes first: OnClick may still clear it.
    if (TCustomForm* Form = ParentForm(); Form && ModalResult != 0)
        Form->SetModalResult(ModalResult);
    // The base Click runs OnClick after the form's modal result has been set.
    TButtonControl::Click();
}

void TButton::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        const auto Key = Message.WParam;
        // With Shift, Ctrl or Alt held, the key is left unhandled.
        const bool NoShift = (Message.LParam & (scShift | scCtrl | scAlt)) == 0;
        // Enter presses only the active button and Escape only a Cancel button, and neither does
        // anything when CanFocus is false.
        if (((Key == VK_RETURN && FActive) || (Key == VK_ESCAPE && Cancel)) && NoShift && CanFocus()) {
            Click();
            // A Result of 1 reports the key as used; otherwise Result is left untouched and the
            // key goes on elsewhere.
            Message.Result = 1;
        }
        // Dialog keys never reach the base WndProc, whether or not this button took them.
        return;
    }
    case CM_DIALOGCHAR:
        // A character matching the caption's accelerator presses the button at once, without
        // moving focus, unlike a check box.
        if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
            Click();
            Message.Result = 1;
        }
        return;
    case CM_FOCUSCHANGED: {
        // The focused button is the one Enter presses; with focus elsewhere, the default.
        auto* Focused = reinterpret_cast<TWinControl*>(Message.LParam);
        // For example, focus moving to another button makes this one inactive, while focus moving
        // to an edit makes the default button active again.
        if (dynamic_cast<TButton*>(Focused))
            FActive = Focused == this;
        else
            FActive = FDefault;
        UpdateLook();
        return;
    }
    default:
        TButtonControl::WndProc(Message);
    }
}

TCheckBox::TCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
    ControlStyle = {csSetCaption, csDoubleClicks};
    // A new check box is 97 by 17 pixels until the form places it.
    SetBounds(0, 0, 97, 17);
}

QWidget* TCheckBox::CreateWidget() {
    auto* Box = new QCheckBox;
    Box->setFocusPolicy(Qt::StrongFocus);
    // The control decides the next state itself (cbGrayed only with AllowGrayed).
    QObject::connect(Box, &QCheckBox::clicked, Box, [this] { Guard([this] { Toggle(); }); });
    return Box;
}

void TCheckBox::TextChanged() {
    if (HandleAllocated())
        static_cast<QCheckBox*>(Widget())->setText(ToQString(Caption()));
}

void TCheckBox::ShowState() {
    if (!HandleAllocated())
        return;
    auto* Box = static_cast<QCheckBox*>(Widget());
    // The widget's signals are blocked while its state is written, so nothing is reported back
    // while the box is being updated.
    const QSignalBlocker Quiet(Box);
    // Tristate is also on for a grayed state set without AllowGrayed, so that state can still be
    // shown.
    Box->setTristate(FState == cbGrayed || FAllowGrayed);
    Box->setCheckState(FState == cbChecked ? Qt::Checked : FState == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    // taLeftJustify puts the caption to the left of the box by mirroring the widget's layout.
    Box->setLayoutDirection(FAlignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TCheckBox::SetState(TCheckBoxState Value) {
    // The widget may already have changed itself on a click, so it is redrawn from FState even
    // when the value is the same, and no OnClick fires in that case.
    if (Value == FState) {
        ShowState();
        return;
    }
    FState = Value;
    ShowState();
    // OnClick runs only after the widget already shows the new state.
    Click();
}

void TCheckBox::SetAlignment(TAlignment Value) {
    FAlignment = Value;
    ShowState();
}

void TCheckBox::Toggle() {
    switch (FState) {
    // The cycle is: unchecked goes to grayed when AllowGrayed is set, otherwise to checked;
    // checked goes to unchecked; grayed goes to checked.
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
    }
}

void TCheckBox::WndProc(TMessage& Message) {
    if (Message.Msg == CM_DIALOGCHAR) {
        if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
            // Unlike a push button, the accelerator first focuses the box and toggles it only if
            // focus actually arrived; the key counts as handled either way.
            SetFocus();
            if (Focused())
                Toggle();
            Message.Result = 1;
        }
        return;
    }
    TButtonControl::WndProc(Message);
}
