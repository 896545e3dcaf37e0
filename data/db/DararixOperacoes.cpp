// TDararix: the operations that change the shape of the data file: opening a gap, appending,
// deleting one record or a run of them, emptying and copying the file, writing the hits into
// a new file, free records (code -100) and their compaction, and reading records in blocks.
//
// Records are moved as raw bytes: a shift through Le and Grava would run every moved record
// through the form, the events and the index checks. The code arrays are shifted beside the
// records. A file that is rebuilt (a run deleted, the hits written over it, a compaction) is
// written whole beside the data file and renamed over it: a crash leaves the old file or the
// new one under the data file's name, never neither.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "data/db/DararixES.h"
#include "data/db/DararixNomes.h"
#include "data/db/LServidorGeral.h"
#include "foundation/aleph.h"
#include "platform/rtl/FileIdentity.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

namespace {

constexpr int Pedaco = 60000;           // pieces of the copies
constexpr int BlocoDeCompactacao = 1 << 20; // bytes read and written at a time

bool EscreveEm(int Arquivo, std::int64_t Onde, const void* Bytes, int N) {
    if (Arquivo < 0)
        return false;
    THandleStream S(Arquivo);
    return S.Seek(Onde, soBeginning) == Onde && S.Write(Bytes, N) == N;
}

// Quantos bytes of the file from Inicio into S, in pieces; a short read ends the copy.
bool CopiaTrecho(int Arquivo, std::int64_t Inicio, std::int64_t Quantos, TStream& S, int TamanhoPedaco,
                 bool AteCurto) {
    std::vector<std::uint8_t> Buf(static_cast<std::size_t>(std::max(1, TamanhoPedaco)));
    while (Quantos > 0) {
        const int K = static_cast<int>(std::min<std::int64_t>(Quantos, static_cast<std::int64_t>(Buf.size())));
        const int Lidos = LeAte(Arquivo, Inicio, Buf.data(), K);
        if (Lidos > 0 && S.Write(Buf.data(), Lidos) != Lidos)
            return false;
        if (Lidos < K)
            return AteCurto;
        Inicio += Lidos;
        Quantos -= Lidos;
    }
    return true;
}

std::int64_t TamanhoDoHandle(int Arquivo) {
    THandleStream S(Arquivo);
    return S.Size();
}

} // namespace

// ---- Raw records, in the data file or spread over the column files.

bool TDararix::LeRegistroBruto(int R, std::vector<std::uint8_t>& Bytes) {
    if (!ModoINM) {
        Bytes.resize(static_cast<std::size_t>(TamReg));
        return LeNaPosicao(FArquivo, HeaderSize + static_cast<std::int64_t>(R) * TamReg, Bytes.data(), TamReg);
    }
    Bytes.clear();
    for (auto& V : FColunas) {
        const std::size_t Inicio = Bytes.size();
        Bytes.resize(Inicio + static_cast<std::size_t>(V.Tamanho));
        if (!LeNaPosicao(AbreColuna(V, false), static_cast<std::int64_t>(R) * V.Tamanho, Bytes.data() + Inicio, V.Tamanho))
            return false;
    }
    return true;
}

bool TDararix::GravaRegistroBruto(int R, const std::vector<std::uint8_t>& Bytes) {
    if (!ModoINM)
        return Bytes.size() == static_cast<std::size_t>(TamReg) &&
               EscreveNoArquivo(HeaderSize + static_cast<std::int64_t>(R) * TamReg, Bytes.data(), TamReg);
    std::size_t Inicio = 0;
    for (auto& V : FColunas) {
        if (Inicio + static_cast<std::size_t>(V.Tamanho) > Bytes.size() ||
            !EscreveEm(AbreColuna(V, false), static_cast<std::int64_t>(R) * V.Tamanho, Bytes.data() + Inicio, V.Tamanho))
            return false;
        Inicio += static_cast<std::size_t>(V.Tamanho);
    }
    return true;
}

bool TDararix::MoveRegistro(int De, int Para) {
    std::vector<std::uint8_t> Bytes;
    return LeRegistroBruto(De, Bytes) && GravaRegistroBruto(Para, Bytes);
}

// The file (every column file) cut after N records.
bool TDararix::CortaRegistros(int N) {
    try {
        if (!ModoINM) {
            THandleStream S(FArquivo);
            S.SetSize(HeaderSize + static_cast<std::int64_t>(N) * TamReg);
            return true;
        }
        for (auto& V : FColunas) {
            THandleStream S(AbreColuna(V, false));
            S.SetSize(static_cast<std::int64_t>(N) * V.Tamanho);
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Records P .. P + Feitos - 1 hold the ones that followed them: each goes back up, and the
// record that was deleted returns to P.
void TDararix::DesfazDescida(int P, int Feitos, const std::vector<std::uint8_t>& Salvo) {
    for (int K = P + Feitos - 1; K >= P; --K)
        MoveRegistro(K, K + 1);
    GravaRegistroBruto(P, Salvo);
}

// ---- The code arrays beside the records.

void TDararix::AbreEntradaNosCodigos(int P) {
    for (auto& A : Codigos)
        if (A && A->Total > 0 && P >= 0 && P < A->Total) {
            A->AbreEspaco(P, 1, true);
            std::memcpy(A->PonteiroDe(P), A->PonteiroDe(P + 1), static_cast<std::size_t>(A->TamRegistro));
        }
}

void TDararix::ApagaEntradasDosCodigos(int P, int N) {
    for (auto& A : Codigos) {
        if (!A || A->Total == 0 || P < 0 || P >= A->Total)
            continue;
        const int Fim = std::min(A->Total, P + N);
        if (Fim < A->Total)
            A->CopiaRegistros(P, Fim, A->Total - Fim);
        A->Redimensiona(A->Total - (Fim - P));
    }
}

// In column mode the arrays are the column files themselves, already changed; with
// CodigosEmMemoria they have no file of their own; temporary fields ("_") are the caller's own.
void TDararix::SalvaCodigos() {
    if (ModoINM)
        return;
    if (CodigosEmMemoria) { // the arrays in memory are the data file's as the turn leaves it
        for (auto& A : Codigos)
            if (A && A->NomeArquivo == FNome)
                A->MarcaIdade();
        return;
    }
    std::vector<int> Salvos;
    for (int N = 0; N < NumeroDeCodigos(); ++N) {
        auto& A = Codigos[static_cast<std::size_t>(N)];
        const AnsiString Nome = Trim(FCampoCodigos[N]);
        if (A && A->TamRegistro > 0 && !Nome.empty() && Nome[0] != '_') {
            A->NomeArquivo = NomeIndiceCodigo(FNome, N);
            if (A->Salva())
                Salvos.push_back(N);
        }
    }
    if (FVezes > 0) // the records were shifted under this turn
        DataCodigosPelosDados(Salvos, std::nullopt);
}

// ---- Inserting and deleting.

void TDararix::Insere() {
    FErro = 0;
    const int P = Posicao;
    try {
        if (Remoto) { // the server keeps the file: each record moves through a request
            for (int R = Registros; R > P; --R) {
                Posicao = R - 1;
                Le();
                Posicao = R;
                Grava();
            }
            Posicao = P;
            Le();
            return;
        }
        if (!Aberto())
            Abre();
        DescartaCache();
        // The shift reads and writes records by their places: no other program's append or
        // shift may come between, and the count is the file's own, whatever this object knew.
        const TVezDeEscrever Vez(*this);
        if (Vez && AutoAtualizaCodigos)
            atualizaindiceporcodigos();
        const int N = Vez ? RegistrosNaVez() : 0;
        if (!Vez || !Aberto() || TamReg <= 0 || P < 0 || P > N) {
            Falha(ErroInserirApagar);
            return;
        }
        for (int R = N; R > P; --R) {
            if (MoveRegistro(R - 1, R))
                continue;
            // Back as it was: the records moved so far return, the grown end is cut.
            for (int K = R; K < N; ++K)
                MoveRegistro(K + 1, K);
            CortaRegistros(N);
            Reconta();
            Posicao = P;
            Falha(ErroInserirApagar);
            return;
        }
        if (P < N) {
            AbreEntradaNosCodigos(P);
            SalvaCodigos();
        }
        Reconta();
        Posicao = P;
        if (ModoINM)
            EsqueceCamposLidos();
        else if (P < Registros)
            LeRegistroDoArquivo(P);
        if (!ModoINM)
            DataLongint = FileAge(FNome);
    } catch (...) {
        Posicao = P;
        Falha(ErroInserirApagar);
    }
}

// Posicao is this object's count, which is stale when its file was closed since (by the
// program, or because the name was gone at a take): the open inside Grava may find other
// programs' records beyond it, and the append must not land on one of them.
void TDararix::Adiciona() {
    Posicao = Registros;
    const bool Antes = std::exchange(FAdicionando, true);
    Grava();
    FAdicionando = Antes;
}

// A cancel or a failed move puts the moved records back: the file stays whole, with every
// record it had.
void TDararix::Apaga() {
    FErro = 0;
    const int P = Posicao;
    const int Mx = Registros - Posicao - 2;
    if (Processo(4, 0, Mx))
        return;
    try {
        if (Remoto) {
            if (ServidorApaga({Owner(), EnderecoServidor, PortaServidor, TempoLimiteServidor}, FNome, FVariaveis.Text(),
                              FCampoCodigos.Text(), P) != "OK")
                Aviso("SERVIDOR: Não foi possível apagar!"_a);
            Reconta();
            if (AutoAtualizaBanco)
                AtualizacaoAutomatica();
            if (AutoAtualizaCodigos)
                atualizaindiceporcodigos();
            return;
        }
        if (AutoAtualizaBanco)
            AtualizacaoAutomatica();
        if (!Aberto())
            Abre();
        DescartaCache();
        const TVezDeEscrever Vez(*this);
        if (Vez && AutoAtualizaCodigos)
            atualizaindiceporcodigos();
        const int N = Vez ? RegistrosNaVez() : 0;
        std::vector<std::uint8_t> Salvo;
        if (!Vez || !Aberto() || TamReg <= 0 || P < 0 || P >= N || !LeRegistroBruto(P, Salvo)) {
            Falha(ErroInserirApagar);
            return;
        }
        for (int R = P; R <= N - 2; ++R) {
            const bool Cancela = Processo(4, R, Mx);
            if (Cancela || !MoveRegistro(R + 1, R)) {
                DesfazDescida(P, R - P, Salvo);
                Posicao = P;
                if (!Cancela)
                    Falha(ErroInserirApagar);
                return;
            }
        }
        if (!CortaRegistros(N - 1)) {
            DesfazDescida(P, N - 1 - P, Salvo);
            Posicao = P;
            Falha(ErroInserirApagar);
            return;
        }
        ApagaEntradasDosCodigos(P, 1);
        SalvaCodigos();
        Reconta();
        Posicao = P;
        Processo(4, Mx, Mx);
    } catch (...) {
        Posicao = P;
        Falha(ErroInserirApagar);
    }
}

// Writes a new data file through Escreve beside the old one and renames it over it; with a
// name in Velho the old file is first copied there. The data file is open again afterwards.
//
// The old file's handle stays open across the rename: it holds the writers' turn, so the
// writers of other programs wait until the new file is in place, then find the old one without
// a name and turn to the new one.
bool TDararix::TrocaArquivoDeDados(const std::function<bool(TStream&)>& Escreve, std::string_view Velho) {
    bool Ok = false;
    int Antigo = -1;
    try {
        TSafeSaveStream S(FNome);
        if (Escreve(S) && (Velho.empty() || CopyFile(FNome, Velho, false))) {
            DescartaCache();
            Antigo = FArquivo;
            FArquivo = -1;
            S.Commit();
            Ok = true;
        }
    } catch (const Exception&) {
        Ok = false;
    }
    if (!Ok && Antigo >= 0) {
        // Still the data file (the rename did not happen): the old handle goes on, and with it
        // the turn. A handle opened again on the same file would wait for its own turn.
        const auto Selo = HandleStamp(Antigo);
        if (!Selo || Selo->Links > 0) {
            FArquivo = Antigo;
            Antigo = -1;
        }
    }
    if (FArquivo < 0 && !AbreArquivo())
        Falha(ErroAbrir);
    PassaVezAoNovoArquivo(Antigo);
    Reconta();
    DataLongint = FileAge(FNome);
    return Ok;
}

void TDararix::ApagaMonte2Novo(int N, bool MantemVelho) {
    if (N == 0)
        return;
    FErro = 0;
    try {
        if (AutoAtualizaBanco)
            AtualizacaoAutomatica();
        if (AutoAtualizaCodigos)
            atualizaindiceporcodigos();
        if (!Aberto())
            Abre();
        const int P = Posicao;
        if (Remoto || ModoINM || FArquivo < 0 || TamReg <= 0 || N < 0 || P < 0) {
            Falha(ErroInserirApagar);
            return;
        }
        const TVezDeEscrever Vez(*this);
        const int Total = Vez ? RegistrosNaVez() : 0;
        if (!Vez || P >= Total) {
            Falha(ErroInserirApagar);
            return;
        }
        N = std::min(N, Total - P); // never more than the records there are
        const std::int64_t Depois = HeaderSize + static_cast<std::int64_t>(P + N) * TamReg;
        const std::int64_t Fim = HeaderSize + static_cast<std::int64_t>(Total) * TamReg;
        const auto Escreve = [&](TStream& S) {
            return CopiaTrecho(FArquivo, 0, HeaderSize + static_cast<std::int64_t>(P) * TamReg, S, Pedaco, false) &&
                   CopiaTrecho(FArquivo, Depois, Fim - Depois, S, Pedaco, false);
        };
        if (!TrocaArquivoDeDados(Escreve, MantemVelho ? NomeDerivado(FNome, ".$$u") : AnsiString())) {
            Posicao = P;
            Falha(ErroInserirApagar);
            return;
        }
        ApagaEntradasDosCodigos(P, N);
        SalvaCodigos();
        Posicao = std::min(P, std::max(Registros - 1, 0));
    } catch (...) {
        Falha(ErroInserirApagar);
    }
}

// The header stays (an LB7 file keeps its declarations, a dBase file its descriptors with a
// count of 0), the count and the code arrays follow the empty file.
void TDararix::ApagaArquivo() {
    FErro = 0;
    if (Remoto || TamReg <= 0) {
        Falha(ErroInserirApagar);
        return;
    }
    if (!Aberto())
        Abre();
    const TVezDeEscrever Vez(*this);
    if (ModoINM) {
        if (!Vez || !CortaRegistros(0))
            Falha(ErroInserirApagar);
    } else {
        AnsiString Cabecalho(static_cast<std::size_t>(std::max(HeaderSize, 0)), '\0');
        if (!Vez || FArquivo < 0 || (HeaderSize > 0 && !LeNaPosicao(FArquivo, 0, Cabecalho.data(), HeaderSize))) {
            Falha(ErroInserirApagar);
            return;
        }
        if (dbf && Cabecalho.size() >= 8)
            std::memset(Cabecalho.data() + 4, 0, 4);
        DescartaCache();
        const int Antigo = FArquivo; // holds the turn until the empty file is in place
        FArquivo = -1;
        const bool Salvo = TrySaveFileSafely(FNome, Cabecalho);
        if (!Salvo)
            Falha(ErroInserirApagar);
        const auto Selo = HandleStamp(Antigo);
        if (!Salvo && (!Selo || Selo->Links > 0)) {
            FArquivo = Antigo; // the old file stays, and its handle with the turn
        } else {
            if (!AbreArquivo())
                Falha(ErroAbrir);
            PassaVezAoNovoArquivo(Antigo);
        }
    }
    DescartaCache();
    Reconta();
    for (auto& A : Codigos)
        if (A)
            A->Redimensiona(0);
    SalvaCodigos();
    Posicao = 0;
}

// ---- Copies.

void TDararix::Copia(std::string_view NomeCopia) {
    CopiaBytes(NomeCopia, 0, std::nullopt, false, std::max(TamReg, Pedaco));
}

void TDararix::CopiaNREG(std::string_view NomeCopia, std::int64_t Deslocamento, bool Acrescenta, int TamanhoPedaco,
                         std::int64_t Quantos) {
    CopiaBytes(NomeCopia, Deslocamento, Quantos, Acrescenta, TamanhoPedaco);
}

// A new copy is saved whole or not at all; an appended piece goes at the end of the file there.
void TDararix::CopiaBytes(std::string_view NomeCopia, std::int64_t Deslocamento, std::optional<std::int64_t> Quantos,
                          bool Acrescenta, int TamanhoPedaco) {
    const TDararixAberto Abertura(*this);
    bool Ok = FArquivo >= 0 && TamanhoPedaco > 0 && Deslocamento >= 0 && Quantos.value_or(0) >= 0;
    try {
        const std::int64_t N = Ok ? Quantos.value_or(TamanhoDoHandle(FArquivo)) : 0;
        if (Ok && Acrescenta && FileExists(NomeCopia)) {
            TFileStream S(NomeCopia, fmOpenReadWrite | fmShareDenyNone);
            S.Seek(0, soEnd);
            Ok = CopiaTrecho(FArquivo, Deslocamento, N, S, TamanhoPedaco, true);
        } else if (Ok) {
            TSafeSaveStream S(NomeCopia);
            Ok = CopiaTrecho(FArquivo, Deslocamento, N, S, TamanhoPedaco, true);
            if (Ok)
                S.Commit();
        }
    } catch (const Exception&) {
        Ok = false;
    }
    if (!Ok)
        Falha(ErroCopiar);
}

// The hits must all name records; a cancel anywhere writes nothing.
bool TDararix::GeraArquivodoQuery(std::string_view NomeNovo) {
    if (Achados <= 0 || Remoto || ModoINM || TamReg <= 0)
        return false;
    const TDararixAberto Abertura(*this);
    if (FArquivo < 0)
        return false;
    // Over the data file, the records are read and the new file put in its place in one turn.
    std::optional<TVezDeEscrever> Vez;
    if (NomeNovo.empty() && !Vez.emplace(*this))
        return false;
    Reconta();
    const int N = std::min(Achados, FIndice.Total);
    bool Ok = N == Achados;
    for (int I = 0; Ok && I < N; ++I) {
        const std::int32_t R = query_le(I);
        Ok = R >= 0 && R < Registros;
    }
    if (!Ok || Processo(6, 0, N - 1))
        return false;
    const auto Escreve = [&](TStream& S) {
        if (!CopiaTrecho(FArquivo, 0, HeaderSize, S, Pedaco, false))
            return false;
        std::vector<std::uint8_t> Bytes;
        for (int I = 0; I < N; ++I) {
            if (!LeRegistroBruto(query_le(I), Bytes) || S.Write(Bytes.data(), TamReg) != TamReg || Processo(6, I, N - 1))
                return false;
        }
        return !Processo(6, N, N - 1);
    };
    if (NomeNovo.empty()) {
        // The new file takes the data file's place: the index files of the old records go.
        if (!TrocaArquivoDeDados(Escreve, {}))
            return false;
        for (int K = 0; K < NumeroDeCodigos(); ++K) {
            Codigos[static_cast<std::size_t>(K)].reset();
            if (const AnsiString I = NomeIndiceCodigo(FNome, K); FileExists(I))
                DeleteFile(I);
        }
        // The new file's declarations are read again, its handle (and the turn on it) kept: a
        // close and open here would give up the turn of a caller that holds it. A file found
        // closed is closed again by Abertura.
        DescartaCache();
        FazLista();
        Reconta();
        if (puxarparamemoria) {
            letudoparamemoria();
            emmemoria = true;
        }
        if (manterindiceporcodigo)
            leindiceporcodigos();
        return true;
    }
    try {
        TSafeSaveStream S(NomeNovo);
        Ok = Escreve(S);
        if (Ok)
            S.Commit();
    } catch (const Exception&) {
        Ok = false;
    }
    return Ok;
}

// ---- Free records.

void TDararix::m100_apaga(int N) {
    if (N < 0 || N >= NumeroDeCodigos() || CampoSemErro(FCampoCodigos[N]) == 0)
        return;
    const TDararixAberto Abertura(*this);
    Le();
    if (FErro == 0) {
        gravacampo(FCampoCodigos[N], "-100");
        Grava();
    }
}

// Forma 0: the entry as a 32-bit integer, 1: as a double, 2: as a length-prefixed text.
int TDararix::PosicaoLivre(int N, int Forma) {
    if (N < 0 || N >= NumeroDeCodigos() || CampoSemErro(FCampoCodigos[N]) == 0)
        return Registros;
    const TDararixAberto Abertura(*this);
    auto& A = Codigos[static_cast<std::size_t>(N)];
    if (!A || A->Total != Registros)
        montaindiceporcodigo(N);
    int Achou = Registros;
    if (A) {
        const int T = A->TamRegistro;
        for (int R = 0; R < A->Total && R < Registros; ++R) {
            const auto* E = static_cast<const std::uint8_t*>(A->PonteiroDe(R));
            std::int32_t I = 0;
            double D = 0;
            if (Forma == 0 && T >= 4 && (std::memcpy(&I, E, 4), I == -100))
                Achou = R;
            else if (Forma == 1 && T >= 8 && (std::memcpy(&D, E, 8), D == -100.0))
                Achou = R;
            else if (Forma == 2 && T >= 5 && E[0] == 4 && std::memcmp(E + 1, "-100", 4) == 0)
                Achou = R;
            if (Achou != Registros)
                break;
        }
    }
    return Achou;
}

int TDararix::m100_posicao(int N) { return PosicaoLivre(N, 0); }

int TDararix::m100_posicaodouble(int N) { return PosicaoLivre(N, 1); }

int TDararix::m100_posicaostring(int N) { return PosicaoLivre(N, 2); }

// The records kept are decided from their own bytes (what the code array holds for them), in
// blocks: the new file is written beside the data file and renamed over it.
void TDararix::Compacta(int N, bool ComoTexto) {
    if (N < 0 || N >= NumeroDeCodigos())
        return;
    const int Campo = CampoSemErro(FCampoCodigos[N]);
    if (Campo == 0)
        return;
    const TCampoDararix C = FCampos[static_cast<std::size_t>(Campo - 1)];
    const TDararixAberto Abertura(*this);
    std::optional<TVezDeEscrever> Vez;
    if (Remoto || ModoINM || FArquivo < 0 || TamReg <= 0 || !Vez.emplace(*this)) {
        Vez.reset();
        Falha(ErroInserirApagar);
        return;
    }
    Reconta();
    const auto Livre = [&](const std::uint8_t* Registro) {
        const std::uint8_t* E = Registro + C.Deslocamento;
        if (ComoTexto)
            return C.Tamanho >= 5 && E[0] == 4 && std::memcmp(E + 1, "-100", 4) == 0;
        std::int32_t I = 0;
        return C.Tamanho >= 4 && (std::memcpy(&I, E, 4), I == -100);
    };
    const auto Escreve = [&](TStream& S) {
        if (!CopiaTrecho(FArquivo, 0, HeaderSize, S, Pedaco, false))
            return false;
        const int PorBloco = std::max(1, BlocoDeCompactacao / TamReg);
        std::vector<std::uint8_t> Entrada(static_cast<std::size_t>(PorBloco) * TamReg);
        std::vector<std::uint8_t> Saida;
        Saida.reserve(Entrada.size());
        for (int R = 0; R < Registros; R += PorBloco) {
            const int K = std::min(PorBloco, Registros - R);
            if (!LeNaPosicao(FArquivo, HeaderSize + static_cast<std::int64_t>(R) * TamReg, Entrada.data(), K * TamReg))
                return false;
            Saida.clear();
            for (int I = 0; I < K; ++I) {
                const std::uint8_t* Registro = Entrada.data() + static_cast<std::size_t>(I) * TamReg;
                if (!Livre(Registro))
                    Saida.insert(Saida.end(), Registro, Registro + TamReg);
            }
            const auto Bytes = static_cast<std::int32_t>(Saida.size());
            if (Bytes > 0 && S.Write(Saida.data(), Bytes) != Bytes)
                return false;
        }
        return true;
    };
    if (!TrocaArquivoDeDados(Escreve, {})) {
        Falha(ErroInserirApagar);
    } else {
        // The old index files describe the old records: they go, and are built again.
        for (int K = 0; K < NumeroDeCodigos(); ++K) {
            Codigos[static_cast<std::size_t>(K)].reset();
            if (const AnsiString I = NomeIndiceCodigo(FNome, K); FileExists(I))
                DeleteFile(I);
        }
        if (manterindiceporcodigo)
            leindiceporcodigos();
    }
    Vez.reset();
    Posicao = std::min(Posicao, Registros);
}

void TDararix::m100_compacta(int N) { Compacta(N, false); }

void TDararix::m100_compactastring(int N) { Compacta(N, true); }

// ---- Blocks.

int TDararix::Blocos(int N) { return N <= 0 ? 0 : static_cast<int>((static_cast<std::int64_t>(Registros) + N - 1) / N); }

int TDararix::AbreBloco(int Primeiro, int Ultimo) {
    FBloco.clear();
    FBlocoRegistros = 0;
    if (TamReg <= 0 || ModoINM || Primeiro < 0)
        return -1;
    if (!Aberto())
        Abre();
    if (FArquivo < 0)
        return -1;
    Ultimo = std::min(Ultimo, Registros - 1);
    const int N = Ultimo - Primeiro + 1;
    if (N <= 0)
        return 0;
    FBloco.resize(static_cast<std::size_t>(N) * TamReg);
    const int Lidos = LeAte(FArquivo, HeaderSize + static_cast<std::int64_t>(Primeiro) * TamReg, FBloco.data(),
                            static_cast<int>(FBloco.size()));
    if (Lidos <= 0) {
        FBloco.clear();
        return -1;
    }
    FBlocoRegistros = Lidos / TamReg;
    return FBlocoRegistros;
}

int TDararix::AbreBlocoDX(int N) {
    const int Lidos = AbreBloco(FContadorBloco, FContadorBloco + N - 1);
    FContadorBloco += N;
    return Lidos;
}

// A record the block does not hold leaves the buffer as it was (error 3).
void TDararix::LeBloco(int I) {
    if (I < 0 || I >= FBlocoRegistros || FBuffer == nullptr) {
        Falha(ErroLer);
        return;
    }
    std::memcpy(FBuffer, FBloco.data() + static_cast<std::size_t>(I) * TamReg, static_cast<std::size_t>(TamReg));
}

void TDararix::FechaBloco() {
    FBloco.clear();
    FBloco.shrink_to_fit();
    FBlocoRegistros = 0;
}
