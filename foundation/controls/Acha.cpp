// The find and replace dialog as designed: the texts and the check box stand inside the group
// box, at positions relative to it; the buttons below it.
#include "foundation/controls/Acha.h"

#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/GroupBox.h"

namespace {

// The three buttons share the row 148 pixels down and a size of 79 by 25; only the left edge
// differs, and the callers put them at 120, 212 and 304, 92 pixels apart.
TButton* MakeButton(TF_Acha* Form, int Left, const char* Caption) {
    auto* B = new TButton(Form);
    B->SetParent(Form);
    B->SetBounds(Left, 148, 79, 25);
    B->SetCaption(Caption);
    return B;
}

} // namespace

TF_Acha::TF_Acha(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption("Localizar / Substituir");
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    SetClientWidth(395);
    SetClientHeight(184);

    GroupBox1 = new TGroupBox(this);
    GroupBox1->SetParent(this);
    GroupBox1->SetBounds(12, 10, 373, 127);
    GroupBox1->SetCaption(" Localizar / Substituir ");

    // The labels, edits and check box take the group box as parent, so their Left and Top count
    // from the box's corner, not the form's.
    Label1 = new TLabel(this);
    Label1->SetParent(GroupBox1);
    Label1->SetLeft(20);
    Label1->SetTop(32);
    Label1->SetCaption("Localizar: ");

    EL = new TEdit(this);
    EL->SetParent(GroupBox1);
    EL->SetBounds(80, 26, 277, 21);
    // Tab order 0 inside the group box makes EL the first control reached by Tab.
    EL->SetTabOrder(0);

    Label2 = new TLabel(this);
    Label2->SetParent(GroupBox1);
    Label2->SetLeft(20);
    Label2->SetTop(68);
    Label2->SetCaption("Substituir:  ");

    ES = new TEdit(this);
    ES->SetParent(GroupBox1);
    ES->SetBounds(80, 62, 277, 21);

    CPalavraInteira = new TCheckBox(this);
    CPalavraInteira->SetParent(GroupBox1);
    CPalavraInteira->SetBounds(260, 98, 97, 17);
    CPalavraInteira->SetCaption("Palavra inteira");

    Button1 = MakeButton(this, 120, "&Localizar");
    // As the default button, Enter anywhere in the dialog presses Localizar and answers 1.
    Button1->SetDefault(true);
    Button1->OnClick = [this](TObject* Sender) { Button1Click(Sender); };
    Button2 = MakeButton(this, 212, "&Substituir");
    Button2->OnClick = [this](TObject* Sender) { Button2Click(Sender); };
    Button3 = MakeButton(this, 304, "&Cancelar");
    // Cancel makes Escape press Cancelar, which answers 0.
    Button3->Cancel = true;
    Button3->OnClick = [this](TObject* Sender) { Button3Click(Sender); };

    SetActiveControl(EL);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    // FormCreate is called here, after every control it touches exists.
    FormCreate(this);
}

void TF_Acha::FormCreate(TObject*) {
    Resultado = 0;
    CPalavraInteira->SetChecked(false);
    PalavraInteira = false;
}

// Each showing starts at 0, so closing by the window frame reads as cancelled.
void TF_Acha::FormShow(TObject*) { Resultado = 0; }

// PalavraInteira is read from the check box only on find or replace; cancelling keeps the value
// from the last answer.
void TF_Acha::Button1Click(TObject*) {
    PalavraInteira = CPalavraInteira->Checked();
    Resultado = 1;
    Close();
}

void TF_Acha::Button2Click(TObject*) {
    PalavraInteira = CPalavraInteira->Checked();
    Resultado = 2;
    Close();
}

void TF_Acha::Button3Click(TObject*) {
    Resultado = 0;
    Close();
}
