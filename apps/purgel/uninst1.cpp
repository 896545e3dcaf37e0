// The uninstaller's window: a dialog frame in the middle of the screen, one bold line.
#include "apps/purgel/uninst1.h"

#include "platform/gui/Application.h"
#include "platform/gui/Label.h"

TFDesinst::TFDesinst(TComponent* AOwner) : TForm(AOwner) {
    SetName("FDesinst");
    SetCaption("Desinstalador");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    SetClientHeight(56);
    LMsg = new TLabel(this);
    LMsg->SetName("LMsg");
    LMsg->SetBounds(16, 20, 0, 0);
    LMsg->Font().SetStyle({fsBold});
    LMsg->SetParent(this);
}

void TFDesinst::ShowStep(const AnsiString& Text) {
    LMsg->SetCaption(Text);
    LMsg->Repaint();
    if (Application)
        Application->ProcessMessages(); // so the window system shows the new line now
}
