// TDararix: the writers' turn. Programs of the suite share a data file and write it in place;
// an append reads the file's size and writes at it, a shift reads and writes records by their
// places, a compaction reads every record and puts a new file in the old one's place. Each of
// them holds the turn (the platform's writers' lock on the file) for its whole work, so two of
// them never interleave: no append lands on another one's record, no shift moves a record that
// another write is putting down.
//
// Taking the turn costs two system calls and a status call, more than the write of a record.
// So a turn given back is kept on the handle for a moment: a run of appends takes it once,
// and while it is kept the size this object's last append left is the file's size, as no
// other writer of the suite can write meanwhile. Nobody waits long for it: a watcher thread
// gives back a turn that went unused for a beat (a millisecond); a holder busy writing looks
// for waiting programs once a beat (the platform lets waiters say so), gives the turn up when
// it finds one and lets them go first; and an object of this process that finds the turn held
// has every turn the process keeps given back at once. Readers never wait for the turn: each
// record is in the file when its write returns.
#include "data/db/Dararix.h"

#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

// Files put in the old one's place one after another while this object waited: after so many
// the turn is taken on the last one found.
constexpr int TrocasSeguidas = 8;

// The watcher's beat: a kept turn unused for a whole beat is given back, and a holder looks
// for waiting programs once a beat.
constexpr auto Batida = std::chrono::milliseconds(1);

} // namespace

// The kept turns of the process and the thread that gives them back. One per process: a child
// made by fork starts with none (the kept locks it inherited are its parent's, which the
// parent's watcher gives back) and with a watcher of its own when it needs one.
class TVezesGuardadas {
public:
    static TVezesGuardadas& Do() {
        static const bool Registrado = [] {
            ::pthread_atfork(AntesDoFork, [] { Atual().M.unlock(); }, NoFilho);
            return true;
        }();
        (void)Registrado;
        return Atual();
    }

    // Keeps D's turn, which D is giving back. False, keeping nothing, when a beat went by
    // since D last looked for waiting programs and Olhado is false: D looks, then asks again.
    bool Guarda(TDararix& D, bool Olhado) {
        const std::lock_guard L(M);
        auto It = std::find_if(FGuardadas.begin(), FGuardadas.end(), [&](const TGuardada& G) { return G.D == &D; });
        if (It == FGuardadas.end())
            It = FGuardadas.insert(FGuardadas.end(), TGuardada{&D});
        if (std::exchange(It->Olhar, false) && !Olhado)
            return false;
        if (!FVigiando && !(FVigiando = ComecaVigia()))
            return false; // nobody would give the turn back
        ++It->Usos;
        D.FVezGuardada = true;
        if (FDormindo) {
            FDormindo = false;
            Acorda.notify_one();
        }
        return true;
    }

    // True when D's turn was still kept: it is D's again.
    bool Retoma(TDararix& D) {
        const std::lock_guard L(M);
        return std::exchange(D.FVezGuardada, false);
    }

    // D's kept turn is given back now and D forgotten (before its handle closes).
    void Esquece(TDararix& D) {
        const std::lock_guard L(M);
        Solta(D);
        std::erase_if(FGuardadas, [&](const TGuardada& G) { return G.D == &D; });
    }

    void SoltaTodas() {
        const std::lock_guard L(M);
        for (const TGuardada& G : FGuardadas)
            Solta(*G.D);
    }

private:
    struct TGuardada {
        TDararix* D;
        std::uint64_t Usos = 0, UsosVistos = 0; // keeps, and the count at the last beat
        bool Olhar = false;                     // a beat went by: look for waiting programs
    };

    static TVezesGuardadas*& Ponteiro() {
        static TVezesGuardadas* P = new TVezesGuardadas; // never deleted: the watcher may outlive main
        return P;
    }
    static TVezesGuardadas& Atual() { return *Ponteiro(); }

    // Before a fork: M is held over it, and a watcher still starting is waited for first, as
    // the sanitizers' thread start-up takes their allocator's lock, which a child would then
    // inherit held (their allocators have no fork handlers).
    static void AntesDoFork() {
        TVezesGuardadas& Vezes = Atual();
        for (;;) {
            Vezes.M.lock();
            if (!Vezes.FVigiando || Vezes.FPronto.load(std::memory_order_acquire))
                return;
            Vezes.M.unlock();
            ::sched_yield();
        }
    }

    // In the child of a fork, where only the forking thread goes on (holding M): the objects
    // copied into it keep no turn, and its next kept turn starts a watcher of its own.
    static void NoFilho() {
        for (const TGuardada& G : Atual().FGuardadas)
            G.D->FVezGuardada = false;
        Ponteiro() = new TVezesGuardadas; // the parent's lock and condition stay behind, unused
    }

    static void Solta(TDararix& D) {
        if (D.FVezGuardada && D.FArquivo >= 0)
            FileUnlockWriters(D.FArquivo);
        D.FVezGuardada = false;
    }

    // The watcher is a thread of the system's own, started with nothing on the heap and never
    // using it once it runs: a process that forks while it waits leaves no allocator lock of
    // the watcher's held in the child.
    bool ComecaVigia() {
        pthread_attr_t Atributos;
        if (::pthread_attr_init(&Atributos) != 0)
            return false;
        ::pthread_attr_setdetachstate(&Atributos, PTHREAD_CREATE_DETACHED);
        pthread_t Vigia;
        const auto Corpo = [](void* Vezes) -> void* {
            static_cast<TVezesGuardadas*>(Vezes)->Vigia();
            return nullptr;
        };
        const bool Ok = ::pthread_create(&Vigia, &Atributos, Corpo, this) == 0;
        ::pthread_attr_destroy(&Atributos);
        return Ok;
    }

    // Each beat: a turn kept and not used since the last beat is given back; every holder is
    // told to look for waiting programs. With no turn kept or used, the watcher sleeps until
    // the next keep.
    void Vigia() {
        FPronto.store(true, std::memory_order_release);
        std::unique_lock L(M);
        for (;;) {
            bool Ativo = false;
            for (TGuardada& G : FGuardadas) {
                const bool Usado = G.Usos != G.UsosVistos;
                if (G.D->FVezGuardada && !Usado)
                    Solta(*G.D);
                Ativo = Ativo || Usado || G.D->FVezGuardada;
                G.UsosVistos = G.Usos;
                G.Olhar = true;
            }
            if (Ativo) {
                Acorda.wait_for(L, Batida);
            } else {
                FDormindo = true;
                Acorda.wait(L, [this] { return !FDormindo; });
            }
        }
    }

    std::mutex M;
    std::condition_variable Acorda;
    std::vector<TGuardada> FGuardadas; // each object that kept a turn, while its file is open
    bool FVigiando = false, FDormindo = false;
    std::atomic<bool> FPronto{false}; // the watcher's own code has begun
};

int TDararix::ArquivoDaVez() {
    if (ModoINM)
        return FColunas.empty() ? -1 : AbreColuna(FColunas.front(), true);
    if (!Aberto())
        Abre();
    return FArquivo;
}

bool TDararix::TomaVezDeEscrever() {
    // Whatever this turn's work does to the size, the last append's no longer tells it.
    const bool Sabido = std::exchange(FTamanhoSabido, false);
    if (FVezes > 0 || Remoto) { // the server holds a remote file
        ++FVezes;
        return true;
    }
    for (int Troca = 0;; ++Troca) {
        const int H = ArquivoDaVez();
        if (H < 0)
            return false;
        if (Troca == 0 && RetomaVezGuardada(H, Sabido)) {
            ++FVezes;
            return true;
        }
        if (!TomaNoArquivo(H))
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

// The turn this object kept on the data file's handle is its own again. Its size is known
// when the last work in it was this object's own append; otherwise it is read, and a file
// with no name left (replaced by a program that takes no turn) goes back to the take.
bool TDararix::RetomaVezGuardada(int Handle, bool Sabido) {
    if (ModoINM || Handle != FArquivo || !TVezesGuardadas::Do().Retoma(*this))
        return false;
    if (Sabido)
        return true;
    if (const auto Selo = HandleStamp(Handle); Selo && Selo->Links > 0) {
        FTamanhoNaVez = Selo->Size;
        return true;
    }
    FileUnlockWriters(Handle);
    return false;
}

// The take on the file: at once when the turn is free; when another open holds it, the turns
// this process keeps are given back first (one of them may be it), then the take waits.
// After giving the turn up for waiting programs, this one lets them have it first.
bool TDararix::TomaNoArquivo(int Handle) {
    if (std::exchange(FCedeVez, false))
        FileLetWaitersFirst(Handle);
    switch (FileTryLockWriters(Handle)) {
    case TWritersTry::Taken:
        return true;
    case TWritersTry::Failed:
        return false;
    case TWritersTry::Busy:
        break;
    }
    TVezesGuardadas::Do().SoltaTodas();
    return FileLockWriters(Handle);
}

// Keeps the turn on the handle after its give-back, unless others wait for it (looked for
// once a beat): then it is given back for them.
bool TDararix::GuardaVez(int Handle) {
    if (ModoINM || Remoto || Handle != FArquivo)
        return false;
    TVezesGuardadas& Vezes = TVezesGuardadas::Do();
    if (Vezes.Guarda(*this, false))
        return true;
    if (FileWritersWaiting(Handle)) {
        FCedeVez = true;
        return false;
    }
    return Vezes.Guarda(*this, true);
}

void TDararix::EsqueceVezGuardada() {
    TVezesGuardadas::Do().Esquece(*this);
    FTamanhoSabido = false;
}

void TDararix::DevolveVezDeEscrever() {
    if (FVezes == 0 || --FVezes > 0)
        return;
    const int H = ModoINM ? (FColunas.empty() ? -1 : FColunas.front().Arquivo) : FArquivo;
    if (!Remoto && H >= 0 && GuardaVez(H))
        return;
    FTamanhoNaVez = -1;
    FTamanhoSabido = false;
    if (!Remoto && H >= 0)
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
