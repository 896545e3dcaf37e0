// TFE3DAtributos1: the modal dialog "Elemento 3D" that edits one element's name text as a
// plain name or tag binding, a ruler or a sub-object; EditaElemento3D runs it for one text.
#pragma once

#include "editor3d/dialogs/CamposElemento3D.h"
#include "platform/gui/Form.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TOpenDialog;
class TRadioButton;

class TFE3DAtributos1 : public TForm {
public:
    explicit TFE3DAtributos1(TComponent* AOwner);

    // The fields into the controls (the radio button of the form checked), and back.
    void MostraCampos(const TCamposElemento3D& Campos);
    TCamposElemento3D Campos() const;

    bool Aceito = false; // OK was pressed

    TEdit* ENome;
    TRadioButton* RNormal;
    TGroupBox* GroupBox1;
    TComboBox* CPropriedade;
    TComboBox* ETag1;
    TComboBox* EFormato;
    TRadioButton* REscala;
    TGroupBox* GroupBox2;
    TEdit* EMax;
    TEdit* EMin;
    TEdit* EDiv1;
    TEdit* EDiv2;
    TRadioButton* RSubobjeto;
    TGroupBox* GroupBox3;
    TEdit* EArquivo;
    TButton* Button3;
    TComboBox* ETagArquivo;
    TEdit* EEstados;
    TEdit* EAtual;
    TCheckBox* CDuploEstado;
    TCheckBox* CSomenteLeitura;
    TButton* Button2;
    TButton* Button1;
    TOpenDialog* od1;

private:
    TEdit* Edit(TWinControl* Pai, const AnsiString& Rotulo, int X, int Y, int LarguraRotulo, int Largura);
    TComboBox* Combo(TWinControl* Pai, const AnsiString& Rotulo, int X, int Y, int LarguraRotulo, int Largura);
    TRadioButton* Radio(const char* Texto, int Y);
    TGroupBox* Grupo(int Y, int Altura);
    void Liga(TGroupBox* Ligado);
    void EscolheArquivo();
};

// Splits the text into the dialog's fields, shows the dialog modally with Owner as its owner
// and composes the new text; empty when the dialog was cancelled.
AnsiString EditaElemento3D(TComponent* Owner, const AnsiString& Texto);
