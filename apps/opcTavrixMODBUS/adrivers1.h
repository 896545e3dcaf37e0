// adrivers1: TF_Driver_Tavrix, the driver chooser of the item table: the drivers that have a
// channel file in CTRLS (and "<nenhum>"), and the channel text.
#pragma once

#include "platform/gui/Form.h"

class TButton;
class TEdit;
class TListBox;

class TF_Driver_Tavrix : public TForm {
public:
    explicit TF_Driver_Tavrix(TComponent* AOwner);

    // The driver and channel texts it is shown with; Ok after "&OK" or a double click.
    AnsiString Driver;
    AnsiString Canal;
    bool Ok = false;

    TListBox* ListadeDrivers1 = nullptr;
    TEdit* EConf = nullptr;
    TButton* BOk = nullptr;
    TButton* BCancelar = nullptr;

    void FormShow(TObject* Sender);

private:
    void Aceita();
};
