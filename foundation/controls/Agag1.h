// TFGAG1GG (unit Agag1): the small progress form of TGAG, with a text, a gauge and the
// "ESC - Cancela" button, which is the form's cancel button so that Escape presses it.
#pragma once

#include "foundation/controls/AMGauge.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/Label.h"
#include "platform/gui/Panel.h"

class TFGAG1GG : public TForm {
public:
    explicit TFGAG1GG(TComponent* AOwner);

    TPanel* Pn;
    TLabel* LTexto;
    TMGauge* mg;
    TButton* Bt;
};
