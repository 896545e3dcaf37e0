// TDararix: the code index. For each field of campocodigos an array holds that field of every
// record (entry r = the field's bytes in record r), saved beside the data file, so searches,
// sorts and queries compare entries instead of reading records.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "data/db/DararixES.h"
#include "data/db/DararixNomes.h"
#include "foundation/aleph.h"
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr int SobraDosCodigos = 50;
// A build reads the data file in blocks of about this many bytes.
constexpr int BlocoDeConstrucao = 1 << 20;

AnsiString TextoComComprimento(const void* P, int Tamanho) {
    if (P == nullptr || Tamanho <= 0)
        return {};
    const auto* B = static_cast<const std::uint8_t*>(P);
    const int L = std::min<int>(B[0], Tamanho - 1);
    return AnsiString(reinterpret_cast<const char*>(B + 1), static_cast<std::size_t>(std::max(0, L)));
}

template <typename T>
T LeEntrada(const TIArqMem& A, int I) {
    T V{};
    std::memcpy(&V, static_cast<const std::uint8_t*>(A.Memoria()) + static_cast<std::size_t>(I) * A.TamRegistro,
                std::min<std::size_t>(sizeof V, static_cast<std::size_t>(A.TamRegistro)));
    return V;
}

std::int64_t TamanhoDoArquivoPorNome(const AnsiString& Nome) {
    const int H = FileOpen(Nome, fmOpenRead | fmShareDenyNone);
    if (H < 0)
        return -1;
    THandleStream S(H);
    const std::int64_t N = S.Size();
    FileClose(H);
    return N;
}

} // namespace

int TDararix::CampoSemErro(std::string_view Nome) const {
    const AnsiString N = UpperCase(Trim(Nome));
    for (std::size_t I = 0; I < FCampos.size(); ++I)
        if (FCampos[I].Nome == N)
            return static_cast<int>(I) + 1;
    return 0;
}

int TDararix::PosicaoDoCodigo(std::string_view Campo) const {
    const AnsiString N = UpperCase(Trim(Campo));
    for (int I = 0; I < NumeroDeCodigos(); ++I)
        if (UpperCase(Trim(FCampoCodigos[I])) == N)
            return I;
    return -1;
}

TIArqMem& TDararix::MatrizDoCodigo(int N) {
    auto& A = Codigos.at(static_cast<std::size_t>(N));
    if (!A) {
        A = std::make_unique<TIArqMem>();
        A->Sobra = SobraDosCodigos;
    }
    return *A;
}

AnsiString TDararix::NomeArquivoDoCodigo(int N) const {
    return ModoINM ? NomeColuna(FNome, UpperCase(Trim(FCampoCodigos[N]))) : NomeIndiceCodigo(FNome, N);
}

// One pass over the data file for all the arrays named: each array is named, sized for
// Registros entries and filled from the records' bytes. A cancel or an undeclared field
// leaves no half-built array behind (it is dropped, to be built again when asked for).
bool TDararix::ConstroiCodigos(const std::vector<int>& Ns, bool ApagaArquivos) {
    Reconta();
    const int PosicaoAntes = Posicao;
    const int Ultimo = Registros - 1;
    if (Processo(1, 0, Ultimo))
        return false;
    struct TAlvo { TIArqMem* A; int Deslocamento, Tamanho, N; };
    std::vector<TAlvo> Alvos;
    for (int N : Ns) {
        const int Campo = IndicedoCampo(FCampoCodigos[N]);
        if (Campo == 0) {
            for (const auto& Alvo : Alvos)
                Codigos[static_cast<std::size_t>(Alvo.N)].reset();
            return false;
        }
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(Campo - 1)];
        TIArqMem& A = MatrizDoCodigo(N);
        const AnsiString Arquivo = NomeArquivoDoCodigo(N);
        if (ApagaArquivos && FileExists(Arquivo))
            DeleteFile(Arquivo);
        A.NomeArquivo = Arquivo;
        A.TamRegistro = C.Tamanho;
        A.Aloca(std::max(0, Registros));
        Alvos.push_back({&A, C.Deslocamento, C.Tamanho, N});
    }
    bool Ok = true;
    { // a file found closed is open for the reading alone
        const TDararixAberto Abertura(*this);
        Ok = FArquivo >= 0 || Registros == 0;
        const int PorBloco = std::max(1, BlocoDeConstrucao / std::max(TamReg, 1));
        std::vector<std::uint8_t> Bloco;
        for (int R = 0; Ok && R < Registros; R += PorBloco) {
            const int N = std::min(PorBloco, Registros - R);
            Bloco.resize(static_cast<std::size_t>(N) * TamReg);
            const int Lidos = LeAte(FArquivo, HeaderSize + static_cast<std::int64_t>(R) * TamReg, Bloco.data(),
                                    static_cast<int>(Bloco.size())) / TamReg;
            for (int I = 0; Ok && I < N; ++I) {
                if (I < Lidos) // a record the file lost since the count stays zero
                    for (const auto& Alvo : Alvos)
                        std::memcpy(Alvo.A->PonteiroDe(R + I), Bloco.data() + static_cast<std::size_t>(I) * TamReg + Alvo.Deslocamento,
                                    static_cast<std::size_t>(Alvo.Tamanho));
                Posicao = R + I;
                Ok = !Processo(1, R + I, Ultimo);
            }
        }
    }
    Posicao = PosicaoAntes;
    if (!Ok) {
        for (const auto& Alvo : Alvos)
            Codigos[static_cast<std::size_t>(Alvo.N)].reset();
        return false;
    }
    Processo(1, Ultimo, Ultimo);
    return true;
}

void TDararix::montaindiceporcodigo(int N) {
    if (ModoINM || Remoto || N < 0 || N >= NumeroDeCodigos())
        return;
    ConstroiCodigos({N}, true);
}

void TDararix::montaindiceporcodigos() {
    for (int N = 0; N < NumeroDeCodigos(); ++N)
        montaindiceporcodigo(N);
}

void TDararix::montaindiceporcodigototal() {
    if (Remoto) {
        MontaIndicesNoServidor();
        return;
    }
    if (ModoINM || NumeroDeCodigos() == 0)
        return;
    std::vector<int> Todos(static_cast<std::size_t>(NumeroDeCodigos()));
    for (int N = 0; N < NumeroDeCodigos(); ++N)
        Todos[static_cast<std::size_t>(N)] = N;
    const auto Lidos = FileStamp(FNome); // the records are read after it
    if (!ConstroiCodigos(Todos, true))
        return;
    if (!CodigosEmMemoria) {
        for (int N : Todos)
            MatrizDoCodigo(N).Salva();
        DataCodigosPelosDados(Todos, Lidos);
    }
    if (Posicao >= 0 && Posicao < Registros)
        Le();
}

// The arrays read from the data file as it is now, kept in memory only. (The records are read
// in blocks rather than through a mapped view: the same bytes, and a file cut short by
// another program meanwhile cannot fault the process.)
//
// The arrays are the data file's as it was when the read began: a later change of the file
// (another program's write) has them read again before a lookup.
void TDararix::montaindiceporcodigosMap() {
    if (ModoINM || Remoto || NumeroDeCodigos() == 0)
        return;
    std::vector<int> Todos(static_cast<std::size_t>(NumeroDeCodigos()));
    for (int N = 0; N < NumeroDeCodigos(); ++N)
        Todos[static_cast<std::size_t>(N)] = N;
    const auto Antes = FileStamp(FNome);
    if (ConstroiCodigos(Todos, true))
        for (int N : Todos)
            if (auto& A = Codigos[static_cast<std::size_t>(N)]) {
                A->NomeArquivo = FNome;
                A->MarcaIdade(Antes);
            }
    AtualizaArquivo();
}

// Column mode's files written from the data file: every variable's bytes of every record.
void TDararix::INM_montaindiceporcodigototal() {
    if (FColunas.empty())
        return;
    int Completo = 0; // the record of the data file: every field, whatever TamReg says now
    for (const auto& C : FCampos)
        Completo += C.Tamanho;
    const int Dados = FileOpen(FNome, fmOpenRead | fmShareDenyNone);
    if (Dados < 0 || Completo <= 0) {
        if (Dados >= 0)
            FileClose(Dados);
        return;
    }
    THandleStream S(Dados);
    const std::int64_t N64 = (S.Size() - HeaderSize) / Completo;
    const int N = static_cast<int>(std::clamp<std::int64_t>(N64, 0, std::numeric_limits<std::int32_t>::max()));
    if (Processo(1, 0, N - 1)) {
        FileClose(Dados);
        return;
    }
    std::vector<std::uint8_t> Registro(static_cast<std::size_t>(Completo));
    for (const auto& V : FColunas) {
        TIArqMem A;
        A.NomeArquivo = NomeColuna(FNome, V.Nome);
        A.TamRegistro = V.Tamanho;
        A.Aloca(N);
        for (int R = 0; R < N; ++R)
            if (LeNaPosicao(Dados, HeaderSize + static_cast<std::int64_t>(R) * Completo, Registro.data(), Completo))
                std::memcpy(A.PonteiroDe(R), Registro.data() + V.Deslocamento, static_cast<std::size_t>(V.Tamanho));
        A.Salva();
        if (Processo(1, V.Primeiro, N - 1))
            break;
    }
    FileClose(Dados);
    FechaColunas();
    FColunasAbertas = ModoINM;
}

// An index file is believed only when it holds a whole number of entries, one per record,
// and is not older than the data file, to the nanosecond (a program that wrote records without
// keeping the index, or one killed in the middle of a shift, leaves it stale: every writer
// that keeps it writes the index after the records, and dates the pair as
// DataCodigosPelosDados says).
bool TDararix::IndiceNoDiscoConfere(int N) {
    const TIArqMem& A = *Codigos[static_cast<std::size_t>(N)];
    const std::int64_t Bytes = TamanhoDoArquivoPorNome(A.NomeArquivo);
    if (Bytes < 0 || A.TamRegistro <= 0 || Bytes % A.TamRegistro != 0 || Bytes / A.TamRegistro != Registros)
        return false;
    if (ModoINM)
        return true;
    const auto Dados = FileStamp(FNome);
    const auto Indice = FileStamp(A.NomeArquivo);
    return !Dados || (Indice && Indice->ModifiedNs >= Dados->ModifiedNs);
}

// The file system's clock is coarse (a tick of a few milliseconds): a data file written in the
// same tick as the index's save, by a program that keeps no index or one killed in the middle
// of a shift, would look no newer than the index and the stale index be believed. So the index
// files just saved and the data file are dated one nanosecond before the data's own time, a
// time no later write gives: whatever writes either file afterwards, in the same tick or not,
// makes that file the newer. Lidos is the data file's stamp before its records were read for
// the indexes (nullopt: this object holds the writers' turn and wrote the records itself); the
// dates are set only while the data file still has that stamp, under the writers' turn. A
// file whose time cannot be set (another user's) keeps the system's, as before.
void TDararix::DataCodigosPelosDados(const std::vector<int>& Salvos, const std::optional<TFileStamp>& Lidos) {
    if (ModoINM || Remoto || CodigosEmMemoria || FArquivo < 0 || Salvos.empty())
        return;
    // Through the lease like every turn: a lock taken beside it on the same handle would be
    // the lease's kept turn, and giving it back would leave the lease keeping nothing.
    std::optional<TVezDeEscrever> Vez;
    if (FVezes == 0 && !Vez.emplace(*this))
        return;
    const auto Dados = FileStamp(FNome);
    const bool Mesmos = Dados && (!Lidos || (Dados->Identity == Lidos->Identity && Dados->Size == Lidos->Size &&
                                             Dados->ModifiedNs == Lidos->ModifiedNs));
    bool Datados = Mesmos && Dados->ModifiedNs > 0;
    for (int N : Salvos) {
        if (!Datados || N < 0 || N >= NumeroDeCodigos())
            continue;
        auto& A = Codigos[static_cast<std::size_t>(N)];
        if (!A || A->NomeArquivo == FNome)
            continue;
        Datados = SetFileModifiedNs(A->NomeArquivo, Dados->ModifiedNs - 1);
        A->MarcaIdade();
    }
    if (Datados)
        SetFileModifiedNs(FNome, Dados->ModifiedNs - 1);
}

void TDararix::leindiceporcodigo(int N) {
    if (N < 0 || N >= NumeroDeCodigos())
        return;
    TIArqMem& A = MatrizDoCodigo(N);
    if (CodigosEmMemoria) {
        if (RefazCodigos || !AutoAtualizaCodigos || A.NomeArquivo != FNome || !A.ArquivoInalterado()) {
            const auto Antes = FileStamp(FNome); // the records are read after it
            montaindiceporcodigo(N);
            if (Codigos[static_cast<std::size_t>(N)]) {
                Codigos[static_cast<std::size_t>(N)]->NomeArquivo = FNome;
                Codigos[static_cast<std::size_t>(N)]->MarcaIdade(Antes);
            }
        }
        return;
    }
    const int Campo = IndicedoCampo(FCampoCodigos[N]);
    if (Campo == 0)
        return;
    A.NomeArquivo = NomeArquivoDoCodigo(N);
    A.TamRegistro = FCampos[static_cast<std::size_t>(Campo - 1)].Tamanho;
    Reconta();
    bool Existe = !AutoMontagem.Contains(PorExistencia) || FileExists(A.NomeArquivo);
    if (Existe && AutoMontagem.Contains(PorTamanho) && TamReg > 0 && A.TamRegistro > 0)
        Existe = TamanhoDoArquivoPorNome(A.NomeArquivo) / A.TamRegistro == Registros;
    if (!(RefazCodigos || !AutoAtualizaCodigos || !Existe || !A.ArquivoInalterado()))
        return; // the array in memory is the file's
    if (RefazCodigos)
        Existe = true;
    if (Existe && IndiceNoDiscoConfere(N) && A.Carrega())
        return;
    // Missing, damaged or stale: built again from the records, and saved.
    const auto Lidos = FileStamp(FNome);
    montaindiceporcodigo(N);
    if (Codigos[static_cast<std::size_t>(N)] && !ModoINM && Codigos[static_cast<std::size_t>(N)]->Salva())
        DataCodigosPelosDados({N}, Lidos);
}

void TDararix::leindiceporcodigos() {
    if (Remoto && !PedeIndicesAoServidor())
        return;
    for (int N = 0; N < NumeroDeCodigos(); ++N)
        leindiceporcodigo(N);
}

// Before local writes and after server operations: only the arrays there are, and a failure
// leaves the array as it was.
void TDararix::atualizaindiceporcodigos() {
    if (std::none_of(Codigos.begin(), Codigos.end(), [](const auto& C) { return C != nullptr; }))
        return;
    if (Remoto && !PedeIndicesAoServidor())
        return;
    for (int N = 0; N < NumeroDeCodigos(); ++N)
        if (Codigos[static_cast<std::size_t>(N)]) {
            try {
                leindiceporcodigo(N);
            } catch (const Exception&) {
            }
        }
}

void TDararix::atualizaIPCpeloBanco() {
    if (Remoto) {
        MontaIndicesNoServidor();
        return;
    }
    if (ModoINM)
        return;
    TDateTime DataDados = 0;
    if (!FileAge(FNome, DataDados))
        return;
    bool Algum = false;
    for (int N = 0; N < NumeroDeCodigos(); ++N) {
        auto& A = Codigos[static_cast<std::size_t>(N)];
        if (!A || A->Idade == 0 || A->Idade == DataDados)
            continue;
        if (MontagemTotal) {
            Algum = true;
            continue;
        }
        const auto Lidos = FileStamp(FNome);
        montaindiceporcodigo(N);
        if (Codigos[static_cast<std::size_t>(N)] && !CodigosEmMemoria && Codigos[static_cast<std::size_t>(N)]->Salva())
            DataCodigosPelosDados({N}, Lidos);
    }
    if (Algum)
        montaindiceporcodigototal();
}

void TDararix::gravaindiceporcodigo(int N) {
    if (CodigosEmMemoria || ModoINM || N < 0 || N >= NumeroDeCodigos())
        return;
    if (!Codigos[static_cast<std::size_t>(N)] || Codigos[static_cast<std::size_t>(N)]->Total == 0)
        montaindiceporcodigo(N);
    if (Codigos[static_cast<std::size_t>(N)])
        Codigos[static_cast<std::size_t>(N)]->Salva();
}

void TDararix::gravaindiceporcodigos() {
    for (int N = 0; N < NumeroDeCodigos(); ++N)
        gravaindiceporcodigo(N);
}

bool TDararix::indiceporcodigosmodificado() {
    for (const auto& A : Codigos)
        if (A && A->Idade != 0 && FileExists(A->NomeArquivo)) {
            TDateTime Agora = 0;
            if (!FileAge(A->NomeArquivo, Agora) || Agora != A->Idade)
                return true;
        }
    return false;
}

bool TDararix::precisalercodigos() {
    return std::any_of(Codigos.begin(), Codigos.end(), [](const auto& A) { return A && !A->ArquivoInalterado(); });
}

bool TDararix::EliminaIndices() {
    DesligaaForca();
    if (ModoINM)
        return true;
    bool Ok = true;
    for (int N = 0; N < NumeroDeCodigos(); ++N) {
        const AnsiString Arquivo = NomeIndiceCodigo(FNome, N);
        if (FileExists(Arquivo))
            Ok = DeleteFile(Arquivo) && Ok;
    }
    return Ok;
}

// ---- Keeping the arrays in step with Le and Grava.

// The entries of the record just read are compared with its fields; a differing entry is
// repaired in memory and in its file.
void TDararix::ConfereCodigosNaLeitura() {
    bool Falhou = false;
    for (int N = 0; N < NumeroDeCodigos(); ++N) {
        auto& A = Codigos[static_cast<std::size_t>(N)];
        const int Campo = A ? CampoSemErro(FCampoCodigos[N]) : 0;
        if (Campo == 0 || Posicao < 0)
            continue;
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(Campo - 1)];
        if (A->TamRegistro != C.Tamanho)
            continue;
        if (Posicao >= A->Total)
            A->GaranteIndice(Posicao);
        std::uint8_t* E = static_cast<std::uint8_t*>(A->PonteiroDe(Posicao));
        if (std::memcmp(E, FBuffer + C.Deslocamento, C.Tamanho) == 0)
            continue;
        Falhou = true;
        std::memcpy(E, FBuffer + C.Deslocamento, C.Tamanho);
        A->Mudou();
        if (!CodigosEmMemoria) {
            A->NomeArquivo = NomeIndiceCodigo(FNome, N);
            A->Atual = Posicao;
            A->GravaRegistro();
        }
    }
    if (Falhou && EmFalhaRefazCodigos)
        Aviso("Houve falha nos índices. Pos="_a + IntToStr(Posicao) + " Ind=" + IntToStr(NumeroDeCodigos()) + " Arq=" + FNome);
}

// The fields of the record just written go into their entries (temporary fields, named with
// "_", are the caller's own and stay as they are).
void TDararix::GravaCodigosDoRegistro() {
    std::vector<int> Gravados;
    for (int N = 0; N < NumeroDeCodigos(); ++N) {
        auto& A = Codigos[static_cast<std::size_t>(N)];
        const AnsiString Nome = Trim(FCampoCodigos[N]);
        if (!A || Nome.empty() || Nome[0] == '_' || Posicao < 0)
            continue;
        const int Campo = CampoSemErro(Nome);
        if (Campo == 0)
            continue;
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(Campo - 1)];
        if (A->TamRegistro != C.Tamanho && A->Total > 0)
            continue;
        A->TamRegistro = C.Tamanho;
        if (Posicao >= A->Total)
            A->GaranteIndice(Posicao);
        std::memcpy(A->PonteiroDe(Posicao), FBuffer + C.Deslocamento, C.Tamanho);
        A->Mudou();
        if (CodigosEmMemoria) {
            A->NomeArquivo = FNome;
            A->MarcaIdade();
        } else if (!ModoINM) {
            A->NomeArquivo = NomeIndiceCodigo(FNome, N);
            A->Atual = Posicao;
            if (A->GravaRegistro())
                Gravados.push_back(N);
        }
    }
    if (FVezes > 0) // the record was written under this turn
        DataCodigosPelosDados(Gravados, std::nullopt);
}

// ---- Reading entries.

void* TDararix::ponteirodocodigo(int N, int R) {
    if (N < 0 || N >= MaximoIndicesPorCodigo || !Codigos[static_cast<std::size_t>(N)])
        return nullptr;
    TIArqMem& A = *Codigos[static_cast<std::size_t>(N)];
    return R >= 0 && R < A.Total ? A.PonteiroDe(R) : nullptr;
}

void* TDararix::ponteirodocodigo2(std::string_view Campo, int R) {
    const int N = PosicaoDoCodigo(Campo);
    return N < 0 ? nullptr : ponteirodocodigo(N, R);
}

void TDararix::leindicestring(int N, int R, AnsiString& Texto) {
    const void* P = ponteirodocodigo(N, R);
    Texto = P ? TextoComComprimento(P, Codigos[static_cast<std::size_t>(N)]->TamRegistro) : AnsiString();
}

void TDararix::leindicestringparacampo(int N, int R) {
    const void* P = ponteirodocodigo(N, R);
    const int Campo = P ? CampoSemErro(FCampoCodigos[N]) : 0;
    if (Campo == 0 || FBuffer == nullptr)
        return;
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Campo - 1)];
    std::memcpy(FBuffer + C.Deslocamento, P, std::min<std::size_t>(C.Tamanho, Codigos[static_cast<std::size_t>(N)]->TamRegistro));
}

void TDararix::leindicesparacampo(int R) {
    if (manterindiceporcodigo) {
        for (int N = 0; N < NumeroDeCodigos(); ++N)
            leindicestringparacampo(N, R);
        return;
    }
    const int Antes = Posicao;
    Posicao = R;
    Le();
    Posicao = Antes;
}

void TDararix::lestringindice(std::string_view Matriz, std::string_view Campo, AnsiString& Texto, int R) {
    const int N = PosicaoDoCodigo(Matriz);
    const void* P = ponteirodocodigo(N, R);
    Texto.clear();
    if (P == nullptr)
        return;
    const int Numero = IndicedoCampo(Campo);
    if (Numero == 0) {
        Texto = TextoComComprimento(P, Codigos[static_cast<std::size_t>(N)]->TamRegistro);
        return;
    }
    lestringindicew(N, Numero, Texto, R);
}

void TDararix::lestringindicew(int N, int NumeroCampo, AnsiString& Texto, int R) {
    Texto.clear();
    const void* P = ponteirodocodigo(N, R);
    if (P == nullptr || NumeroCampo < 1 || NumeroCampo > NumeroDeCampos() || FBuffer == nullptr)
        return;
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(NumeroCampo - 1)];
    std::memcpy(FBuffer + C.Deslocamento, P, std::min<std::size_t>(C.Tamanho, Codigos[static_cast<std::size_t>(N)]->TamRegistro));
    UsaCampo(NumeroCampo); // the field holds its value now: field-level access must not read over it
    Texto = lecampon(NumeroCampo);
}

// ---- Largest values and the next code.

namespace {

template <typename T>
T Maior(const std::array<std::unique_ptr<TIArqMem>, MaximoIndicesPorCodigo>& Codigos, int N) {
    T M = 0;
    if (N < 0 || !Codigos[static_cast<std::size_t>(N)])
        return M;
    const TIArqMem& A = *Codigos[static_cast<std::size_t>(N)];
    for (int I = 0; I < A.Total; ++I)
        M = std::max(M, LeEntrada<T>(A, I));
    return M;
}

} // namespace

double TDararix::MaiorDouble(std::string_view Campo) { return Maior<double>(Codigos, PosicaoDoCodigo(Campo)); }

std::int32_t TDararix::MaiorLongint(std::string_view Campo) { return Maior<std::int32_t>(Codigos, PosicaoDoCodigo(Campo)); }

std::int16_t TDararix::MaiorInteger(std::string_view Campo) { return Maior<std::int16_t>(Codigos, PosicaoDoCodigo(Campo)); }

std::int32_t TDararix::MaiorNumeroTexto(std::string_view Campo) {
    const int N = PosicaoDoCodigo(Campo);
    std::int32_t M = 0;
    if (N < 0 || !Codigos[static_cast<std::size_t>(N)])
        return M;
    const TIArqMem& A = *Codigos[static_cast<std::size_t>(N)];
    for (int I = 0; I < A.Total; ++I)
        M = std::max(M, StrToIntDef(TextoComComprimento(A.PonteiroDe(I), A.TamRegistro), -1));
    return M;
}

std::int32_t TDararix::proximoindice(int Tipo, int N, std::int32_t Inicio) {
    if (N < 0 || N >= MaximoIndicesPorCodigo || !Codigos[static_cast<std::size_t>(N)])
        return Tipo == 0 && Registros == 0 ? -1 : 0;
    const TIArqMem& A = *Codigos[static_cast<std::size_t>(N)];
    switch (Tipo) {
    case 0:
        if (Registros <= 0)
            return -1;
        if (Registros == 1)
            return Inicio;
        return Registros - 2 < A.Total ? LeEntrada<std::int32_t>(A, Registros - 2) : 0;
    case 1: {
        std::int32_t M = Inicio;
        for (int I = 0; I < A.Total; ++I)
            M = std::max(M, LeEntrada<std::int32_t>(A, I));
        return M == std::numeric_limits<std::int32_t>::max() ? M : M + 1;
    }
    case 2: {
        std::vector<std::int32_t> Valores(static_cast<std::size_t>(A.Total));
        for (int I = 0; I < A.Total; ++I)
            Valores[static_cast<std::size_t>(I)] = LeEntrada<std::int32_t>(A, I);
        std::sort(Valores.begin(), Valores.end());
        for (std::int64_t V = Inicio; V <= static_cast<std::int64_t>(Registros) + 1; ++V)
            if (!std::binary_search(Valores.begin(), Valores.end(), static_cast<std::int32_t>(V)))
                return static_cast<std::int32_t>(V);
        return -1;
    }
    default: return 0;
    }
}

// ---- General index arrays: files of 32-bit entries.

void TDararix::criaindice(std::string_view Nome, TIArqMem& Matriz, int N) {
    Matriz.NomeArquivo = AnsiString(Nome);
    Matriz.TamRegistro = 4;
    Matriz.Aloca(std::max(0, N));
}

bool TDararix::abreindice(std::string_view Nome, TIArqMem& Matriz) {
    Matriz.NomeArquivo = AnsiString(Nome);
    Matriz.TamRegistro = 4;
    return Matriz.Carrega();
}

void TDararix::fechaindice(TIArqMem& Matriz) { Matriz.Libera(); }

void TDararix::poevalorindice(TIArqMem& Matriz, int I, std::int32_t Valor) {
    if (I >= 0 && I < Matriz.Total && Matriz.TamRegistro == 4)
        std::memcpy(Matriz.PonteiroDe(I), &Valor, 4);
}

std::int32_t TDararix::levalorindice(TIArqMem& Matriz, int I) {
    return I >= 0 && I < Matriz.Total && Matriz.TamRegistro == 4 ? LeEntrada<std::int32_t>(Matriz, I) : 0;
}
