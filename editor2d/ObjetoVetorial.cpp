// The shape record's blocks and name.
#include "editor2d/ObjetoVetorial.h"

#include "editor2d/Blocos_p.h"
#include "platform/rtl/PascalStrings.h"

#include <atomic>
#include <cstring>

// Every byte is zeroed, padding included, so both block handles start at 0, meaning no block.
TObjetoVetorial ObjetoVazio() {
    TObjetoVetorial Objeto;
    std::memset(&Objeto, 0, sizeof Objeto);
    return Objeto;
}

TPontoVetorial LePonto(const TObjetoVetorial& Objeto, int I) {
    TPontoVetorial P{0, 0};
    // Returns (0, 0) outside 0..NumPontos-1 or when there is no block. The block's own size is
    // also checked before copying.
    if (I < 0 || I >= Objeto.NumPontos || Objeto.Pontos == 0)
        return P;
    const auto Bytes = Blocos::Conteudo(Objeto.Pontos);
    const std::size_t At = static_cast<std::size_t>(I) * TamPontoVetorial;
    if (At + TamPontoVetorial <= Bytes.size())
        std::memcpy(&P, Bytes.data() + At, TamPontoVetorial);
    return P;
}

void GravaPonto(TObjetoVetorial& Objeto, int I, TPontoVetorial P) {
    if (I < 0 || I >= Objeto.NumPontos || Objeto.Pontos == 0)
        return;
    const auto Bytes = Blocos::Conteudo(Objeto.Pontos);
    const std::size_t At = static_cast<std::size_t>(I) * TamPontoVetorial;
    if (At + TamPontoVetorial <= Bytes.size())
        std::memcpy(Bytes.data() + At, &P, TamPontoVetorial);
}

void DefineNumPontos(TObjetoVetorial& Objeto, int N) {
    if (N < 0)
        N = 0;
    // A record without a block counts as having no points, whatever NumPontos says.
    const int Old = Objeto.Pontos == 0 ? 0 : Objeto.NumPontos;
    if (N == 0) {
        Blocos::Libera(Objeto.Pontos);
        Objeto.Pontos = 0;
        Objeto.NumPontos = 0;
        return;
    }
    const std::size_t Size = static_cast<std::size_t>(N) * TamPontoVetorial;
    if (Objeto.Pontos == 0)
        Objeto.Pontos = Blocos::Aloca(Size);
    else
        Objeto.Pontos = Blocos::Redimensiona(Objeto.Pontos, Size);
    Objeto.NumPontos = N;
    // Only the points added by growing are zeroed: going from 3 to 5 points zeroes points 3 and 4.
    if (N > Old) {
        const auto Bytes = Blocos::Conteudo(Objeto.Pontos);
        std::memset(Bytes.data() + static_cast<std::size_t>(Old) * TamPontoVetorial, 0,
                    static_cast<std::size_t>(N - Old) * TamPontoVetorial);
    }
}

AnsiString TextoDoObjeto(const TObjetoVetorial& Objeto) {
    if (Objeto.TamTexto <= 0 || Objeto.TextoObjeto == 0)
        return {};
    const auto Bytes = Blocos::Conteudo(Objeto.TextoObjeto);
    // Reads no more than the block holds, even if TamTexto is larger.
    const std::size_t Count = std::min<std::size_t>(Bytes.size(), Objeto.TamTexto);
    return AnsiString(reinterpret_cast<const char*>(Bytes.data()), Count);
}

namespace {
// Counts text changes and block releases, so a holder of an earlier value can tell that some
// object's text may have changed.
std::atomic<std::uint64_t> Geracao{0};
} // namespace

std::uint64_t GeracaoDosTextos() { return Geracao.load(std::memory_order_relaxed); }

void ContaMudancaDosTextos() { Geracao.fetch_add(1, std::memory_order_relaxed); }

void DefineTextoDoObjeto(TObjetoVetorial& Objeto, std::string_view Texto) {
    Geracao.fetch_add(1, std::memory_order_relaxed);
    // The old block is freed first. An empty text leaves the object with no block and a size of 0.
    Blocos::Libera(Objeto.TextoObjeto);
    Objeto.TextoObjeto = 0;
    Objeto.TamTexto = 0;
    if (Texto.empty())
        return;
    Objeto.TextoObjeto = Blocos::Aloca(Texto.size());
    std::memcpy(Blocos::Conteudo(Objeto.TextoObjeto).data(), Texto.data(), Texto.size());
    Objeto.TamTexto = static_cast<std::int32_t>(Texto.size());
}

void LiberaBlocos(TObjetoVetorial& Objeto) {
    Geracao.fetch_add(1, std::memory_order_relaxed);
    Blocos::Libera(Objeto.Pontos);
    Blocos::Libera(Objeto.TextoObjeto);
    EsqueceBlocos(Objeto);
}

// Drops the handles without freeing their blocks, which stay in the table.
void EsqueceBlocos(TObjetoVetorial& Objeto) {
    Geracao.fetch_add(1, std::memory_order_relaxed);
    Objeto.Pontos = 0;
    Objeto.NumPontos = 0;
    Objeto.TextoObjeto = 0;
    Objeto.TamTexto = 0;
}

AnsiString NomeDoObjeto(const TObjetoVetorial& Objeto) {
    AnsiString Nome = TextoDoObjeto(Objeto);
    // The name ends at the first ";" and then at the first "|": "A|B;C" becomes "A|B" and then
    // "A".
    if (const auto Semicolon = Nome.find(';'); Semicolon != AnsiString::npos)
        Nome.resize(Semicolon);
    if (const auto Bar = Nome.find('|'); Bar != AnsiString::npos)
        Nome.resize(Bar);
    return Nome;
}
