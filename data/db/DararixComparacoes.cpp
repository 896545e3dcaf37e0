/*
 * Reads a field's stored bytes by the field's type and applies one comparison kind to them. The
 * types read are length-prefixed text, zero-ended text, integers of several widths, floats and
 * 48-bit reals. comparacampo puts the record's field on the left and the prepared value on the
 * right. comparachave puts the search key on the left and the entry on the right. Most text tests
 * upper-case and trim both sides first. STRIG texts that both read as numbers compare as numbers.
 * A kind a type does not handle gives false.
 */
#include "data/db/DararixComparacoes.h"

#include "data/db/Dararix.h"
#include "foundation/Semelhanca.h"
#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "platform/rtl/RealCodec.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies sizeof(T) bytes into a local, so any byte address can be read, aligned or not.
template <typename T>
T Le(const void* P) {
    T V;
    std::memcpy(&V, P, sizeof V);
    return V;
}

// An empty text occurs nowhere.
bool Contem(const AnsiString& Onde, const AnsiString& Oque) { return !Oque.empty() && Onde.find(Oque) != AnsiString::npos; }

// Kinds 0 and 1 both mean equality here. Kind 8 counts only when ComDiferente is set. Every other
// kind gives false.
template <typename T>
bool Relacao(T A, T B, int Tipo, bool ComDiferente) {
    switch (Tipo) {
    case 0:
    case 1: return A == B;
    case 2: return A > B;
    case 3: return A < B;
    case 4: return A >= B;
    case 5: return A <= B;
    case 8: return ComDiferente && A != B;
    default: return false;
    }
}

// Texts of STRIG fields: compared as numbers when both read as numbers, else as texts, so
// that two different words are never equal because neither is a number.
bool RelacaoTextoOuNumero(const AnsiString& A, const AnsiString& B, int Tipo) {
    // Each conversion's flag is copied before the next conversion runs and sets it again.
    const double X = TextoParaNumero(A);
    const bool NumeroA = ConversaoValida;
    const double Y = TextoParaNumero(B);
    const bool NumeroB = ConversaoValida;
    if (NumeroA && NumeroB)
        return Relacao(X, Y, Tipo, false);
    return Relacao(A.compare(B), 0, Tipo, false);
}

// Numbers, BOOLEAN, CHAR and REAL by width and signedness; A is the left operand.
bool RelacaoNumerica(std::uint16_t TipoCampo, const void* A, const void* B, int Tipo, bool DasChaves) {
    // comparacampo passes DasChaves false, so kind 8 works only for LONGINT, INTEGER, DOUBLE and
    // WORD; for the other types it gives false.
    switch (TipoCampo) {
    case tcLongint: return Relacao(Le<std::int32_t>(A), Le<std::int32_t>(B), Tipo, !DasChaves);
    case tcInteger: return Relacao(Le<std::int16_t>(A), Le<std::int16_t>(B), Tipo, !DasChaves);
    case tcDouble: return Relacao(Le<double>(A), Le<double>(B), Tipo, !DasChaves);
    case tcWord: return Relacao(Le<std::uint16_t>(A), Le<std::uint16_t>(B), Tipo, !DasChaves);
    case tcSmallint: return Relacao(Le<std::int16_t>(A), Le<std::int16_t>(B), Tipo, false);
    case tcSingle: return Relacao(Le<float>(A), Le<float>(B), Tipo, false);
    case tcBoolean:
        if (DasChaves) // a true entry counts as 1 whatever byte it holds
            return Relacao<int>(Le<std::uint8_t>(A) != 0, Le<std::uint8_t>(B) != 0, Tipo, false);
        return Relacao(Le<std::uint8_t>(A), Le<std::uint8_t>(B), Tipo, false);
    case tcByte:
    case tcChar: return Relacao(Le<std::uint8_t>(A), Le<std::uint8_t>(B), Tipo, false);
    case tcReal: {
        // The 48-bit REAL bytes are turned into doubles before they are compared.
        TReal48 X, Y;
        std::memcpy(X.data(), A, X.size());
        std::memcpy(Y.data(), B, Y.size());
        return Relacao(Real48ToDouble(X), Real48ToDouble(Y), Tipo, false);
    }
    default: return false;
    }
}

} // namespace

AnsiString TextoPrefixado(const void* P, int Tamanho) {
    if (P == nullptr || Tamanho <= 0)
        return {};
    const auto* B = static_cast<const std::uint8_t*>(P);
    // Example: Tamanho 11 with a length byte of 20 gives 10 characters, so reading never passes
    // the field.
    const int L = std::min<int>(B[0], Tamanho - 1);
    return AnsiString(reinterpret_cast<const char*>(B + 1), static_cast<std::size_t>(L));
}

AnsiString TextoAteZero(const void* P, int Limite) {
    const auto* B = static_cast<const char*>(P);
    // A Limite of zero or below gives an empty text.
    const std::size_t N = Limite > 0 ? static_cast<std::size_t>(Limite) : 0;
    return AnsiString(B, std::find(B, B + N, '\0') - B);
}

bool comecacom(std::string_view Prefixo, std::string_view Texto) {
    if (Prefixo.empty() || Texto.empty())
        return false;
    // The text is cut to the prefix's length before upper-casing and trimming. Example: prefix
    // "AB" and text "ABCD" compare "AB" with "AB".
    if (Texto.size() > Prefixo.size())
        Texto = Texto.substr(0, Prefixo.size());
    const AnsiString P = MaiusculoAparado(Prefixo), T = MaiusculoAparado(Texto);
    return T.size() >= P.size() && T.compare(0, P.size(), P) == 0;
}

bool casacoringa(std::string_view Padrao, std::string_view Texto) {
    if (Padrao.empty())
        return false;
    const AnsiString P = MaiusculoAparado(Padrao), T = MaiusculoAparado(Texto);
    const std::size_t S = P.find('*');
    // With no star, the pattern is only a prefix test.
    if (S == AnsiString::npos)
        return T.compare(0, P.size(), P) == 0;
    if (T.compare(0, S, P, 0, S) != 0)
        return false;
    // A single trailing star after the prefix accepts any rest, an empty one included: "A*"
    // matches "A".
    if (S + 1 == P.size())
        return true;
    // Each part between two stars is found in order; a star stands for one character at least.
    std::size_t Inicio = S + 1, Parte = S + 1;
    std::size_t Estrela = P.find('*', Parte);
    while (Estrela != AnsiString::npos) {
        const AnsiString Pedaco = P.substr(Parte, Estrela - Parte);
        // An empty piece (two stars side by side) takes the current start, and that start can lie
        // past the text's end.
        const std::size_t D = Pedaco.empty() ? Inicio : T.find(Pedaco, Inicio);
        if (D == AnsiString::npos || D > T.size())
            return false;
        Inicio = D + Pedaco.size() + 1;
        Parte = Estrela + 1;
        Estrela = P.find('*', Parte);
    }
    if (Parte == P.size())
        return true;
    const AnsiString Final = P.substr(Parte);
    // The part after the last star is tested only as the text's ending.
    return T.size() >= Final.size() && T.compare(T.size() - Final.size(), Final.size(), Final) == 0;
}

bool comparacampo(std::uint16_t TipoCampo, int Tamanho, const void* Campo, int Tipo, const void* Valor) {
    switch (TipoCampo) {
    case tcString: {
        const AnsiString F = MaiusculoAparado(TextoPrefixado(Campo, Tamanho));
        // The prepared value slot is read as up to 256 bytes: one length byte and up to 255
        // characters.
        const AnsiString V = MaiusculoAparado(TextoPrefixado(Valor, 256));
        switch (Tipo) {
        // For kind 1, the value is the prefix and the field is the text it must begin.
        case 1: return comecacom(V, F);
        case 6: return Contem(V, F);
        case 7: return Semelhanca(V, F) >= 0.8;
        case 10: return casacoringa(V, F);
        case 9: return false;
        // The remaining kinds compare the texts' order, and kind 8 is allowed here.
        default: return Relacao(F.compare(V), 0, Tipo, true);
        }
    }
    case tcStrig:
    case tcStrig0: {
        const AnsiString F = MaiusculoAparado(TextoAteZero(Campo, std::min(Tamanho, 255)));
        const AnsiString V = MaiusculoAparado(TextoAteZero(Valor, 255));
        if (Tipo == 1)
            return comecacom(F, V);
        if (Tipo == 6)
            return Contem(V, F);
        // Kinds outside 0 to 5 that reach here give false.
        return Tipo >= 0 && Tipo <= 5 && RelacaoTextoOuNumero(F, V, Tipo);
    }
    default: return RelacaoNumerica(TipoCampo, Campo, Valor, Tipo, false);
    }
}

bool comparachave(std::uint16_t TipoCampo, int Tamanho, const void* Chave, int Tipo, const void* Entrada) {
    switch (TipoCampo) {
    case tcString: {
        if (Tipo == -1) {
            const auto* K = static_cast<const std::uint8_t*>(Chave);
            // Kind -1 compares the length byte and the characters exactly as stored, case kept. A
            // key longer than the field never matches.
            return K[0] + 1 <= Tamanho && std::memcmp(K, Entrada, static_cast<std::size_t>(K[0]) + 1) == 0;
        }
        const AnsiString K = MaiusculoAparado(TextoPrefixado(Chave, 256));
        const AnsiString E = MaiusculoAparado(TextoPrefixado(Entrada, Tamanho));
        switch (Tipo) {
        case 1: return comecacom(K, E);
        case 6: return Contem(E, K);
        case 7: return Semelhanca(K, E) >= 0.8;
        // For keys, kind 10 tests whether the entry occurs within the key.
        case 10: return Contem(K, E);
        case 0:
        case 2:
        case 3:
        case 4:
        case 5: return Relacao(K.compare(E), 0, Tipo, false);
        default: return false;
        }
    }
    case tcStrig:
    case tcStrig0: {
        const AnsiString K = MaiusculoAparado(TextoAteZero(Chave, Tamanho));
        const AnsiString E = MaiusculoAparado(TextoAteZero(Entrada, Tamanho));
        if (Tipo == -1)
            return K == E;
        if (Tipo == 1)
            return comecacom(K, E);
        if (Tipo == 6)
            return Contem(E, K);
        return Tipo >= 0 && Tipo <= 5 && RelacaoTextoOuNumero(K, E, Tipo);
    }
    // Only kinds 0 to 5 apply to keys of other types. DasChaves makes any non-zero BOOLEAN byte
    // count as true.
    default: return Tipo >= 0 && Tipo <= 5 && RelacaoNumerica(TipoCampo, Chave, Entrada, Tipo, true);
    }
}
