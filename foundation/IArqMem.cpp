// TIArqMem: the record block, its file, and the raw table routines of the unit.
#include "foundation/IArqMem.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/SafeSave.h"
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// The original's block had 5 bytes past the last record; callers that read a record's last
// field with a wider type than it has stay inside the block.
constexpr std::int64_t Folga = 5;

[[noreturn]] void ErroIndice(std::int64_t I) {
    throw EListError("List index out of bounds (" + std::to_string(I) + ")");
}

// A descriptor from FileOpen, closed when the holder goes.
class Arquivo {
public:
    Arquivo(std::string_view Nome, std::uint32_t Modo) : FHandle(FileOpen(Nome, Modo)) {}
    ~Arquivo() { FileClose(FHandle); }
    Arquivo(const Arquivo&) = delete;
    Arquivo& operator=(const Arquivo&) = delete;

    explicit operator bool() const { return FHandle >= 0; }
    int Handle() const { return FHandle; }

private:
    int FHandle;
};

bool Falha(AnsiString* Erro, const AnsiString& Texto) {
    if (Erro)
        *Erro = Texto;
    return false;
}

AnsiString ErroDoSistema(const char* Acao, std::string_view Nome) {
    return AnsiString(Acao) + " \"" + AnsiString(Nome) + "\": " + SysErrorMessage(GetLastError());
}

std::int64_t TamanhoDoArquivo(std::string_view Nome) {
    const Arquivo A(Nome, fmOpenRead | fmShareDenyNone);
    if (!A)
        return -1;
    THandleStream S(A.Handle());
    return S.Size();
}

} // namespace

TIArqMem::~TIArqMem() {
    Libera();
}

std::uint64_t TIArqMem::NovaVersao() {
    static std::atomic<std::uint64_t> Ultima{0};
    return ++Ultima;
}

void TIArqMem::Mudou() {
    FVersao = NovaVersao();
}

void TIArqMem::Libera() {
    Mudou();
    FAlocado = false;
    if (!Dados)
        return;
    std::free(Dados);
    Dados = nullptr;
    FBytesAlocados = 0;
    Total = 0;
    Capacidade = 0;
}

// A zeroed block for Registros records and the slack, sized with 32-bit arithmetic as the
// original's; a size past that raises instead of wrapping round to a small block.
void TIArqMem::NovoBloco(int Registros) {
    if (Registros < 0)
        ErroIndice(Registros);
    const std::int64_t Bytes = static_cast<std::int64_t>(Registros) * std::max(TamRegistro, 0) + Folga;
    if (Bytes > INT32_MAX)
        throw EOutOfMemory("Out of memory");
    auto* Bloco = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(Bytes), 1));
    if (!Bloco)
        throw EOutOfMemory("Out of memory");
    std::free(Dados);
    Dados = Bloco;
    FBytesAlocados = static_cast<std::int32_t>(Bytes);
    Mudou();
}

void TIArqMem::Adota(std::uint8_t* Bloco, int Registros, int NovoTotal) {
    Mudou();
    std::free(Dados);
    Dados = Bloco;
    FBytesAlocados = static_cast<std::int32_t>(static_cast<std::int64_t>(Registros) * TamRegistro + Folga);
    FAlocado = true;
    Total = NovoTotal;
    Capacidade = Registros;
    FBufferEmUso = Registro;
}

void TIArqMem::Aloca(int N) {
    if (N < 0)
        ErroIndice(N);
    if (N == 0 && Sobra == 0)
        Libera();
    const int Registros = N + std::max(Sobra, 0);
    NovoBloco(Registros);
    FAlocado = true;
    Total = N;
    Capacidade = Registros;
    FBufferEmUso = Registro;
}

void TIArqMem::Redimensiona(int N) {
    if (N < 0)
        ErroIndice(N);
    if (!Dados) {
        Aloca(N);
        return;
    }
    if (N == 0) {
        Total = 0;
        Mudou();
        return;
    }
    const int Registros = N + std::max(Sobra, 0);
    const std::int64_t Bytes = static_cast<std::int64_t>(Registros) * TamRegistro + Folga;
    if (Bytes > INT32_MAX)
        throw EOutOfMemory("Out of memory");
    auto* Bloco = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(Bytes), 1));
    if (!Bloco)
        throw EOutOfMemory("Out of memory");
    std::memcpy(Bloco, Dados, static_cast<std::size_t>(std::min<std::int64_t>(FBytesAlocados, Bytes)));
    Adota(Bloco, Registros, N);
}

void TIArqMem::DefineUltimo(int I) {
    const int Ultimo = Total - 1;
    if (I == Ultimo)
        return;
    if (I > Ultimo && I < Capacidade) {
        Total = I + 1;
        Mudou();
    } else
        Redimensiona(I + 1);
}

bool TIArqMem::GaranteIndice(int I) {
    if (I < Total)
        return false;
    DefineUltimo(I);
    return true;
}

void TIArqMem::AbreEspaco(int I, int N, bool Ajusta) {
    if (I < 0 || I > Total)
        ErroIndice(I);
    if (N < 0)
        ErroIndice(N);
    const int Antes = Total;
    if (Ajusta)
        DefineTotal(Total + N);
    else if (static_cast<std::int64_t>(Total) + N > Capacidade)
        ErroIndice(static_cast<std::int64_t>(Total) + N); // the moved records would leave the block
    const int Movidos = Antes - I;
    Mudou();
    if (Movidos > 0 && N > 0)
        std::memmove(Dados + static_cast<std::ptrdiff_t>(I + N) * TamRegistro,
                     Dados + static_cast<std::ptrdiff_t>(I) * TamRegistro,
                     static_cast<std::size_t>(Movidos) * static_cast<std::size_t>(TamRegistro));
}

void TIArqMem::ApagaAtual() {
    if (Total == 0)
        return;
    if (Atual < 0)
        ErroIndice(Atual);
    Mudou();
    const int Depois = Total - Atual - 1;
    if (Depois > 0)
        std::memmove(Dados + static_cast<std::ptrdiff_t>(Atual) * TamRegistro,
                     Dados + static_cast<std::ptrdiff_t>(Atual + 1) * TamRegistro,
                     static_cast<std::size_t>(Depois) * static_cast<std::size_t>(TamRegistro));
    --Total;
    Capacidade = std::max(Capacidade - 1, 0);
}

void TIArqMem::CopiaRegistros(int Destino, int Origem, int N) {
    if (N < 0)
        ErroIndice(N);
    for (const int Inicio : {Destino, Origem})
        if (Inicio < 0 || static_cast<std::int64_t>(Inicio) + N > Capacidade)
            ErroIndice(static_cast<std::int64_t>(Inicio) + N);
    Mudou();
    if (N > 0)
        std::memmove(Dados + static_cast<std::ptrdiff_t>(Destino) * TamRegistro,
                     Dados + static_cast<std::ptrdiff_t>(Origem) * TamRegistro,
                     static_cast<std::size_t>(N) * static_cast<std::size_t>(TamRegistro));
}

void* TIArqMem::PonteiroDe(int I) const {
    if (I < 0 || I >= Capacidade || !Dados)
        ErroIndice(I);
    return Dados + static_cast<std::ptrdiff_t>(I) * TamRegistro;
}

bool TIArqMem::PoeRegistro() {
    if (!FBufferEmUso || Atual < 0 || Atual >= Total || TamRegistro <= 0)
        return false;
    std::memcpy(PonteiroDe(Atual), FBufferEmUso, static_cast<std::size_t>(TamRegistro));
    Mudou();
    return true;
}

bool TIArqMem::PegaRegistro() {
    if (!FBufferEmUso || Atual < 0 || Atual >= Total || TamRegistro <= 0)
        return false;
    std::memcpy(FBufferEmUso, PonteiroDe(Atual), static_cast<std::size_t>(TamRegistro));
    return true;
}

void TIArqMem::Marca() {
    TDateTime Quando = 0;
    Idade = FileAge(NomeArquivo, Quando) ? Quando : 0;
    FSelo = Idade != 0 ? FVigia.Stamp(NomeArquivo) : std::nullopt;
}

void TIArqMem::MarcaIdade() {
    Marca();
}

void TIArqMem::MarcaIdade(const std::optional<TFileStamp>& Antes) {
    Marca();
    if (FSelo && Antes && Antes->Identity == FSelo->Identity)
        FSelo = Antes;
}

// The file's age alone is kept to the second, so a rewrite within the same second went
// unnoticed and the record database kept a stale code index: the whole stamp is compared.
bool TIArqMem::ArquivoInalterado() const {
    if (NomeArquivo.empty() || Idade == 0 || !FSelo)
        return false;
    return FVigia.Stamp(NomeArquivo) == FSelo;
}

int TIArqMem::RegistrosNoDisco() const {
    if (TamRegistro <= 0)
        return Total;
    const std::int64_t Tamanho = TamanhoDoArquivo(NomeArquivo);
    return Tamanho <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(Tamanho / TamRegistro, INT32_MAX));
}

// The original freed its block and set the new count before reading, so a failed read left
// zeroed records standing as the file's; the file is read into a new block, which replaces
// the old one only when the whole read worked.
bool TIArqMem::Carrega(AnsiString* Erro) {
    if (TamRegistro <= 0)
        return Falha(Erro, "TIArqMem: TamRegistro is 0");
    if (!FileExists(NomeArquivo) && !TrySaveFileSafely(NomeArquivo, {}, Erro))
        return false;
    std::optional<TFileStamp> Antes;
    try {
        const Arquivo A(NomeArquivo, fmOpenReadWrite | fmShareDenyNone);
        if (!A)
            return Falha(Erro, ErroDoSistema("Cannot open file", NomeArquivo));
        // Taken before the read: a write of another program during it makes the next
        // comparison fail, rather than being taken for read.
        Antes = HandleStamp(A.Handle());
        THandleStream S(A.Handle());
        const std::int64_t Tamanho = S.Size();
        if (Tamanho < 0)
            return Falha(Erro, ErroDoSistema("Cannot read file", NomeArquivo));
        const std::int64_t Registros = Tamanho / TamRegistro;
        const std::int64_t Lugares = Registros + std::max(Sobra, 0);
        const std::int64_t Bytes = Lugares * TamRegistro + Folga;
        if (Lugares > INT32_MAX || Bytes > INT32_MAX)
            return Falha(Erro, "Out of memory: \"" + NomeArquivo + "\" is too large");
        auto* Bloco = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(Bytes), 1));
        if (!Bloco)
            return Falha(Erro, "Out of memory");
        const auto Lidos = static_cast<std::int32_t>(Registros * TamRegistro);
        S.Seek(0, soBeginning);
        if (Lidos > 0 && S.Read(Bloco, Lidos) != Lidos) {
            std::free(Bloco);
            return Falha(Erro, ErroDoSistema("Cannot read file", NomeArquivo));
        }
        Adota(Bloco, static_cast<int>(Lugares), static_cast<int>(Registros));
    } catch (const std::exception& E) {
        return Falha(Erro, E.what());
    }
    MarcaIdade(Antes);
    return true;
}

// The original emptied the file and then wrote it, so a failed write lost it and nobody was
// told; the new content goes into a temporary file that replaces the old one only whole.
bool TIArqMem::Salva(AnsiString* Erro) {
    const std::size_t Bytes =
        Total > 0 && TamRegistro > 0 ? static_cast<std::size_t>(Total) * static_cast<std::size_t>(TamRegistro) : 0;
    const std::string_view Conteudo(reinterpret_cast<const char*>(Dados), Dados ? Bytes : 0);
    if (!TrySaveFileSafely(NomeArquivo, Conteudo, Erro))
        return false;
    Marca();
    return true;
}

// One record in place, as the record database writes a single change: the rest of the file
// is never rewritten. A failure is reported; the original ignored it.
bool TIArqMem::GravaRegistro(AnsiString* Erro) {
    if (TamRegistro <= 0 || Atual < 0 || Atual >= Total)
        return Falha(Erro, "TIArqMem: record " + std::to_string(Atual) + " is not in memory");
    try {
        const Arquivo A(NomeArquivo, fmOpenReadWrite | fmShareDenyNone);
        if (!A)
            return Falha(Erro, ErroDoSistema("Cannot open file", NomeArquivo));
        THandleStream S(A.Handle());
        const std::int64_t Posicao = static_cast<std::int64_t>(Atual) * TamRegistro;
        // Appending the next record is fine; one past that would leave a gap of zero records
        // the memory never held (the file was cut short by another program since the load).
        if (const std::int64_t Tamanho = S.Size(); Posicao > Tamanho)
            return Falha(Erro, "TIArqMem: record " + std::to_string(Atual) + " lies past the end of \"" +
                                   NomeArquivo + "\" (" + std::to_string(Tamanho / TamRegistro) + " records)");
        if (S.Seek(Posicao, soBeginning) != Posicao)
            return Falha(Erro, ErroDoSistema("Cannot seek in file", NomeArquivo));
        S.WriteBuffer(PonteiroDe(Atual), TamRegistro);
    } catch (const std::exception& E) {
        return Falha(Erro, E.what() + (": \"" + NomeArquivo + "\""));
    }
    Marca();
    return true;
}

void TIArqMem::CopiaDe(TIArqMem& Origem) {
    if (&Origem == this) {
        Atual = 0;
        return;
    }
    TamRegistro = Origem.TamRegistro;
    Sobra = Origem.Sobra;
    Aloca(Origem.Total);
    Atual = 0;
    Origem.Atual = 0;
    if (Total > 0 && TamRegistro > 0)
        std::memcpy(Dados, Origem.Dados, static_cast<std::size_t>(Total) * static_cast<std::size_t>(TamRegistro));
    Idade = Origem.Idade;
    FSelo = Origem.FSelo;
    Mudou();
}

void* SomaPonteiro(void* P, std::intptr_t N) {
    return static_cast<std::uint8_t*>(P) + N;
}

bool MemoriaIgual(const void* A, const void* B, std::size_t N) {
    return N == 0 || std::memcmp(A, B, N) == 0;
}

void MoveBytes(void* Bloco, std::size_t Destino, std::size_t Origem, std::size_t N) {
    auto* Bytes = static_cast<std::uint8_t*>(Bloco);
    std::memmove(Bytes + Destino, Bytes + Origem, N);
}

namespace {

template <class T>
T LeCelula(const void* Tabela, int Linha, int Coluna, int TamLinha) {
    T Valor;
    const auto Indice = static_cast<std::ptrdiff_t>(Linha) * TamLinha + Coluna;
    std::memcpy(&Valor, static_cast<const std::uint8_t*>(Tabela) + Indice * static_cast<std::ptrdiff_t>(sizeof(T)),
                sizeof(T));
    return Valor;
}

template <class T>
void PoeCelula(void* Tabela, int Linha, int Coluna, int TamLinha, T Valor) {
    const auto Indice = static_cast<std::ptrdiff_t>(Linha) * TamLinha + Coluna;
    std::memcpy(static_cast<std::uint8_t*>(Tabela) + Indice * static_cast<std::ptrdiff_t>(sizeof(T)), &Valor,
                sizeof(T));
}

std::uint8_t* CelulaDeTexto(const void* Tabela, int L, int Linha, int Coluna, int TamLinha) {
    const auto Indice = static_cast<std::ptrdiff_t>(Linha) * TamLinha + Coluna;
    return const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(Tabela)) + Indice * (L + 1);
}

} // namespace

std::int16_t LeInt16XY(const void* Tabela, int Linha, int Coluna, int TamLinha) {
    return LeCelula<std::int16_t>(Tabela, Linha, Coluna, TamLinha);
}

void PoeInt16XY(void* Tabela, int Linha, int Coluna, int TamLinha, std::int16_t Valor) {
    PoeCelula(Tabela, Linha, Coluna, TamLinha, Valor);
}

std::int32_t LeInt32XY(const void* Tabela, int Linha, int Coluna, int TamLinha) {
    return LeCelula<std::int32_t>(Tabela, Linha, Coluna, TamLinha);
}

void PoeInt32XY(void* Tabela, int Linha, int Coluna, int TamLinha, std::int32_t Valor) {
    PoeCelula(Tabela, Linha, Coluna, TamLinha, Valor);
}

AnsiString LeStringXY(const void* Tabela, int L, int Linha, int Coluna, int TamLinha) {
    L = std::clamp(L, 1, 255);
    const std::uint8_t* Celula = CelulaDeTexto(Tabela, L, Linha, Coluna, TamLinha);
    const std::size_t Tamanho = std::min<std::size_t>(Celula[0], static_cast<std::size_t>(L));
    return AnsiString(reinterpret_cast<const char*>(Celula + 1), Tamanho);
}

void PoeStringXY(void* Tabela, int L, int Linha, int Coluna, int TamLinha, std::string_view Texto) {
    L = std::clamp(L, 1, 255);
    std::uint8_t* Celula = CelulaDeTexto(Tabela, L, Linha, Coluna, TamLinha);
    const std::size_t Tamanho = std::min(Texto.size(), static_cast<std::size_t>(L));
    Celula[0] = static_cast<std::uint8_t>(Tamanho);
    if (Tamanho)
        std::memcpy(Celula + 1, Texto.data(), Tamanho);
}

// The original wrote from one 65000-byte buffer and took no more; any count is written,
// in pieces of that size.
bool AcrescentaZeros(int Arquivo, std::int64_t N) {
    static constexpr std::int32_t Pedaco = 65000;
    static const std::string Zeros(Pedaco, '\0');
    THandleStream S(Arquivo);
    if (S.Seek(0, soEnd) < 0)
        return false;
    while (N > 0) {
        const auto Conta = static_cast<std::int32_t>(std::min<std::int64_t>(N, Pedaco));
        if (S.Write(Zeros.data(), Conta) != Conta)
            return false;
        N -= Conta;
    }
    return true;
}
