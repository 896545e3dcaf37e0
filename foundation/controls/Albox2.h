// TF_LBOX (unit Albox2): the large input box of TLBox. A title, an edit (or a combo box in
// its place), spin buttons that repeat while held, a numeric keypad, OK and Cancela, and the
// range check of a number.
#pragma once

#include "platform/gui/Form.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TSBM;
class TStrings;
class TTimer;

class TF_LBOX : public TForm {
public:
    explicit TF_LBOX(TComponent* AOwner);
    ~TF_LBOX() override;

    TLabel* LTitulo = nullptr;
    TEdit* ETexto = nullptr;
    TComboBox* ECombo = nullptr; // in the edit's place, hidden until asked for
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

    // Shows the combo box in the edit's place with Itens: ComboTipo 3 and 7 make it a
    // drop-down list, any other a drop-down combo. 7 selects the line whose index is Texto,
    // 3 the first line equal to Texto (trimmed, case ignored); the others take Texto as text.
    void UsaCombo(int ComboTipo, const TStrings& Itens, const AnsiString& Texto);
    int IndiceDoCombo() const;
    AnsiString TextoDoCombo() const;
    // Neither the edit nor the combo box: a box that only tells something.
    void EscondeValor();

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
    bool ComboNaoEditavel() const;
    TSBM* BotaoDoTeclado(const AnsiString& Texto, int X, int Y, int W, int H);

    double FPassoDoGiro = 0;
};
