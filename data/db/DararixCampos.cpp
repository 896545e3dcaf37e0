// TDararix: field values as texts, numbers and dates, by number and by name.
#include "data/db/Dararix.h"

#include "data/db/DararixAberto.h"
#include "foundation/aleph.h"
#include "foundation/beth.h"
#include "platform/gfx/Canvas.h"
#include "platform/rtl/DateFormat.h"
#include "platform/rtl/FloatFormat.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/PascalStrings.h"
#include "platform/rtl/RealCodec.h"
#include "platform/rtl/Rounding.h"
#include "platform/rtl/TextCompare.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// With DeslocamentoDatas above zero a stored date counts days from year 1; subtracting this gives
// the day count TDateTime uses, so a stored 693595 becomes 1, that is 31/12/1899.
constexpr double DiasAteDelphi = 693594; // 1 January of year 1 to 30 December 1899

// Trimmed and upper-cased, so " valor " and "VALOR" compare equal in the lookups below.
AnsiString NomeNormalizado(std::string_view Nome) { return UpperCase(Trim(Nome)); }

// Whether FloatToStr's text of V (15 significant digits, general format) reads back as V
// itself: so when V is the double nearest to a decimal N / 10^K of at most 15 digits (the
// 15-digit rounding of V is then that decimal), found as the first K that makes V x 10^K a
// whole number N with N / 10^K giving V again (one division of exact operands, rounded as
// the reading rounds), and V lies where the general format writes no exponent. Zero is left
// out for its sign, which the text loses.
bool VoltaDoTextoGeral(double V) {
    static constexpr double Potencias[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10,
                                           1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
    const double A = std::fabs(V);
    // Outside this range the general format writes an exponent; written as a negated test, NaN
    // also fails and returns false, and so does zero.
    if (!(A >= 1e-4 && A < 1e15))
        return false;
    // Worked case: V = 0.1 gives N = 0 at P = 1 (0/1 is not 0.1), then N = 1 at P = 10 and 1/10 ==
    // 0.1, so true. For 1/3, N stays inexact until it reaches 3.3e15 at P = 1e16, which the next
    // test rejects.
    for (const double P : Potencias) {
        const double N = std::nearbyint(V * P);
        // N of 1e15 or more needs over 15 digits, more than the general text keeps.
        if (std::fabs(N) >= 1e15)
            return false;
        if (N / P == V)
            return true;
    }
    return false;
}

// Read and written through memcpy, so a field at any offset in the buffer is handled without an
// alignment requirement, in the host's byte order.
template <class T>
T LeValor(const std::uint8_t* P) {
    T V;
    std::memcpy(&V, P, sizeof V);
    return V;
}

template <class T>
void PoeValor(std::uint8_t* P, T V) {
    std::memcpy(P, &V, sizeof V);
}

// Bytes up to the first zero byte, never past the field (a blank-padded STRIG has none).
AnsiString AteZero(const std::uint8_t* P, int Tamanho) {
    // Capped at 255 even for a wider field.
    const int N = std::min(Tamanho, 255);
    int L = 0;
    while (L < N && P[L] != 0)
        ++L;
    return AnsiString(reinterpret_cast<const char*>(P), static_cast<std::size_t>(L));
}

// Trimmed, padded with leading zeros to N digits, its last N kept.
AnsiString Digitos(std::string_view Parte, std::size_t N) {
    AnsiString T = Trim(Parte);
    // "5" with N = 2 becomes "05"; "2024" with N = 2 keeps its last two, "24".
    if (T.size() < N)
        T.insert(T.begin(), N - T.size(), '0');
    return T.substr(T.size() - N);
}

AnsiString DoisDigitos(std::string_view Parte) { return Digitos(Parte, 2); }

// "d/m/y" to "yyyymmdd"; with a single "/" the text is month and year of day 1.
AnsiString DataParaDBF(std::string_view Texto) {
    const std::size_t B1 = Texto.find('/');
    AnsiString Dia = "01", Mes, Ano;
    if (B1 == std::string_view::npos) {
        // With no "/" the month is "00" and the day "01": "24" gives "20240001".
        Mes = DoisDigitos("");
        Ano = AnsiString(Texto);
    } else {
        const std::size_t B2 = Texto.find('/', B1 + 1);
        if (B2 == std::string_view::npos) {
            // Worked case: "3/24" gives month "03", year "24", padded to "0024", then "2024",
            // result "20240301".
            Mes = DoisDigitos(Texto.substr(0, B1));
            Ano = AnsiString(Texto.substr(B1 + 1));
        } else {
            Dia = DoisDigitos(Texto.substr(0, B1));
            Mes = DoisDigitos(Texto.substr(B1 + 1, B2 - B1 - 1));
            Ano = AnsiString(Texto.substr(B2 + 1));
        }
    }
    // Four digits first, then the year itself decides: below 51 is this century, up to 99
    // the last one ("0050" is 2050, "123" stays 0123); a year of other characters stays.
    Ano = Digitos(Ano, 4);
    if (std::all_of(Ano.begin(), Ano.end(), [](char C) { return C >= '0' && C <= '9'; }) && Ano.starts_with("00"))
        Ano = (Ano.substr(2) < "51" ? "20" : "19") + Ano.substr(2);
    return Ano + Mes + Dia;
}

double ParaSingle(double X) {
    // Infinities and NaN pass through; only a finite value beyond the float range throws, which
    // gravacampon turns into ErroConversao.
    if (std::isfinite(X) && std::fabs(X) > FLT_MAX)
        throw EConvertError("value out of the SINGLE range");
    return X;
}

} // namespace

AnsiString TDararix::lecampon(int Numero) {
    // A field read clears the last-read mark, so a later check of it reads the record again;
    // callers that must keep the mark save and restore it around the read.
    ultimoregistrolido = -1;
    if (Numero < 1 || Numero > NumeroDeCampos() || FBuffer == nullptr)
        return {};
    // With per-field access a field not yet used is loaded from the file first; failing that, the
    // result is empty with ErroLer set.
    if (AcessoPorCampo() && !CampoJaUsado(Numero) && !LeCampoDoArquivo(Numero)) {
        Falha(ErroLer);
        return {};
    }
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
    if (C.Tamanho < TamanhoMinimo(C.Tipo)) { // its value would be read past the field
        Falha(ErroConversao);
        return {};
    }
    const std::uint8_t* P = FBuffer + C.Deslocamento;
    try {
        switch (C.Tipo) {
        case tcString: {
            // The length byte is clamped to the field: a field of 11 bytes whose length byte says
            // 200 yields 10 characters.
            const int L = std::min<int>(P[0], std::max(0, C.Tamanho - 1));
            return AnsiString(reinterpret_cast<const char*>(P + 1), static_cast<std::size_t>(L));
        }
        case tcLongint: return IntToStr(LeValor<std::int32_t>(P));
        case tcSmallint:
        // Smallint and Integer are both stored as 16-bit signed values.
        case tcInteger: return IntToStr(LeValor<std::int16_t>(P));
        case tcWord: return IntToStr(LeValor<std::uint16_t>(P));
        case tcByte: return IntToStr(P[0]);
        case tcDouble: {
            const double V = LeValor<double>(P);
            // With VazioNaN, NaN reads as empty text, matching gravacampon, which stores NaN for
            // blank text, so a blank value survives a write and read.
            return VazioNaN && std::isnan(V) ? AnsiString() : FloatToStr(V);
        }
        case tcExtended: {
            TExtended80 E;
            std::memcpy(E.data(), P, E.size());
            const double V = ExtendedToDouble(E);
            return VazioNaN && std::isnan(V) ? AnsiString() : FloatToStr(V);
        }
        // Seven significant digits, the precision a float holds.
        case tcSingle: return FloatToStrF(LeValor<float>(P), ffGeneral, 7, 2);
        case tcBoolean: return P[0] != 0 ? "S" : "N";
        case tcChar: return AnsiString(1, static_cast<char>(P[0]));
        case tcReal: {
            TReal48 R;
            std::memcpy(R.data(), P, R.size());
            return FloatToStr(Real48ToDouble(R));
        }
        case tcStrig: return Trim(AteZero(P, C.Tamanho));
        case tcStrig0: return AteZero(P, C.Tamanho);
        case tcDataDBF: {
            const AnsiString S = Trim(AteZero(P, C.Tamanho));
            auto Parte = [&](std::size_t De, std::size_t N) { return De < S.size() ? S.substr(De, N) : AnsiString(); };
            // "yyyymmdd" turned to "dd/mm/yyyy"; a short text leaves parts empty, so "2024" reads
            // as "//2024".
            return Parte(6, 2) + "/" + Parte(4, 2) + "/" + Parte(0, 4);
        }
        default: return {};
        }
    } catch (const Exception&) {
        Falha(ErroConversao);
        return {};
    }
}

// Where a value goes into the buffer for field Numero, the field marked as used; nullptr when
// there is no such field or it is too narrow for its value (error 31).
std::uint8_t* TDararix::CampoParaGravar(int Numero) {
    ultimoregistrolido = -1;
    if (Numero < 1 || Numero > NumeroDeCampos() || FBuffer == nullptr)
        return nullptr;
    // Marking the field used stops lecampon from loading it from the file over the bytes written
    // here.
    if (AcessoPorCampo())
        UsaCampo(Numero);
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
    if (C.Tamanho < TamanhoMinimo(C.Tipo)) { // its value would be written past the field
        Falha(ErroConversao);
        return nullptr;
    }
    return FBuffer + C.Deslocamento;
}

void TDararix::gravacampon(int Numero, std::string_view Texto) {
    std::uint8_t* P = CampoParaGravar(Numero);
    if (P == nullptr)
        return;
    const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
    // Empty text counts as blank, since all_of holds on no characters.
    const auto Branco = [&] { return std::all_of(Texto.begin(), Texto.end(), [](char Ch) { return static_cast<unsigned char>(Ch) <= ' '; }); };
    try {
        switch (C.Tipo) {
        case tcString: {
            // Bounded by the field less its length byte and by what one length byte can hold.
            const std::size_t L = std::min<std::size_t>({Texto.size(), static_cast<std::size_t>(C.Tamanho - 1), 255});
            P[0] = static_cast<std::uint8_t>(L);
            std::memcpy(P + 1, Texto.data(), L);
            return;
        }
        // Text that is not a number stores 0 with no error.
        case tcLongint: PoeValor<std::int32_t>(P, StrToIntDef(Texto, 0)); return;
        case tcSmallint:
        // The cast keeps the low 16 bits: 70000 is stored as 4464.
        case tcInteger: PoeValor<std::int16_t>(P, static_cast<std::int16_t>(StrToIntDef(Texto, 0))); return;
        case tcWord: PoeValor<std::uint16_t>(P, static_cast<std::uint16_t>(StrToIntDef(Texto, 0))); return;
        case tcByte: P[0] = static_cast<std::uint8_t>(StrToIntDef(Texto, 0)); return;
        case tcDouble:
            PoeValor<double>(P, VazioNaN && Branco() ? std::numeric_limits<double>::quiet_NaN() : TextoParaNumero(Texto));
            return;
        case tcExtended: {
            const TExtended80 E = VazioNaN && Branco() ? DoubleToExtended(std::numeric_limits<double>::quiet_NaN())
                                                     : TextoParaNumeroExt(Texto);
            std::memcpy(P, E.data(), E.size());
            return;
        }
        case tcSingle: PoeValor<float>(P, static_cast<float>(ParaSingle(TextoParaNumero(Texto)))); return;
        case tcReal: {
            const TReal48 R = DoubleToReal48(TextoParaNumero(Texto));
            std::memcpy(P, R.data(), R.size());
            return;
        }
        case tcBoolean: {
            const char C0 = Texto.empty() ? '\0' : Texto[0];
            // Only "0" or a leading N or F in either case is false; any other text, empty
            // included, stores 0xFF.
            const bool Falso = Texto == "0" || C0 == 'N' || C0 == 'n' || C0 == 'F' || C0 == 'f';
            P[0] = Falso ? 0 : 0xFF;
            return;
        }
        // An empty text stores a blank.
        case tcChar: P[0] = static_cast<std::uint8_t>(Texto.empty() ? ' ' : Texto[0]); return;
        case tcStrig: {
            const std::size_t N = std::min<std::size_t>(C.Tamanho, 255);
            // Blank-padded to the field width and truncated to it, with no terminator.
            std::memset(P, ' ', N);
            std::memcpy(P, Texto.data(), std::min(N, Texto.size()));
            return;
        }
        case tcStrig0: {
            if (C.Tamanho == 0)
                return;
            // At most the field size less one, so the terminating zero written next always falls
            // inside the field.
            const std::size_t N = std::min<std::size_t>({Texto.size(), static_cast<std::size_t>(C.Tamanho - 1), 254});
            std::memcpy(P, Texto.data(), N);
            P[N] = 0;
            return;
        }
        case tcDataDBF: {
            const AnsiString D = DataParaDBF(Texto);
            const std::size_t N = std::min<std::size_t>(C.Tamanho, 255);
            // Blank-padded like a STRIG field.
            std::memset(P, ' ', N);
            std::memcpy(P, D.data(), std::min(N, D.size()));
            return;
        }
        default: return;
        }
    } catch (const Exception&) {
        // A value the field's type cannot hold (a REAL beyond 1.7E38, NaN in a REAL, a SINGLE
        // beyond 3.4E38): the field keeps its bytes.
        Falha(ErroConversao);
    }
}

AnsiString TDararix::lecampo(std::string_view Nome) {
    // A virtual-field handler answers first; only when it marks the value valid does that value
    // win over the stored field.
    if (OnLeCampoVirtual) {
        AnsiString Valor;
        int Largura = 10;
        bool Valido = false;
        OnLeCampoVirtual(this, AnsiString(Nome), Valor, Largura, Valido, Posicao);
        if (Valido)
            return Valor;
    }
    // "@IND" is the current position rather than a stored field.
    if (NomeNormalizado(Nome) == "@IND")
        return IntToStr(Posicao);
    const int N = IndicedoCampo(Nome);
    if (N == 0)
        return {};
    if (FCampos[static_cast<std::size_t>(N - 1)].Tipo == tcDouble && campodata(Nome)) {
        double V = TextoParaNumero(lecampon(N));
        // A date of 0 or NaN reads as empty.
        if (V == 0 || std::isnan(V))
            return {};
        if (DeslocamentoDatas > 0)
            V -= DiasAteDelphi;
        try {
            // A fractional part means a time of day, so the time is written too.
            return FormatDateTime(Frac(V) != 0 ? "dd/mm/yyyy hh:nn:ss" : "dd/mm/yyyy", V);
        } catch (const Exception&) {
            Falha(ErroConversao);
            return {};
        }
    }
    return lecampon(N);
}

void TDararix::gravacampo(std::string_view Nome, std::string_view Texto) {
    if (OnEscreveCampoVirtual) {
        bool Valido = false;
        OnEscreveCampoVirtual(this, AnsiString(Nome), AnsiString(Texto), Valido, Posicao);
        if (Valido)
            return;
    }
    const int N = IndicedoCampo(Nome);
    if (N == 0)
        return;
    if (FCampos[static_cast<std::size_t>(N - 1)].Tipo == tcDouble && campodata(Nome)) {
        // The text is read as a date and time and stored as that number's text.
        gravacampon(N, FloatToStr(TextoParaDataHora(Texto)));
        return;
    }
    gravacampon(N, Texto);
}

double TDararix::lecampofloat(std::string_view Nome) {
    const int N = IndicedoCampo(Nome);
    if (N == 0)
        return 0;
    const AnsiString Texto = lecampo(Nome);
    // Date fields try date and time, then date alone, then the general conversion; only when all
    // give zero or fail is the text read as a number.
    if (campodata(Nome)) {
        if (const TDateTime D = TextoParaDataHora(Texto); D != 0)
            return D;
        if (const TDateTime D = TextoParaData(Texto); D != 0)
            return D;
        if (TDateTime D = 0; TryStrToDateTime(Texto, D))
            return D;
    }
    return TextoParaNumero(Texto);
}

// The number's general text stored by gravacampon. Into a DOUBLE field that text gives the
// number back unchanged when the number's shortest exact text has at most the text's 15
// digits and no exponent would be written, so such a number is stored as it is.
void TDararix::gravacampofloat(std::string_view Nome, double Valor) {
    const int N = IndicedoCampo(Nome);
    // Only a DOUBLE field whose number survives the text round trip takes the fast path; every
    // other case, an unknown name too, goes through the text.
    if (N > 0 && FCampos[static_cast<std::size_t>(N - 1)].Tipo == tcDouble && VoltaDoTextoGeral(Valor)) {
        if (std::uint8_t* P = CampoParaGravar(N)) {
            PoeValor<double>(P, Valor);
            ConversaoValida = true; // as reading the text back would leave it
        }
        return;
    }
    gravacampon(N, FloatToStr(Valor));
}

std::int32_t TDararix::lecampointeiro(std::string_view Nome) {
    // An unknown name gives 0 unless it is "@IND" or a virtual-field handler is set, which may
    // still answer through lecampo.
    if (IndicedoCampo(Nome) == 0 && NomeNormalizado(Nome) != "@IND" && !OnLeCampoVirtual)
        return 0;
    return StrToIntDef(lecampo(Nome), 0);
}

// The decimal text stored by gravacampon, which reads an integer field's text back as the
// same number: an integer field takes the number itself.
void TDararix::gravacampointeiro(std::string_view Nome, std::int32_t Valor) {
    const int N = IndicedoCampo(Nome);
    // Out-of-range numbers go to gravacampon, which rejects them in CampoParaGravar.
    if (N < 1 || N > NumeroDeCampos()) {
        gravacampon(N, IntToStr(Valor));
        return;
    }
    const std::uint16_t Tipo = FCampos[static_cast<std::size_t>(N - 1)].Tipo;
    if (Tipo != tcLongint && Tipo != tcSmallint && Tipo != tcInteger && Tipo != tcWord && Tipo != tcByte) {
        gravacampon(N, IntToStr(Valor));
        return;
    }
    std::uint8_t* P = CampoParaGravar(N);
    if (P == nullptr)
        return;
    switch (Tipo) {
    case tcLongint: PoeValor<std::int32_t>(P, Valor); break;
    case tcSmallint:
    case tcInteger: PoeValor<std::int16_t>(P, static_cast<std::int16_t>(Valor)); break;
    case tcWord: PoeValor<std::uint16_t>(P, static_cast<std::uint16_t>(Valor)); break;
    // Only tcByte reaches here and keeps the low byte: 300 is stored as 44.
    default: P[0] = static_cast<std::uint8_t>(Valor); break;
    }
}

bool TDararix::lecampobool(std::string_view Nome) {
    if (IndicedoCampo(Nome) == 0 && !OnLeCampoVirtual)
        return false;
    const AnsiString T = lecampo(Nome);
    // Besides "0", "FALSE" and a leading N, any text is true; an empty text reads as true.
    return !(T == "0" || UpperCase(T) == "FALSE" || (!T.empty() && (T[0] == 'N' || T[0] == 'n')));
}

void TDararix::gravacampobool(std::string_view Nome, bool Valor) {
    // "1" and "0" read back correctly through both the Boolean and the integer conversions of
    // gravacampon.
    gravacampon(IndicedoCampo(Nome), Valor ? "1" : "0");
}

void TDararix::BoolToStr(bool Valor, AnsiString& Texto) { Texto = Valor ? "S" : "N"; }

int TDararix::tipocampo(std::string_view Nome) {
    const AnsiString N = NomeNormalizado(Nome);
    // The plain name is tried first, then the first element of a one- and a two-dimensional array.
    for (const AnsiString& Tentativa : {N, N + "[1]", N + "[1,1]"})
        for (const auto& C : FCampos)
            if (C.Nome == Tentativa)
                return C.Tipo;
    // A name not in the record falls back to its prefix, and otherwise to text.
    if (N.starts_with("INT4_"))
        return tcLongint;
    if (N.starts_with("DBL8_"))
        return tcDouble;
    return tcString;
}

bool TDararix::campodata(std::string_view Nome) {
    // An array subscript is dropped, so every element of a date array counts as a date; the title,
    // found by the same index as the name, carries the marker in any case.
    const AnsiString N = NomeNormalizado(Nome.substr(0, Nome.find('[')));
    const int I = FNomes.IndexOf(N);
    return I >= 0 && I < FTitulos.Count() && UpperCase(FTitulos[I]).find("%DATA%") != AnsiString::npos;
}

bool TDararix::campomatriz(std::string_view Nome) {
    const AnsiString N = NomeNormalizado(Nome);
    for (const auto& C : FCampos)
        if (C.Nome == N + "[1]" || C.Nome == N + "[1,1]")
            return true;
    return false;
}

void TDararix::dimensoesmatriz(std::string_view Nome, int& D1, int& D2) {
    D1 = D2 = 0;
    const AnsiString N = NomeNormalizado(Nome);
    // Lines read "NAME: ...(D1,D2)"; "VALOR: X(3,4)" gives 3 and 4. The first line with the name
    // decides, and without parentheses both stay 0.
    for (int I = 0; I < FVariaveis.Count(); ++I) {
        const AnsiString Linha = FVariaveis[I];
        const std::size_t P = Linha.find(':');
        if (P == AnsiString::npos || NomeNormalizado(Linha.substr(0, P)) != N)
            continue;
        const std::size_t A = Linha.find('(', P), F = Linha.find(')', P);
        if (A == AnsiString::npos || F == AnsiString::npos || F < A)
            return;
        const AnsiString Dentro = Linha.substr(A + 1, F - A - 1);
        const std::size_t V = Dentro.find(',');
        D1 = StrToIntDef(Trim(Dentro.substr(0, V)), 0);
        if (V != AnsiString::npos)
            D2 = StrToIntDef(Trim(Dentro.substr(V + 1)), 0);
        return;
    }
}

int TDararix::tamanhomatriz(std::string_view Nome) {
    int D1 = 0, D2 = 0;
    dimensoesmatriz(Nome, D1, D2);
    const AnsiString N = NomeNormalizado(Nome);
    // Element length times element count: dimensions 3 by 4 with 8-byte elements give 96.
    if (D1 == 0)
        return CampoLen(N);
    if (D2 == 0)
        return CampoLen(N + "[1]") * D1;
    return CampoLen(N + "[1,1]") * D1 * D2;
}

namespace {

AnsiString TituloExibido(AnsiString T) {
    for (std::size_t P; (P = UpperCase(T).find("%DATA%")) != AnsiString::npos;)
        T.erase(P, 6);
    // Text after the first '^' or '#' is not shown; when neither is present, npos keeps the whole
    // title.
    return T.substr(0, std::min(T.find('^'), T.find('#')));
}

} // namespace

AnsiString TDararix::titulocampo(std::string_view Nome) {
    if (Trim(Nome).empty())
        return {};
    if (OnLeCampoVirtual) {
        AnsiString Valor;
        int Largura = 10;
        bool Valido = false;
        // Position -1 asks the handler for the title, not a record value.
        OnLeCampoVirtual(this, AnsiString(Nome), Valor, Largura, Valido, -1);
        if (Valido)
            return Valor;
    }
    const int I = FNomes.IndexOf(NomeNormalizado(Nome));
    if (I < 0 || I >= FTitulos.Count())
        return {};
    const AnsiString T = TituloExibido(FTitulos[I]);
    // A blank title falls back to the name as given.
    return Trim(T).empty() ? AnsiString(Nome) : T;
}

int TDararix::larguracampo(TCanvas& Canvas, std::string_view Nome) {
    try {
        if (Trim(Nome).empty())
            return 0;
        // Widths are counted in widths of the letter W.
        const int W = Canvas.TextWidth("W");
        if (OnLeCampoVirtual) {
            AnsiString Valor;
            int Largura = 10;
            bool Valido = false;
            OnLeCampoVirtual(this, AnsiString(Nome), Valor, Largura, Valido, -1);
            if (Valido)
                return W * Largura;
        }
        AnsiString N(Nome);
        if (const std::size_t A = N.find('['); A != AnsiString::npos)
            N.erase(A, N.find(']', A) == AnsiString::npos ? AnsiString::npos : N.find(']', A) - A + 1);
        const int I = FNomes.IndexOf(NomeNormalizado(N));
        if (I < 0 || I >= FTitulos.Count())
            return 0;
        AnsiString Titulo = FTitulos[I];
        for (std::size_t P; (P = UpperCase(Titulo).find("%DATA%")) != AnsiString::npos;)
            Titulo.erase(P, 6);
        // A width between carets wins: "Valor^12^" gives 12 W, and text that is not a number gives
        // 10 W.
        if (const std::size_t C = Titulo.find('^'); C != AnsiString::npos) {
            const std::size_t F = Titulo.find('^', C + 1);
            return StrToIntDef(Titulo.substr(C + 1, F == AnsiString::npos ? AnsiString::npos : F - C - 1), 10) * W;
        }
        const AnsiString Exibido = TituloExibido(Titulo);
        int Largura = Exibido.empty() ? 10 * W : Canvas.TextWidth(Exibido + "WW");
        // A positive dimstring widens the column to ((D - 2) / 4 + 2) W; D = 42 gives 12 W.
        if (const int D = dimstring(N); D > 0)
            Largura = std::max(Largura, ((D - 2) / 4 + 2) * W);
        return Largura;
    } catch (...) {
        return 0;
    }
}

bool TDararix::campovirtual(std::string_view Nome) {
    if (!OnLeCampoVirtual)
        return false;
    AnsiString Valor;
    int Largura = 10;
    bool Valido = false;
    OnLeCampoVirtual(this, AnsiString(Nome), Valor, Largura, Valido, -1);
    return Valido;
}

bool TDararix::campobusca(std::string_view Nome) {
    for (int I = 0; I < FCamposVirtuais.Count(); ++I) {
        const AnsiString L = FCamposVirtuais[I];
        // The name is compared as given, with no trimming or case change, against the first
        // ";"-separated part of each line.
        if (L.substr(0, L.find(';')) == Nome)
            return true;
    }
    return false;
}

void TDararix::lecampobusca(std::string_view Nome, int R, AnsiString& Texto) {
    Texto.clear();
    for (int I = 0; I < FCamposVirtuais.Count(); ++I) {
        std::vector<AnsiString> Partes;
        AnsiString L = FCamposVirtuais[I];
        for (std::size_t P; (P = L.find(';')) != AnsiString::npos; L.erase(0, P + 1))
            Partes.push_back(L.substr(0, P));
        Partes.push_back(L);
        if (Partes[0] != Nome)
            continue;
        // A line needs five parts: the key field read here, two parts passed on to lecampoachado3,
        // and the name of the other table among the owner's components.
        if (Partes.size() < 5 || Owner() == nullptr)
            return;
        auto* Outro = dynamic_cast<TDararix*>(Owner()->FindComponent(Trim(Partes[4])));
        if (Outro == nullptr)
            return;
        AnsiString Chave;
        // The key is this table's field of part 1 at record R.
        lecampostring(Partes[1], R, Chave);
        Outro->lecampoachado3(Partes[2], Partes[3], Texto, Chave);
        return;
    }
}

AnsiString TDararix::levirtual(std::string_view Nome) {
    if (!OnLeCampoVirtual)
        return {};
    AnsiString Valor;
    int Largura = 10;
    bool Valido = false;
    OnLeCampoVirtual(this, AnsiString(Nome), Valor, Largura, Valido, Posicao);
    return Valido ? Valor : AnsiString();
}

void TDararix::lecampostring(std::string_view Campo, int R, AnsiString& Texto) {
    Texto.clear();
    // A record outside 0 to Registros - 1 gives empty text.
    if (R > Registros - 1 || R < 0)
        return;
    const int CodigoN = PosicaoDoCodigo(Campo);
    const int Numero = CodigoN >= 0 && Codigos[static_cast<std::size_t>(CodigoN)] ? CampoSemErro(Campo) : 0;
    if (Numero > 0 && FBuffer != nullptr && R < Codigos[static_cast<std::size_t>(CodigoN)]->Total) {
        // From the entry, through the field's place in the buffer, which then gets its own
        // bytes back: the current record must not take record R's value into a later Grava.
        const TCampoDararix& C = FCampos[static_cast<std::size_t>(Numero - 1)];
        const std::vector<std::uint8_t> Guardado(FBuffer + C.Deslocamento, FBuffer + C.Deslocamento + C.Tamanho);
        const bool Usado = CampoJaUsado(Numero);
        const int Lido = ultimoregistrolido;
        lestringindicew(CodigoN, Numero, Texto, R);
        std::memcpy(FBuffer + C.Deslocamento, Guardado.data(), Guardado.size());
        if (!Usado && Numero <= static_cast<int>(FCampoUsado.size()))
            FCampoUsado[static_cast<std::size_t>(Numero - 1)] = 0;
        ultimoregistrolido = Lido;
        return;
    }
    const int PosicaoAntes = Posicao;
    const TDararixAberto Abertura(*this);
    // The record is read only when it is not already the one loaded.
    if (ultimoregistrolido != R) {
        Posicao = R;
        Le();
    }
    const int Lido = ultimoregistrolido;
    Texto = lecampo(Campo);
    // lecampo clears the last-read mark; putting it back lets the next read of record R skip Le.
    ultimoregistrolido = Lido;
    // Only the position is restored: the buffer still holds record R.
    Posicao = PosicaoAntes;
}

void TDararix::gravacampostring(std::string_view Campo, std::string_view Texto, int R) {
    if (R > Registros - 1 || R < 0)
        return;
    const int PosicaoAntes = Posicao;
    const TDararixAberto Abertura(*this);
    Posicao = R;
    // The record is read before the field is set, so Grava writes back its other fields unchanged.
    Le();
    gravacampo(Campo, Texto);
    Grava();
    Posicao = PosicaoAntes;
}

void TDararix::limpacampos() {
    for (int I = 1; I <= NumeroDeCampos(); ++I)
        gravacampon(I, "");
}
