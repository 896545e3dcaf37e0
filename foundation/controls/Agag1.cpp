// The progress form as designed; TGAG rearranges it for its presentations.
#include "foundation/controls/Agag1.h"

// Frameless and kept on top of other windows, centred on the screen.
TFGAG1GG::TFGAG1GG(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    Font().SetName("MS Sans Serif");
    SetClientWidth(262);
    SetClientHeight(114);

    // Pn fills the form and parents the other controls, so their bounds count from the panel.
    Pn = new TPanel(this);
    Pn->SetParent(this);
    Pn->SetAlign(alClient);

    LTexto = new TLabel(this);
    LTexto->SetParent(Pn);
    LTexto->SetBounds(22, 14, 217, 19);

    mg = new TMGauge(this);
    mg->SetParent(Pn);
    mg->SetBounds(22, 38, 217, 19);
    mg->SetPerc(true);

    Bt = new TButton(this);
    Bt->SetParent(Pn);
    Bt->SetBounds(88, 72, 95, 25);
    // Cancel lets Escape press the button.
    Bt->Cancel = true;
    Bt->SetCaption("ESC - Cancela");
}
