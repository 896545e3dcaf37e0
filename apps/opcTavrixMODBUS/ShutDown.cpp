// TShutDownDlg and the main form's shutdown request.
#include "apps/opcTavrixMODBUS/ShutDown.h"

#include "apps/opcTavrixMODBUS/Main.h"
#include "platform/gui/Button.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/RadioButton.h"
#include "platform/rtl/DialogHook.h"
#include "platform/rtl/IntConvert.h"

#include <memory>

TShutDownDlg::TShutDownDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName("ShutDownDlg");
    SetCaption("Select Server to Shutdown...");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(232);
    SetClientHeight(170);

    Servers = new TGroupBox(this);
    Servers->SetName("Servers");
    Servers->SetCaption(" Servers ");
    Servers->SetBounds(8, 8, 216, 118);
    Servers->SetParent(this);
    // Three columns, filled down each column first: four rows.
    for (int I = 0; I < Itens; ++I) {
        auto* R = new TRadioButton(this);
        R->SetCaption(IntToStr(I + 1));
        R->SetBounds(12 + (I / 4) * 68, 20 + (I % 4) * 22, 60, 20);
        R->SetEnabled(false);
        R->SetParent(Servers);
        Item[static_cast<std::size_t>(I)] = R;
    }
    OKBtn = new TButton(this);
    OKBtn->SetName("OKBtn");
    OKBtn->SetCaption("OK");
    OKBtn->SetBounds(68, 136, 75, 25);
    OKBtn->SetDefault(true);
    OKBtn->ModalResult = mrOk;
    OKBtn->SetParent(this);
    CancelBtn = new TButton(this);
    CancelBtn->SetName("CancelBtn");
    CancelBtn->SetCaption("Cancel");
    CancelBtn->SetBounds(149, 136, 75, 25);
    CancelBtn->Cancel = true;
    CancelBtn->ModalResult = mrCancel;
    CancelBtn->SetParent(this);
}

void TShutDownDlg::Habilita(const std::array<bool, Itens>& Ocupados) {
    TRadioButton* Ultimo = nullptr;
    for (std::size_t I = 0; I < Ocupados.size(); ++I) {
        Item[I]->SetEnabled(Ocupados[I]);
        if (Ocupados[I])
            Ultimo = Item[I];
    }
    if (Ultimo)
        Ultimo->SetChecked(true);
}

int TShutDownDlg::Escolhido() const {
    for (std::size_t I = 0; I < Item.size(); ++I)
        if (Item[I]->Checked() && Item[I]->Enabled())
            return static_cast<int>(I);
    return -1;
}

void TF_OPC_Tavrix::SDButtonClick(TObject*) {
    static_assert(TShutDownDlg::Itens == SlotsServidores);
    std::array<bool, TShutDownDlg::Itens> Ocupados{};
    for (int I = 0; I < SlotsServidores; ++I)
        Ocupados[static_cast<std::size_t>(I)] = ServidorNoSlot && ServidorNoSlot(I);
    // Made for this one question and released after it.
    const auto Dlg = std::make_unique<TShutDownDlg>(nullptr);
    Dlg->Habilita(Ocupados);
    if (Dlg->ShowModal() != mrOk)
        return;
    const int Slot = Dlg->Escolhido();
    if (Slot < 0 || !PedeShutdown)
        return;
    if (PedeShutdown(Slot) == TPedidoShutdown::NaoSuporta)
        ShowMessage("O cliente não suporta IOPCShutdown."_a);
}
