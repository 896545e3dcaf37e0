// TDararix: searches by field value, over the code arrays when the field has one (no record
// read) and over the records otherwise, and the multi-key searches.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "data/db/DararixComparacoes.h"
#include "foundation/aleph.h"
#include "platform/rtl/PascalStrings.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for any stored form: a length byte and 255 characters, or the field's own size.
std::vector<std::uint8_t> CopiaChave(const TCampoDararix& C, const void* Chave) {
    std::vector<std::uint8_t> K(std::max<std::size_t>(256, C.Tamanho) + 1, 0);
    if (Chave == nullptr)
        return K;
    const auto* B = static_cast<const std::uint8_t*>(Chave);
    std::memcpy(K.data(), B, C.Tipo == tcString ? static_cast<std::size_t>(B[0]) + 1 : C.Tamanho);
    return K;
}

// The first entry from Inicio equal to the key, in an array of entries of sizeof(T) bytes.
template <typename T>
int AchaIgual(const std::uint8_t* Entradas, const std::uint8_t* Chave, int Inicio, int Total) {
    T K;
    std::memcpy(&K, Chave, sizeof K);
    for (int R = std::max(Inicio, 0); R < Total; ++R) {
        T V;
        std::memcpy(&V, Entradas + static_cast<std::size_t>(R) * sizeof V, sizeof V);
        if (V == K)
            return R;
    }
    return -1;
}

void NormalizaChaveTexto(std::vector<std::uint8_t>& K) {
    const AnsiString T = MaiusculoAparado(TextoPrefixado(K.data(), 256));
    K[0] = static_cast<std::uint8_t>(T.size());
    std::memcpy(K.data() + 1, T.data(), T.size());
}

} // namespace

AnsiString TDararix::TextoDoCodigo(int K, int Numero, int R) {
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
    const std::vector<std::uint8_t> Guardado(FBuffer + C.Deslocamento, FBuffer + C.Deslocamento + C.Tamanho);
    const bool Usado = CampoJaUsado(Numero);
    const int Lido = ultimoregistrolido;
    AnsiString Texto;
    lestringindicew(K, Numero, Texto, R);
    std::memcpy(FBuffer + C.Deslocamento, Guardado.data(), Guardado.size());
    if (!Usado && Numero <= static_cast<int>(FCampoUsado.size()))
        FCampoUsado[static_cast<std::size_t>(Numero - 1)] = 0;
    ultimoregistrolido = Lido;
    return Texto;
}

// The array of a code field, when the index is kept and the array is there.
TIArqMem* TDararix::MatrizSeHouver(std::string_view Campo) {
    const int K = PosicaoDoCodigo(Campo);
    return manterindiceporcodigo && K >= 0 ? Codigos[static_cast<std::size_t>(K)].get() : nullptr;
}

// A lookup sees other programs' writes: the array is read again when its file is no longer
// as it was read or written (one status call tells). Temporary fields ("_") have no file.
TIArqMem* TDararix::MatrizAtualizada(std::string_view Campo) {
    TIArqMem* A = MatrizSeHouver(Campo);
    const int K = PosicaoDoCodigo(Campo);
    const AnsiString Nome = K >= 0 ? Trim(FCampoCodigos[K]) : AnsiString();
    if (A == nullptr || !AutoAtualizaCodigos || Remoto || Nome.empty() || Nome[0] == '_' || !A->Selo() ||
        A->ArquivoInalterado())
        return A;
    leindiceporcodigo(K);
    return MatrizSeHouver(Campo);
}

// The scan of the searches without an array: every record from Inicio, one step at a time,
// read with Le and tested; progress and cancel through OnProcesso (tipo 0).
int TDararix::VarreRegistros(int Inicio, int Passo, const std::function<bool()>& Teste, bool RestauraNoAchado) {
    const int Antes = Posicao;
    const int Ultimo = Registros - 1;
    if (Processo(0, 0, Ultimo))
        return -1;
    for (int R = Inicio; R >= 0 && R < Registros; R += Passo) {
        Posicao = R;
        Le();
        // A record that could not be read (the file cut meanwhile) is not compared: the
        // buffer holds another record.
        if (FLeuRegistro && Teste()) {
            if (RestauraNoAchado)
                Posicao = Antes;
            return R;
        }
        if (Processo(0, R, Ultimo))
            return -1;
    }
    if (!Processo(0, Ultimo, Ultimo))
        Posicao = Antes;
    return -1;
}

int TDararix::achacampo(std::string_view Campo, std::string_view Valor, int ATipo) {
    const int N = IndicedoCampo(Campo);
    if (N == 0 || (ATipo != 0 && ATipo != 1))
        return -1;
    int Inicio = std::max(Posicao, 0);
    if (FaixaLigada)
        Inicio = std::max(Inicio, FaixaInicio);
    if (TIArqMem* A = MatrizSeHouver(Campo)) {
        const int K = PosicaoDoCodigo(Campo);
        const AnsiString V = MaiusculoAparado(Valor);
        for (int R = Inicio; R < std::min(A->Total, Registros); ++R) {
            const AnsiString T = MaiusculoAparado(TextoDoCodigo(K, N, R));
            if (ATipo == 0 ? T == V : comecacom(V, T))
                return R;
        }
        return -1;
    }
    const AnsiString V(Valor);
    return VarreRegistros(Inicio, 1, [&] {
        const AnsiString T = lecampo(Campo);
        return ATipo == 0 ? T == V : comecacom(V, T);
    }, false);
}

int TDararix::BuscaGenerica(int Inicio, int Passo, std::string_view Campo, int ATipo, const void* Chave) {
    const int N = IndicedoCampo(Campo);
    if (N == 0)
        return -1;
    const TCampoDararix C = FCampos[static_cast<std::size_t>(N - 1)];
    std::vector<std::uint8_t> K = CopiaChave(C, Chave);
    if (TIArqMem* A = MatrizAtualizada(Campo)) {
        if (C.Tipo == tcString && ATipo >= 0)
            NormalizaChaveTexto(K);
        if (A->TamRegistro != C.Tamanho)
            return -1;
        const int Total = std::min(A->Total, std::max(Registros, 0));
        if (Passo < 0 && (Inicio < 0 || Inicio >= Total))
            Inicio = Total - 1;
        const auto* E = static_cast<const std::uint8_t*>(A->Memoria());
        const std::size_t T = C.Tamanho;
        // Equality of whole numbers is equality of their bytes: a binary search of the array's
        // sorted copy, or a tight scan of the array where it can have none.
        const bool Inteiro = C.Tipo == tcLongint || C.Tipo == tcInteger || C.Tipo == tcSmallint || C.Tipo == tcWord ||
                             C.Tipo == tcByte || C.Tipo == tcChar;
        if (Inteiro && (ATipo == 0 || ATipo == 1) && TOrdemDeCodigos::Serve(*A))
            return FOrdens[static_cast<std::size_t>(PosicaoDoCodigo(Campo))].Acha(*A, Total, K.data(), Inicio, Passo);
        if (Inteiro && (ATipo == 0 || ATipo == 1) && Passo > 0)
            return T == 4   ? AchaIgual<std::uint32_t>(E, K.data(), Inicio, Total)
                   : T == 2 ? AchaIgual<std::uint16_t>(E, K.data(), Inicio, Total)
                            : AchaIgual<std::uint8_t>(E, K.data(), Inicio, Total);
        for (int R = Inicio; R >= 0 && R < Total; R += Passo)
            if (comparachave(C.Tipo, C.Tamanho, K.data(), ATipo, E + static_cast<std::size_t>(R) * T))
                return R;
        return -1;
    }
    if (C.Tipo == tcString)
        NormalizaChaveTexto(K);
    if (Passo < 0 && (Inicio < 0 || Inicio >= Registros))
        Inicio = Registros - 1;
    return VarreRegistros(std::max(Inicio, Passo > 0 ? 0 : Inicio), Passo, [&] {
        return FBuffer != nullptr && comparachave(C.Tipo, C.Tamanho, K.data(), ATipo, FBuffer + C.Deslocamento);
    }, true);
}

int TDararix::achacampogenerico(int Inicio, std::string_view Campo, int ATipo, const void* Chave) {
    const TDararixAberto Abertura(*this, false);
    return BuscaGenerica(Inicio, 1, Campo, ATipo, Chave);
}

int TDararix::achaultcampogenerico(int Inicio, std::string_view Campo, int ATipo, const void* Chave) {
    return BuscaGenerica(Inicio, -1, Campo, ATipo, Chave);
}

// Over the hits, when the field has an array; the hit position found is left in Posind
// (Posicao is not moved).
int TDararix::achacampogenericoquery(int Inicio, std::string_view Campo, int ATipo, const void* Chave) {
    TIArqMem* A = MatrizSeHouver(Campo);
    const int N = A ? IndicedoCampo(Campo) : 0;
    if (N == 0)
        return achacampogenerico(Inicio, Campo, ATipo, Chave);
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(N - 1)];
    std::vector<std::uint8_t> K = CopiaChave(C, Chave);
    if (C.Tipo == tcString && ATipo >= 0)
        NormalizaChaveTexto(K);
    for (int P = std::max(Inicio, 0); P < std::min(Achados, FIndice.Total); ++P) {
        const int R = query_le(P);
        if (R >= 0 && R < A->Total && A->TamRegistro == C.Tamanho &&
            comparachave(C.Tipo, C.Tamanho, K.data(), ATipo, A->PonteiroDe(R))) {
            FPosind = P;
            return R;
        }
    }
    return -1;
}

int TDararix::achaim(TIArqMem* Lista, int Inicio, std::string_view Campo, std::string_view Valor, int ATipo) {
    if (Lista == nullptr || Lista->TamRegistro != 4 || (ATipo != 0 && ATipo != 1))
        return -1;
    const int N = IndicedoCampo(Campo);
    if (N == 0)
        return -1;
    const AnsiString V(Valor);
    auto Passa = [&](const AnsiString& T) { return ATipo == 0 ? T == V : comecacom(V, T); };
    auto Registro = [&](int P) {
        std::int32_t R = 0;
        std::memcpy(&R, Lista->PonteiroDe(P), 4);
        return R;
    };
    const int Ultimo = Lista->Total - 1;
    if (TIArqMem* A = MatrizSeHouver(Campo)) {
        const int K = PosicaoDoCodigo(Campo);
        for (int P = std::max(Inicio, 0); P <= Ultimo; ++P) {
            const int R = Registro(P);
            if (R >= 0 && R < A->Total && Passa(TextoDoCodigo(K, N, R)))
                return P;
        }
        return -1;
    }
    if (Processo(0, 0, Ultimo))
        return -1;
    for (int P = std::max(Inicio, 0); P <= Ultimo; ++P) {
        Posicao = Registro(P);
        Le();
        if (FErro == 0 && Passa(lecampo(Campo)))
            return P;
        if (Processo(0, P, Ultimo))
            break;
    }
    Processo(0, Ultimo, Ultimo);
    return -1;
}

int TDararix::achaindice(std::string_view Campo, std::string_view Valor, int ATipo) {
    return achaim(&FIndice, FPosind, Campo, Valor, ATipo);
}

// ---- Multi-key searches.

// A text key in the stored form of field Numero: written by the field's own conversion into
// its place in the buffer, taken out, and the buffer given its bytes back.
std::vector<std::uint8_t> TDararix::ChaveDoTexto(int Numero, std::string_view Texto) {
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
    std::vector<std::uint8_t> K(std::max<std::size_t>(256, C.Tamanho) + 1, 0);
    if (FBuffer == nullptr)
        return K;
    std::vector<std::uint8_t> Guardado(FBuffer + C.Deslocamento, FBuffer + C.Deslocamento + C.Tamanho);
    const bool Usado = CampoJaUsado(Numero);
    const int Lido = ultimoregistrolido;
    std::memset(FBuffer + C.Deslocamento, 0, C.Tamanho);
    gravacampon(Numero, Texto);
    std::memcpy(K.data(), FBuffer + C.Deslocamento, C.Tamanho);
    std::memcpy(FBuffer + C.Deslocamento, Guardado.data(), Guardado.size());
    if (!Usado && Numero <= static_cast<int>(FCampoUsado.size()))
        FCampoUsado[static_cast<std::size_t>(Numero - 1)] = 0;
    ultimoregistrolido = Lido;
    return K;
}

// The first record whose key fields all equal their keys: the current key's field is searched
// from the record reached, the others compared there; the first that fails becomes the
// current key. Each round moves forward, so the search ends.
int TDararix::AchaPorChaves(const std::vector<AnsiString>& Campos, const std::vector<std::vector<std::uint8_t>>& Chaves) {
    if (Campos.empty() || Campos.size() != Chaves.size())
        return -1;
    std::vector<int> Numeros;
    for (const auto& Nome : Campos) {
        const int N = IndicedoCampo(Nome);
        if (N == 0)
            return -1;
        Numeros.push_back(N);
    }
    const int Antes = Posicao;
    auto Iguala = [&](std::size_t J, int R) {
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numeros[J] - 1)];
        if (TIArqMem* A = MatrizSeHouver(Campos[J]); A && A->TamRegistro == C.Tamanho)
            return R < A->Total && comparachave(C.Tipo, C.Tamanho, Chaves[J].data(), 0, A->PonteiroDe(R));
        if (ultimoregistrolido != R) {
            Posicao = R;
            Le();
        }
        return FErro == 0 && FBuffer != nullptr && comparachave(C.Tipo, C.Tamanho, Chaves[J].data(), 0, FBuffer + C.Deslocamento);
    };
    std::size_t Atual = 0;
    int Inicio = 0;
    int Achado = -1;
    while (Achado < 0) {
        int R = Inicio;
        while (R < Registros && !Iguala(Atual, R))
            ++R;
        if (R >= Registros)
            break;
        std::size_t Falha = Campos.size();
        for (std::size_t J = 0; J < Campos.size() && Falha == Campos.size(); ++J)
            if (J != Atual && !Iguala(J, R))
                Falha = J;
        if (Falha == Campos.size())
            Achado = R;
        else {
            Atual = Falha;
            Inicio = R + 1; // R fails that key: the search for it goes on after R
        }
    }
    Posicao = Antes;
    return Achado;
}

namespace {

// The 8-byte keys: length-prefixed texts of at most 7 characters.
AnsiString TextoDaChave8(const void* Chave) { return Chave ? TextoPrefixado(Chave, 8) : AnsiString(); }

} // namespace

int TDararix::achacodigo(const std::vector<const void*>& Chaves, int Ultima) {
    std::vector<AnsiString> Campos;
    for (int I = 0; I <= Ultima && I < NumeroDeCodigos(); ++I)
        Campos.push_back(FCampoCodigos[I]);
    return achanomecodigo(Campos, Chaves, Ultima);
}

int TDararix::achanomecodigo(const std::vector<AnsiString>& Campos, const std::vector<const void*>& Chaves, int Ultima) {
    std::vector<AnsiString> Textos;
    for (int I = 0; I <= Ultima && I < static_cast<int>(Chaves.size()); ++I)
        Textos.push_back(MaiusculoAparado(TextoDaChave8(Chaves[static_cast<std::size_t>(I)])));
    return achanomecodigostr(Campos, Textos, Ultima);
}

int TDararix::achacodigostr(const std::vector<AnsiString>& Chaves, int Ultima) {
    std::vector<AnsiString> Campos;
    for (int I = 0; I <= Ultima && I < NumeroDeCodigos(); ++I)
        Campos.push_back(FCampoCodigos[I]);
    if (Campos.empty())
        return -1;
    std::vector<std::vector<std::uint8_t>> K;
    for (std::size_t I = 0; I < Campos.size() && I < Chaves.size(); ++I) {
        const int N = CampoSemErro(Campos[I]);
        if (N == 0)
            return -1;
        K.push_back(ChaveDoTexto(N, Chaves[I]));
    }
    Campos.resize(K.size());
    return AchaPorChaves(Campos, K);
}

int TDararix::achanomecodigostr(const std::vector<AnsiString>& Campos, const std::vector<AnsiString>& Chaves, int Ultima) {
    std::vector<AnsiString> Usados;
    std::vector<std::vector<std::uint8_t>> K;
    for (int I = 0; I <= Ultima && I < static_cast<int>(Campos.size()) && I < static_cast<int>(Chaves.size()); ++I) {
        const int N = CampoSemErro(Campos[static_cast<std::size_t>(I)]);
        if (N == 0)
            return -1;
        Usados.push_back(Campos[static_cast<std::size_t>(I)]);
        K.push_back(ChaveDoTexto(N, MaiusculoAparado(Chaves[static_cast<std::size_t>(I)])));
    }
    return AchaPorChaves(Usados, K);
}
