#include "data/controls/LCombz.h"

#include "data/controls/GuardaRegistro.h"
#include "data/controls/LBLigacao.h"
#include "data/db/Dararix.h"
#include "data/db/DararixAberto.h"
#include "data/db/DararixComparacoes.h"
#include "foundation/controls/Janif.h"
#include "platform/gfx/Canvas.h"

TLCombz::TLCombz(TComponent* AOwner) : TCombarq(AOwner) {}

void TLCombz::SetDArariLista(TDararix* Value) { LigaReferencia(*this, FDArariLista, Value); }

void TLCombz::SetDArari(TDararix* Value) { LigaReferencia(*this, FDArari, Value); }

void TLCombz::DoRegistro(TDararix& Banco) { FCodigo = Banco.lecampo(Variavel()); }

void TLCombz::ParaRegistro(TDararix& Banco) { Banco.gravacampo(Variavel(), FCodigo); }

int TLCombz::RegistroDaLinha(std::int32_t Linha) const {
    if (!Query)
        return Linha;
    return Linha < FDArariLista->Achados ? FDArariLista->query_le(Linha) : -1;
}

// The first line whose CampoLista text begins with the edit's text (as achacampo's mode 1
// compares), from the list's first line; 0 when none does.
int TLCombz::LinhaDoTexto() {
    TGuardaRegistro Guarda(*FDArariLista);
    const AnsiString Procurado = Text();
    for (std::int32_t Linha = 0; Linha < Linhas(); ++Linha)
        if (Guarda.Le(RegistroDaLinha(Linha)) && comecacom(Procurado, FDArariLista->lecampo(CampoLista)))
            return Linha;
    return 0;
}

void TLCombz::DropDown() {
    if (FDArariLista != nullptr) {
        TDararix& L = *FDArariLista;
        if (!Query && !L.Aberto()) {
            TGuardaRegistro Guarda(L); // opened for a fresh count, closed again
        }
        SetLinhas(Query ? L.Achados : L.Registros);
        if (AchaDireto)
            SetLinha(LinhaDoTexto());
    }
    TCombarq::DropDown();
}

// Each line read aside: painting the list never moves the list database's record, which may
// be the record a form shows.
void TLCombz::DesenhaLinha(std::int32_t Linha, const TRect& R, bool Selecionado) {
    if (FDArariLista == nullptr)
        return;
    AnsiString Texto;
    {
        TGuardaRegistro Guarda(*FDArariLista);
        if (Guarda.Le(RegistroDaLinha(Linha)))
            Texto = FDArariLista->lecampo(CampoLista);
    }
    TCanvas& C = Lista().Canvas();
    C.Brush().SetStyle(bsSolid);
    C.Brush().SetColor(Selecionado ? clHighlight : clWindow);
    C.Font().SetColor(Selecionado ? clHighlightText : clWindowText);
    C.FillRect(R);
    C.SetBkMode(TRANSPARENT);
    C.TextRect(R, R.Left + 2, R.Top, Texto);
}

// The chosen record is left in the list database's buffer for OnClica, unless that database
// is the one the form shows: its record must stay the form's.
void TLCombz::Escolhe() {
    const std::int32_t Valor = Lista().Valor();
    if (FDArariLista != nullptr && !CampoLista.empty() && Valor >= 0 && Valor < Linhas()) {
        TDararix& L = *FDArariLista;
        const int R = RegistroDaLinha(Valor);
        auto Copia = [&] {
            FCodigo = CampoCodigo.empty() ? AnsiString() : L.lecampo(CampoCodigo);
            TextoPoe(L.lecampo(CampoLista));
        };
        if (FDArariLista == FDArari) {
            TGuardaRegistro Guarda(L);
            if (Guarda.Le(R))
                Copia();
        } else {
            const TDararixAberto Abertura(L);
            if (Query)
                L.SetPosind(Valor);
            else
                L.Posicao = R;
            L.Le();
            if (L.Erro() != ErroLer)
                Copia();
        }
        if (OnClica)
            OnClica(this);
    }
    TCombarq::Escolhe();
}

void TLCombz::Notification(TComponent* AComponent, TOperation Operation) {
    TCombarq::Notification(AComponent, Operation);
    if (Operation != opRemove || AComponent == nullptr)
        return;
    if (AComponent == static_cast<TComponent*>(FDArariLista))
        FDArariLista = nullptr;
    if (AComponent == static_cast<TComponent*>(FDArari))
        FDArari = nullptr;
}
