// The "Elemento 3D" dialog: three radio buttons, each enabling its own group of fields.
#include "editor3d/dialogs/FE3DAtributos1.h"

#include "platform/gui/Builders.h"
#include "platform/gui/Button.h"
#include "platform/gui/CheckBox.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/RadioButton.h"
#include "platform/rtl/Folders.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"

#include <memory>

namespace {

// The first item is empty so that "no property" can be chosen; MostraCampos selects the parsed
// property by its position in this list.
constexpr const char* Propriedades[] = {
    "", "texto", "cor", "visibilidade", "x1", "y1", "x2", "y2", "altura", "dx", "dy", "dz",
    "x", "y", "z", "axy", "axz", "ayz", "color",
};
constexpr int AlturaEdit = 21;
constexpr int Margem = 12;
// The group boxes span the 455-pixel client width minus a margin on each side: 455 - 24 = 431.
constexpr int LarguraGrupo = 455 - 2 * Margem;

} // namespace

TFE3DAtributos1::TFE3DAtributos1(TComponent* AOwner) : TForm(AOwner) {
    SetName("FE3DAtributos1");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption("Elemento 3D");
    SetClientWidth(455);
    SetClientHeight(350);

    // Each helper puts the label at X and the control LarguraRotulo pixels to its right; here the
    // edit starts at 12 + 48 = 60.
    ENome = Edit(this, "Nome:   ", Margem, 12, 48, 250);

    RNormal = Radio(" Normal ", 42);
    // Grupo creates every group disabled; only Liga enables one.
    GroupBox1 = Grupo(60, 76);
    CPropriedade = Combo(GroupBox1, "Propriedade: ", 10, 18, 80, 120);
    // A drop-down list accepts only its items, so Campos reads one of Propriedades as the
    // property.
    CPropriedade->SetStyle(csDropDownList);
    for (const char* P : Propriedades)
        CPropriedade->Items().Add(P);
    ETag1 = Combo(GroupBox1, "Tag: ", 10, 46, 80, 200);
    EFormato = Combo(GroupBox1, "Casas decimais: ", 300, 46, 84, 40);
    for (const char* F : {"", "0", "1", "2"})
        EFormato->Items().Add(F);

    REscala = Radio(" Escala", 142);
    GroupBox2 = Grupo(160, 48);
    EMax = Edit(GroupBox2, "Máximo: "_a, 10, 18, 44, 46);
    EMin = Edit(GroupBox2, "Mínimo: "_a, 112, 18, 44, 46);
    EDiv1 = Edit(GroupBox2, "Divisão: "_a, 214, 18, 46, 46);
    EDiv2 = Edit(GroupBox2, "Subdivisão: "_a, 318, 18, 60, 46);
    // These starting texts match the ruler defaults in TCamposElemento3D.
    EMax->SetText("100");
    EMin->SetText("0");
    EDiv1->SetText("10");
    EDiv2->SetText("5");

    RSubobjeto = Radio(" Subobjeto 3D ", 214);
    GroupBox3 = Grupo(232, 76);
    EArquivo = Edit(GroupBox3, "Arquivo: ", 10, 18, 48, 160);
    // The "..." button sits just past the file edit, which ends at 10 + 48 + 160 = 218.
    Button3 = NewControl<TButton>(this, GroupBox3, Bounds(222, 18, 21, AlturaEdit));
    Button3->SetCaption("...");
    Button3->OnClick = [this](TObject*) { EscolheArquivo(); };
    ETagArquivo = Combo(GroupBox3, "Tag: ", 256, 18, 30, 130);
    EEstados = Edit(GroupBox3, "Estados: ", 10, 46, 48, 50);
    EAtual = Edit(GroupBox3, "Estado atual: ", 130, 46, 70, 50);
    CDuploEstado = NewControl<TCheckBox>(this, GroupBox3, Bounds(270, 48, 90, 17));
    CDuploEstado->SetCaption("Duplo Estado");
    // Both check boxes stay hidden, and Campos never reads them.
    CDuploEstado->SetVisible(false);
    CSomenteLeitura = NewControl<TCheckBox>(this, GroupBox3, Bounds(340, 48, 90, 17));
    CSomenteLeitura->SetCaption("Somente leitura");
    CSomenteLeitura->SetVisible(false);

    // OK is placed at 455 - 12 - 160 = 283 and Cancel at 368; both are 75 wide, which leaves a
    // 10-pixel gap.
    Button2 = NewControl<TButton>(this, this, Bounds(455 - Margem - 160, 318, 75, 25));
    Button2->SetCaption("OK");
    Button2->SetDefault(true);
    Button2->OnClick = [this](TObject*) {
        // Aceito is the only sign of OK: closing by Cancel or by the window leaves it false, and
        // EditaElemento3D then returns an empty text.
        Aceito = true;
        Close();
    };
    Button1 = NewControl<TButton>(this, this, Bounds(455 - Margem - 75, 318, 75, 25));
    Button1->SetCaption("Cancelar");
    Button1->Cancel = true;
    Button1->OnClick = [this](TObject*) { Close(); };

    od1 = new TOpenDialog(this);
    od1->Title = "Objeto 3D";
    od1->Filter = "Objetos 3D (*.lobj3d)|*.lobj3d";
    od1->DefaultExt = "LOBJ3D";
    od1->Options = {ofHideReadOnly, ofPathMustExist, ofFileMustExist};

    // Each radio button enables its own group and disables the other two.
    RNormal->OnClick = [this](TObject*) { Liga(GroupBox1); };
    REscala->OnClick = [this](TObject*) { Liga(GroupBox2); };
    RSubobjeto->OnClick = [this](TObject*) { Liga(GroupBox3); };
    RNormal->SetChecked(true);
    SetActiveControl(ENome);
}

TEdit* TFE3DAtributos1::Edit(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int LarguraRotulo, int Largura) {
    // The label is drawn 4 pixels lower than the control so that its text lines up with the edit's
    // text.
    NewLabel(this, Pai, Texto, X, Y + 4);
    return NewControl<TEdit>(this, Pai, Bounds(X + LarguraRotulo, Y, Largura, AlturaEdit));
}

TComboBox* TFE3DAtributos1::Combo(TWinControl* Pai, const AnsiString& Texto, int X, int Y, int LarguraRotulo, int Largura) {
    NewLabel(this, Pai, Texto, X, Y + 4);
    return NewControl<TComboBox>(this, Pai, Bounds(X + LarguraRotulo, Y, Largura, AlturaEdit));
}

TRadioButton* TFE3DAtributos1::Radio(const char* Texto, int Y) {
    auto* R = NewControl<TRadioButton>(this, this, Bounds(Margem, Y, 120, 17));
    R->SetCaption(Texto);
    return R;
}

TGroupBox* TFE3DAtributos1::Grupo(int Y, int Altura) {
    auto* G = NewControl<TGroupBox>(this, this, Bounds(Margem, Y, LarguraGrupo, Altura));
    G->SetEnabled(false);
    return G;
}

void TFE3DAtributos1::Liga(TGroupBox* Ligado) {
    // Exactly the group passed in is enabled; any other pointer disables all three.
    for (TGroupBox* G : {GroupBox1, GroupBox2, GroupBox3})
        G->SetEnabled(G == Ligado);
}

void TFE3DAtributos1::MostraCampos(const TCamposElemento3D& C) {
    ENome->SetText(C.Nome);
    switch (C.Forma) {
    case feNormal:
        RNormal->SetChecked(true);
        Liga(GroupBox1);
        CPropriedade->SetItemIndex(CPropriedade->Items().IndexOf(C.Propriedade));
        ETag1->SetText(C.Tag);
        EFormato->SetText(C.Formato);
        break;
    case feEscala:
        REscala->SetChecked(true);
        EMax->SetText(C.Maximo);
        EMin->SetText(C.Minimo);
        EDiv1->SetText(C.Divisao);
        EDiv2->SetText(C.Subdivisao);
        break;
    case feSubobjeto:
        RSubobjeto->SetChecked(true);
        EArquivo->SetText(C.Arquivo);
        EEstados->SetText(C.Estados);
        EAtual->SetText(C.Atual);
        ETagArquivo->SetText(C.TagArquivo);
        break;
    }
}

TCamposElemento3D TFE3DAtributos1::Campos() const {
    TCamposElemento3D C;
    // Ruler is tested first and then sub-object; Normal is taken when neither is checked.
    C.Forma = REscala->Checked() ? feEscala : RSubobjeto->Checked() ? feSubobjeto : feNormal;
    C.Nome = ENome->Text();
    // Every group is read whatever the form, because ComponeNomeElemento3D uses only the fields of
    // C.Forma.
    C.Propriedade = CPropriedade->Text();
    C.Tag = ETag1->Text();
    C.Formato = EFormato->Text();
    C.Maximo = EMax->Text();
    C.Minimo = EMin->Text();
    C.Divisao = EDiv1->Text();
    C.Subdivisao = EDiv2->Text();
    C.Arquivo = EArquivo->Text();
    C.TagArquivo = ETagArquivo->Text();
    C.Estados = EEstados->Text();
    C.Atual = EAtual->Text();
    return C;
}

// The file is chosen in the program's "Plan3D" folder; only its bare name is kept.
void TFE3DAtributos1::EscolheArquivo() {
    // The edit holds a bare name, so the chooser opens in the Plan3D folder with that name filled
    // in.
    od1->InitialDir = ProgramFolder() + "Plan3D\\";
    od1->FileName = EArquivo->Text();
    if (od1->Execute())
        EArquivo->SetText(ChangeFileExt(ExtractFileName(od1->FileName), ""));
    if (EArquivo->CanFocus())
        EArquivo->SetFocus();
}

AnsiString EditaElemento3D(TComponent* Owner, const AnsiString& Texto) {
    // The unique_ptr destroys the dialog on every return path, after its fields have been read.
    const auto Dialogo = std::make_unique<TFE3DAtributos1>(Owner);
    Dialogo->MostraCampos(DivideNomeElemento3D(Texto));
    Dialogo->ShowModal();
    if (!Dialogo->Aceito)
        return AnsiString();
    return ComponeNomeElemento3D(Dialogo->Campos());
}
