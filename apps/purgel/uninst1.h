// uninst1: TFDesinst, the uninstaller's small window; its label shows the step under way.
#pragma once

#include "platform/gui/Form.h"

class TFont;
class TLabel;

class TFDesinst : public TForm {
public:
    explicit TFDesinst(TComponent* AOwner);

    // Shows Text in LMsg and paints it at once: the run does not return to the message loop
    // until it ends. The window grows to hold the line; a path too long for the screen is
    // shortened in its middle.
    void ShowStep(const AnsiString& Text);

    TLabel* LMsg = nullptr;
};

// Text as it fits Width pixels in Font: whole when it fits, else with "..." in place of the
// folders nearest its last folder delimiter (the file's name and what follows stay).
AnsiString EncurtaNoMeio(const AnsiString& Text, const TFont& Font, int Width);
