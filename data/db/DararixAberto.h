// TDararixAberto: a database kept open for the length of an operation. A database found closed
// is opened for it and closed again when the scope ends, whichever way the operation leaves
// (an early return, a failure, an exception); one found open stays open. The operations that
// open on their own (Le, Grava, the searches) take it without opening (Abrir false): what they
// opened is closed at the end all the same.
#pragma once

#include "data/db/Dararix.h"

class TDararixAberto {
public:
    explicit TDararixAberto(TDararix& D, bool Abrir = true) : FD(D), FEstavaAberto(D.Aberto()) {
        if (!FEstavaAberto && Abrir)
            FD.Abre();
    }
    ~TDararixAberto() {
        if (!FEstavaAberto)
            FD.Fecha();
    }
    TDararixAberto(const TDararixAberto&) = delete;
    TDararixAberto& operator=(const TDararixAberto&) = delete;

    // Whether the database was open before the scope began.
    bool EstavaAberto() const { return FEstavaAberto; }

private:
    TDararix& FD;
    bool FEstavaAberto;
};
