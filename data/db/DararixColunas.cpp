// TDararix: field-level access (a field comes from the file when it is first used and only the
// fields used go back) and column mode (one file per declared variable, each holding that
// variable's bytes for every record in record order), with the failure log of both.
#include "data/db/Dararix.h"

#include "platform/rtl/SafeSave.h"

#include "data/db/DararixNomes.h"
#include "foundation/aleph.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/NoFollow.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cstring>

namespace {

AnsiString NomeBase(const AnsiString& Campo) { return Campo.substr(0, Campo.find('[')); }

bool LeEm(int Arquivo, std::int64_t Onde, std::uint8_t* Destino, int N) {
    THandleStream S(Arquivo);
    return S.Seek(Onde, soBeginning) == Onde && S.Read(Destino, N) == N;
}

bool EscreveEm(int Arquivo, std::int64_t Onde, const std::uint8_t* Origem, int N) {
    THandleStream S(Arquivo);
    return S.Seek(Onde, soBeginning) == Onde && S.Write(Origem, N) == N;
}

std::int64_t TamanhoDe(int Arquivo) {
    THandleStream S(Arquivo);
    return S.Size();
}

} // namespace

// The variables of column mode are the runs of fields that share a name before the
// subscript: a plain field, or every element of one array.
void TDararix::MontaVariaveisColuna() {
    FechaColunas();
    FColunas.clear();
    for (int I = 1; I <= NumeroDeCampos(); ++I) {
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(I - 1)];
        const AnsiString Base = NomeBase(C.Nome);
        if (FColunas.empty() || FColunas.back().Nome != Base || C.Nome == Base)
            FColunas.push_back({Base, I, 0, C.Deslocamento, 0, -1});
        FColunas.back().Quantos++;
        FColunas.back().Tamanho += C.Tamanho;
    }
    FCampoUsado.assign(FCampos.size(), 0);
}

int TDararix::VariavelDoCampo(int Numero) const {
    const auto It = std::upper_bound(FColunas.begin(), FColunas.end(), Numero,
                                     [](int N, const TVariavelColuna& V) { return N < V.Primeiro; });
    return static_cast<int>(It - FColunas.begin()) - 1;
}

void TDararix::EsqueceCamposLidos() { std::fill(FCampoUsado.begin(), FCampoUsado.end(), 0); }

void TDararix::UsaCampo(int Numero) {
    if (FCampoUsado.size() < FCampos.size())
        FCampoUsado.resize(FCampos.size(), 0);
    FCampoUsado[static_cast<std::size_t>(Numero - 1)] = 1;
}

int TDararix::AbreColuna(TVariavelColuna& V, bool Criar) {
    if (V.Arquivo >= 0)
        return V.Arquivo;
    const AnsiString N = NomeColuna(FNome, V.Nome);
    V.Arquivo = FileOpen(N, fmOpenReadWrite | fmShareDenyNone);
    if (V.Arquivo < 0 && FileExists(N))
        V.Arquivo = FileOpen(N, fmOpenRead | fmShareDenyNone);
    // Made only where none is: two programs making it at once share one file, and neither
    // empties what the other has written into it.
    if (V.Arquivo < 0 && Criar && !FileExists(N) && (TryCreateFileSafely(N, {}) || FileExists(N)))
        V.Arquivo = FileOpen(N, fmOpenReadWrite | fmShareDenyNone);
    return V.Arquivo;
}

void TDararix::FechaColunas() {
    for (auto& V : FColunas)
        if (V.Arquivo >= 0) {
            FVez.Forget(V.Arquivo);
            FileClose(V.Arquivo);
            V.Arquivo = -1;
        }
    FColunasAbertas = false;
}

// The open column set: the first variable's entries give the record size and the count.
void TDararix::AbreColunas() {
    SetNome(FNome); // moves the name into PastaINM when that was set after the name
    if (FColunas.empty() || FBuffer == nullptr) {
        Falha(ErroAbrir);
        return;
    }
    TamReg = FColunas.front().Tamanho;
    FColunasAbertas = true;
    RecontaColunas();
    if (manterindiceporcodigo)
        leindiceporcodigos();
}

void TDararix::RecontaColunas() {
    Registros = 0;
    Tamanho = 0;
    if (FColunas.empty() || FColunas.front().Tamanho <= 0)
        return;
    TVariavelColuna& V = FColunas.front();
    const bool EstavaAberta = V.Arquivo >= 0;
    if (EstavaAberta && FVezes == 0) { // another program may have appended: measure a fresh handle
        FVez.Forget(V.Arquivo);
        FileClose(V.Arquivo);
        V.Arquivo = -1;
    }
    if (AbreColuna(V, false) < 0)
        return;
    const std::int64_t N = TamanhoDe(V.Arquivo) / V.Tamanho;
    Registros = static_cast<int>(std::min<std::int64_t>(N, INT32_MAX));
    Tamanho = static_cast<std::int64_t>(Registros) * TamReg;
    DataLongint = FileAge(NomeColuna(FNome, V.Nome));
}

// The field's bytes into the record buffer, from the data file or its variable's file; a
// field that is not there (beyond the file's end) leaves the buffer as it was.
bool TDararix::LeCampoDoArquivo(int Numero) {
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
    if (Posicao < 0)
        return false;
    int Arquivo = -1;
    std::int64_t Onde = 0;
    if (ModoINM) {
        const int Iv = VariavelDoCampo(Numero);
        if (Iv < 0)
            return false;
        TVariavelColuna& V = FColunas[static_cast<std::size_t>(Iv)];
        Arquivo = AbreColuna(V, false);
        if (Arquivo < 0) {
            RegistraFalha("Não foi possível ler o campo "_a + V.Nome);
            return false;
        }
        // An array element sits inside its record's entry, after the elements before it.
        Onde = static_cast<std::int64_t>(Posicao) * V.Tamanho + (C.Deslocamento - V.Deslocamento);
    } else {
        if (!Aberto())
            Abre();
        Arquivo = FArquivo;
        if (Arquivo < 0)
            return false;
        Onde = HeaderSize + static_cast<std::int64_t>(Posicao) * TamReg + C.Deslocamento;
    }
    std::vector<std::uint8_t> Bytes(C.Tamanho);
    if (!LeEm(Arquivo, Onde, Bytes.data(), C.Tamanho))
        return false;
    std::memcpy(FBuffer + C.Deslocamento, Bytes.data(), Bytes.size());
    UsaCampo(Numero);
    if (ModoINM) {
        // A code field read from its column keeps its code-index entry in step.
        const int K = FCampoCodigos.IndexOf(C.Nome);
        if (K >= 0 && K < MaximoIndicesPorCodigo && Codigos[static_cast<std::size_t>(K)] &&
            Codigos[static_cast<std::size_t>(K)]->TamRegistro == C.Tamanho) {
            TIArqMem& A = *Codigos[static_cast<std::size_t>(K)];
            A.GaranteIndice(Posicao);
            std::memcpy(A.PonteiroDe(Posicao), Bytes.data(), Bytes.size());
            A.Mudou();
        }
    }
    return true;
}

// Only the fields used since the last Le, each at its place in the data file.
bool TDararix::GravaCamposUsados(std::int64_t Onde) {
    for (int I = 1; I <= NumeroDeCampos(); ++I) {
        if (static_cast<std::size_t>(I) > FCampoUsado.size() || !FCampoUsado[static_cast<std::size_t>(I - 1)])
            continue;
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(I - 1)];
        if (!EscreveEm(FArquivo, Onde + C.Deslocamento, FBuffer + C.Deslocamento, C.Tamanho))
            return false;
    }
    return true;
}

// Column mode's write: an append gives every variable's file its entry (zeros where a field
// was not used), any other write only the fields used. Failures go to the log; the count of
// every file is compared with the first one's after an append.
bool TDararix::GravaColunas(bool Acrescimo) {
    bool Ok = true;
    std::vector<std::uint8_t> Entrada;
    for (auto& V : FColunas) {
        auto Usado = [&](int I) {
            const auto K = static_cast<std::size_t>(V.Primeiro + I - 1);
            return K < FCampoUsado.size() && FCampoUsado[K] != 0;
        };
        bool Algum = false;
        for (int I = 0; I < V.Quantos; ++I)
            Algum = Algum || Usado(I);
        if (!Acrescimo && !Algum)
            continue;
        const std::int64_t Onde = static_cast<std::int64_t>(Posicao) * V.Tamanho;
        bool Escrito = AbreColuna(V, true) >= 0;
        if (Escrito && Acrescimo) {
            Entrada.assign(static_cast<std::size_t>(V.Tamanho), 0);
            for (int I = 0; I < V.Quantos; ++I)
                if (Usado(I)) {
                    const TCampoDararix& C = FCampos[static_cast<std::size_t>(V.Primeiro + I - 1)];
                    std::memcpy(Entrada.data() + (C.Deslocamento - V.Deslocamento), FBuffer + C.Deslocamento, C.Tamanho);
                }
            Escrito = EscreveEm(V.Arquivo, Onde, Entrada.data(), V.Tamanho);
        } else if (Escrito) {
            for (int I = 0; I < V.Quantos && Escrito; ++I)
                if (Usado(I)) {
                    const TCampoDararix& C = FCampos[static_cast<std::size_t>(V.Primeiro + I - 1)];
                    Escrito = EscreveEm(V.Arquivo, Onde + (C.Deslocamento - V.Deslocamento), FBuffer + C.Deslocamento, C.Tamanho);
                }
        }
        if (!Escrito) {
            RegistraFalha(Acrescimo ? "Erro na inserção dos registros."_a : "Não foi possível gravar o campo "_a + V.Nome);
            Ok = false;
        }
    }
    if (Acrescimo && !FColunas.empty()) {
        RecontaColunas();
        for (std::size_t I = 1; I < FColunas.size(); ++I) {
            TVariavelColuna& V = FColunas[I];
            if (V.Arquivo < 0 || V.Tamanho <= 0)
                continue;
            if (TamanhoDe(V.Arquivo) / V.Tamanho != Registros)
                RegistraFalha("Número de registros divergente. "_a + V.Nome);
        }
    }
    return Ok;
}

// One line per failure in the user's temporary folder, then the warning box. The log is
// opened without following a link and kept to its owner: the folder may be shared.
void TDararix::RegistraFalha(const AnsiString& Mensagem) {
    const AnsiString Linha = FormatDateTime("dd/mm/yyyy", Now()) + " " + FNome + " p=" + IntToStr(Posicao) + ": " + Mensagem;
    AppendFileNoFollow(PastaTemporaria() + "DARARILOG.TXT", Linha + "\r\n");
    Aviso(Linha);
}
