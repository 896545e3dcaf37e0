// TF_Acha: the text editor's find and replace dialog. It answers with Resultado (0 cancelled,
// 1 find, 2 replace) and PalavraInteira; the editor reads the texts from EL and ES.
#pragma once

#include "platform/gui/Form.h"

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;

class TF_Acha : public TForm {
public:
    explicit TF_Acha(TComponent* AOwner);

    TGroupBox* GroupBox1;
    TLabel* Label1;
    TEdit* EL;
    TLabel* Label2;
    TEdit* ES;
    TCheckBox* CPalavraInteira;
    TButton* Button1;
    TButton* Button2;
    TButton* Button3;

    int Resultado = 0;
    bool PalavraInteira = false;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Button3Click(TObject* Sender);
};
