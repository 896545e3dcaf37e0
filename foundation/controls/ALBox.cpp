// TLBox: each call makes its box, fills it from the component, shows it and reads it back.
#include "foundation/controls/ALBox.h"

#include "foundation/aleph.h"
#include "foundation/controls/ASBM.h"
#include "foundation/controls/Albox2.h"
#include "foundation/controls/Albox3.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/IntConvert.h"

#include <memory>

bool PedeValorCancelado = false;

namespace {

// Modal, or, with a time limit, shown as a plain window that is closed when the limit passes
// unanswered. The original spun on ProcessMessages; here the loop sleeps until a message or
// the limit comes.
template <class TBox>
void Mostra(TBox& Box, int TempoLimite) {
    if (TempoLimite <= 0 || !Application) {
        Box.ShowModal();
        return;
    }
    bool Esgotado = false;
    TTimer Limite(nullptr);
    Limite.SetInterval(static_cast<std::uint32_t>(TempoLimite));
    Limite.OnTimer = [&](TObject*) {
        Limite.SetEnabled(false);
        Esgotado = true;
    };
    Box.Show();
    Box.BringToFront();
    Application->Restore();
    while (!Box.Fechado && !Esgotado && !Application->Terminated())
        Application->HandleMessage();
    if (!Box.Fechado)
        Box.Close();
}

} // namespace

TLBox::TLBox(TComponent* AOwner)
    : TComponent(AOwner), Caption("Entrada"), Titulo("Entre com o texto:") {}

TLBox::~TLBox() = default;

bool TLBox::executa() {
    auto Box = std::make_unique<TF_LBOX>(nullptr);
    Box->SetCaption(Caption);
    Box->LTitulo->SetCaption(Titulo);
    Box->ETexto->SetPasswordChar(CaracterSenha);
    if (ComboTipo > 0)
        Box->UsaCombo(ComboTipo, Lista, Texto);
    else
        Box->SetValor(Texto);
    if (Tipo == lb_Pergunta) {
        Box->ETexto->Hide();
        Box->B1->SetCaption("Sim");
        Box->B2->SetCaption("Não"_a);
        Box->SetWidth(447);
    }
    if (ComboTipo == 777) {
        // A message with one OK button.
        Box->EscondeValor();
        Box->SBM1->Hide();
        Box->SBM2->Hide();
        Box->Panel1->Hide();
        Box->B2->Hide();
        Box->SetWidth(350);
        Box->B1->SetLeft((Box->ClientWidth() - Box->B1->Width()) / 2);
        Box->B1->SetTabOrder(0);
        Box->LTitulo->SetBounds(Box->LTitulo->Left(), 57, Box->Width() - 2 * Box->LTitulo->Left(), 120);
        Box->LTitulo->SetAlignment(taCenter);
        Box->LTitulo->Font().SetSize(13);
    }
    Box->Maximo = Maximo;
    Box->Minimo = Minimo;
    Box->Incremento = Incremento;
    Box->ChecaLimites = ChecaLimites;
    Mostra(*Box, TempoLimite);
    if (Box->Confirmado)
        Texto = ComboTipo <= 0   ? Box->ETexto->Text()
                : ComboTipo == 7 ? IntToStr(Box->IndiceDoCombo())
                                 : Box->TextoDoCombo();
    return Box->Confirmado;
}

bool TLBox::executalista1() {
    auto Box = std::make_unique<TF_LBoxLista1>(nullptr);
    Box->SetCaption(Caption);
    Box->LTitulo->SetCaption(Titulo);
    Box->Lista1->SetItems(Lista);
    const int Inicio = Box->ProcuraInicio(Texto);
    if (Inicio >= 0)
        Box->Lista1->SetItemIndex(Inicio);
    Mostra(*Box, TempoLimite);
    if (!Box->Confirmado)
        return false;
    const int Escolhido = Box->Lista1->ItemIndex();
    if (ComboTipo == 7) {
        Texto = IntToStr(Escolhido);
        return true;
    }
    // The original read the chosen line's text whatever was chosen, and OK with no line
    // chosen ended in the list-index error; nothing chosen is no answer here.
    if (Escolhido < 0)
        return false;
    const AnsiString Linha = Box->Lista1->Items()[Escolhido];
    Texto = ComboTipo == 71 ? IntToStr(Escolhido) + ";" + Linha : Linha;
    return true;
}

void TLBox::letexto(const AnsiString& Inicial, AnsiString& Resultado) {
    TLBox Caixa(nullptr);
    Caixa.Caption = Caption;
    Caixa.Titulo = Titulo;
    Caixa.Maximo = Maximo;
    Caixa.Minimo = Minimo;
    Caixa.Incremento = Incremento;
    Caixa.ChecaLimites = ChecaLimites;
    Caixa.Texto = Inicial;
    Resultado = Caixa.executa() ? Caixa.Texto : Inicial;
}

void PedeValor(TComponent* AOwner, const AnsiString& Caption, const AnsiString& Titulo,
               const AnsiString& Inicial, double Maximo, double Minimo, double Incremento,
               bool ChecaLimites, AnsiString& Resultado) {
    Resultado = Inicial;
    TLBox Caixa(AOwner);
    Caixa.Caption = Caption;
    Caixa.Titulo = Titulo;
    Caixa.Texto = Inicial;
    Caixa.Maximo = Maximo;
    Caixa.Minimo = Minimo;
    Caixa.Incremento = Incremento;
    Caixa.ChecaLimites = ChecaLimites;
    const bool Confirmado = Caixa.executa();
    PedeValorCancelado = !Confirmado;
    if (Confirmado)
        Resultado = Caixa.Texto;
}
