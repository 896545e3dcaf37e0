// TDararix: the writers' turn. Programs of the suite share a data file and write it in place;
// an append reads the file's size and writes at it, a shift reads and writes records by their
// places, a compaction reads every record and puts a new file in the old one's place. Each of
// them holds the turn (the platform's writers' lock on the file) for its whole work, so two of
// them never interleave: no append lands on another one's record, no shift moves a record that
// another write is putting down.
#include "data/db/Dararix.h"

#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstdint>

namespace {

// Files put in the old one's place one after another while this object waited: after so many
// the turn is taken on the last one found.
constexpr int TrocasSeguidas = 8;

} // namespace

int TDararix::ArquivoDaVez() {
    if (ModoINM)
        return FColunas.empty() ? -1 : AbreColuna(FColunas.front(), true);
    if (!Aberto())
        Abre();
    return FArquivo;
}

bool TDararix::TomaVezDeEscrever() {
    if (FVezes > 0 || Remoto) { // the server holds a remote file
        ++FVezes;
        return true;
    }
    for (int Troca = 0;; ++Troca) {
        const int H = ArquivoDaVez();
        if (H < 0 || !FileLockWriters(H))
            return false;
        const auto Selo = HandleStamp(H);
        if (!Selo) {
            FileUnlockWriters(H);
            return false;
        }
        if (Selo->Links > 0 || Troca == TrocasSeguidas) {
            FTamanhoNaVez = Selo->Size;
            ++FVezes;
            return true;
        }
        // The handle's file has no name left: another program put a new file in its place (a
        // compaction, a rebuild) while this one waited. The turn is the new file's.
        FileUnlockWriters(H);
        DescartaCache();
        if (ModoINM) {
            FileClose(FColunas.front().Arquivo);
            FColunas.front().Arquivo = -1;
        } else {
            FechaArquivo();
            if (!AbreArquivo())
                return false;
        }
    }
}

void TDararix::DevolveVezDeEscrever() {
    if (FVezes == 0 || --FVezes > 0)
        return;
    FTamanhoNaVez = -1;
    if (Remoto)
        return;
    const int H = ModoINM ? (FColunas.empty() ? -1 : FColunas.front().Arquivo) : FArquivo;
    if (H >= 0)
        FileUnlockWriters(H);
}

int TDararix::RegistrosNaVez() const {
    const int Entrada = ModoINM ? (FColunas.empty() ? 0 : FColunas.front().Tamanho) : TamReg;
    const std::int64_t Dados = FTamanhoNaVez - (ModoINM ? 0 : HeaderSize);
    if (Entrada <= 0 || Dados <= 0)
        return 0;
    return static_cast<int>(std::min<std::int64_t>(Dados / Entrada, INT32_MAX));
}

// The new file's turn is taken before the old handle goes: the writers waiting on the old file
// then find it without a name and wait for this object to finish with the new one.
void TDararix::PassaVezAoNovoArquivo(int Antigo) {
    if (FVezes > 0 && !Remoto && FArquivo >= 0 && FileLockWriters(FArquivo))
        if (const auto Selo = HandleStamp(FArquivo))
            FTamanhoNaVez = Selo->Size;
    if (Antigo >= 0)
        FileClose(Antigo);
}
