// TButton: a push button (a QPushButton). Enter presses the default button, or the focused
// one; Escape presses the cancel button; a button with a ModalResult closes a modal form.
#pragma once

#include "platform/gui/ButtonControl.h"

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel = false;
    int ModalResult = 0;

    void Click() override;
    void WndProc(TMessage& Message) override;

protected:
    QWidget* CreateWidget() override;
    void TextChanged() override;

private:
    void UpdateLook();
    bool FDefault = false;
    bool FActive = false;
};
