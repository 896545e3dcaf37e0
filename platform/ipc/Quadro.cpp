/*
 * Writes and reads the frames that carry calls between processes. TEscritor lays down a 4-byte
 * length placeholder and the 28-byte header when it is constructed, then appends arguments with
 * Put. Quadro() fills in the length once the arguments are done. TLeitor checks the length and
 * header in its constructor, then hands out arguments through Pega, which throws EQuadroInvalido
 * rather than read past the frame. Fim confirms that nothing was left unread.
 */
#include "platform/ipc/Quadro.h"

namespace Ipc {

TEscritor::TEscritor(const TCabecalho& C, TConexao* Conexao) : FConexao(Conexao) {
    FBytes.reserve(64);
    // A zero placeholder: Quadro() overwrites these four bytes with the real length.
    Put<std::uint32_t>(0);
    Put(static_cast<std::uint8_t>(C.Tipo));
    Put(Versao);
    Put(C.Metodo);
    Put(C.Numero);
    Put(C.Objeto);
    // With the 16-byte interface the header is whole: 4 + 1 + 1 + 2 + 4 + 4 + 16 = 32 bytes, 28 of
    // them counted by the length.
    PutGuid(C.Interface);
}

void TEscritor::PutBytes(const void* P, std::size_t N) {
    const auto* B = static_cast<const std::uint8_t*>(P);
    FBytes.insert(FBytes.end(), B, B + N);
}

void TEscritor::PutGuid(const TGUID& G) {
    Put(G.D1);
    Put(G.D2);
    Put(G.D3);
    PutBytes(G.D4, 8);
}

void TEscritor::PutWStr(const char16_t* S) {
    // Null is sent as the count 0xFFFFFFFF, distinct from an empty string's 0. Otherwise the count
    // of UTF-16 units before the terminator is sent, then those units without a terminator, so
    // u"ab" becomes 2 followed by 4 bytes.
    if (!S) {
        Put<std::uint32_t>(0xFFFFFFFF);
        return;
    }
    std::size_t N = 0;
    while (S[N])
        ++N;
    Put(static_cast<std::uint32_t>(N));
    PutBytes(S, N * sizeof(char16_t));
}

std::vector<std::uint8_t>& TEscritor::Quadro() {
    // The length leaves out its own four bytes, so a frame with no arguments (32 bytes) announces
    // 28. Calling Quadro again after more Puts rewrites it.
    const auto L = static_cast<std::uint32_t>(FBytes.size() - 4);
    std::memcpy(FBytes.data(), &L, 4);
    return FBytes;
}

std::uint32_t ComprimentoAnunciado(const std::uint8_t* Quatro) {
    std::uint32_t L;
    std::memcpy(&L, Quatro, 4);
    // Valid lengths run from TamanhoCabecalho to MaxQuadro inclusive, so a reader can refuse a
    // frame from its first four bytes alone.
    if (L < TamanhoCabecalho)
        throw EQuadroInvalido("frame shorter than its header");
    if (L > MaxQuadro)
        throw EQuadroInvalido("frame longer than the limit");
    return L;
}

TLeitor::TLeitor(const std::uint8_t* P, std::size_t N, TConexao* Conexao) : FP(P), FN(N), FConexao(Conexao) {
    // N < 4 is checked first, so the length is never read from fewer than four bytes. The
    // announced length must then match exactly what was handed in.
    if (N < 4 || ComprimentoAnunciado(P) != N - 4)
        throw EQuadroInvalido("frame length does not match");
    FPos = 4;
    const auto Tipo = Get<std::uint8_t>();
    // Kinds 1 to 7 are the ones TTipo names.
    if (Tipo < 1 || Tipo > 7)
        throw EQuadroInvalido("unknown frame kind");
    FCab.Tipo = static_cast<TTipo>(Tipo);
    if (Get<std::uint8_t>() != Versao)
        throw EQuadroInvalido("frame of another version");
    FCab.Metodo = Get<std::uint16_t>();
    FCab.Numero = Get<std::uint32_t>();
    FCab.Objeto = Get<std::uint32_t>();
    FCab.Interface = GetGuid();
}

const std::uint8_t* TLeitor::Pega(std::size_t N) {
    // Compared against what is left rather than computing FPos + N, so a huge N cannot wrap
    // around.
    if (N > FN - FPos)
        throw EQuadroInvalido("frame ends inside an argument");
    const std::uint8_t* P = FP + FPos;
    FPos += N;
    return P;
}

TGUID TLeitor::GetGuid() {
    TGUID G;
    G.D1 = Get<std::uint32_t>();
    G.D2 = Get<std::uint16_t>();
    G.D3 = Get<std::uint16_t>();
    std::memcpy(G.D4, Pega(8), 8);
    return G;
}

bool TLeitor::GetWStr(std::u16string& S) {
    const auto N = Get<std::uint32_t>();
    S.clear();
    if (N == 0xFFFFFFFF)
        return false;
    // Checked before resize, so a forged count such as 0xFFFFFFFE with 10 bytes left throws
    // instead of allocating.
    if (N > Restante() / sizeof(char16_t))
        throw EQuadroInvalido("string longer than its frame");
    S.resize(N);
    std::memcpy(S.data(), Pega(N * sizeof(char16_t)), N * sizeof(char16_t));
    if (S.find(u'\0') != std::u16string::npos)
        throw EQuadroInvalido("string with a zero inside");
    return true;
}

std::uint32_t TLeitor::GetContagem(std::size_t MinTamanho) {
    const auto N = Get<std::uint32_t>();
    // A MinTamanho of 0 skips the check. Otherwise, with 12 bytes left and entries of at least 4
    // bytes, any count above 3 throws.
    if (MinTamanho > 0 && N > Restante() / MinTamanho)
        throw EQuadroInvalido("count larger than its frame");
    return N;
}

void TLeitor::Fim() const {
    if (FPos != FN)
        throw EQuadroInvalido("frame longer than its arguments");
}

} // namespace Ipc
