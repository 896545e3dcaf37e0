// TF_LBoxLista1: layout, type-ahead and the two buttons.
#include "foundation/controls/Albox3.h"

#include "foundation/aleph.h"
#include "platform/gui/Button.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Timer.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/TextCompare.h"

namespace {

// Type-ahead searches once typing has paused for 1000 ms.
constexpr std::uint32_t PausaDaDigitacao = 1000;

void FonteNegrito(TFont& Fonte, int Tamanho) {
    Fonte.SetName("Arial");
    Fonte.SetSize(Tamanho);
    Fonte.SetStyle({fsBold});
}

} // namespace

TF_LBoxLista1::TF_LBoxLista1(TComponent* AOwner) : TForm(AOwner) {
    SetCaption("Escolha:");
    SetBorderStyle(bsDialog);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 487, 390);

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetHeight(72);
    Panel1->SetAlign(alTop);
    Panel1->SetParent(this);
    LTitulo = new TLabel(this);
    LTitulo->SetName("LTitulo");
    FonteNegrito(LTitulo->Font(), 15);
    LTitulo->SetBounds(8, 6, 460, 24);
    LTitulo->SetParent(Panel1);
    ETexto = new TEdit(this);
    ETexto->SetName("ETexto");
    FonteNegrito(ETexto->Font(), 15);
    ETexto->SetBounds(8, 36, 460, 29);
    ETexto->SetParent(Panel1);

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetHeight(45);
    Panel2->SetAlign(alBottom);
    Panel2->SetParent(this);
    B1 = new TButton(this);
    B1->SetName("B1");
    B1->SetCaption("&OK");
    B1->SetDefault(true);
    B1->SetBounds(120, 6, 109, 33);
    B1->SetParent(Panel2);
    B1->OnClick = [this](TObject*) { Fecha(true); };
    B2 = new TButton(this);
    B2->SetName("B2");
    B2->SetCaption("&Cancela");
    B2->Cancel = true;
    B2->SetBounds(250, 6, 109, 33);
    B2->SetParent(Panel2);
    B2->OnClick = [this](TObject*) { Fecha(false); };

    // Aligned to the client, the list fills the space left between the top and bottom panels.
    Lista1 = new TListBox(this);
    Lista1->SetName("Lista1");
    Lista1->SetItemHeight(24);
    Lista1->SetAlign(alClient);
    Lista1->SetParent(this);

    Timer1 = new TTimer(this);
    Timer1->SetName("Timer1");
    Timer1->SetEnabled(false);
    Timer1->SetInterval(PausaDaDigitacao);
    // One-shot: the timer stops itself, then selects the first line that starts with the edit's
    // text; no match leaves the selection as it was.
    Timer1->OnTimer = [this](TObject*) {
        Timer1->SetEnabled(false);
        const int Achado = ProcuraInicio(ETexto->Text());
        if (Achado >= 0)
            Lista1->SetItemIndex(Achado);
    };
    // Every key restarts the pause, so the search runs only after typing stops; it runs later than
    // the key, so it sees the text with that key in it.
    ETexto->OnKeyPress = [this](TObject*, char&) {
        Timer1->SetEnabled(false);
        Timer1->SetEnabled(true);
    };
}

TF_LBoxLista1::~TF_LBoxLista1() = default;

int TF_LBoxLista1::ProcuraInicio(const AnsiString& Texto) const {
    const AnsiString Procurado = MaiusculoAparado(Texto);
    const TStrings& Linhas = Lista1->Items();
    for (int I = 0; I < Linhas.Count(); ++I)
        if (AnsiUpperCase(Linhas[I]).compare(0, Procurado.size(), Procurado) == 0)
            return I;
    return -1;
}

void TF_LBoxLista1::Fecha(bool Confirma) {
    // The timer stops first so a pending search does not change the selection after the answer.
    Timer1->SetEnabled(false);
    Confirmado = Confirma;
    SetModalResult(Confirma ? mrOk : mrCancel);
    // In a modal showing ModalResult ends the loop; a box shown otherwise is closed here.
    if (!FormState().Contains(fsModal))
        Close();
}

void TF_LBoxLista1::DoClose(TCloseAction& Action) {
    // Set on any close, by the buttons or the window frame, while Confirmado tells which answer
    // was given.
    Fechado = true;
    Timer1->SetEnabled(false);
    TForm::DoClose(Action);
}
