// TDararix: the hit list as a whole (positions, copies, the saved copy, its file), the walk
// over matching records (first, next, previous, last), the memory scan that local queries run
// on, union of queries, grouping with counts and the application's search event.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "data/db/DararixConsulta.h"

#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/TextCompare.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace {

std::int32_t Entrada(const TIArqMem& Lista, int I) {
    std::int32_t V = 0;
    std::memcpy(&V, Lista.PonteiroDe(I), 4);
    return V;
}

bool Vazio(const TStringList& L) { return Trim(L.Text()).empty(); }

// Hit-list files above this are not hit lists of any file this component can hold.
constexpr std::int64_t MaiorArquivoDeAchados = std::int64_t{4} * INT32_MAX / 4;

} // namespace

// ---- Positions in the hit list.

bool TDararix::leind(int I) {
    if (I < 0 || I >= Achados || I >= FIndice.Total)
        return false;
    SetPosind(I);
    Le();
    return FErro == 0;
}

int TDararix::leposind(int R) {
    const int N = std::min(Achados, FIndice.Total);
    for (int I = 0; I < N; ++I)
        if (Entrada(FIndice, I) == R)
            return I;
    return -1;
}

int TDararix::posbanco(bool Flag, int I) { return Flag && Achados > 0 ? query_le(I) : I; }

int TDararix::indbanco(bool Flag, int R) { return Flag && Achados > 0 ? leposind(R) : R; }

bool TDararix::procuraindice(int R) { return leposind(R) >= 0; }

bool TDararix::procuraindicememoria(TIArqMem& Lista, int R) {
    if (Lista.TamRegistro != 4)
        return false;
    for (int I = 0; I < Lista.Total; ++I)
        if (Entrada(Lista, I) == R)
            return true;
    return false;
}

// ---- The list as a whole.

void TDararix::LimpaQuery() {
    FIndice.Libera();
    FIndice.TamRegistro = 4;
    Achados = 0;
}

void TDararix::LeIndiceDe(TIArqMem& Lista) {
    FIndice.CopiaDe(Lista);
    FIndice.TamRegistro = 4;
    Achados = FIndice.Total;
}

void TDararix::CopiaIndicePara(TIArqMem& Lista) { Lista.CopiaDe(FIndice); }

TIArqMem* TDararix::CriaMemdoIndice() {
    auto* Copia = new TIArqMem;
    Copia->CopiaDe(FIndice);
    return Copia;
}

void TDararix::AcrescentaIndice(TIArqMem& Lista) {
    FIndice.TamRegistro = 4;
    int N = std::min(Achados, FIndice.Total);
    FIndice.Redimensiona(N);
    for (int I = 0; Lista.TamRegistro == 4 && I < Lista.Total; ++I)
        query_poe(N++, Entrada(Lista, I));
    Achados = FIndice.Total;
}

void TDararix::bkupindice(bool Flag) {
    FIndiceSalvo.CopiaDe(FIndice);
    FAchadosSalvos = Achados;
    FIndiceSalvoFlag = Flag;
}

bool TDararix::restauraindice() {
    FIndice.CopiaDe(FIndiceSalvo);
    FIndice.TamRegistro = 4;
    Achados = FAchadosSalvos;
    return FIndiceSalvoFlag;
}

void TDararix::gravaindice(std::string_view NomeArquivo) {
    const int N = std::max(0, std::min(Achados, FIndice.Total));
    AnsiString Bytes;
    if (N > 0)
        Bytes.assign(static_cast<const char*>(FIndice.Memoria()), static_cast<std::size_t>(N) * 4);
    if (!TrySaveFileSafely(NomeArquivo, Bytes))
        Falha(ErroGravar);
}

// A file that is not a whole number of record numbers, or holds a negative one, is not
// taken: error 3 and the hit list as it was.
void TDararix::leindice(std::string_view NomeArquivo) {
    if (!FileExists(NomeArquivo))
        return;
    AnsiString Bytes;
    try {
        TFileStream S(NomeArquivo, fmOpenRead | fmShareDenyNone);
        const std::int64_t T = S.Size();
        if (T < 0 || T > MaiorArquivoDeAchados || T % 4 != 0) {
            Falha(ErroLer);
            return;
        }
        Bytes.resize(static_cast<std::size_t>(T));
        if (T > 0)
            S.ReadBuffer(Bytes.data(), static_cast<std::int32_t>(T));
    } catch (const Exception&) {
        Falha(ErroLer);
        return;
    }
    const int N = static_cast<int>(Bytes.size() / 4);
    for (int I = 0; I < N; ++I) {
        std::int32_t R = 0;
        std::memcpy(&R, Bytes.data() + static_cast<std::size_t>(I) * 4, 4);
        if (R < 0) {
            Falha(ErroLer);
            return;
        }
    }
    FIndice.TamRegistro = 4;
    FIndice.Aloca(N);
    if (N > 0)
        std::memcpy(FIndice.Memoria(), Bytes.data(), Bytes.size());
    Achados = N;
}

// ---- Walking over matching records.

// The query engine's test of the record in the buffer, for the walks and scans. A query
// without text lets every record pass (the scans then walk all records); otherwise the
// record test decides, and its stop request (an undeclared field) ends the scan.
bool TDararix::TestaRegistro(bool& Para) {
    Para = false;
    if (!Consulta().TemLinha)
        return true;
    FParaConsulta = false;
    const bool Passa = testaregistro();
    Para = FParaConsulta;
    return Passa;
}

void TDararix::Primeiro() {
    Posicao = -1;
    FPosind = -1;
    Proximo();
}

void TDararix::Proximo() {
    if (Posicao < -1)
        Posicao = -1;
    while (Posicao < Registros - 1) {
        ++Posicao;
        Le();
        if (Processo(3, Posicao, Registros - 1)) {
            Posicao = -1;
            return;
        }
        if (!FLeuRegistro)
            continue; // the buffer holds another record (the file was cut meanwhile)
        bool Para = false;
        if (TestaRegistro(Para))
            return;
        if (Para)
            break;
    }
    Posicao = -1;
}

void TDararix::Anterior() {
    int R = std::min(Posicao, Registros) - 1;
    for (; R >= 0; --R) {
        Posicao = R;
        Le();
        if (!FLeuRegistro)
            continue;
        bool Para = false;
        if (TestaRegistro(Para))
            return;
        if (Para)
            break;
    }
    Posicao = -1;
}

void TDararix::Ultimo() {
    Posicao = Registros;
    Anterior();
}

void TDararix::PrimeiroMemoria(TIArqMem* Lista) {
    FCursorMemoria = FaixaLigada ? FaixaInicio - 1 : -1;
    FExcluidosCarregados = false; // ListaExcluidos is taken in again at this scan's first step
    ProximoMemoria(Lista);
}

void TDararix::ProximoMemoria(TIArqMem* Lista) {
    const int Ultima = Lista ? Lista->Total - 1 : Registros - 1;
    while (FCursorMemoria < Ultima) {
        ++FCursorMemoria;
        Posicao = Lista ? Entrada(*Lista, FCursorMemoria) : FCursorMemoria;
        if (ExcluidoDaVarredura(Posicao))
            continue;
        bool Cancela = false;
        if (!FViaIndice || FCursorMemoria % 500 == 0) {
            if (FazProcessoMesmo && OnProcesso)
                OnProcesso(this, 3, FCursorMemoria, Ultima, Cancela);
        }
        if (Cancela) {
            Posicao = -1;
            return;
        }
        bool Lido = true;
        if (FViaIndice && CopiaCodigosDoIndice(Posicao)) {
            // Only the fields the query tests, from their arrays: no record is read.
        } else {
            Le();
            Lido = FLeuRegistro;
        }
        Passo(3, Posicao, Cancela, Ultima);
        if (Cancela) {
            Posicao = -1;
            return;
        }
        // A record that could not be read (the file was cut meanwhile) is no hit: the buffer
        // holds another record.
        if (!Lido)
            continue;
        bool Para = false;
        if (TestaRegistro(Para))
            return;
        if (Para)
            break;
    }
    Posicao = -1;
}

// The tested code fields' entries of record R into the buffer; false when an array does not
// hold R (the record is read then).
bool TDararix::CopiaCodigosDoIndice(int R) {
    if (FBuffer == nullptr || R < 0)
        return false;
    for (const TCodigoViaIndice& C : FCodigosViaIndice) {
        const TIArqMem* A = Codigos[static_cast<std::size_t>(C.K)].get();
        if (A == nullptr || R >= A->Total || A->TamRegistro != C.Tamanho)
            return false;
    }
    for (const TCodigoViaIndice& C : FCodigosViaIndice)
        std::memcpy(FBuffer + C.Deslocamento, Codigos[static_cast<std::size_t>(C.K)]->PonteiroDe(R), C.Tamanho);
    return true;
}

// ---- Queries over all records or over a list.

void TDararix::FazQueryLocal(TIArqMem* Lista) {
    const int Ultima = Lista ? Lista->Total - 1 : Registros - 1;
    // The compiled query is dropped when SQL no longer holds its text (a list whose change
    // event was taken over by the program does not tell the component).
    if (FConsulta && FConsulta->Texto != FSQL.Text())
        ++FVersaoSQL;
    if (Processo(3, 0, Ultima))
        return;
    if (AutoAtualizaCodigos)
        atualizaindiceporcodigos();
    const int Tamanho = Lista ? Lista->Total : Registros;
    if (PorIndice) {
        Achados = 0;
        if (Tamanho <= 0) {
            query_fim(0);
            return;
        }
        query_inicia(Tamanho);
    } else {
        FCamposVirtuais.Clear();
    }
    { // a file found closed is open for the scan alone
        const TDararixAberto Abertura(*this);
        // The records are read in blocks of the ones the scan takes next (DararixBloco.h).
        const TLeituraEmBlocos Blocos(*this, [this, Lista](int R) {
            if (Lista) // a list of other entries than record numbers is walked a record at a time
                return Lista->TamRegistro == 4 ? TBlocoDeLeitura::AlcanceNaLista(Lista->Memoria(), Lista->Total, FCursorMemoria, R, TamReg) : 0;
            return R == FCursorMemoria ? Registros - R : 0;
        });
        checaqueryviaindice();
        for (PrimeiroMemoria(Lista); Posicao != -1; ProximoMemoria(Lista)) {
            if (PorIndice)
                query_poe(Achados++, Posicao);
            else
                FCamposVirtuais.Add(IntToStr(Posicao));
        }
        if (PorIndice)
            query_fim(Achados);
        FViaIndice = false;
    }
    Processo(3, Ultima, Ultima);
}

void TDararix::FazQuerysobreQuerymemoria(TIArqMem& Lista) {
    // The scan fills the hit list: a list that is the hit list itself is scanned from a copy.
    if (&Lista == &FIndice) {
        TIArqMem Copia;
        Copia.CopiaDe(FIndice);
        Copia.Redimensiona(std::min(Achados, Copia.Total));
        FazQueryLocal(&Copia);
        return;
    }
    FazQueryLocal(&Lista);
}

void TDararix::AcrescentaQuery() {
    TIArqMem Velhos;
    Velhos.CopiaDe(FIndice);
    Velhos.TamRegistro = 4;
    Velhos.Redimensiona(std::min(Achados, Velhos.Total));
    fazquery();
    std::unordered_set<std::int32_t> Ja;
    for (int I = 0; I < Velhos.Total; ++I)
        Ja.insert(Entrada(Velhos, I));
    TIArqMem Novos;
    Novos.CopiaDe(FIndice);
    const int NovosN = std::min(Achados, Novos.Total);
    LeIndiceDe(Velhos);
    int N = Achados;
    for (int I = 0; I < NovosN; ++I) {
        const std::int32_t R = Entrada(Novos, I);
        if (Ja.insert(R).second)
            query_poe(N++, R);
    }
    Achados = N;
}

bool TDararix::temquery() { return !Vazio(FSQL) || !Vazio(FOrdenacao); }

// ---- Grouping.

int TDararix::PreencheContagem(TIArqMem& Contagens) {
    const int N = std::min(Achados, FIndice.Total);
    if (N <= 0)
        return 0;
    const AnsiString Chave = FOrdenacao.Count() > 0 ? UpperCase(Trim(FOrdenacao[FOrdenacao.Count() - 1])) : AnsiString();
    const auto Texto = [&](int R) { return Chave.empty() ? AnsiString() : UpperCase(TextoDaChave(Chave, R)); };
    std::vector<std::int32_t> Grupos, Tamanhos;
    AnsiString Atual = Texto(query_le(0));
    int Tamanho = 0;
    for (int I = 0; I < N; ++I) {
        const std::int32_t R = query_le(I);
        const AnsiString T = I == 0 ? Atual : Texto(R);
        if (T != Atual) {
            Grupos.push_back(query_le(I - 1));
            Tamanhos.push_back(Tamanho);
            Atual = T;
            Tamanho = 0;
        }
        ++Tamanho;
    }
    Grupos.push_back(query_le(N - 1));
    Tamanhos.push_back(Tamanho);
    const int G = static_cast<int>(Grupos.size());
    Contagens.TamRegistro = 4;
    Contagens.Aloca(G);
    std::memcpy(Contagens.Memoria(), Tamanhos.data(), Tamanhos.size() * 4);
    FIndice.TamRegistro = 4;
    FIndice.Aloca(G);
    std::memcpy(FIndice.Memoria(), Grupos.data(), Grupos.size() * 4);
    Achados = G;
    return G;
}

// ---- The application's search.

bool TDararix::Pesquisa(void* P, int ATipo) {
    if (!OnPesquisa)
        return false;
    bool Ok = true;
    OnPesquisa(this, this, P, ATipo, Ok);
    return Ok;
}

// Posicao ends one past the record the handler accepted, as callers of this search expect.
bool TDararix::PProximo(int ATipo) {
    if (!OnPesquisa)
        return false;
    while (Posicao <= Registros - 1) {
        Le();
        bool Ok = false;
        OnPesquisa(this, this, nullptr, ATipo, Ok);
        ++Posicao;
        if (Ok)
            return true;
    }
    return false;
}
