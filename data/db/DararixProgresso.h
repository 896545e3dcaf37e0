// The progress box of the record database's long runs (the fast query form's "Filtrando...",
// the general sort's "Ordenando..."): a box with a text and a gauge at the centre of the
// screen, shown only once the run has lasted a while, updated every 100 steps and taken down
// when the run ends (also when it ends by an exception).
#pragma once

#include "platform/rtl/AnsiString.h"

#include <cstdint>
#include <memory>

class TGAG;

class TProgressoDararix {
public:
    TProgressoDararix(const AnsiString& Texto, std::uint32_t EsperaMs);
    ~TProgressoDararix();
    TProgressoDararix(const TProgressoDararix&) = delete;
    TProgressoDararix& operator=(const TProgressoDararix&) = delete;

    // Called at every step: after the wait the box is shown, and every 100th step moves it.
    void Passo(int Posicao, int Minimo, int Maximo);
    bool Mostrado() const { return FJanela != nullptr; }

private:
    AnsiString FTexto;
    std::uint32_t FInicio, FEspera;
    std::unique_ptr<TGAG> FJanela;
};
