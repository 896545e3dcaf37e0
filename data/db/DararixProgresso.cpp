#include "data/db/DararixProgresso.h"

#include "foundation/controls/AGAG.h"
#include "platform/gui/Application.h"
#include "platform/rtl/TickCount.h"

TProgressoDararix::TProgressoDararix(const AnsiString& Texto, std::uint32_t EsperaMs)
    : FTexto(Texto), FInicio(GetTickCount()), FEspera(EsperaMs) {}

TProgressoDararix::~TProgressoDararix() {
    if (FJanela)
        FJanela->Desativa();
}

void TProgressoDararix::Passo(int Posicao, int Minimo, int Maximo) {
    if (Posicao % 100 != 0)
        return;
    if (!FJanela) {
        // A process without the application (a tool, a benchmark) has no screen to show it on.
        if (Application == nullptr || GetTickCount() - FInicio <= FEspera)
            return;
        FJanela = std::make_unique<TGAG>(nullptr);
        FJanela->Tipo = 4;
        FJanela->SetTexto(FTexto);
        FJanela->Ativa();
    }
    FJanela->mm(Maximo, Minimo, Posicao);
}
