// TF_LBoxLista1 (unit Albox3): the list box of TLBox. A title, a type-ahead edit that picks
// the first line beginning with what was typed once the typing pauses for a second, the list,
// OK and Cancela.
#pragma once

#include "platform/gui/Form.h"

class TButton;
class TEdit;
class TLabel;
class TListBox;
class TPanel;
class TTimer;

class TF_LBoxLista1 : public TForm {
public:
    explicit TF_LBoxLista1(TComponent* AOwner);
    ~TF_LBoxLista1() override;

    TPanel* Panel1 = nullptr; // top
    TLabel* LTitulo = nullptr;
    TEdit* ETexto = nullptr;
    TListBox* Lista1 = nullptr;
    TPanel* Panel2 = nullptr; // bottom
    TButton* B1 = nullptr;
    TButton* B2 = nullptr;
    TTimer* Timer1 = nullptr;

    bool Confirmado = false;
    bool Fechado = false;

    // The first line that begins with Texto (trimmed, upper case, compared on its length);
    // -1 for none.
    int ProcuraInicio(const AnsiString& Texto) const;

protected:
    void DoClose(TCloseAction& Action) override;

private:
    void Fecha(bool Confirma);
};
