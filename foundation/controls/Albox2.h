// TF_LBOX (unit Albox2): the large input box of TLBox. A title, an edit (or a combo box in
// its place), spin buttons that repeat while held, a numeric keypad, OK and Cancela, and the
// range check of a number.
#pragma once

#include "platform/gui/Form.h"

class TButton;
class TEdit;
class TLabel;
class TPanel;
class TSBM;
class TTimer;

class TF_LBOX : public TForm {
public:
    explicit TF_LBOX(TComponent* AOwner);
    ~TF_LBOX() override;

    TLabel* LTitulo = nullptr;
    TEdit* ETexto = nullptr;
    TSBM* SBM1 = nullptr; // up
    TSBM* SBM2 = nullptr; // down
    TButton* B1 = nullptr;
    TButton* B2 = nullptr;
    TPanel* Panel1 = nullptr;
    TTimer* Timer1 = nullptr;

    // The number the box accepts: checked on OK when Maximo > Minimo and ChecaLimites is on.
    double Maximo = 0;
    double Minimo = 0;
    double Incremento = 1.0;
    bool ChecaLimites = false;

    // OK was pressed and the value passed its checks; the box was closed in any way.
    bool Confirmado = false;
    bool Fechado = false;

    // The control the value is in (the edit, or the combo box in its place).
    AnsiString Valor() const;
    void SetValor(const AnsiString& Value);

protected:
    void DoShow() override;
    void DoClose(TCloseAction& Action) override;

private:
    void OKClick();
    void CancelaClick();
    void Gira(double Passo);
    void ComecaGiro(double Passo);
    void ParaGiro();
    void Tecla(const AnsiString& Texto);
    void Apaga();
    TSBM* BotaoDoTeclado(const AnsiString& Texto, int X, int Y, int W, int H);

    double FPassoDoGiro = 0;
};
