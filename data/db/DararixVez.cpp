// TDararix: the writers' turn. Programs of the suite share a data file and write it in place;
// an append reads the file's size and writes at it, a shift reads and writes records by their
// places, a compaction reads every record and puts a new file in the old one's place. Each of
// them holds the turn (a lease on the platform's writers' lock of the file,
// platform/rtl/WritersLease.h) for its whole work, so two of them never interleave: no append
// lands on another one's record, no shift moves a record that another write is putting down.
//
// A take always ends on the file that has the data file's name now: when other programs put
// new files in its place while this one waited (one after another, however many), the name is
// opened again until the turn is held on the file it names; when it cannot be, the take fails
// and the write with it (error 2, or 5 for the operations of many records).
//
// A turn given back is kept by the lease for a moment: a run of appends takes it once. No
// other writer of the suite can write meanwhile, nor put another file in its place; a program
// outside the suite can, and each resumed take looks at the open file (one status call): its
// size is the one the append goes by, and a file that has lost its name (deleted, or another
// renamed over it) is left for the file the name has now, or the write fails when the name has
// none. Readers never wait for the turn: each record is in the file when its write returns.
#include "data/db/Dararix.h"

#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstdint>
#include <utility>

int TDararix::ArquivoDaVez() {
    if (ModoINM) {
        const int H = FColunas.empty() ? -1 : AbreColuna(FColunas.front(), true);
        FVez.Attach(H);
        return H;
    }
    if (!Aberto())
        Abre();
    return FArquivo;
}

bool TDararix::TomaVezDeEscrever() {
    // Whatever this turn writes, no record read before it is served after it.
    DescartaCache();
    if (Remoto) { // the server holds a remote file
        ++FVezes;
        return true;
    }
    if (FVezes > 0) {
        // A turn lost on the way (in a fork's child, the parent's) gives no nested one.
        if (!FVez.Held())
            return false;
        ++FVezes;
        return true;
    }
    for (;;) {
        const int H = ArquivoDaVez();
        if (H < 0)
            return false;
        // Column mode: the variable's file is not replaced, only looked at for a name.
        switch (FVez.Take(H, ModoINM ? std::string_view() : std::string_view(FNome))) {
        case TWritersLease::TTake::Failed:
            return false;
        case TWritersLease::TTake::Held:
            FTamanhoNaVez = FVez.Size();
            ++FVezes;
            return true;
        case TWritersLease::TTake::Replaced:
            break;
        }
        // Another program put a new file in the name's place (a compaction, a rebuild) while
        // this one waited: the turn is the new file's.
        DescartaCache();
        if (ModoINM) {
            FVez.Forget(FColunas.front().Arquivo);
            FileClose(FColunas.front().Arquivo);
            FColunas.front().Arquivo = -1;
        } else {
            FechaArquivo();
            if (!AbreArquivo())
                return false;
        }
    }
}

bool TDararix::TomaNoArquivoAberto() {
    for (;;) {
        switch (FVez.Take(FArquivo, FNome)) {
        case TWritersLease::TTake::Failed:
            return false;
        case TWritersLease::TTake::Held:
            FTamanhoNaVez = FVez.Size();
            return true;
        case TWritersLease::TTake::Replaced:
            break;
        }
        DescartaCache();
        FVez.Forget(FArquivo);
        FileClose(FArquivo);
        FArquivo = FileOpen(FNome, fmOpenReadWrite | fmShareDenyNone);
        if (FArquivo < 0)
            return false;
    }
}

void TDararix::DevolveVezDeEscrever() {
    if (FVezes == 0 || --FVezes > 0)
        return;
    // Column mode keeps no turn: its appends write every variable's file.
    if (!Remoto && FVez.Give(!ModoINM))
        return;
    FTamanhoNaVez = -1;
}

int TDararix::RegistrosNaVez() const {
    const int Entrada = ModoINM ? (FColunas.empty() ? 0 : FColunas.front().Tamanho) : TamReg;
    const std::int64_t Dados = FTamanhoNaVez - (ModoINM ? 0 : HeaderSize);
    if (Entrada <= 0 || Dados <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(Dados / Entrada, INT32_MAX));
}

// The new file's turn was taken when it was opened (AbreArquivo, inside the turn), before the
// old handle goes: the writers waiting on the old file then find the name on another file and
// wait for this object to finish with the new one.
void TDararix::PassaVezAoNovoArquivo(int Antigo) {
    if (Antigo < 0)
        return;
    FVez.Forget(Antigo);
    FileClose(Antigo);
}
