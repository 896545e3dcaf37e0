// TIMem32: block management, gaps, search and the key quicksort.
#include "foundation/IMem32.h"

#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The original sized its blocks with 32-bit signed arithmetic; a size past that range is
// refused with the out-of-memory error instead of wrapping round to a small block.
constexpr std::int64_t MaiorBloco = INT32_MAX;

[[noreturn]] void ErroIndice(std::int64_t I) {
    throw EListError("List index out of bounds (" + std::to_string(I) + ")");
}

[[noreturn]] void SemMemoria() {
    throw EOutOfMemory("Out of memory");
}

std::uint8_t* NovoBloco(std::size_t Tam, bool Zera = true) {
    if (Tam == 0)
        return nullptr;
    auto* P = static_cast<std::uint8_t*>(Zera ? std::calloc(Tam, 1) : std::malloc(Tam));
    if (!P)
        SemMemoria();
    return P;
}

// A short string key inside an element: its length byte, cut to the bytes the element has.
struct Texto {
    const std::uint8_t* Chars;
    std::size_t Len;
};

int ComparaTexto(Texto A, Texto B) {
    const int R = std::memcmp(A.Chars, B.Chars, std::min(A.Len, B.Len));
    if (R != 0)
        return R;
    return A.Len < B.Len ? -1 : A.Len > B.Len ? 1 : 0;
}

// NaN orders below every number, so a descending sort puts it last and the partition scans
// always meet a stop.
bool MenorReal(double A, double B) {
    if (std::isnan(A))
        return !std::isnan(B);
    if (std::isnan(B))
        return false;
    return A < B;
}

// A key order: Antes(K, Pivo) is "K lies before the pivot", Depois(K, Pivo) "after it".
template <int Tipo>
struct Ordem;

template <>
struct Ordem<ordInteiroDecrescente> {
    using Chave = std::int32_t;
    static bool Antes(Chave K, Chave P) { return K > P; }
    static bool Depois(Chave K, Chave P) { return K < P; }
};

template <>
struct Ordem<ordInteiroCrescente> {
    using Chave = std::int32_t;
    static bool Antes(Chave K, Chave P) { return K < P; }
    static bool Depois(Chave K, Chave P) { return K > P; }
};

template <>
struct Ordem<ordRealDecrescente> {
    using Chave = double;
    static bool Antes(Chave K, Chave P) { return MenorReal(P, K); }
    static bool Depois(Chave K, Chave P) { return MenorReal(K, P); }
};

template <>
struct Ordem<ordTextoDecrescente> {
    using Chave = Texto;
    static bool Antes(Chave K, Chave P) { return ComparaTexto(K, P) > 0; }
    static bool Depois(Chave K, Chave P) { return ComparaTexto(K, P) < 0; }
};

template <class Chave>
Chave LeChave(const std::uint8_t* Elemento, int Deslocamento, int TamElemento) {
    if constexpr (std::is_same_v<Chave, Texto>) {
        const std::size_t Cabe = static_cast<std::size_t>(TamElemento - Deslocamento - 1);
        return {Elemento + Deslocamento + 1, std::min<std::size_t>(Elemento[Deslocamento], Cabe)};
    } else {
        Chave K;
        std::memcpy(&K, Elemento + Deslocamento, sizeof K);
        return K;
    }
}

int TamanhoDaChave(int Tipo) {
    switch (Tipo) {
    case ordInteiroDecrescente:
    case ordInteiroCrescente: return 4;
    case ordRealDecrescente: return 8;
    case ordTextoDecrescente: return 1;
    default: return -1;
    }
}

void TrocaBytes(std::uint8_t* A, std::uint8_t* B, std::uint8_t* Buffer, std::size_t Tam) {
    // Fixed sizes let the compiler move the common 4- and 8-byte elements in registers.
    if (Tam == 4) {
        std::uint32_t X, Y;
        std::memcpy(&X, A, 4);
        std::memcpy(&Y, B, 4);
        std::memcpy(A, &Y, 4);
        std::memcpy(B, &X, 4);
    } else if (Tam == 8) {
        std::uint64_t X, Y;
        std::memcpy(&X, A, 8);
        std::memcpy(&Y, B, 8);
        std::memcpy(A, &Y, 8);
        std::memcpy(B, &X, 8);
    } else {
        std::memcpy(Buffer, B, Tam);
        std::memcpy(B, A, Tam);
        std::memcpy(A, Buffer, Tam);
    }
}

} // namespace

// What a sort keeps while it runs: the swap buffer and the pivot of each partition.
struct TIMem32::Ordenacao {
    std::vector<std::uint8_t> Buffer;
};

namespace {

// The Hoare partition with the middle element as pivot, recursing on the left part and
// looping on the right, in the original's order of steps, so equal keys end where they
// always did. The recursion is kept on a heap stack: a bad pivot sequence on a million
// elements must not exhaust the thread's stack. Last-in first-out replays the calls
// exactly.
template <class Passos>
void Quicksort(int Lo, int Hi, std::int32_t& Atual, Passos& P) {
    std::vector<std::pair<int, int>> Pendentes{{Lo, Hi}};
    while (!Pendentes.empty()) {
        auto [L, H] = Pendentes.back();
        Pendentes.pop_back();
        if (L >= H)
            continue;
        int I = L, J = H;
        Atual = L + (H - L) / 2;
        P.CopiaPivo(Atual);
        do {
            P.Compara(I, J);
            if (I <= J) {
                P.Troca(I, J);
                ++I;
                --J;
            }
        } while (I <= J);
        Pendentes.emplace_back(I, H);
        Pendentes.emplace_back(L, J);
    }
}

// Ordena's own steps: keys read in place, no call through the events. TamFixo is the
// element size when the compiler may know it (4 and 8 bytes, the common elements), else 0.
template <int Tipo, int TamFixo>
struct PassosDeChave {
    using O = Ordem<Tipo>;
    std::uint8_t* Dados;
    int Tam, Deslocamento;
    std::uint8_t* Buffer;
    std::vector<std::uint8_t> PivoCopia;
    typename O::Chave Pivo{};

    std::uint8_t* Elemento(int I) const {
        return Dados + static_cast<std::ptrdiff_t>(I) * (TamFixo ? TamFixo : Tam);
    }
    typename O::Chave Chave(int I) const {
        return LeChave<typename O::Chave>(Elemento(I), Deslocamento, TamFixo ? TamFixo : Tam);
    }
    void CopiaPivo(int I) {
        // A text key points into its element, which the swaps move: keep a copy.
        if constexpr (std::is_same_v<typename O::Chave, Texto>) {
            const Texto K = Chave(I);
            PivoCopia.assign(K.Chars, K.Chars + K.Len);
            Pivo = {PivoCopia.data(), PivoCopia.size()};
        } else {
            Pivo = Chave(I);
        }
    }
    void Compara(int& I, int& J) const {
        while (O::Antes(Chave(I), Pivo))
            ++I;
        while (O::Depois(Chave(J), Pivo))
            --J;
    }
    void Troca(int I, int J) {
        TrocaBytes(Elemento(I), Elemento(J), Buffer, static_cast<std::size_t>(TamFixo ? TamFixo : Tam));
    }
};

template <int Tipo, int TamFixo>
void OrdenaPorChave(TIMem32& M, int Deslocamento, std::uint8_t* Buffer) {
    PassosDeChave<Tipo, TamFixo> P{M.Dados, M.TamElemento, Deslocamento, Buffer, {}, {}};
    Quicksort(0, M.Total - 1, M.Atual, P);
}

template <int Tipo>
void OrdenaPorChave(TIMem32& M, int Deslocamento, std::uint8_t* Buffer) {
    if (M.TamElemento == 4)
        OrdenaPorChave<Tipo, 4>(M, Deslocamento, Buffer);
    else if (M.TamElemento == 8)
        OrdenaPorChave<Tipo, 8>(M, Deslocamento, Buffer);
    else
        OrdenaPorChave<Tipo, 0>(M, Deslocamento, Buffer);
}

// OrdenaFaixa's steps: through OnCompara and OnTroca, which may be anyone's.
struct PassosDeEvento {
    TIMem32& M;
    std::vector<std::uint8_t> Pivo;

    void CopiaPivo(int I) {
        std::memcpy(Pivo.data(), M.PonteiroDe(I), static_cast<std::size_t>(M.TamElemento));
    }
    void Compara(int& I, int& J) {
        if (const auto Evento = M.OnCompara)
            Evento(&M, Pivo.data(), I, J);
    }
    void Troca(int I, int J) {
        if (const auto Evento = M.OnTroca)
            Evento(&M, I, J);
    }
};

template <int Tipo>
void EscaneiaChave(const TIMem32& M, int Deslocamento, const void* Pivo, int& I, int& J) {
    using O = Ordem<Tipo>;
    const auto P = LeChave<typename O::Chave>(static_cast<const std::uint8_t*>(Pivo), Deslocamento, M.TamElemento);
    const auto K = [&](int X) {
        return LeChave<typename O::Chave>(static_cast<const std::uint8_t*>(M.PonteiroDe(X)), Deslocamento,
                                          M.TamElemento);
    };
    while (O::Antes(K(I), P))
        ++I;
    while (O::Depois(K(J), P))
        --J;
}

} // namespace

TIMem32::~TIMem32() {
    try {
        Limpa();
    } catch (...) {
        // A handler of OnApaga failed: the block is still released.
        Libera();
    }
}

std::size_t TIMem32::Bytes(std::int64_t Elementos) const {
    if (TamElemento < 1)
        throw EInvalidOperation("TIMem32: TamElemento must be at least 1");
    if (Elementos > INT32_MAX || Elementos * TamElemento > MaiorBloco)
        SemMemoria();
    return static_cast<std::size_t>(Elementos * TamElemento);
}

void TIMem32::ExigeFaixa(int I, int N, int Limite) const {
    if (I < 0 || I > Limite)
        ErroIndice(I);
    if (N < 0 || static_cast<std::int64_t>(I) + N > Limite)
        ErroIndice(static_cast<std::int64_t>(I) + N);
}

void* TIMem32::PonteiroDe(int I) const {
    if (I < 0 || I >= Total)
        ErroIndice(I);
    return Dados + static_cast<std::ptrdiff_t>(I) * TamElemento;
}

void TIMem32::Libera() {
    if (UsaHeap ? DonoDaMemoria : (HMem != 0 && HMem != -1))
        std::free(Dados);
    Dados = nullptr;
    HMem = 0;
    Total = 0;
    Capacidade = 0;
}

void TIMem32::Limpa() {
    if (const auto Evento = OnAntesDeLimpar)
        Evento(this);
    if (Total > 0)
        if (const auto Evento = OnApaga)
            Evento(this, 0, Total - 1);
    Libera();
}

void TIMem32::Aloca(int N, bool Zera) {
    if (N < 0)
        ErroIndice(N);
    Limpa();
    const std::int64_t Lugares = static_cast<std::int64_t>(N) + std::max(Crescimento, 0);
    try {
        Dados = NovoBloco(Bytes(Lugares), Zera);
        if (!Zera && Dados) // only the N elements are the caller's to write
            std::memset(Dados + Bytes(N), 0, Bytes(Lugares) - Bytes(N));
    } catch (const EOutOfMemory&) {
        if (!UsaHeap)
            HMem = -1;
        throw;
    }
    DonoDaMemoria = true;
    HMem = !UsaHeap && Dados ? reinterpret_cast<std::intptr_t>(Dados) : 0;
    Total = N;
    Capacidade = static_cast<std::int32_t>(Lugares);
}

// Replaces the block by one for N + Crescimento elements. A failure raises and leaves the
// array as it was, in both modes: the original's global mode dropped the old block first
// and lost every element.
void TIMem32::Substitui(int N) {
    const std::int64_t Lugares = static_cast<std::int64_t>(N) + std::max(Crescimento, 0);
    const std::size_t Novo = Bytes(Lugares);
    const std::size_t Antigo = static_cast<std::size_t>(Capacidade) * static_cast<std::size_t>(TamElemento);
    const std::size_t Contados = static_cast<std::size_t>(Total) * static_cast<std::size_t>(TamElemento);
    const bool Zera = ZeraAoCrescer && N > Total;
    std::uint8_t* Bloco = nullptr;
    if (UsaHeap && DonoDaMemoria) {
        if (Novo == 0) {
            std::free(Dados);
        } else {
            Bloco = static_cast<std::uint8_t*>(std::realloc(Dados, Novo));
            if (!Bloco)
                SemMemoria();
        }
        if (Zera && Novo > Antigo)
            std::memset(Bloco + Antigo, 0, Novo - Antigo);
    } else {
        // Global mode, or a block someone else owns: a fresh zeroed block and a copy.
        Bloco = NovoBloco(Novo);
        if (const std::size_t Copia = std::min(Antigo, Novo))
            std::memcpy(Bloco, Dados, Copia);
        if (UsaHeap ? DonoDaMemoria : (HMem != 0 && HMem != -1))
            std::free(Dados);
        DonoDaMemoria = true;
        HMem = !UsaHeap && Bloco ? reinterpret_cast<std::intptr_t>(Bloco) : 0;
    }
    // Slots past the old count still hold what they last held (a moved element's handles);
    // a caller that asked for zeroed growth gets them zeroed too.
    if (Zera && Novo > Contados)
        std::memset(Bloco + Contados, 0, std::min(Antigo, Novo) - std::min(Contados, Novo));
    Dados = Bloco;
    Total = N;
    Capacidade = static_cast<std::int32_t>(Lugares);
}

void TIMem32::DefineTotal(int N) {
    if (N < 0)
        ErroIndice(N);
    if (N == Total)
        return;
    if (Total == 0 && Capacidade == 0) {
        Aloca(N);
        return;
    }
    if (N > Total && N <= Capacidade) {
        if (ZeraAoCrescer)
            std::memset(Dados + static_cast<std::ptrdiff_t>(Total) * TamElemento, 0,
                        static_cast<std::size_t>(N - Total) * static_cast<std::size_t>(TamElemento));
        Total = N;
        return;
    }
    if (PodeEncolher || N >= Total)
        Substitui(N);
}

void TIMem32::AbreEspaco(int I, int N, bool Ajusta) {
    const int Antes = Total;
    if (Ajusta) {
        ExigeFaixa(I, 0, Total);
        if (N < 0 || static_cast<std::int64_t>(Total) + N > INT32_MAX)
            ErroIndice(static_cast<std::int64_t>(Total) + N);
        DefineTotal(Total + N);
    } else {
        ExigeFaixa(I, N, Total);
    }
    const int Fim = Ajusta ? Antes : Total - N; // the elements that move end here
    if (Fim > I)
        std::memmove(Dados + static_cast<std::ptrdiff_t>(I + N) * TamElemento,
                     Dados + static_cast<std::ptrdiff_t>(I) * TamElemento,
                     static_cast<std::size_t>(Fim - I) * static_cast<std::size_t>(TamElemento));
}

void TIMem32::ApagaFaixa(int I, int N, bool Ajusta) {
    ExigeFaixa(I, N, Total);
    if (Total - N > 0) {
        const int Depois = Total - I - N;
        if (Depois > 0)
            std::memmove(Dados + static_cast<std::ptrdiff_t>(I) * TamElemento,
                         Dados + static_cast<std::ptrdiff_t>(I + N) * TamElemento,
                         static_cast<std::size_t>(Depois) * static_cast<std::size_t>(TamElemento));
    }
    if (Ajusta)
        DefineTotal(std::max(Total - N, 0));
}

// The original told OnApaga about Atual even when Atual stood past the end and then removed
// the last element, so a handler freed the wrong element's blocks; it is told the element
// that goes.
void TIMem32::ApagaAtual() {
    if (Total == 0)
        return;
    if (Atual < 0)
        ErroIndice(Atual);
    if (const auto Evento = OnApaga) {
        const int Removido = std::min(Atual, Total - 1);
        Evento(this, Removido, Removido);
        if (Total == 0)
            return;
    }
    const int Removido = std::min(Atual, Total - 1);
    const int Depois = Total - 1 - Removido;
    if (Depois > 0)
        std::memmove(Dados + static_cast<std::ptrdiff_t>(Removido) * TamElemento,
                     Dados + static_cast<std::ptrdiff_t>(Removido + 1) * TamElemento,
                     static_cast<std::size_t>(Depois) * static_cast<std::size_t>(TamElemento));
    --Total;
    Capacidade = std::max(Capacidade - 1, 0);
}

int TIMem32::AchaInteiro(std::int32_t V) const {
    const std::size_t Lidos = static_cast<std::size_t>(std::min(TamElemento, 4));
    for (int I = 0; I < Total; ++I) {
        std::uint32_t K = 0;
        std::memcpy(&K, Dados + static_cast<std::ptrdiff_t>(I) * TamElemento, Lidos);
        if (static_cast<std::int32_t>(K) == V)
            return I;
    }
    return -1;
}

void TIMem32::Ordena(int Deslocamento, int Tipo) {
    const int Tam = TamanhoDaChave(Tipo);
    if (Tam < 0)
        throw EListError("TIMem32.Ordena: unknown key kind " + std::to_string(Tipo));
    if (Deslocamento < 0 || static_cast<std::int64_t>(Deslocamento) + Tam > TamElemento)
        throw EListError("TIMem32.Ordena: the key at offset " + std::to_string(Deslocamento) +
                         " does not fit in a " + std::to_string(TamElemento) + "-byte element");
    FDeslocamento = Deslocamento;
    FTipo = Tipo;
    if (Total < 2)
        return;
    struct Restaura {
        TIMem32& M;
        TIMemCompara Compara;
        TIMemTroca Troca;
        ~Restaura() {
            M.OnCompara = std::move(Compara);
            M.OnTroca = std::move(Troca);
            M.FOrdenacao = nullptr;
        }
    } Guarda{*this, std::move(OnCompara), std::move(OnTroca)};
    Ordenacao Estado{std::vector<std::uint8_t>(static_cast<std::size_t>(TamElemento))};
    FOrdenacao = &Estado;
    OnCompara = [this](TObject* Sender, const void* Pivo, int& I, int& J) {
        ComparaChave(Sender, Pivo, I, J);
    };
    OnTroca = [this](TObject* Sender, int I, int J) { Troca(Sender, I, J); };
    std::uint8_t* Buffer = Estado.Buffer.data();
    switch (Tipo) {
    case ordInteiroDecrescente: OrdenaPorChave<ordInteiroDecrescente>(*this, Deslocamento, Buffer); break;
    case ordRealDecrescente: OrdenaPorChave<ordRealDecrescente>(*this, Deslocamento, Buffer); break;
    case ordTextoDecrescente: OrdenaPorChave<ordTextoDecrescente>(*this, Deslocamento, Buffer); break;
    default: OrdenaPorChave<ordInteiroCrescente>(*this, Deslocamento, Buffer); break;
    }
}

void TIMem32::OrdenaFaixa(int Lo, int Hi) {
    if (Lo >= Hi)
        return;
    ExigeFaixa(Lo, Hi - Lo + 1, Total);
    PassosDeEvento P{*this, std::vector<std::uint8_t>(static_cast<std::size_t>(TamElemento) + 1)};
    Quicksort(Lo, Hi, Atual, P);
}

void TIMem32::ComparaChave(TObject*, const void* Pivo, int& I, int& J) {
    switch (FTipo) {
    case ordInteiroDecrescente: EscaneiaChave<ordInteiroDecrescente>(*this, FDeslocamento, Pivo, I, J); break;
    case ordRealDecrescente: EscaneiaChave<ordRealDecrescente>(*this, FDeslocamento, Pivo, I, J); break;
    case ordTextoDecrescente: EscaneiaChave<ordTextoDecrescente>(*this, FDeslocamento, Pivo, I, J); break;
    default: EscaneiaChave<ordInteiroCrescente>(*this, FDeslocamento, Pivo, I, J); break;
    }
}

void TIMem32::Troca(TObject*, int I, int J) {
    auto* A = static_cast<std::uint8_t*>(PonteiroDe(I));
    auto* B = static_cast<std::uint8_t*>(PonteiroDe(J));
    std::vector<std::uint8_t> Local;
    std::uint8_t* Buffer = nullptr;
    if (FOrdenacao) {
        Buffer = FOrdenacao->Buffer.data();
    } else {
        Local.resize(static_cast<std::size_t>(TamElemento));
        Buffer = Local.data();
    }
    TrocaBytes(A, B, Buffer, static_cast<std::size_t>(TamElemento));
}

void TIMem32::CopiaDe(TIMem32& Origem) {
    if (&Origem == this) {
        // The original cleared itself first and then copied from the freed block.
        Atual = 0;
        return;
    }
    Limpa();
    ZeraAoCrescer = Origem.ZeraAoCrescer;
    Crescimento = Origem.Crescimento;
    TamElemento = Origem.TamElemento;
    Aloca(Origem.Total);
    Atual = 0;
    Origem.Atual = 0;
    if (Total > 0)
        std::memcpy(Dados, Origem.Dados, static_cast<std::size_t>(Total) * static_cast<std::size_t>(TamElemento));
}

void TIMem32::TrocaElementos(TIMem32& Outro) noexcept {
    std::swap(HMem, Outro.HMem);
    std::swap(Dados, Outro.Dados);
    std::swap(TamElemento, Outro.TamElemento);
    std::swap(Capacidade, Outro.Capacidade);
    std::swap(Total, Outro.Total);
    std::swap(Atual, Outro.Atual);
    std::swap(Crescimento, Outro.Crescimento);
    std::swap(ZeraAoCrescer, Outro.ZeraAoCrescer);
    std::swap(DonoDaMemoria, Outro.DonoDaMemoria);
    std::swap(UsaHeap, Outro.UsaHeap);
    std::swap(PodeEncolher, Outro.PodeEncolher);
}

void LiberaPonteiro(TBlockHandle& P) {
    if (P == 0)
        return;
    TBlockTable::Instance().Free(P);
    P = 0;
}

AnsiString TextoDeBuffer(TBlockHandle Buffer, std::int32_t Tamanho) {
    if (Buffer == 0 || Tamanho <= 0)
        return {};
    const TBlockTable& Tabela = TBlockTable::Instance();
    const auto* Chars = static_cast<const char*>(Tabela.Resolve(Buffer));
    return AnsiString(Chars, std::min(static_cast<std::size_t>(Tamanho), Tabela.SizeOf(Buffer)));
}

void BufferDeTexto(TBlockHandle& Buffer, std::int32_t& Tamanho, std::string_view Texto) {
    LiberaPonteiro(Buffer);
    Tamanho = 0;
    if (Texto.empty())
        return;
    if (Texto.size() > static_cast<std::size_t>(INT32_MAX))
        SemMemoria();
    TBlockTable& Tabela = TBlockTable::Instance();
    const TBlockHandle Novo = Tabela.Allocate(Texto.size());
    std::memcpy(Tabela.Resolve(Novo), Texto.data(), Texto.size());
    Buffer = Novo;
    Tamanho = static_cast<std::int32_t>(Texto.size());
}
