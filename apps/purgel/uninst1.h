// uninst1: TFDesinst, the uninstaller's small window; its label shows the step under way.
#pragma once

#include "platform/gui/Form.h"

class TLabel;

class TFDesinst : public TForm {
public:
    explicit TFDesinst(TComponent* AOwner);

    // Shows Text in LMsg and paints it at once: the run does not return to the message loop
    // until it ends.
    void ShowStep(const AnsiString& Text);

    TLabel* LMsg = nullptr;
};
